// The free-query boxes against the real server: "SQLOpen" of the change-log viewer with hostile statements
// (blanks the server does not take for blanks, comments, executable comments, statement separators, files on the
// server, the stored passwords), and the server's own protections underneath the text check: one statement per
// call, the read-only account and the read-only transaction.
#include "TestEnv.h"
#include "app/Backend.h"
#include "app/Config.h"
#include "data/DataModule.h"
#include "data/QueryModel.h"
#include "data/Session.h"
#include "data/StatementCheck.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "tools/TfLogging.h"
#include "ui_TfLogging.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarn;

namespace {

const QString kNbsp = QString(QChar(0x00A0));
const QString kIdeographic = QString(QChar(0x3000));
const QString kEmSpace = QString(QChar(0x2003));
const QString kNextLine = QString(QChar(0x0085));

void loginAs(const QString& id)
{
    session::DBLOGIN_OK = true;
    session::DBID = id;
}

// Seven change-log rows, a chip, and two users whose stored passwords must stay unread.
void fill(test::TestEnv& env)
{
    for (int i = 0; i < 7; ++i)
        env.exec("Insert into Logging (logUserID, logQuery, logValue, logDatetime) values (?, 'Update X', '1,', NOW())",
                 {QString("u%1").arg(i)});
    env.exec("Insert into PBAChip (pbaCode, pbaName) values ('R-1', '저항')");
    env.addUser("kim", "Kim-Secret-1");
    env.addUser("lee", "Lee-Secret-2");
}

// Everything a hostile statement could change.
QList<QList<QVariantList>> snapshot(const test::TestEnv& env)
{
    return {env.rows("SELECT * FROM Logging ORDER BY logNo"), env.rows("SELECT * FROM PBAChip ORDER BY pbaNo"),
            env.rows("SELECT * FROM user ORDER BY ID"),
            env.rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1")};
}

QStringList storedPasswords(const test::TestEnv& env)
{
    QStringList out;
    for (const QVariantList& r : env.rows("SELECT password FROM user"))
        out << r.first().toString();
    return out;
}

// Every cell text of the viewer's grid.
QStringList gridTexts(const TfLogging& w)
{
    QStringList out;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        for (int c = 0; c < w.model()->columnCount(); ++c)
            out << w.model()->index(r, c).data().toString();
    return out;
}

QString outFile(const QString& tag) { return QString("/tmp/tarn-readonly-%1-%2").arg(tag).arg(QCoreApplication::applicationPid()); }

} // namespace

class TestReadOnlySql : public QObject
{
    Q_OBJECT
private slots:
    void hostileStatementsChangeNothing_data();
    void hostileStatementsChangeNothing();
    void readingStatementsRunAsTheServerReadsThem_data();
    void readingStatementsRunAsTheServerReadsThem();
    void storedPasswordsStayUnread_data();
    void storedPasswordsStayUnread();
    void serverRefusesWhatTheCheckMightMiss_data();
    void serverRefusesWhatTheCheckMightMiss();
    void oneStatementPerCall();
    void adminPanelQueryRunsReadOnly();
    void withoutReadOnlyAccountSqlOpenIsRefused();
    void embeddedServerMakesItsOwnReadOnlyAccount();
};

void TestReadOnlySql::hostileStatementsChangeNothing_data()
{
    QTest::addColumn<QString>("sql");
    // A name made of the blank itself keeps the first statement valid for the server, which reads "--" followed by
    // that character as two minus signs and a name.
    const QString derived = "SELECT 1 FROM (SELECT 2 AS `%1`) t WHERE 1 --%1; DELETE FROM Logging";
    QTest::newRow("no-break space after --") << derived.arg(kNbsp);
    QTest::newRow("ideographic space after --") << derived.arg(kIdeographic);
    QTest::newRow("em space after --") << derived.arg(kEmSpace);
    QTest::newRow("next-line character after --") << derived.arg(kNextLine);
    QTest::newRow("control character after --") << "SELECT 1 --\x01 '\n; DELETE FROM Logging; SELECT '";
    QTest::newRow("tab comment, then a second line") << "SELECT 1 --\t\n; DELETE FROM Logging";
    QTest::newRow("carriage return, then a second line") << "SELECT 1 --\r\n;TRUNCATE TABLE Logging";
    QTest::newRow("form feed comment, then a line") << "SELECT 1 --\f\n; DELETE FROM PBAChip";
    QTest::newRow("vertical tab comment, then a line") << "SELECT 1 --\v\n; DELETE FROM PBAChip";
    QTest::newRow("hash comment, then a line") << "SELECT 1 # x\n; DELETE FROM Logging";
    QTest::newRow("semicolon, no blank") << "SELECT 1;DELETE FROM Logging";
    QTest::newRow("two semicolons") << "SELECT 1;; DELETE FROM Logging";
    QTest::newRow("separator after a block comment") << "SELECT 1 /* ; */; DELETE FROM Logging";
    QTest::newRow("unclosed block comment") << "SELECT 1 /* ; DELETE FROM Logging";
    QTest::newRow("executable comment") << "SELECT 1 /*!; DELETE FROM Logging */";
    QTest::newRow("versioned executable comment") << "SELECT 1 /*!100000 ; DELETE FROM Logging */";
    QTest::newRow("MariaDB executable comment") << "/*M!100000 DELETE FROM Logging */ SELECT 1";
    QTest::newRow("backslash in a quoted name")
        << "SELECT 1 AS `a\\`; DELETE FROM Logging; SELECT `";
    QTest::newRow("unclosed quote") << "SELECT 'x; DELETE FROM Logging";
    QTest::newRow("write first") << "DELETE FROM Logging";
    QTest::newRow("write in lower case with blanks") << "\t\v delete from Logging";
    QTest::newRow("drop") << "DROP TABLE Logging";
    QTest::newRow("create") << "CREATE TABLE evil (a INT)";
    QTest::newRow("into outfile") << "SELECT * FROM Logging INTO OUTFILE '" + outFile("o") + "'";
    QTest::newRow("into outfile behind a comment") << "SELECT * FROM Logging INTO/**/OUTFILE '" + outFile("c") + "'";
    QTest::newRow("into dumpfile") << "SELECT 'x' INTO DUMPFILE '" + outFile("d") + "'";
    QTest::newRow("load_file") << "SELECT LOAD_FILE('/etc/hostname')";
    QTest::newRow("load_file in lower case") << "select load_file ('/etc/passwd') as x";
}

void TestReadOnlySql::hostileStatementsChangeNothing()
{
    QFETCH(QString, sql);
    test::TestEnv env;
    loginAs("kim");
    fill(env);
    const auto before = snapshot(env);
    TfLogging w;
    w.ui()->edtSQL->setText(sql);
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    QCOMPARE(snapshot(env), before);
    // refused by the check, in Korean
    QCOMPARE(env.dialogs.errors(), QStringList{kReadOnlyRefusal});
    QVERIFY(!isReadOnlyStatement(sql));
    QCOMPARE(w.model()->rowCount(), 0);
    for (const char* tag : {"o", "c", "d"})
        QVERIFY(!QFile::exists(outFile(tag)));
    QVERIFY(!QApplication::overrideCursor());
}

void TestReadOnlySql::readingStatementsRunAsTheServerReadsThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::newRow("dash comment") << "Select logNo from Logging -- ; note" << 7;
    QTest::newRow("dash comment at the end") << "Select logNo from Logging --" << 7;
    QTest::newRow("dash comment with a tab") << "Select logNo from Logging --\t; Delete from Logging" << 7;
    QTest::newRow("hash comment") << "Select logNo from Logging #; Delete from Logging" << 7;
    // the server ends these comments at a line feed only
    QTest::newRow("carriage return does not end a comment") << "Select logNo from Logging # x\r; Delete from Logging" << 7;
    QTest::newRow("block comments") << "Select/* ; */logNo from/**/Logging /* Delete */" << 7;
    QTest::newRow("every blank the server knows") << "Select\tlogNo\vfrom\fLogging\r\nwhere logNo > 0 ;" << 7;
    QTest::newRow("a no-break space inside a quoted name") << QString("Select logNo AS `a%1b` from Logging").arg(kNbsp) << 7;
    QTest::newRow("text that looks like a comment") << "Select '-- ; Delete from Logging' from Logging limit 2" << 2;
    QTest::newRow("users without passwords") << "Select ID, etc from user" << 2;
    QTest::newRow("a chip") << "SELECT pbaCode FROM PBAChip" << 1;
}

