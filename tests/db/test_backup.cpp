// Backups and restores against the real server with the MariaDB client programs: what is restored equals what
// was backed up table by table (the server's own checksums), files that do not read back whole are refused
// before anything changes, a backup taken while an import's transaction is open holds all of it or none, and a
// file's statements cannot reach past the schema they restore.
#include "TestEnv.h"
#include "data/Backup.h"
#include "data/BackupFolder.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "platform/Error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tarn;
using namespace Qt::StringLiterals;

namespace {

// Every table's checksum, by name.
QMap<QString, QString> checksums(const test::TestEnv& env)
{
    QMap<QString, QString> out;
    const auto tables = env.rows(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                 "AND TABLE_TYPE = 'BASE TABLE'"_s,
                                 {env.schema()});
    for (const QVariantList& t : tables) {
        const QString name = t[0].toString();
        out.insert(name, env.rows(u"CHECKSUM TABLE `%1` EXTENDED"_s.arg(name)).value(0).value(1).toString());
    }
    return out;
}

// Rows of every kind the tables hold: Korean text, quotes and backslashes, fractions, negatives, NULLs, a long
// statement text, a zero date.
void fill(const test::TestEnv& env)
{
    env.exec(u"INSERT INTO user (ID,password,Access,JoinDate,Active,etc) VALUES ('kim','A1B2','1111',"
             "'2026-01-02 03:04:05',1,'관리자')"_s);
    env.exec(u"INSERT INTO PBAChip (pbaCode,pbaName,pbaSpec,pbaVender2,pbaStock2,pbaRemark) VALUES "
             "('R-0001','저항','10k 1%',0.0625,1234.567,'it''s \\\\ \"quoted\"'),"
             "('C-0002','커패시터',NULL,0.04,-5,NULL),('U-0003','MCU','LQFP-48',1.5,0,'줄\\n바꿈')"_s);
    env.exec(u"INSERT INTO PBAProducts (pbaCode,pbaName,pbaBOMflg,pbaStock) VALUES ('B1','보드1',1,3)"_s);
    // a zero date, as older data holds them
    env.exec(u"INSERT INTO Version (verVersion,verFile1Link,verDate) VALUES ('2.1.4','http://host/f.zip','0000-00-00 00:00:00')"_s);
    env.exec(u"INSERT INTO PBABOM (bomCode,bomName,bomItemCode,bomQtn,bomReference) VALUES "
             "('B1','보드1','R-0001',4,'R1,R2,R3,R4'),('B1','보드1','C-0002',2,'C1,C2')"_s);
    env.exec(u"INSERT INTO Logging (logUserID,logQuery,logValue,logDatetime) VALUES ('kim',?,?,NOW())"_s,
             {QString(u"update PBAChip set pbaStock2 = :P1 where pbaCode = :P2 "_s).repeated(500),
              u"1234.567,R-0001,"_s});
}

void change(const test::TestEnv& env)
{
    env.exec(u"UPDATE PBAChip SET pbaStock2 = 99, pbaName = '바뀜'"_s);
    env.exec(u"DELETE FROM PBABOM WHERE bomItemCode = 'R-0001'"_s);
    env.exec(u"DELETE FROM user"_s);
    env.exec(u"INSERT INTO PBAProducts (pbaCode,pbaName) VALUES ('B2','새 보드')"_s);
    env.exec(u"DROP TABLE ItemPrice"_s);
    env.exec(u"CREATE TABLE Coms (No INT PRIMARY KEY, ComCode VARCHAR(20))"_s);
}

QStringList schemasLike(const test::TestEnv& env, const QString& pattern)
{
    QStringList out;
    for (const QVariantList& r : env.rows(u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE ?"_s,
                                          {pattern}))
        out << r[0].toString();
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// gzip and gunzip through the command-line tool, so the test's files are made independently of the program.
QByteArray gzipTool(const QByteArray& input, bool compress)
{
    QProcess p;
    p.start(u"gzip"_s, compress ? QStringList{u"-c"_s} : QStringList{u"-dc"_s});
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// Another connection to the test's schema, playing another user.
class OtherUser
{
public:
    OtherUser(const test::TestEnv& env, const QString& name) : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QMYSQL"_s, name);
        db.setHostName(u"localhost"_s);
        db.setUserName(u"root"_s);
        db.setDatabaseName(env.schema());
        db.setConnectOptions(u"UNIX_SOCKET="_s + test::serverSocket());
        if (!db.open())
            qFatal("second connection: %s", qPrintable(db.lastError().text()));
    }
    ~OtherUser()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

private:
    QString m_name;
};

QString restoreError(const DatabaseSettings& settings, const QString& file, const QString& safety)
{
    try {
        backup::restore(settings, file, {safety, 5});
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void restoreGivesBackEveryTable();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void backupDuringOpenImportHoldsAllOrNone();
    void anotherUsersOpenWorkHoldsTheSwapBriefly();
    void accountWithPassword();
    void fileStatementsStayInTheirSchema_data();
    void fileStatementsStayInTheirSchema();
    void stoppedBackupKeepsTheOldFile();
    void dailyCopiesRotate();
    void unwritableFolderKeepsOldCopies();
};

void TestBackup::restoreGivesBackEveryTable()
{
    test::TestEnv env;
    fill(env);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"backup.sql.gz"_s);
    const QMap<QString, QString> before = checksums(env);
    QVERIFY(before.contains(u"ItemPrice"_s) && !before.contains(u"Coms"_s));

    int calls = 0;
    const backup::FileInfo written = backup::writeBackup(env.dm()->settings(), file, [&](const backup::Progress& p) {
        ++calls;
        return p.percent >= 0 && p.percent <= 100;
    });
    QVERIFY(calls > 0);
    QCOMPARE(written.schemaVersion, schema::kVersion);
    QCOMPARE(backup::inspect(file).sqlBytes, written.sqlBytes);
    // A gzip file that the desktop's own tools read, beginning with the program's header.
    QVERIFY(gzipTool(readAll(file), false).startsWith(QByteArray(backup::kMagic) + "\n"));

    change(env);
    const QMap<QString, QString> changed = checksums(env);
    QVERIFY(changed != before);

    const QString safety = dir.filePath(u"before.sql.gz"_s);
    int lastPercent = -1;
    backup::restore(env.dm()->settings(), file, {safety, 5}, [&](const backup::Progress& p) {
        lastPercent = p.percent;
        return true;
    });
    QVERIFY(lastPercent > 40);
    QCOMPARE(checksums(env), before);
    QCOMPARE(env.scalar(u"SELECT pbaRemark FROM PBAChip WHERE pbaCode = 'R-0001'"_s).toString(),
             u"it's \\ \"quoted\""_s);
    QCOMPARE(env.scalar(u"SELECT pbaVender2 FROM PBAChip WHERE pbaCode = 'R-0001'"_s).toDouble(), 0.0625);
    QVERIFY(schemasLike(env, env.schema() + u"\\_\\_restore"_s).isEmpty());
    // the program's own connection reads the restored tables
    env.dm()->closeConnection();
    QCOMPARE(env.dm()->run(u"SELECT COUNT(*) FROM PBABOM"_s, {}).rows.at(0).at(0).toInt(), 2);

    // The copy kept before the restore is the changed state, and restores as such.
    QVERIFY(QFileInfo::exists(safety));
    backup::restore(env.dm()->settings(), safety, {QString(), 5});
    // (with the tables of the schema it lacked, created empty)
    QMap<QString, QString> expected = changed;
    expected.insert(u"ItemPrice"_s, u"0"_s);
    QCOMPARE(checksums(env), expected);
}

void TestBackup::refusedFilesChangeNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    const QString damaged = u"잘렸거나 손상"_s;
    const QString notOurs = u"이 프로그램의 백업 파일이 아닙니다"_s;
    QTest::newRow("cut in the middle") << u"half"_s << damaged;
    QTest::newRow("last bytes missing") << u"tail"_s << damaged;
    QTest::newRow("a byte changed") << u"flip"_s << damaged;
    QTest::newRow("empty file") << u"empty"_s << damaged;
    QTest::newRow("text cut before the dump's end, compressed again") << u"cut-text"_s << damaged;
    QTest::newRow("plain dump of another program") << u"foreign"_s << notOurs;
    QTest::newRow("not compressed") << u"plain"_s << notOurs;
    QTest::newRow("newer schema") << u"newer"_s << u"새 버전의 프로그램이 만든 백업"_s;
    QTest::newRow("another database, backed up by the program") << u"other-db"_s << u"데이터베이스 백업이 아닙니다"_s;
}

void TestBackup::refusedFilesChangeNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    test::TestEnv env;
    fill(env);
    QTemporaryDir dir;
    const QString good = dir.filePath(u"good.sql.gz"_s);
    backup::writeBackup(env.dm()->settings(), good);
    const QByteArray gz = readAll(good);
    const QByteArray text = gzipTool(gz, false);

