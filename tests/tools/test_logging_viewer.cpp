// The change-log viewer driven through its real controls against the real server: searches by ID pattern and
// period, the guarded delete / free statement / truncation with the administrator password from config.ini,
// and the log rows those actions leave behind.
#include "TestEnv.h"
#include "app/Config.h"
#include "data/Session.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "data/StatementCheck.h"
#include "grid/DBNavigator.h"
#include "platform/SheetReader.h"
#include "requests/GridExport.h"
#include "tools/TfLogging.h"
#include "ui_TfLogging.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tarn;

namespace {

// The text the tests type into the password box. The refusal cases try near misses of it: another
// letter case, a leading blank, a prefix. Its exact characters therefore matter to those cases.
const QString kAdmin = "Adm1nPw!";
// The question the delete button and the ExecSQL button both ask first. It is compared character
// for character, including the leading blank and the trailing CR LF.
const QString kAskDelete = " 해당 날짜와 ID의 로그데이터를 삭제하겠습니까?\r\n";
// The question the truncation button asks first. Like the delete question, it carries a leading
// blank and a trailing CR LF that the comparisons require.
const QString kAskTruncate = " 로깅테이블을 비우겠습니까?\r\n";
// The only message shown when the typed password is refused. No error box appears and nothing is
// written.
const QString kWrong = "패스워드가 맞지 않습니다.";

// Parses a fixed "yyyy-MM-dd hh:mm:ss" text in local time. Text in another shape gives an invalid
// QDateTime, so callers pass only literal timestamps.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm:ss"); }

// Inserts one change-log row through the test's own connection, with fixed addresses, value "1,"
// and an empty remark. Only the user and the time vary unless a statement text is given.
int addLog(test::TestEnv& env, const QString& user, const QDateTime& when, const QString& query = "Update X Set y = :P1\r\n")
{
    env.exec("Insert into Logging (logUserID, logQuery, logValue, logDatetime, logExtIPadd, logIntIPadd, logRemark) "
             "values (?,?,?,?,?,?,?)",
             {user, query, "1,", when, "203.0.113.5", "10.0.0.7", ""});
    // MAX(logNo) is the number just assigned, because the test's connection is the only writer to
    // this schema while the window is idle.
    return env.scalar("SELECT MAX(logNo) FROM Logging").toInt();
}

// January 2024 with rows on and just past both ends; logNo order is not date order.
struct January
{
    // Each field holds the logNo of one inserted row. Five of the seven fall inside January.
    // kimBefore lies one second before the period and kimAfter on the first second after it.
    int kim, kimchi, lee, kimBefore, kUnderscoreM, kimAfter, leeLastSecond;
};

// Rows are inserted out of date order, so a listing that is right by number but wrong by date
// fails. For example, lee (the 10th) gets a higher number than kimchi (the 20th).
January addJanuary(test::TestEnv& env)
{
    January j;
    // The plain "kim" row, matched by the exact ID, by "kim%", by "k_m" and by "k%m".
    j.kim = addLog(env, "kim", at("2024-01-05 10:00:00"));
    // Matched only by patterns with a trailing %. It shows that an exact ID does not match a
    // longer name.
    j.kimchi = addLog(env, "kimchi", at("2024-01-20 09:00:00"));
    j.lee = addLog(env, "lee", at("2024-01-10 08:00:00"));
    j.kimBefore = addLog(env, "kim", at("2023-12-31 23:59:59"));
    // A literal underscore in the user name, so "k_m" matches both this row and "kim".
    j.kUnderscoreM = addLog(env, "k_m", at("2024-01-15 12:00:00"));
    j.kimAfter = addLog(env, "kim", at("2024-02-01 00:00:00"));
    // The last second of January. It checks that the period's upper bound is inclusive.
    j.leeLastSecond = addLog(env, "lee", at("2024-01-31 23:59:59"));
    return j;
}

// Sets the window's period to the whole of January, bounds included. These values are what the
// search and the delete read.
void setJanuary(TfLogging& w)
{
    w.ui()->dtpLoggingFrom->setDateTime(at("2024-01-01 00:00:00"));
    w.ui()->dtpLoggingTo->setDateTime(at("2024-01-31 23:59:59"));
}

// The NO column of each row the model holds now. With partial reading, this covers only the rows
// fetched so far, not the whole result.
QList<int> gridNumbers(const TfLogging& w)
{
    QList<int> out;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        out << w.model()->index(r, 0).data().toInt();
    return out;
}

// Every logNo in the table in ascending order, read through the test's own connection, independent
// of the grid.
QList<int> tableNumbers(const test::TestEnv& env)
{
    QList<int> out;
    for (const QVariantList& r : env.rows("SELECT logNo FROM Logging ORDER BY logNo"))
        out << r.first().toInt();
    return out;
}

// The header section width of each column the model reports. Any extra columns from SQLOpen are
// included.
QList<int> widths(const TfLogging& w)
{
    QList<int> out;
    for (int c = 0; c < w.model()->columnCount(); ++c)
        out << w.ui()->dbgLogging->horizontalHeader()->sectionSize(c);
    return out;
}

// Sets the session globals directly instead of logging in. "boss" and the two addresses are what
// the window writes into the user and address columns of its log rows.
void loginAs(const QString& id)
{
    session::DBLOGIN_OK = true;
    session::DBID = id;
    session::ExtenalIP = "198.51.100.7";
    session::InternalIP = "10.0.0.7";
}

// The administrator password must not reach the change log, any box, or any field of the window.
void checkNoSecret(test::TestEnv& env, const TfLogging& w)
{
    // The guarded actions compare against this configured password. A non-empty value is required,
    // so the scans below have something to look for.
    const QString secret = config().adminPassword;
    QVERIFY(!secret.isEmpty());
    // CONCAT_WS joins every text column of a row with '|', so one contains() check covers each
    // column. NULL columns are skipped by CONCAT_WS rather than voiding the row.
    for (const QVariantList& r : env.rows("SELECT CONCAT_WS('|', logUserID, logQuery, logValue, logExtIPadd, "
                                          "logIntIPadd, logRemark) FROM Logging"))
        QVERIFY2(!r.first().toString().contains(secret), qPrintable(r.first().toString()));
    // Both the body text and the caption of every recorded box are checked, including the password
    // box itself.
    for (const test::ShownDialog& d : env.dialogs.shown()) {
        QVERIFY(!d.text.contains(secret));
        QVERIFY(!d.caption.contains(secret));
    }
    // Covers every line edit of the window, such as the ID and SQL fields, and any editor left
    // open in the grid.
    for (const QLineEdit* e : w.findChildren<QLineEdit*>())
        QVERIFY(!e->text().contains(secret));
}

// A long January: `count` rows three to a second (equal times, so the order within a second is the key's), users
// "u0" … "u6" in turn, over a period of 2024-01-10 from 00:00:00 on. Returns the logNo list newest first, as
// "검색" must list them.
QList<int> addManyLogs(test::TestEnv& env, int count)
{
    // seq_0_to_N is MariaDB's sequence table, giving seq 0 … count-1. seq MOD 7 picks the user and
    // seq DIV 3 the second. For count 3000, seq 0, 1 and 2 share 00:00:00 and the last row lands
    // at 00:16:39.
    env.exec("Insert into Logging (logUserID, logQuery, logValue, logDatetime, logExtIPadd, logIntIPadd, logRemark) "
             "Select CONCAT('u', seq MOD 7), CONCAT('Update PBAChip Set pbaStock2 = :P1 Where pbaCode = :P2 -- ', seq), "
             "CONCAT(seq, ',CHIP-', seq, ','), '2024-01-10 00:00:00' + INTERVAL (seq DIV 3) SECOND, "
             "'203.0.113.5', '10.0.0.7', '' From seq_0_to_" + QString::number(count - 1));
    QList<int> out;
    // Ties within a second are broken by logNo descending. That is the order the search must
    // produce, since three rows share each timestamp.
    for (const QVariantList& r : env.rows("SELECT logNo FROM Logging ORDER BY logDatetime DESC, logNo DESC"))
        out << r.first().toInt();
    return out;
}

// Lets the grid read on as the user scrolls to its end, until the result is read whole.
void scrollToTheEnd(TfLogging& w)
{
    // The guard of 100 rounds stops the loop if the model keeps claiming more rows. Each scroll to
    // the bottom lets the view request the next batch, and processEvents lets it act on that
    // request.
    QTableView* view = w.ui()->dbgLogging;
    for (int guard = 0; guard < 100 && w.model()->canFetchMore({}); ++guard) {
        view->scrollToBottom();
        QCoreApplication::processEvents();
    }
}

} // namespace