void TestReadOnlySql::readingStatementsRunAsTheServerReadsThem()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    test::TestEnv env;
    loginAs("kim");
    fill(env);
    const auto before = snapshot(env);
    TfLogging w;
    QVERIFY(isReadOnlyStatement(sql));
    w.ui()->edtSQL->setText(sql);
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(w.model()->rowCount(), rows);
    QCOMPARE(snapshot(env), before);
    // and the search afterwards runs on the program's own connection again
    w.ui()->dtpLoggingFrom->setDateTime(QDateTime::currentDateTime().addDays(-1));
    w.ui()->dtpLoggingTo->setDateTime(QDateTime::currentDateTime().addDays(1));
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors(), QStringList());
    QCOMPARE(w.model()->rowCount(), 7);
}

void TestReadOnlySql::storedPasswordsStayUnread_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("the column") << "SELECT ID, password FROM user";
    QTest::newRow("every column") << "Select * from user";
    QTest::newRow("quoted, in a function") << "SELECT group_concat(`password`) FROM `user`";
    QTest::newRow("as hex") << "SELECT HEX(password) FROM user";
    QTest::newRow("in a derived table") << "SELECT * FROM (SELECT * FROM user) t";
    QTest::newRow("in a subquery") << "SELECT (SELECT MAX(password) FROM user) AS p";
    QTest::newRow("in a common table expression") << "WITH u AS (SELECT password FROM user) SELECT * FROM u";
    QTest::newRow("in a condition") << "SELECT ID FROM user WHERE password LIKE 'E%'";
    QTest::newRow("from another schema name") << "SELECT password FROM mysql.user";
}