    QByteArray bad;
    if (damage == u"half")
        bad = gz.left(gz.size() / 2);
    else if (damage == u"tail")
        bad = gz.left(gz.size() - 6);
    else if (damage == u"flip") {
        bad = gz;
        bad[bad.size() / 2] = char(bad[bad.size() / 2] ^ 0x5a);
    } else if (damage == u"empty")
        bad = QByteArray();
    else if (damage == u"cut-text")
        bad = gzipTool(text.left(text.indexOf("-- Dump completed")), true);
    else if (damage == u"foreign") {
        QProcess dump;
        dump.start(backup::dumpProgram(), {u"--no-defaults"_s, u"--socket="_s + test::serverSocket(), u"--user=root"_s,
                                           u"--single-transaction"_s, env.schema()});
        QVERIFY(dump.waitForFinished(60000));
        bad = gzipTool(dump.readAllStandardOutput(), true);
        QVERIFY(bad.size() > 100);
    } else if (damage == u"plain")
        bad = text;
    else if (damage == u"newer") {
        QByteArray t = text;
        t.replace("-- schema-version: " + QByteArray::number(schema::kVersion),
                  "-- schema-version: " + QByteArray::number(schema::kVersion + 1));
        bad = gzipTool(t, true);
    }
    const QString file = dir.filePath(u"bad.sql.gz"_s);
    writeAll(file, bad);
    if (damage == u"other-db") {
        const QString other = env.schema() + u"_other"_s;
        env.exec(u"CREATE DATABASE `%1`"_s.arg(other));
        env.exec(u"CREATE TABLE `%1`.customers (id INT PRIMARY KEY, name VARCHAR(40))"_s.arg(other));
        env.exec(u"INSERT INTO `%1`.customers VALUES (1, '고객')"_s.arg(other));
        DatabaseSettings s = env.dm()->settings();
        s.schema = other;
        backup::writeBackup(s, file);
        env.exec(u"DROP DATABASE `%1`"_s.arg(other));
    }

