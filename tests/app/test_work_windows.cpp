// The work windows the main menu opens, over a working day: a closed window is destroyed (its grids and pages
// with it) once it has written its settings, reopening shows what the last close saved, and nothing destroys a
// window under a handler, a long job or a dialog of its own.

#include "TestEnv.h"
#include "WindowDriving.h"

#include "app/TfDBMasterMain.h"
#include "board/TfPBA.h"
#include "grid/StringGrid.h"
#include "platform/BusyScope.h"
#include "platform/Guard.h"
#include "platform/IniFile.h"
#include "platform/WorkWindow.h"
#include "product/SelectedProducts.h"
#include "product/TfProducts.h"
#include "requests/WhereUsedDialog.h"
#include "tools/TfLogging.h"

#include "ui_TfDBMasterMain.h"
#include "ui_TfPBA.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace tarn;
using namespace tarn::test;

namespace {

// The program's main event loop for a moment: it waits for input, which is when closed windows go.
void runEventLoop(int ms = 30)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QWidget* openFromMenu(TfDBMasterMain* main, const QString& entry)
{
    const int before = int(main->workWindows().size());
    main->findChild<QAction*>(entry)->trigger();
    QCoreApplication::processEvents();
    const QList<QWidget*> windows = main->workWindows();
    return windows.size() == before + 1 ? windows.last() : nullptr;
}

} // namespace