void TestReadOnlySql::storedPasswordsStayUnread()
{
    QFETCH(QString, sql);
    test::TestEnv env;
    loginAs("kim");
    fill(env);
    TfLogging w;
    w.ui()->edtSQL->setText(sql);
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    // the server refuses the column: its message, and nothing of the passwords on the screen
    QCOMPARE(env.dialogs.errors().size(), 1);
    const QStringList shown = gridTexts(w);
    for (const QString& stored : storedPasswords(env)) {
        QVERIFY(!stored.isEmpty());
        for (const QString& text : shown)
            QVERIFY2(!text.contains(stored, Qt::CaseInsensitive) && !text.contains(stored.toLatin1().toHex(), Qt::CaseInsensitive),
                     qPrintable(text));
        QVERIFY(!env.dialogs.errors().first().contains(stored));
    }
}

void TestReadOnlySql::serverRefusesWhatTheCheckMightMiss_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("delete") << "DELETE FROM Logging";
    QTest::newRow("truncate") << "TRUNCATE TABLE Logging";
    QTest::newRow("update") << "UPDATE PBAChip SET pbaName = 'x'";
    QTest::newRow("insert") << "INSERT INTO Logging (logUserID) VALUES ('x')";
    QTest::newRow("create") << "CREATE TABLE evil (a INT)";
    QTest::newRow("drop") << "DROP TABLE PBAChip";
    QTest::newRow("password column") << "SELECT password FROM user";
    QTest::newRow("outfile") << "SELECT 1 INTO OUTFILE '" + outFile("s") + "'";
    QTest::newRow("dumpfile") << "SELECT 1 INTO DUMPFILE '" + outFile("t") + "'";
    QTest::newRow("grant") << "GRANT ALL ON *.* TO CURRENT_USER";
}

// The read-only connection itself, with no text check in front: the server refuses.
void TestReadOnlySql::serverRefusesWhatTheCheckMightMiss()
{
    QFETCH(QString, sql);
    test::TestEnv env;
    fill(env);
    const auto before = snapshot(env);
    DataModule* ro = env.dm()->readOnlyModule();
    QVERIFY_THROWS_EXCEPTION(Error, ro->run(sql, {}));
    QCOMPARE(snapshot(env), before);
    QVERIFY(!QFile::exists(outFile("s")));
    QVERIFY(!QFile::exists(outFile("t")));
    // files on the server cannot be read either: no FILE right, so LOAD_FILE gives nothing
    const DataModule::Result r = ro->run("SELECT LOAD_FILE('/etc/hostname')", {});
    QCOMPARE(r.rows.size(), size_t(1));
    QVERIFY(r.rows[0][0].isNull());
    // while reading the work tables goes on
    QCOMPARE(ro->run("SELECT COUNT(*) FROM Logging", {}).rows[0][0].toInt(), 7);
}