// Each test builds its own TestEnv, so every case starts on a fresh schema with an empty log and
// fresh recorded dialogs.
class TestLoggingViewer : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheLastThirtyDays();
    void searchByPatternAndPeriod_data();
    void searchByPatternAndPeriod();
    void columnsAndWidths();
    void gridEditsStayInMemory();
    void deletePeriod_data();
    void deletePeriod();
    void refusedWithoutTheAdminPassword_data();
    void refusedWithoutTheAdminPassword();
    void truncationLeavesOnlyItsOwnRecord();
    void failedTruncationIsReportedAndNotLogged();
    void freeStatement();
    void sqlOpenRunsOnlyQueries();
    void readOnlyStatements_data();
    void readOnlyStatements();
    void adminPasswordNeverShownOrLogged();
    void closeButton();
    void longResultIsReadAsTheGridScrolls_data();
    void longResultIsReadAsTheGridScrolls();
    void hiddenCloseReleasesTheRows_data();
    void hiddenCloseReleasesTheRows();
    void partlyReadGridSortsAndExportsEveryRow();
};

// Checks the window's opening state and the default search over the last thirty days.
void TestLoggingViewer::opensOnTheLastThirtyDays()
{
    test::TestEnv env;
    loginAs("boss");
    const QDateTime now = QDateTime::currentDateTime();
    // Rows are placed at one hour, 29 days, 31 days and one minute ago. The 31-day row lies
    // outside the default period and must not be listed.
    const int recent = addLog(env, "kim", now.addSecs(-3600));
    const int older = addLog(env, "lee", now.addDays(-29));
    addLog(env, "kim", now.addDays(-31));
    const int newest = addLog(env, "park", now.addSecs(-60));

    TfLogging w;
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QString("로깅 데이터"));
    // The window reads the clock itself when it opens. Two seconds of slack cover the time between
    // that reading and this one.
    QVERIFY(qAbs(w.ui()->dtpLoggingTo->dateTime().secsTo(now)) <= 2);
    QVERIFY(qAbs(w.ui()->dtpLoggingFrom->dateTime().secsTo(now.addDays(-30))) <= 2);
    QCOMPARE(w.ui()->edtLoggingID->placeholderText(), QString("ID"));
    QCOMPARE(w.ui()->edtSQL->placeholderText(), QString("ExecSQL"));
    // The exact default statement, including the double blank before "from". It is what SQLOpen
    // runs when the user changes nothing.
    QCOMPARE(w.ui()->edtSQL->text(),
             QString("Select logNo AS `NO`, logUserID AS `ID`, logQuery AS `Query`, logValue AS `Value`, logDatetime "
                     "AS `DateTime`, logExtIPadd AS `외부IP`, logIntIPadd AS `내부IP`, logRemark AS `비고`  from Logging"));
    const QList<QPair<QAbstractButton*, QString>> captions = {
        {w.ui()->btnLoggingSearch, "검색"}, {w.ui()->btnUserOpen, "SQLOpen"}, {w.ui()->Button1, "ExecSQL"},
        {w.ui()->Button2, "삭제"},          {w.ui()->Button3, "Logging 비우기"}, {w.ui()->Button5, "Close"}};
    for (const auto& [button, text] : captions)
        QCOMPARE(button->text(), text);
    QCOMPARE(w.ui()->Label6->text(), QString("~"));
    // The Close button sits at the right edge, past every other control of the top row.
    QVERIFY(w.ui()->Button5->geometry().left() > w.ui()->Button3->geometry().right());
    // Less than 20 pixels between the Close button and the window's right edge.
    QVERIFY(w.width() - w.ui()->Button5->geometry().right() < 20);

    // Empty ID: every user's entries of the last 30 days, newest first.
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    // Newest first by time: one minute ago, then one hour ago, then 29 days ago.
    QCOMPARE(gridNumbers(w), (QList<int>{newest, recent, older}));
    QVERIFY(env.dialogs.shown().isEmpty());
}

