// The version check: comparing with the newest published build, the hand-off to the upgrader, and the
// editable list of builds.
#include "TestEnv.h"
#include "app/TfDBMasterMain.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "grid/DBNavigator.h"
#include "platform/IniFile.h"
#include "tools/TFm_Update.h"
#include "ui_TFm_Update.h"

#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QTableView>
#include <QHeaderView>
#include <QTest>
#include <QTimer>

using namespace tarn;

// Every slot that touches the database builds its own test::TestEnv, so no rows, dialog answers or
// Version.ini from one test reach the next.
class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
    void ownVersionFromCaption_data();
    void ownVersionFromCaption();
    void upToDateClosesWithoutAsking();
    void differentVersionAsks();
    void yesStartsTheUpgraderAndEndsTheProgram();
    void yesWithoutUpgrader();
    void emptyTableClosesAndWritesIni();
    void noNetwork();
    void navigatorInsertFillsDateAndPosts();
    void editsArePosted();
    void postCommitsTheOpenEditor();
};

namespace {
// A version window whose check runs now instead of after its timer.
TFm_Update* check(test::TestEnv& env)
{
    env.mainWindow();
    auto* w = new TFm_Update(env.mainWindow());
    // The timer is stopped before its handler is called by hand, so the check runs exactly once
    // here and not again when the event loop would have fired the timer.
    w->Timer1->stop();
    w->Timer1Timer();
    return w;
}
QString ini(const test::TestEnv& env, const QString& section, const QString& key)
{
    return IniFile(env.programDir() + QStringLiteral("/Version.ini")).readString(section, key, QStringLiteral("<none>"));
}
} // namespace

void TestUpdate::ownVersionFromCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("version");
    // The own version is the text between "Ver" and the first dash: "Ver2.1.4- TARN …" gives
    // "2.1.4".
    QTest::newRow("main caption") << "Ver2.1.4- TARN 자재 관리 프로그램" << "2.1.4";
    // Without a dash no version is taken, even though the digits are there.
    QTest::newRow("no dash") << "Ver2.1.4 TARN" << "";
    // A caption too short to hold anything between the prefix and the dash also gives an empty
    // version.
    QTest::newRow("short") << "V-" << "";
}

void TestUpdate::ownVersionFromCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, version);
    QCOMPARE(TFm_Update::ownVersion(caption), version);
}

void TestUpdate::upToDateClosesWithoutAsking()
{
    test::TestEnv env;
    // The newest row, 2.1.4, equals the caption's version, so no question appears; only that row's
    // link goes into the ini, which is why FileCnt is 1.
    env.exec("INSERT INTO Version (verVersion, verFile1Link) VALUES ('2.1.3', 'http://x/213'), ('2.1.4', 'http://x/214')");
    TFm_Update* w = check(env);
    QVERIFY(!w->isVisible());
    QVERIFY(env.dialogs.shown().isEmpty());
    QCOMPARE(ini(env, "Version", "Old"), QStringLiteral("2.1.4"));
    QCOMPARE(ini(env, "Version", "New"), QStringLiteral("2.1.4"));
    QCOMPARE(ini(env, "Files", "FileCnt"), QStringLiteral("1"));
    QCOMPARE(ini(env, "Files", "File1"), QStringLiteral("http://x/214"));
    QCOMPARE(w->ui()->lbeMsg->text(), QStringLiteral("최신 버전확인 중입니다. - 2.1.4"));
    const QHeaderView* h = w->ui()->dbgVersion->horizontalHeader();
    QCOMPARE(h->sectionSize(0), 50);
    QCOMPARE(h->sectionSize(1), 150);
    // Fixed widths of the version, link and date columns of the grid, set by the check itself.
    QCOMPARE(h->sectionSize(2), 150);
}