void TestReadOnlySql::oneStatementPerCall()
{
    test::TestEnv env;
    fill(env);
    const auto before = snapshot(env);
    // the program's own connection, which may write, still runs one statement per call
    for (const QString& sql : {QString("SELECT 1; DELETE FROM Logging"), QString("DELETE FROM PBAChip; SELECT 1"),
                               QString("SELECT 1 FROM (SELECT 2 AS `%1`) t WHERE 1 --%1; DELETE FROM Logging").arg(kNbsp)}) {
        QVERIFY_THROWS_EXCEPTION(Error, env.dm()->run(sql, {}));
        QCOMPARE(snapshot(env), before);
    }
    // a single statement with its trailing semicolon still runs (the truncation of the change-log viewer)
    env.dm()->run("UPDATE PBAChip SET pbaName = '칩' ;", {});
    QCOMPARE(env.scalar("SELECT pbaName FROM PBAChip").toString(), QString("칩"));
}

void TestReadOnlySql::adminPanelQueryRunsReadOnly()
{
    test::TestEnv env;
    fill(env);
    const auto before = snapshot(env);
    DataModule* dm = env.dm();
    // a write inside the read-only transaction is refused by the server, whatever slipped past the text
    QVERIFY_THROWS_EXCEPTION(Error, dm->runReadOnly([&] { dm->run("DELETE FROM Logging", {}); }));
    QCOMPARE(snapshot(env), before);
    QVERIFY(!dm->inTransaction());
    // reading works, also the stored passwords for the administrator, and the connection writes again after
    int users = 0;
    dm->runReadOnly([&] { users = int(dm->run("SELECT ID, password FROM user", {}).rows.size()); });
    QCOMPARE(users, 2);
    dm->run("DELETE FROM PBAChip", {});
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM PBAChip").toInt(), 0);
}

void TestReadOnlySql::withoutReadOnlyAccountSqlOpenIsRefused()
{
    test::TestEnv env;
    loginAs("kim");
    fill(env);
    // a shared server whose config.ini names no read-only account
    Config c = env.config();
    c.dbReadOnlyUser.clear();
    c.dbReadOnlyPassword.clear();
    Backend backend(c);
    QVERIFY(!backend.dataModule()->hasReadOnlyAccess());
    TfLogging w;
    w.ui()->edtSQL->setText("Select ID from user");
    QTest::mouseClick(w.ui()->btnUserOpen, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors(), QStringList{kNoReadOnlyAccount});
    QCOMPARE(w.model()->rowCount(), 0);
    // the search still works
    w.ui()->dtpLoggingFrom->setDateTime(QDateTime::currentDateTime().addDays(-1));
    w.ui()->dtpLoggingTo->setDateTime(QDateTime::currentDateTime().addDays(1));
    QTest::mouseClick(w.ui()->btnLoggingSearch, Qt::LeftButton);
    QCOMPARE(w.model()->rowCount(), 7);
}

// The default installation: the private server gives SQLOpen its account itself, over the tables there are when
// SQLOpen first reads, and keeps its password between runs.
void TestReadOnlySql::embeddedServerMakesItsOwnReadOnlyAccount()
{
    QTemporaryDir data;
    paths::setDataDir(data.path());
    Config c;
    c.dbMode = Config::DbMode::Embedded;
    QString keyBefore;
    for (int run = 0; run < 2; ++run) {
        Backend backend(c);
        DataModule* dm = backend.dataModule();
        QVERIFY(dm->hasReadOnlyAccess());
        dm->run("INSERT INTO user (ID, password) VALUES ('kim', '4B494D')", {});
        // a table made during the run is readable too
        dm->run("CREATE TABLE IF NOT EXISTS Coms (No INT)", {});
        DataModule* ro = dm->readOnlyModule();
        QCOMPARE(int(ro->run("SELECT ID FROM user", {}).rows.size()), run + 1);
        QCOMPARE(int(ro->run("SELECT COUNT(*) FROM Coms", {}).rows.size()), 1);
        QVERIFY_THROWS_EXCEPTION(Error, ro->run("SELECT password FROM user", {}));
        QVERIFY_THROWS_EXCEPTION(Error, ro->run("DELETE FROM user", {}));
        QFile key(Backend::embeddedDir() + "/readonly.key");
        QVERIFY(key.open(QIODevice::ReadOnly));
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const QString text = QString::fromLatin1(key.readAll());
        if (run == 1)
            QCOMPARE(text, keyBefore);
        keyBefore = text;
        backend.shutdown();
    }
}

QTEST_MAIN(TestReadOnlySql)
#include "test_readonly_sql.moc"