void TestLoggingViewer::searchByPatternAndPeriod_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("expected"); // names of the January rows, newest first

    // The five January rows, newest first. kimBefore and kimAfter never appear, because they are
    // outside the period.
    const QStringList all = {"leeLastSecond", "kimchi", "kUnderscoreM", "lee", "kim"};
    QTest::newRow("empty ID: all users") << "" << all;
    QTest::newRow("% alone: all users") << "%" << all;
    QTest::newRow("exact ID") << "kim" << QStringList{"kim"};
    QTest::newRow("prefix with %") << "kim%" << QStringList{"kimchi", "kim"};
    // In LIKE, "_" matches exactly one character, so "kim" and "k_m" match but the longer "kimchi"
    // does not.
    QTest::newRow("_ is one character") << "k_m" << QStringList{"kUnderscoreM", "kim"};
    QTest::newRow("% inside") << "k%m" << QStringList{"kUnderscoreM", "kim"};
    // Without a wildcard the ID is matched whole, so "ki" finds nothing.
    QTest::newRow("no partial match without %") << "ki" << QStringList{};
    // Both lee rows, including the one at 23:59:59, since the upper bound is inclusive.
    QTest::newRow("both ends of the period") << "lee" << QStringList{"leeLastSecond", "lee"};
    QTest::newRow("unknown user") << "nobody" << QStringList{};
}

void TestLoggingViewer::searchByPatternAndPeriod()
{
    QFETCH(QString, id);
    QFETCH(QStringList, expected);
    test::TestEnv env;
    loginAs("boss");
    const January j = addJanuary(env);
    // Maps the names used in the data rows to this run's logNo values, so the data table needs no
    // numbers of its own.
    const QHash<QString, int> byName = {{"kim", j.kim},         {"kimchi", j.kimchi},
                                        {"lee", j.lee},         {"kUnderscoreM", j.kUnderscoreM},
                                        {"leeLastSecond", j.leeLastSecond}};
    QList<int> want;
    for (const QString& n : expected)
        want << byName.value(n);

    TfLogging w;
    setJanuary(w);
    w.ui()->edtLoggingID->setText(id);
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(gridNumbers(w), want);
    // a search changes nothing
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging").toInt(), 7);
}

void TestLoggingViewer::columnsAndWidths()
{
    test::TestEnv env;
    loginAs("boss");
    addJanuary(env);
    TfLogging w;
    setJanuary(w);
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    QStringList headers;
    for (int c = 0; c < w.model()->columnCount(); ++c)
        headers << w.model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"NO", "ID", "Query", "Value", "DateTime", "외부IP", "내부IP", "비고"}));
    // One fixed width per column of the search result, applied by position.
    QCOMPARE(widths(w), (QList<int>{50, 80, 300, 300, 150, 80, 80, 100}));
    // The first row is leeLastSecond, and its time is shown in the "yyyy-MM-dd hh:mm:ss" form.
    QCOMPARE(w.model()->index(0, 4).data().toString(), QString("2024-01-31 23:59:59"));

    // SQLOpen applies the same widths by position; columns past the eighth keep the width before them.
    w.ui()->edtSQL->setText("Select 1,2,3,4,5,6,7,8,9,10");
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(widths(w), (QList<int>{50, 80, 300, 300, 150, 80, 80, 100, 100, 100}));
    w.ui()->edtSQL->setText("Select logNo, logUserID, logQuery from Logging");
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    // With three columns, only the first three widths apply. Running the statement without a WHERE
    // clause lists all seven rows.
    QCOMPARE(widths(w), (QList<int>{50, 80, 300}));
    QCOMPARE(w.model()->rowCount(), 7);
}