void TestUpdate::differentVersionAsks()
{
    test::TestEnv env;
    // New becomes 2.1.10 although it sorts before 2.1.4 as plain text, and it differs from the own
    // version 2.1.4, so the question is asked.
    env.exec("INSERT INTO Version (verVersion, verFile1Link) VALUES ('2.1.4', 'a'), ('2.1.10', 'b')");
    // The answer is queued before the check because the question is asked while the check runs.
    env.dialogs.answerQuestion(false);
    TFm_Update* w = check(env);
    QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Do you want to download the new version?\r\n")});
    QCOMPARE(env.dialogs.shown().first().icon, DialogIcon::Warning);
    QVERIFY(w->isVisible()); // No: the window stays open
    QVERIFY(env.desktop.calls.isEmpty());
    QVERIFY(env.mainWindow()->isVisible());
    QCOMPARE(ini(env, "Version", "New"), QStringLiteral("2.1.10"));
}

void TestUpdate::yesStartsTheUpgraderAndEndsTheProgram()
{
    test::TestEnv env;
    env.exec("INSERT INTO Version (verVersion, verFile1Link) VALUES ('2.2.0', 'http://x/220')");
    // An empty file is enough: only the path has to exist, and env.desktop records the start
    // instead of launching anything.
    QFile upgrader(env.programDir() + QStringLiteral("/AutoUpgrade.exe"));
    QVERIFY(upgrader.open(QIODevice::WriteOnly));
    upgrader.close();
    env.dialogs.answerQuestion(true);
    check(env);
    QCOMPARE(env.desktop.calls.size(), 1);
    QCOMPARE(env.desktop.calls[0].what, QStringLiteral("start"));
    QCOMPARE(env.desktop.calls[0].path, upgrader.fileName());
    QVERIFY(env.desktop.calls[0].arguments.isEmpty());
    // A hidden main window is how this test sees the program ending after the hand-off.
    QVERIFY(!env.mainWindow()->isVisible());
    // Version.ini was written before the upgrader started
    QCOMPARE(ini(env, "Files", "File1"), QStringLiteral("http://x/220"));
}

void TestUpdate::yesWithoutUpgrader()
{
    test::TestEnv env;
    // No AutoUpgrade.exe is created here, so Yes only reports that it is missing and closes the
    // version window, while the main window stays open.
    env.exec("INSERT INTO Version (verVersion, verFile1Link) VALUES ('2.2.0', 'l')");
    env.dialogs.answerQuestion(true);
    TFm_Update* w = check(env);
    QCOMPARE(env.dialogs.messages(), QStringList{QStringLiteral("Can not find AutoUpgrade.exe")});
    QVERIFY(!w->isVisible());
    QVERIFY(env.mainWindow()->isVisible());
    QVERIFY(env.desktop.calls.isEmpty());
}

void TestUpdate::emptyTableClosesAndWritesIni()
{
    test::TestEnv env;
    // With no Version rows there is nothing to compare against: Old still comes from the caption,
    // New is written empty and nothing is asked.
    TFm_Update* w = check(env);
    QVERIFY(!w->isVisible());
    QVERIFY(env.dialogs.shown().isEmpty());
    QCOMPARE(ini(env, "Version", "Old"), QStringLiteral("2.1.4"));
    QCOMPARE(ini(env, "Version", "New"), QString());
}

void TestUpdate::noNetwork()
{
    test::TestEnv env;
    env.desktop.connected = false;
    TFm_Update* w = check(env);
    QCOMPARE(env.dialogs.messages(), QStringList{QStringLiteral("Internet is not connected.")});
    QVERIFY(!w->isVisible());
    // Without a connection the check stops before writing Version.ini at all.
    QVERIFY(!QFile::exists(env.programDir() + QStringLiteral("/Version.ini")));
}