    env.exec(u"UPDATE PBAChip SET pbaStock2 = 7"_s);
    const QMap<QString, QString> before = checksums(env);
    QString inspectError;
    try {
        backup::inspect(file);
    } catch (const Error& e) {
        inspectError = e.message();
    }
    QVERIFY2(inspectError.contains(message), qPrintable(inspectError));
    const QString safety = dir.filePath(u"safety.sql.gz"_s);
    const QString error = restoreError(env.dm()->settings(), file, safety);
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(error.contains(u"데이터는 그대로"_s));
    QCOMPARE(checksums(env), before);
    QVERIFY(!QFileInfo::exists(safety)); // refused before anything was done
    QVERIFY(schemasLike(env, env.schema() + u"\\_\\_restore"_s).isEmpty());
}

void TestBackup::backupDuringOpenImportHoldsAllOrNone()
{
    test::TestEnv env;
    fill(env);
    QTemporaryDir dir;
    OtherUser importer(env, u"backup-importer"_s);
    OtherUser locker(env, u"backup-locker"_s);
    OtherUser watcher(env, u"backup-watcher"_s);

    // An import in its transaction: a board and its BOM lines, not yet committed.
    importer.exec(u"START TRANSACTION"_s);
    importer.exec(u"INSERT INTO PBAProducts (pbaCode,pbaName) VALUES ('IMP','가져온 보드')"_s);
    for (int i = 0; i < 50; ++i)
        importer.exec(u"INSERT INTO PBABOM (bomCode,bomName,bomItemCode,bomQtn) VALUES ('IMP','가져온 보드','P%1',1)"_s.arg(i));
    // The dump reaches PBABOM first, then waits at PBAChip (held by a third user) while the import commits;
    // PBAProducts comes after. A copy that was not one snapshot would hold the board without its lines.
    locker.exec(u"LOCK TABLES PBAChip WRITE"_s);
    bool committed = false;
    QElapsedTimer clock;
    clock.start();
    const QString file = dir.filePath(u"during.sql.gz"_s);
    backup::writeBackup(env.dm()->settings(), file, [&](const backup::Progress&) {
        if (!committed) {
            QSqlQuery q(QSqlDatabase::database(u"backup-watcher"_s, false));
            q.exec(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE 'Waiting for table metadata lock%'"_s);
            if ((q.next() && q.value(0).toInt() > 0) || clock.elapsed() > 20000) {
                importer.exec(u"COMMIT"_s);
                locker.exec(u"UNLOCK TABLES"_s);
                committed = true;
            }
        }
        return true;
    });
    QVERIFY(committed);
    QCOMPARE(env.scalar(u"SELECT COUNT(*) FROM PBABOM WHERE bomCode = 'IMP'"_s).toInt(), 50);

    backup::restore(env.dm()->settings(), file, {QString(), 5});
    const int boards = env.scalar(u"SELECT COUNT(*) FROM PBAProducts WHERE pbaCode = 'IMP'"_s).toInt();
    const int lines = env.scalar(u"SELECT COUNT(*) FROM PBABOM WHERE bomCode = 'IMP'"_s).toInt();
    QCOMPARE(boards, 0);
    QCOMPARE(lines, 0);
    QCOMPARE(env.scalar(u"SELECT COUNT(*) FROM PBABOM"_s).toInt(), 2); // the rows committed before are there

    // After the commit, a backup holds all of it.
    const QString after = dir.filePath(u"after.sql.gz"_s);
    env.exec(u"INSERT INTO PBAProducts (pbaCode,pbaName) VALUES ('IMP','가져온 보드')"_s);
    env.exec(u"INSERT INTO PBABOM (bomCode,bomName,bomItemCode,bomQtn) VALUES ('IMP','가져온 보드','P1',1)"_s);
    backup::writeBackup(env.dm()->settings(), after);
    env.exec(u"DELETE FROM PBABOM"_s);
    backup::restore(env.dm()->settings(), after, {QString(), 5});
    QCOMPARE(env.scalar(u"SELECT COUNT(*) FROM PBABOM WHERE bomCode = 'IMP'"_s).toInt(), 1);
}

void TestBackup::anotherUsersOpenWorkHoldsTheSwapBriefly()
{
    test::TestEnv env;
    fill(env);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"b.sql.gz"_s);
    backup::writeBackup(env.dm()->settings(), file);
    env.exec(u"DELETE FROM PBABOM"_s);
    const QMap<QString, QString> now = checksums(env);

    // Another user in the middle of a save: the swap waits a few seconds, then gives up and says so.
    OtherUser other(env, u"backup-other"_s);
    other.exec(u"START TRANSACTION"_s);
    other.exec(u"UPDATE PBAChip SET pbaStock2 = pbaStock2 + 1 WHERE pbaCode = 'R-0001'"_s);
    QElapsedTimer t;
    t.start();
    const QString error = restoreError(env.dm()->settings(), file, dir.filePath(u"safety.sql.gz"_s));
    QVERIFY2(error.contains(u"다른 사용자가 작업 중이라"_s) && error.contains(u"데이터는 그대로"_s), qPrintable(error));
    QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
    other.exec(u"COMMIT"_s);
    QMap<QString, QString> expected = now;
    expected.remove(u"PBAChip"_s);
    QMap<QString, QString> after = checksums(env);
    after.remove(u"PBAChip"_s);
    QCOMPARE(after, expected);
    QVERIFY(qAbs(env.scalar(u"SELECT pbaStock2 FROM PBAChip WHERE pbaCode = 'R-0001'"_s).toDouble() - 1235.567) < 1e-9);
    QVERIFY(schemasLike(env, env.schema() + u"\\_\\_restore"_s).isEmpty());

    // once the other user is done, the restore goes through
    backup::restore(env.dm()->settings(), file, {QString(), 5});
    QCOMPARE(env.scalar(u"SELECT COUNT(*) FROM PBABOM"_s).toInt(), 2);
}