void TestLoggingViewer::gridEditsStayInMemory()
{
    test::TestEnv env;
    loginAs("boss");
    const January j = addJanuary(env);
    TfLogging w;
    setJanuary(w);
    w.ui()->edtLoggingID->setText("lee");
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    QCOMPARE(gridNumbers(w), (QList<int>{j.leeLastSecond, j.lee}));

    QTableView* view = w.ui()->dbgLogging;
    // Edits the ID cell of the first listed row, leeLastSecond, through the view's own editor.
    const QModelIndex cell = w.model()->index(0, 1);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    QVERIFY(editor);
    editor->setText("changed");
    QTest::keyClick(editor, Qt::Key_Return); // the delegate commits on the next turn of the event loop
    // QTRY_COMPARE polls until the delayed commit reaches the model.
    QTRY_COMPARE(w.model()->index(0, 1).data().toString(), QString("changed"));
    // The table still holds "lee". The edit lives only in the model.
    QCOMPARE(env.scalar("SELECT logUserID FROM Logging WHERE logNo = ?", {j.leeLastSecond}).toString(), QString("lee"));

    // The navigator's delete drops the row from the grid only.
    env.dialogs.answerQuestion(true);
    // Row 1 is j.lee, which is the row the delete removes from the grid.
    view->setCurrentIndex(w.model()->index(1, 0));
    w.ui()->DBNavigator1->click(DBNavigator::nbDelete);
    QCOMPARE(gridNumbers(w), (QList<int>{j.leeLastSecond}));
    // The table keeps all seven rows, and no edited value was written back.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging").toInt(), 7);
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging WHERE logUserID = 'changed'").toInt(), 0);
}

void TestLoggingViewer::deletePeriod_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("kept"); // January rows still there afterwards
    QTest::addColumn<QString>("valueText");

    // The value text logged with the deletion lists the ID, when one is given, then both bounds,
    // each followed by a comma. For an empty ID only the bounds appear.
    QTest::newRow("empty ID: every user of the period")
        << "" << QStringList{"kimBefore", "kimAfter"} << "2024-01-01 00:00:00,2024-01-31 23:59:59,";
    QTest::newRow("ID pattern")
        << "kim%" << QStringList{"lee", "kimBefore", "kUnderscoreM", "kimAfter", "leeLastSecond"}
        << "kim%,2024-01-01 00:00:00,2024-01-31 23:59:59,";
    QTest::newRow("exact ID")
        << "lee" << QStringList{"kim", "kimchi", "kimBefore", "kUnderscoreM", "kimAfter"}
        << "lee,2024-01-01 00:00:00,2024-01-31 23:59:59,";
}

void TestLoggingViewer::deletePeriod()
{
    QFETCH(QString, id);
    QFETCH(QStringList, kept);
    QFETCH(QString, valueText);
    test::TestEnv env;
    loginAs("boss");
    const January j = addJanuary(env);
    const QHash<QString, int> byName = {{"kim", j.kim},
                                        {"kimchi", j.kimchi},
                                        {"lee", j.lee},
                                        {"kimBefore", j.kimBefore},
                                        {"kUnderscoreM", j.kUnderscoreM},
                                        {"kimAfter", j.kimAfter},
                                        {"leeLastSecond", j.leeLastSecond}};
    QList<int> want;
    for (const QString& n : kept)
        want << byName.value(n);
    // Sorted because tableNumbers reads the table in ascending logNo order.
    std::sort(want.begin(), want.end());

    TfLogging w;
    setJanuary(w);
    w.ui()->edtLoggingID->setText(id);
    env.dialogs.answerQuestion(true);
    env.dialogs.answerInput(kAdmin);
    // One second back, so a time stored at whole-second precision still compares as not earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QTest::mouseClick(w.ui()->Button2, Qt::LeftButton);

    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(env.dialogs.unexpected(), 0);
    const QList<test::ShownDialog>& shown = env.dialogs.shown();
    // On success there are exactly two boxes, the question and the password box, and no closing
    // message.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].kind, test::ShownDialog::Question);
    QCOMPARE(shown[0].text, kAskDelete);
    QCOMPARE(shown[0].icon, DialogIcon::Warning);
    QCOMPARE(shown[1].kind, test::ShownDialog::Input);
    QCOMPARE(shown[1].caption, QString("Admin 패스워드입력"));
    QCOMPARE(shown[1].text, QString("Admin PW"));
    // The password box hides what is typed.
    QVERIFY(shown[1].masked);

    // The period's rows are gone; the deletion itself is the one new row.
    const QList<QVariantList> added = env.rows(
        "SELECT logNo, logUserID, logQuery, logValue, logDatetime, logExtIPadd, logIntIPadd, logRemark FROM Logging "
        "WHERE logNo > ?", {j.leeLastSecond});
    QCOMPARE(added.size(), 1);
    QList<int> numbers = tableNumbers(env);
    // Removes the deletion's own record, so the rest must equal the kept January rows.
    numbers.removeAll(added[0][0].toInt());
    QCOMPARE(numbers, want);
    QCOMPARE(added[0][1].toString(), QString("boss"));
    // The logged statement is the one TfLogging::deleteStatement builds for this ID, followed by
    // CR LF.
    QCOMPARE(added[0][2].toString(), TfLogging::deleteStatement(id) + "\r\n");
    QCOMPARE(added[0][2].toString().startsWith("Delete from Logging Where "), true);
    QCOMPARE(added[0][3].toString(), valueText);
    // The record's time is the moment of the deletion, not one of the period's bounds.
    QVERIFY(added[0][4].toDateTime() >= before);
    QCOMPARE(added[0][5].toString(), QString("198.51.100.7"));
    QCOMPARE(added[0][6].toString(), QString("10.0.0.7"));
    QCOMPARE(added[0][7].toString(), QString());
    checkNoSecret(env, w);
}

