// What the user sees of the shell: windows and panels that fit the screen, the administration panel covering
// what lies under it, and message boxes titled with the program's name.
#include "TestEnv.h"
#include "app/TfDBMasterMain.h"
#include "board/TfPBA.h"
#include "platform/Dialogs.h"
#include "platform/ScreenFit.h"
#include "tools/TfLogging.h"
#include "ui_TfDBMasterMain.h"
#include "ui_TfLogging.h"
#include "ui_TfPBA.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace tarn;

namespace {
const QString kUser = QStringLiteral("kim");
const QString kPassword = QStringLiteral("pw-1");

// The widget's rectangle in screen coordinates.
QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void fittedSizes_data();
    void fittedSizes();
    void windowFitsWithTheFrameToCome();
    void changeLogViewerFitsTheScreen();
    void searchPanelFitsTheWindow();
    void adminPanelIsOpaque();
    void messageBoxTitles_data();
    void messageBoxTitles();
};

void TestWindowFit::fittedSizes_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("fitted");
    // The change-log viewer (1365 × 694) and the board window's search panel (1500 × 600).
    QTest::newRow("viewer, full HD") << QSize(1365, 694) << QSize(1920, 1040) << QSize(1365, 694);
    QTest::newRow("viewer, 1280 × 800") << QSize(1365, 694) << QSize(1280, 770) << QSize(1280, 694);
    QTest::newRow("viewer, small") << QSize(1365, 694) << QSize(1024, 600) << QSize(1024, 600);
    QTest::newRow("panel, full HD window") << QSize(1500, 600) << QSize(1900, 900) << QSize(1500, 600);
    QTest::newRow("panel, 1280 window") << QSize(1500, 600) << QSize(1270, 700) << QSize(1270, 600);
    QTest::newRow("nothing available") << QSize(10, 10) << QSize(-5, 0) << QSize(0, 0);
}

void TestWindowFit::fittedSizes()
{
    QFETCH(QSize, wanted);
    QFETCH(QSize, available);
    QFETCH(QSize, fitted);
    QCOMPARE(fittedSize(wanted, available), fitted);
}

void TestWindowFit::windowFitsWithTheFrameToCome()
{
    // A work window is fitted before the window manager frames it; the frame of a window already framed stands in,
    // or a window of the screen's size reaches below the screen by its title bar.
    QWidget w;
    w.move(40, 30);
    const QRect area = w.screen()->availableGeometry();
    const QSize frame(2, 25);
    fitToScreen(&w, QSize(1600, 900), frame);
    QCOMPARE(w.size(), area.size() - frame);
    QVERIFY(area.contains(QRect(w.pos(), w.size() + frame)));
    // Where it fits, the designed size stays.
    fitToScreen(&w, QSize(800, 600), frame);
    QCOMPARE(w.size(), QSize(800, 600));
    QVERIFY(area.contains(QRect(w.pos(), w.size() + frame)));
}

void TestWindowFit::changeLogViewerFitsTheScreen()
{
    test::TestEnv env;
    env.addUser(kUser, kPassword);
    QVERIFY(env.login(kUser, kPassword));
    TfDBMasterMain* main = env.mainWindow();
    main->ui()->N4->trigger();
    auto* w = qobject_cast<TfLogging*>(main->workWindows().last());
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect area = w->screen()->availableGeometry();
    QCOMPARE(area.width(), 1280);
    // The designed size where the screen allows it, otherwise the screen's; "Close" always on the screen.
    const QSize frame = w->frameGeometry().size() - w->size();
    QCOMPARE(w->size(), fittedSize(QSize(1365, 694), area.size() - frame));
    QCOMPARE(w->height(), 694);
    QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                                               .arg(w->frameGeometry().width())
                                                               .arg(w->frameGeometry().height())
                                                               .arg(area.width())
                                                               .arg(area.height())));
    QVERIFY(area.contains(onScreen(w->ui()->Button5)));
    QVERIFY(w->ui()->Button5->isVisible());
}

void TestWindowFit::searchPanelFitsTheWindow()
{
    test::TestEnv env;
    env.addUser(kUser, kPassword);
    QVERIFY(env.login(kUser, kPassword));
    TfDBMasterMain* main = env.mainWindow();
    main->ui()->PBAMaster1->trigger();
    auto* w = qobject_cast<TfPBA*>(main->workWindows().last());
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->ui()->btnBOMItemAdd, Qt::LeftButton);
    QWidget* panel = w->ui()->pnlSearch;
    QVERIFY(panel->isVisible());
    const QWidget* host = panel->parentWidget();
    QCOMPARE(panel->width(), std::min(1500, host->width()));
    QVERIFY(host->rect().contains(panel->geometry()));
    // "닫기" lies inside the window and on the screen.
    QWidget* close = w->ui()->btnSearchClose;
    QVERIFY(onScreen(w).contains(onScreen(close)));
    QVERIFY(w->screen()->availableGeometry().contains(onScreen(close)));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void TestWindowFit::adminPanelIsOpaque()
{
    test::TestEnv env;
    env.addUser(kUser, kPassword);
    TfDBMasterMain* main = env.mainWindow();
    main->resize(1163, 670 + main->menuBar()->height());
    QVERIFY(env.login(kUser, kPassword));
    env.dialogs.answerInput(env.config().adminPassword);
    QTest::keyClick(main->ui()->edtPWChange, Qt::Key_Return, Qt::ControlModifier);
    QWidget* panel = main->ui()->pnlUser;
    QWidget* login = main->ui()->pnlLogin;
    QVERIFY(panel->isVisible());
    // At the default size the two panels overlap; what the user sees there is the administration panel alone.
    const QRect overlap = panel->geometry() & login->geometry();
    QVERIFY(!overlap.isEmpty());
    main->ui()->Button5->setFocus();   // the focus stays put when the login panel goes below
    QCoreApplication::processEvents();
    const QRect shown(panel->mapTo(main, QPoint(0, 0)), panel->size());
    const QImage withLogin = main->grab(shown).toImage();
    login->hide();
    const QImage withoutLogin = main->grab(shown).toImage();
    login->show();
    QCOMPARE(withLogin, withoutLogin);
}

void TestWindowFit::messageBoxTitles_data()
{
    QTest::addColumn<int>("kind");   // 0 message, 1 question, 2 error
    QTest::newRow("message") << 0;
    QTest::newRow("question") << 1;
    QTest::newRow("error") << 2;
}

void TestWindowFit::messageBoxTitles()
{
    QFETCH(int, kind);
    QWidget owner;
    owner.show();
    // The desktop's own boxes (no scripted handler): read the title of the box that opens, then close it.
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            box->done(0);
        }
    });
    poll.start(20);
    const QString text = QStringLiteral("확인");
    switch (kind) {
    case 0: Dialogs::message(&owner, text); break;
    case 1: Dialogs::question(&owner, text); break;
    default: Dialogs::error(&owner, text); break;
    }
    QCOMPARE(title, QStringLiteral("TARN 자재 관리 프로그램"));
}

// The screen of a 1280 × 800 desktop.
int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96,
                "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_window_fit.moc"