void TestBackup::accountWithPassword()
{
    test::TestEnv env;
    fill(env);
    // An account of a shared server: rights on the schema and its scratch schema only, a password with quotes
    // and blanks that must reach the client programs whole (and never on their command line).
    const QString account = u"bk_"_s + QString::number(QCoreApplication::applicationPid());
    const QString password = u"p a'ss\"w\\ord$1"_s;
    env.exec(u"DROP USER IF EXISTS '%1'@'localhost'"_s.arg(account));
    QString literal = password;
    literal.replace(u"\\"_s, u"\\\\"_s).replace(u"'"_s, u"''"_s);
    env.exec(u"CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'"_s.arg(account, literal));
    auto dropUser = qScopeGuard([&] { env.exec(u"DROP USER IF EXISTS '%1'@'localhost'"_s.arg(account)); });
    QString escaped = env.schema();
    escaped.replace(u'_', u"\\_"_s);
    env.exec(u"GRANT ALL ON `%1`.* TO '%2'@'localhost'"_s.arg(escaped, account));
    env.exec(u"GRANT ALL ON `%1\\_\\_restore`.* TO '%2'@'localhost'"_s.arg(escaped, account));

    DatabaseSettings s = env.dm()->settings();
    s.user = account;
    s.password = password;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"account.sql.gz"_s);
    const QMap<QString, QString> before = checksums(env);
    backup::writeBackup(s, file);
    change(env);
    backup::restore(s, file, {dir.filePath(u"safety.sql.gz"_s), 5});
    QCOMPARE(checksums(env), before);

    // a wrong password: refused with the server's word, nothing changed
    env.exec(u"DELETE FROM PBABOM"_s);
    const QMap<QString, QString> now = checksums(env);
    s.password = u"wrong"_s;
    QString error;
    try {
        backup::writeBackup(s, dir.filePath(u"x.sql.gz"_s));
    } catch (const Error& e) {
        error = e.message();
    }
    QVERIFY2(error.contains(u"Access denied"_s), qPrintable(error));
    QVERIFY(!QFileInfo::exists(dir.filePath(u"x.sql.gz"_s)));
    QVERIFY(!restoreError(s, file, {}).isEmpty());
    QCOMPARE(checksums(env), now);
}