void TestLoggingViewer::refusedWithoutTheAdminPassword_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("configured");

    // An empty optional stands for pressing Cancel in the password box.
    const std::optional<QString> cancel;
    QTest::newRow("ExecSQL, wrong password") << "Button1" << true << std::optional<QString>("adm1npw!") << kAdmin;
    QTest::newRow("ExecSQL, Cancel") << "Button1" << true << cancel << kAdmin;
    QTest::newRow("delete, Cancel") << "Button2" << true << cancel << kAdmin;
    // A single leading blank is enough to refuse the password, so the typed text is not trimmed
    // before comparing.
    QTest::newRow("delete, padded password") << "Button2" << true << std::optional<QString>(" Adm1nPw!") << kAdmin;
    QTest::newRow("truncate, empty text") << "Button3" << true << std::optional<QString>("") << kAdmin;
    QTest::newRow("truncate, prefix of the password") << "Button3" << true << std::optional<QString>("Adm1nPw") << kAdmin;
    // These two rows leave the configured password empty. Even then, an empty typed text is
    // refused.
    QTest::newRow("no password configured, Cancel") << "Button3" << true << cancel << "";
    QTest::newRow("no password configured, empty text") << "Button2" << true << std::optional<QString>("") << "";
    // Answering No ends the action before the password box appears.
    QTest::newRow("ExecSQL, No") << "Button1" << false << cancel << kAdmin;
    QTest::newRow("delete, No") << "Button2" << false << cancel << kAdmin;
    QTest::newRow("truncate, No") << "Button3" << false << cancel << kAdmin;
}

void TestLoggingViewer::refusedWithoutTheAdminPassword()
{
    QFETCH(QString, button);
    QFETCH(bool, yes);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, configured);
    test::TestEnv env;
    // The changed password must be applied before the window is built, since the guarded actions
    // read it from the config.
    env.config().adminPassword = configured;
    env.applyConfig();
    loginAs("boss");
    addJanuary(env);
    const QList<QVariantList> before = env.rows("SELECT * FROM Logging ORDER BY logNo");

    TfLogging w;
    setJanuary(w);
    // A destructive free statement sits in the SQL field, so a wrongly accepted ExecSQL would
    // empty the table.
    w.ui()->edtSQL->setText("Delete from Logging");
    env.dialogs.answerQuestion(yes);
    // An input answer is queued only when the password box will open.
    if (yes)
        env.dialogs.answerInput(typed);
    // Looks the button up by its object name, which is taken from the data row.
    QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);

    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(env.dialogs.unexpected(), 0);
    QCOMPARE(env.dialogs.shown().first().text, button == "Button3" ? kAskTruncate : kAskDelete);
    // Three boxes on Yes (question, password box, refusal message), or one box on No.
    QCOMPARE(env.dialogs.shown().size(), yes ? 3 : 1); // question, password box, refusal
    QCOMPARE(env.dialogs.messages(), yes ? QStringList{kWrong} : QStringList());
    // Every row is unchanged, column for column, not just the row count.
    QCOMPARE(env.rows("SELECT * FROM Logging ORDER BY logNo"), before);
}

void TestLoggingViewer::truncationLeavesOnlyItsOwnRecord()
{
    test::TestEnv env;
    loginAs("boss");
    addJanuary(env);
    TfLogging w;
    env.dialogs.answerQuestion(true);
    // Queues Yes and the right password for the truncation.
    env.dialogs.answerInput(kAdmin);
    QTest::mouseClick(w.ui()->Button3, Qt::LeftButton);

    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(env.dialogs.shown().first().text, kAskTruncate);
    QCOMPARE(env.dialogs.messages(), QStringList{"The Logging table has been cleared successfully."});
    const QList<QVariantList> rows = env.rows("SELECT logNo, logUserID, logQuery, logValue FROM Logging");
    QCOMPARE(rows.size(), 1);
    // Truncation resets the auto number, so the truncation's own record becomes logNo 1.
    QCOMPARE(rows[0][0].toInt(), 1); // the first row of the new log
    QCOMPARE(rows[0][1].toString(), QString("boss"));
    // The logged statement ends with CR LF, and its value text is empty.
    QCOMPARE(rows[0][2].toString(), QString("TRUNCATE TABLE Logging;\r\n"));
    QCOMPARE(rows[0][3].toString(), QString());

    // The new log works as any other: a search finds the record.
    w.ui()->dtpLoggingTo->setDateTime(QDateTime::currentDateTime().addSecs(5));
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    QCOMPARE(gridNumbers(w), QList<int>{1});
    checkNoSecret(env, w);
}