class TestWorkWindows : public QObject
{
    Q_OBJECT

private slots:
    void closedWindowIsLetGo_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("hasSettings");
        QTest::newRow("PBAMaster") << "PBAMaster1" << "tarn::TfPBA" << true;
        QTest::newRow("기구BOM") << "BOM1" << "tarn::TfProducts" << true;
        QTest::newRow("영업업무") << "SalesWork" << "tarn::TfSales" << true;
        QTest::newRow("로그데이터") << "N4" << "tarn::TfLogging" << false;
    }

    // Each round: open through the menu, change the layout, close; the window is gone afterwards and the next
    // one shows the layout the last close wrote.
    void closedWindowIsLetGo()
    {
        QFETCH(QString, entry);
        QFETCH(QString, className);
        QFETCH(bool, hasSettings);
        LoggedInFixture f;
        TfDBMasterMain* main = f.env.mainWindow();
        int expectedFont = 7;
        int expectedWidth = 100;
        for (int round = 0; round < 3; ++round) {
            QWidget* w = openFromMenu(main, entry);
            QVERIFY(w);
            QCOMPARE(w->metaObject()->className(), qPrintable(className));
            QPointer<QWidget> alive(w);
            QVERIFY(w->isVisible());
            if (hasSettings) {
                auto* font = w->findChild<QSpinBox*>("aseFontSize");
                auto* bom = w->findChild<StringGrid*>("stgBOM2");
                QVERIFY(font && bom);
                QCOMPARE(font->value(), expectedFont);
                QCOMPARE(bom->colWidth(2), expectedWidth);
                expectedFont = 8 + round;
                expectedWidth = 40 + 10 * round;
                font->setValue(expectedFont);
                bom->horizontalHeader()->resizeSection(2, expectedWidth);
            }
            w->close();
            QVERIFY(!w->isVisible());
            runEventLoop();
            QVERIFY2(alive.isNull(), "a closed window is still alive");
            QVERIFY(main->workWindows().isEmpty());
        }
        QCOMPARE(WorkWindow::waitingForRelease(), 0);
        QCOMPARE(f.env.dialogs.errors(), QStringList());
    }

    // Several windows of one kind: closing one lets go of that one only; the shared selection stays.
    void otherWindowsStay()
    {
        LoggedInFixture f;
        f.env.exec("INSERT INTO Products (proCode, proName) VALUES ('P-1', '온도조절기'), ('P-2', '전원부')");
        TfDBMasterMain* main = f.env.mainWindow();
        auto* first = qobject_cast<TfProducts*>(openFromMenu(main, "BOM1"));
        auto* second = qobject_cast<TfProducts*>(openFromMenu(main, "BOM1"));
        QVERIFY(first && second);
        QPointer<TfProducts> one(first), two(second);
        auto* list = first->findChild<QListWidget*>("lsbProductBOM");
        QCOMPARE(list->count(), 2);
        clickEntry(list, entryRow(list, "[P-2] 전원부"));
        QCOMPARE(product::CodeList, QStringList{"P-2"});
        first->close();
        runEventLoop();
        QVERIFY(one.isNull());
        QVERIFY(two && two->isVisible());
        QCOMPARE(main->workWindows(), QList<QWidget*>{second});
        // What the closed window selected is still what the other windows' reloads use.
        QCOMPARE(product::CodeList, QStringList{"P-2"});
        QCOMPARE(product::NameList, QStringList{"전원부"});
        second->close();
        runEventLoop();
        QVERIFY(two.isNull());
    }

    // The user closes the window while one of its handlers still pumps events (a fetch with progress, a paste):
    // the handler goes on with its window; the window goes once the handler has returned.
    void closeWhileItsHandlerPumps()
    {
        LoggedInFixture f;
        TfDBMasterMain* main = f.env.mainWindow();
        auto* w = qobject_cast<TfPBA*>(openFromMenu(main, "PBAMaster1"));
        QVERIFY(w);
        QPointer<TfPBA> alive(w);
        bool aliveInHandler = false;
        bool hiddenInHandler = false;
        bool handlerEnded = false;
        QEventLoop loop;
        QTimer::singleShot(0, w, [&] {
            guard(w, [&] {
                QTimer::singleShot(0, w, [w] { w->close(); });
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < 100)
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                aliveInHandler = !alive.isNull();
                hiddenInHandler = alive && !alive->isVisible();
                if (alive)
                    alive->ui()->stgBOM2->setCells(1, 1, "still mine");
                handlerEnded = true;
            });
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        });
        loop.exec();
        QVERIFY(handlerEnded);
        QVERIFY(aliveInHandler);
        QVERIFY(hiddenInHandler);
        QVERIFY(alive.isNull());
    }

    // Closing a window whose long work runs asks first; "아니오" keeps the window open and alive, and the window
    // closes normally once the work is over.
    void closeDuringLongWorkAsksFirst()
    {
        LoggedInFixture f;
        TfDBMasterMain* main = f.env.mainWindow();
        auto* w = qobject_cast<TfPBA*>(openFromMenu(main, "PBAMaster1"));
        QVERIFY(w);
        QPointer<TfPBA> alive(w);
        f.env.dialogs.answerQuestion(false);
        bool stillOpen = false;
        QEventLoop loop;
        QTimer::singleShot(0, w, [&] {
            guard(w, [&] {
                BusyScope busy(w, "시험 작업", "test-long-work", BusyScope::Input::Exclusive, w->ui()->btnStop);
                QTimer::singleShot(0, w, [w] { w->close(); });
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < 100)
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                stillOpen = alive && alive->isVisible();
            });
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        });
        loop.exec();
        QVERIFY(stillOpen);
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(f.env.dialogs.shown().size(), 1);
        QVERIFY(f.env.dialogs.texts().first().contains("\"시험 작업\" 작업이 진행 중입니다."));
        w->close();
        runEventLoop();
        QVERIFY(alive.isNull());
    }

    // A dialog the window opened stays usable after its window closed; the window goes with the dialog.
    void dialogOfClosedWindowStaysUsable()
    {
        LoggedInFixture f;
        TfDBMasterMain* main = f.env.mainWindow();
        auto* w = qobject_cast<TfPBA*>(openFromMenu(main, "PBAMaster1"));
        QVERIFY(w);
        QPointer<TfPBA> alive(w);
        QPointer<requests::WhereUsedDialog> dialog = requests::showWhereUsed(w, "R-1", "칩저항");
        QVERIFY(dialog && dialog->isVisible());
        w->close();
        runEventLoop();
        QVERIFY(alive);
        QVERIFY(dialog && dialog->isVisible());
        dialog->close();
        runEventLoop();
        QVERIFY(dialog.isNull());
        QVERIFY(alive.isNull());
    }

    // The main window closing ends the run: an open work window writes its settings as on its own close.
    void openAtTheEndWritesItsSettings()
    {
        LoggedInFixture f;
        TfDBMasterMain* main = f.env.mainWindow();
        QWidget* w = openFromMenu(main, "BOM1");
        QVERIFY(w);
        w->findChild<QSpinBox*>("aseFontSize")->setValue(12);
        main->close();
        runEventLoop();
        QCOMPARE(IniFile(f.env.programDir() + "/Usersetting.ini").readString("Font", "aseFontSize"), QString("12"));
        QVERIFY(main->workWindows().isEmpty());
    }
};

QTEST_MAIN(TestWorkWindows)
#include "test_work_windows.moc"