void TestBackup::fileStatementsStayInTheirSchema_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::newRow("a table of another schema") << QByteArray("DROP TABLE `%VICTIM%`.keep;\n");
    QTest::newRow("a shell command of the client") << QByteArray("\\! touch %DIR%/shell-ran\n");
    QTest::newRow("a file of the server") << QByteArray("SELECT 1 INTO OUTFILE '%DIR%/outfile';\n");
}

void TestBackup::fileStatementsStayInTheirSchema()
{
    QFETCH(QByteArray, edit);
    test::TestEnv env;
    fill(env);
    const QString victim = env.schema() + u"_victim"_s;
    env.exec(u"CREATE DATABASE `%1`"_s.arg(victim));
    auto dropVictim = qScopeGuard([&] { env.exec(u"DROP DATABASE IF EXISTS `%1`"_s.arg(victim)); });
    env.exec(u"CREATE TABLE `%1`.keep (a INT)"_s.arg(victim));
    env.exec(u"INSERT INTO `%1`.keep VALUES (1)"_s.arg(victim));

    // A file with the program's header and end, edited to reach another schema and the server's files.
    QTemporaryDir dir;
    const QString good = dir.filePath(u"good.sql.gz"_s);
    backup::writeBackup(env.dm()->settings(), good);
    QByteArray text = gzipTool(readAll(good), false);
    QByteArray evil = edit;
    evil.replace("%VICTIM%", victim.toUtf8()).replace("%DIR%", dir.path().toUtf8());
    text.insert(text.indexOf("-- Dump completed"), evil);
    const QString file = dir.filePath(u"edited.sql.gz"_s);
    writeAll(file, gzipTool(text, true));

    const QMap<QString, QString> before = checksums(env);
    const QString error = restoreError(env.dm()->settings(), file, {});
    QVERIFY2(error.contains(u"데이터는 그대로"_s), qPrintable(error));
    QCOMPARE(env.scalar(u"SELECT COUNT(*) FROM `%1`.keep"_s.arg(victim)).toInt(), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(u"shell-ran"_s)));
    QVERIFY(!QFileInfo::exists(dir.filePath(u"outfile"_s)));
    QCOMPARE(checksums(env), before);
    // the loading account made for the restore is gone
    QCOMPARE(env.scalar(u"SELECT COUNT(*) FROM mysql.user WHERE User LIKE 'tarn\\_restore\\_%'"_s).toInt(), 0);
}