void TestLoggingViewer::failedTruncationIsReportedAndNotLogged()
{
    test::TestEnv env;
    loginAs("boss");
    addJanuary(env);
    // With the table renamed, the TRUNCATE fails on the server.
    env.exec("RENAME TABLE Logging TO Logging_away");
    TfLogging w;
    env.dialogs.answerQuestion(true);
    env.dialogs.answerInput(kAdmin);
    QTest::mouseClick(w.ui()->Button3, Qt::LeftButton);
    // Renamed back before any check, so the count below and the environment's cleanup find the
    // table.
    env.exec("RENAME TABLE Logging_away TO Logging");

    QCOMPARE(env.dialogs.errors(), QStringList());
    // The failure comes as one message box, not as an error box.
    QCOMPARE(env.dialogs.messages().size(), 1);
    const QString msg = env.dialogs.messages().first();
    QVERIFY2(msg.startsWith("An error occurred while clearing the Logging table: "), qPrintable(msg));
    // The server's reason follows the fixed prefix and names the table.
    QVERIFY2(msg.contains("Logging") && msg.size() > QString("An error occurred while clearing the Logging table: ").size(),
             qPrintable(msg));
    // All seven rows remain, and no record of the failed truncation was added.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging").toInt(), 7);
}

void TestLoggingViewer::freeStatement()
{
    test::TestEnv env;
    loginAs("boss");
    const January j = addJanuary(env);
    TfLogging w;
    // Changes the two lee rows. The window runs this statement as it is typed.
    const QString statement = "Update Logging Set logRemark = 'checked' Where logUserID = 'lee'";
    w.ui()->edtSQL->setText(statement);
    env.dialogs.answerQuestion(true);
    env.dialogs.answerInput(kAdmin);
    QTest::mouseClick(w.ui()->Button1, Qt::LeftButton);

    QCOMPARE(env.dialogs.errors(), QStringList());
    // ExecSQL asks the same question as the delete button.
    QCOMPARE(env.dialogs.shown().first().text, kAskDelete);
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging WHERE logRemark = 'checked'").toInt(), 2);
    QList<QVariantList> added =
        env.rows("SELECT logUserID, logQuery, logValue FROM Logging WHERE logNo > ?", {j.leeLastSecond});
    QCOMPARE(added.size(), 1);
    QCOMPARE(added[0][0].toString(), QString("boss"));
    QCOMPARE(added[0][1].toString(), statement + "\r\n");
    // A free statement is logged with an empty value text.
    QCOMPARE(added[0][2].toString(), QString());

    // A statement the server rejects shows its error and is not logged.
    env.dialogs.clear();
    w.ui()->edtSQL->setText("Update Nowhere Set x = 1");
    env.dialogs.answerQuestion(true);
    env.dialogs.answerInput(kAdmin);
    QTest::mouseClick(w.ui()->Button1, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors().size(), 1);
    QVERIFY2(env.dialogs.errors().first().contains("Nowhere"), qPrintable(env.dialogs.errors().first()));
    // Eight rows: seven plus the first statement's record. The rejected statement added none.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging").toInt(), 8);
    // The busy cursor is restored even when the statement fails.
    QVERIFY(!QApplication::overrideCursor());
    checkNoSecret(env, w);
}

void TestLoggingViewer::sqlOpenRunsOnlyQueries()
{
    test::TestEnv env;
    loginAs("boss");
    addJanuary(env);
    TfLogging w;
    // The initial statement lists the whole log, unfiltered and unsorted.
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(w.model()->rowCount(), 7);
    QCOMPARE(w.model()->headerData(5, Qt::Horizontal).toString(), QString("외부IP"));

    // Commands are refused before they reach the server: no admin password, no log row, nothing changed.
    const QList<QVariantList> before = env.rows("SELECT * FROM Logging ORDER BY logNo");
    // Each command is refused with one error that names ExecSQL, before any password is asked.
    for (const QString& sql : {QString("Delete from Logging"), QString("Select 1; Delete from Logging"),
                               QString("TRUNCATE TABLE Logging;")}) {
        env.dialogs.clear();
        w.ui()->edtSQL->setText(sql);
        QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
        QCOMPARE(env.rows("SELECT * FROM Logging ORDER BY logNo"), before);
        QCOMPARE(env.dialogs.errors().size(), 1);
        QVERIFY(env.dialogs.errors().first().contains("ExecSQL"));
    }
    // A query the server rejects: its error, nothing else.
    env.dialogs.clear();
    // A read that the server rejects shows the server's error and changes nothing.
    w.ui()->edtSQL->setText("Select nothing from Nowhere");
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors().size(), 1);
    QVERIFY(env.dialogs.errors().first().contains("Nowhere"));
    QCOMPARE(env.rows("SELECT * FROM Logging ORDER BY logNo"), before);
}