void TestUpdate::navigatorInsertFillsDateAndPosts()
{
    test::TestEnv env;
    env.exec("INSERT INTO Version (verVersion, verFile1Link) VALUES ('2.1.4', 'a')");
    env.dialogs.answerQuestion(false);
    TFm_Update* w = check(env);
    w->show();
    // Insert adds row 1 with the date column already filled as "yyyy-MM-dd hh:mm:ss" text, but it
    // stores nothing yet.
    w->ui()->DBNavigator1->click(DBNavigator::nbInsert);
    QAbstractItemModel* m = w->ui()->dbgVersion->model();
    QCOMPARE(m->rowCount(), 2);
    const QDateTime filled = QDateTime::fromString(m->index(1, 2).data().toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(filled.isValid());
    QVERIFY(qAbs(filled.secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(env.scalar("select count(*) from Version").toInt(), 1); // nothing written before the user types
    // The first edit of the new row posts it, and the stored verDate must equal the date shown
    // when the row was inserted.
    QVERIFY(m->setData(m->index(1, 0), QStringLiteral("2.1.5")));
    QVERIFY(m->setData(m->index(1, 1), QStringLiteral("http://x/215")));
    const auto rows = env.rows("select verVersion, verFile1Link, verDate from Version where verVersion='2.1.5'");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][1].toString(), QStringLiteral("http://x/215"));
    QCOMPARE(rows[0][2].toDateTime(), filled);
}

void TestUpdate::editsArePosted()
{
    test::TestEnv env;
    env.exec("INSERT INTO Version (verVersion, verFile1Link) VALUES ('2.1.3', 'a'), ('2.1.3', 'a'), ('2.1.4', 'b')");
    TFm_Update* w = check(env);
    QAbstractItemModel* m = w->ui()->dbgVersion->model();
    // two identical rows: editing one changes exactly one
    QVERIFY(m->setData(m->index(0, 1), QStringLiteral("fixed")));
    QCOMPARE(env.scalar("select count(*) from Version where verFile1Link='fixed'").toInt(), 1);
    QCOMPARE(env.scalar("select count(*) from Version where verFile1Link='a'").toInt(), 1);
    // Delete asks for confirmation first, so Yes is queued before the click.
    env.dialogs.answerQuestion(true);
    w->ui()->dbgVersion->setCurrentIndex(m->index(2, 0));
    w->ui()->DBNavigator1->click(DBNavigator::nbDelete);
    QCOMPARE(env.scalar("select count(*) from Version where verVersion='2.1.4'").toInt(), 0);
    QCOMPARE(env.scalar("select count(*) from Version").toInt(), 2);
}

void TestUpdate::postCommitsTheOpenEditor()
{
    test::TestEnv env;
    env.exec("INSERT INTO Version (verVersion, verFile1Link) VALUES ('2.1.4', 'a')");
    TFm_Update* w = check(env);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTableView* grid = w->ui()->dbgVersion;
    DBNavigator* nav = w->ui()->DBNavigator1;
    // The real buttons are clicked here, unlike the other tests, so focus moves the way it does
    // when a person uses the window.
    QTest::mouseClick(nav->button(DBNavigator::nbInsert), Qt::LeftButton);
    const QModelIndex version = grid->model()->index(1, 0);
    grid->setFocus();
    grid->setCurrentIndex(version);
    grid->edit(version);
    QLineEdit* editor = nullptr;
    // The open delegate editor is the visible QLineEdit inside the grid's viewport; hidden
    // leftovers are skipped.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("2.2.0"));
    // Post while the editor is still open: the typed version is what gets stored.
    QTest::mouseClick(nav->button(DBNavigator::nbPost), Qt::LeftButton);
    // Lets queued work from Post finish before the database is read.
    QCoreApplication::processEvents();
    // The query finds the new row whether its version was stored or left null; the single row
    // "2.2.0" with a date proves the typed text was committed before the post.
    const auto rows = env.rows("select verVersion, verDate IS NOT NULL from Version where verVersion <> '2.1.4' or "
                               "verVersion is null");
    QCOMPARE(rows, (QList<QVariantList>{{"2.2.0", 1}}));
    // A null count of zero shows that no second, empty row was posted next to the typed one.
    QCOMPARE(env.scalar("select count(*) from Version where verVersion IS NULL").toInt(), 0);
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("2.2.0"));
    QVERIFY(env.dialogs.errors().isEmpty());
    // Posted once, and logged.
    const auto logs = env.rows("select logQuery, logValue from Logging");
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs[0][0].toString().startsWith(QStringLiteral("INSERT INTO `Version`")));
    // logValue starts with the stored version followed by a comma, the same shape as the "1,"
    // values of the change log.
    QVERIFY(logs[0][1].toString().startsWith(QStringLiteral("2.2.0,")));
}

// QTEST_MAIN creates the application object and runs every private slot; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUpdate)
#include "test_update.moc"