void TestBackup::stoppedBackupKeepsTheOldFile()
{
    test::TestEnv env;
    fill(env);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"kept.sql.gz"_s);
    backup::writeBackup(env.dm()->settings(), file);
    const QByteArray old = readAll(file);
    env.exec(u"INSERT INTO PBAProducts (pbaCode,pbaName) VALUES ('B9','나중')"_s);
    QString error;
    try {
        backup::writeBackup(env.dm()->settings(), file, [](const backup::Progress&) { return false; });
    } catch (const Error& e) {
        error = e.message();
    }
    QVERIFY2(error.contains(u"중지"_s), qPrintable(error));
    QCOMPARE(readAll(file), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"kept.sql.gz"_s});
}

void TestBackup::dailyCopiesRotate()
{
    test::TestEnv env;
    fill(env);
    QTemporaryDir dir;
    backup::BackupFolder folder(dir.path(), env.schema());
    const QDate today(2026, 12, 13);
    // 40 earlier days of copies (copies of one real file: only the names count for the rotation)
    QVERIFY(!folder.runDaily(env.dm()->settings(), today.addDays(-40), {1000, 1000}).isEmpty());
    const QString first = folder.dailyFile(today.addDays(-40));
    for (int d = 39; d >= 1; --d) {
        QVERIFY(QFile::copy(first, folder.dailyFile(today.addDays(-d))));
        if (!QFileInfo::exists(folder.weeklyFile(today.addDays(-d))))
            QVERIFY(QFile::copy(first, folder.weeklyFile(today.addDays(-d))));
    }
    const QString written = folder.runDaily(env.dm()->settings(), today, {7, 4});
    QCOMPARE(written, folder.dailyFile(today));
    const QStringList daily = folder.dailyCopies();
    QCOMPARE(daily.size(), 7);
    QCOMPARE(daily.first(), folder.dailyFile(today));
    QCOMPARE(daily.last(), folder.dailyFile(today.addDays(-6)));
    const QStringList weekly = folder.weeklyCopies();
    QCOMPARE(weekly.size(), 4);
    QCOMPARE(weekly.first(), folder.weeklyFile(today));
    QVERIFY(backup::inspect(folder.weeklyFile(today)).sqlBytes > 0);

    // The same day again: nothing is written, in no time.
    const QDateTime stamp = QFileInfo(written).lastModified();
    QElapsedTimer t;
    t.start();
    QVERIFY(folder.runDaily(env.dm()->settings(), today, {7, 4}).isEmpty());
    QVERIFY(t.elapsed() < 50);
    QCOMPARE(QFileInfo(written).lastModified(), stamp);
}

void TestBackup::unwritableFolderKeepsOldCopies()
{
    test::TestEnv env;
    fill(env);
    QTemporaryDir dir;
    // A folder that cannot be made: its parent is a file.
    writeAll(dir.filePath(u"file"_s), "x");
    backup::BackupFolder blocked(dir.filePath(u"file/backups"_s), env.schema());
    QString error;
    try {
        blocked.runDaily(env.dm()->settings(), QDate(2026, 12, 13), {7, 4});
    } catch (const Error& e) {
        error = e.message();
    }
    QVERIFY2(error.contains(u"백업 폴더"_s), qPrintable(error));

    // A backup the server refuses leaves the older copies as they were.
    backup::BackupFolder folder(dir.filePath(u"ok"_s), env.schema());
    folder.runDaily(env.dm()->settings(), QDate(2026, 12, 12), {1, 1});
    const QStringList before = QDir(folder.dir()).entryList(QDir::Files | QDir::Hidden);
    DatabaseSettings wrong = env.dm()->settings();
    wrong.password = u"no such password"_s;
    wrong.user = u"nobody_here"_s;
    QVERIFY_THROWS_EXCEPTION(Error, folder.runDaily(wrong, QDate(2026, 12, 13), {1, 1}));
    QCOMPARE(QDir(folder.dir()).entryList(QDir::Files | QDir::Hidden), before);
}

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