void TestLoggingViewer::readOnlyStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("reads");
    // Rows marked true are accepted as read-only; every other case is refused.
    QTest::newRow("select") << "Select * from Logging" << true;
    QTest::newRow("lower case, blanks, semicolon") << "  select 1 ;  " << true;
    QTest::newRow("parenthesised") << "(SELECT 1) UNION (SELECT 2)" << true;
    QTest::newRow("show") << "SHOW TABLES" << true;
    QTest::newRow("desc") << "desc Logging" << true;
    QTest::newRow("explain") << "EXPLAIN SELECT * FROM Logging" << true;
    QTest::newRow("with") << "WITH a AS (SELECT 1) SELECT * FROM a" << true;
    QTest::newRow("comment first") << "/* note */ Select 1" << true;
    // A semicolon inside a quoted text does not end the statement.
    QTest::newRow("semicolon in text") << "Select 'x; delete from Logging'" << true;
    // A semicolon after "--" lies in a comment and is ignored.
    QTest::newRow("semicolon in a comment") << "Select 1 -- ; drop table user" << true;
    QTest::newRow("delete") << "Delete from Logging" << false;
    QTest::newRow("update mentioning select") << "Update Logging Set logRemark = 'select'" << false;
    QTest::newRow("truncate") << "TRUNCATE TABLE Logging;" << false;
    QTest::newRow("second statement") << "Select 1; Delete from Logging" << false;
    QTest::newRow("executable comment") << "/*!50000 Delete from Logging */" << false;
    QTest::newRow("MariaDB executable comment") << "/*M! Delete from Logging */ Select 1" << false;
    // INTO OUTFILE writes a file on the server, so it is refused although it starts with Select.
    QTest::newRow("file on the server") << "Select * from Logging into outfile '/tmp/x'" << false;
    // EXPLAIN ANALYZE executes the statement it explains, so it is refused.
    QTest::newRow("explain analyze") << "EXPLAIN ANALYZE DELETE FROM Logging" << false;
    QTest::newRow("call") << "CALL cleanup()" << false;
    // Empty text and comment-only text contain no statement, and are refused.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("comment only") << "-- Select" << false;
}

void TestLoggingViewer::readOnlyStatements()
{
    QFETCH(QString, sql);
    QFETCH(bool, reads);
    // Calls the check directly, with no server or window involved.
    QCOMPARE(isReadOnlyStatement(sql), reads);
}

void TestLoggingViewer::adminPasswordNeverShownOrLogged()
{
    test::TestEnv env;
    loginAs("boss");
    addJanuary(env);
    TfLogging w;
    setJanuary(w);
    // a failed attempt, then each guarded action done properly
    env.dialogs.answerQuestion(true);
    env.dialogs.answerInput(QString("Adm1nPw?"));
    QTest::mouseClick(w.ui()->Button2, Qt::LeftButton);
    w.ui()->edtSQL->setText("Update Logging Set logRemark = 'x' Where logUserID = 'kim'");
    env.dialogs.answerQuestion(true);
    env.dialogs.answerInput(kAdmin);
    QTest::mouseClick(w.ui()->Button1, Qt::LeftButton);
    // "k%" matches three January rows in the period: kim, kimchi and k_m.
    w.ui()->edtLoggingID->setText("k%");
    env.dialogs.answerQuestion(true);
    env.dialogs.answerInput(kAdmin);
    QTest::mouseClick(w.ui()->Button2, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(env.dialogs.messages(), QStringList{kWrong});
    // seven rows, the free statement's record, three January "k%" rows deleted, the deletion's record
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging").toInt(), 7 + 1 - 3 + 1);
    checkNoSecret(env, w);
    // what the grid shows is checked too
    w.ui()->edtSQL->setText("Select * from Logging");
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    for (int r = 0; r < w.model()->rowCount(); ++r)
        for (int c = 0; c < w.model()->columnCount(); ++c)
            QVERIFY(!w.model()->index(r, c).data().toString().contains(kAdmin));
}

void TestLoggingViewer::closeButton()
{
    test::TestEnv env;
    loginAs("boss");
    addJanuary(env);
    TfLogging w;
    setJanuary(w);
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    // The five January rows are loaded before closing.
    QCOMPARE(w.model()->rowCount(), 5);
    QTest::mouseClick(w.ui()->Button5, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // Closing ends the query and empties the model, while the table keeps its seven rows.
    QVERIFY(!w.FDQLogging->isActive());
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM Logging").toInt(), 7);
}

void TestLoggingViewer::longResultIsReadAsTheGridScrolls_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("lastButton");   // read on with the navigator's last-record button instead
    QTest::newRow("all users, scrolling") << QString() << false;
    QTest::newRow("all users, last record") << QString() << true;
    QTest::newRow("one user") << "u3" << false;
    QTest::newRow("pattern") << "u%" << true;
}

void TestLoggingViewer::longResultIsReadAsTheGridScrolls()
{
    QFETCH(QString, id);
    QFETCH(bool, lastButton);
    test::TestEnv env;
    loginAs("boss");
    // 3000 rows span 1000 seconds. The list itself is not used here.
    const QList<int> all = addManyLogs(env, 3000);
    QList<int> want;
    // The expected order comes from the test's own connection with the same LIKE, using "%" when
    // the ID is empty.
    for (const QVariantList& r : env.rows("SELECT logNo FROM Logging WHERE logUserID LIKE ? "
                                          "ORDER BY logDatetime DESC, logNo DESC",
                                          {id.isEmpty() ? QString("%") : id}))
        want << r.first().toInt();
    // Every case has more than 400 rows. "u3" has 429, which is less than 1000, so the
    // partial-read checks below are skipped for it.
    QVERIFY(want.size() > 400);

    TfLogging w;
    setJanuary(w);
    w.ui()->edtLoggingID->setText(id);
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors(), QStringList());
    // The record count is the statement's total at once; the grid holds what it has read so far.
    QCOMPARE(w.FDQLogging->recordCount(), int(want.size()));
    if (want.size() > 1000) {
        // The first batch is 1000 rows, and they are the newest 1000.
        QCOMPARE(w.model()->rowCount(), 1000);
        QVERIFY(w.model()->canFetchMore({}));
        QCOMPARE(gridNumbers(w), want.mid(0, 1000));
    }
    if (lastButton) {
        // Jumping to the last record moves the current row to the final row. That is only possible
        // once every row has been read.
        w.ui()->DBNavigator1->click(DBNavigator::nbLast);
        QCOMPARE(w.ui()->dbgLogging->currentIndex().row(), int(want.size()) - 1);
    } else {
        scrollToTheEnd(w);
    }
    QVERIFY(!w.model()->canFetchMore({}));
    // Newest first, rows of one second by their number, none twice, none left out.
    QCOMPARE(gridNumbers(w), want);
    QCOMPARE(env.dialogs.errors(), QStringList());
    // The list is unused in this test.
    Q_UNUSED(all);
}

void TestLoggingViewer::hiddenCloseReleasesTheRows_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("close box") << true;
    QTest::newRow("Close button") << false;
}

void TestLoggingViewer::hiddenCloseReleasesTheRows()
{
    QFETCH(bool, closeBox);
    test::TestEnv env;
    loginAs("boss");
    // 2500 rows: more than one batch, and fewer than the 3000 of the scrolling test.
    const QList<int> all = addManyLogs(env, 2500);
    TfLogging w;
    // Two rounds, so the second search shows that a window hidden this way works again.
    for (int round = 0; round < 2; ++round) {
        setJanuary(w);
        QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
        QCOMPARE(w.FDQLogging->recordCount(), 2500);
        QCOMPARE(gridNumbers(w), all.mid(0, 1000));
        // After the search, only 1000 of the 2500 rows have been read.
        QVERIFY(w.FDQLogging->canFetchMore());
        if (closeBox)
            w.close();   // what the window system's close box does
        else
            QTest::mouseClick(w.ui()->Button5, Qt::LeftButton);
        // Hidden, not destroyed: and holding no row of the result, read or unread.
        QVERIFY(!w.isVisible());
        QVERIFY(!w.FDQLogging->isActive());
        // Both read and unread rows are released: nothing fetched, nothing counted, nothing left
        // to fetch.
        QCOMPARE(w.FDQLogging->fetchedCount(), 0);
        QCOMPARE(w.FDQLogging->recordCount(), 0);
        QVERIFY(!w.FDQLogging->canFetchMore());
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(!w.model()->canFetchMore({}));
        // Shows the same window again for the next round.
        w.show();   // and a later search works as the first did
    }
    QCOMPARE(env.dialogs.errors(), QStringList());
}

void TestLoggingViewer::partlyReadGridSortsAndExportsEveryRow()
{
    test::TestEnv env;
    loginAs("boss");
    const QList<int> all = addManyLogs(env, 2500);
    // Maps each logNo to its user. The expected orders below are derived from it.
    QHash<int, QString> userOf;
    for (const QVariantList& r : env.rows("SELECT logNo, logUserID FROM Logging"))
        userOf[r[0].toInt()] = r[1].toString();
    TfLogging w;
    setJanuary(w);

    // Sorting by ID: every row, users in order, each user's rows in the order the search listed them.
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    QCOMPARE(w.model()->rowCount(), 1000);
    // Sorting a partly read grid first reads the rest, so the row count becomes 2500.
    w.model()->sort(1, Qt::AscendingOrder);
    QList<int> byUser = all;
    // A stable sort of the search order keeps each user's rows newest first. The model's sort must
    // keep that order too.
    std::stable_sort(byUser.begin(), byUser.end(), [&](int a, int b) { return userOf[a] < userOf[b]; });
    QCOMPARE(w.model()->rowCount(), 2500);
    QCOMPARE(gridNumbers(w), byUser);
    w.model()->sort(1, Qt::DescendingOrder);
    QList<int> byUserDown = all;
    std::stable_sort(byUserDown.begin(), byUserDown.end(), [&](int a, int b) { return userOf[a] > userOf[b]; });
    QCOMPARE(gridNumbers(w), byUserDown);

    // Exporting a fresh search, of which the grid has read a part: the workbook holds every row.
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    // A fresh search holds only its first batch again.
    QCOMPARE(w.model()->rowCount(), 1000);
    QTemporaryDir dir;
    const QString file = dir.filePath("log.xlsx");
    // Exported synchronously into a temporary folder. The workbook must hold all 2500 rows, not
    // the 1000 in the grid.
    GridToExcelThread(file, *w.ui()->dbgLogging, *w.model());
    SheetReader xl;
    xl.open(file);
    xl.openSheet(xl.sheetNames().first());
    // The header captions become the sheet's field names.
    QCOMPARE(xl.fieldNames(), (QStringList{"NO", "ID", "Query", "Value", "DateTime", "외부IP", "내부IP", "비고"}));
    QCOMPARE(xl.recordCount(), 2500);
    QList<int> exported;
    // Reads each exported row's number and checks its ID against the table.
    for (xl.first(); !xl.eof(); xl.next()) {
        exported << int(xl.number(0));
        QCOMPARE(xl.text(1), userOf[exported.last()]);
    }
    // The exported rows follow the search's newest-first order.
    QCOMPARE(exported, all);
    QCOMPARE(env.dialogs.errors(), QStringList());
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(TestLoggingViewer)
#include "test_logging_viewer.moc"
