// Start-up: configuration file, the embedded database, the command-line user creation and the order in which
// the first windows appear.
#include "TestEnv.h"
#include "app/Application.h"
#include "app/Backend.h"
#include "app/Config.h"
#include "app/Crypto.h"
#include "app/TfDBMasterMain.h"
#include "ui_TfDBMasterMain.h"
#include "data/DataModule.h"
#include "data/EmbeddedServer.h"
#include "data/Query.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tools/TFm_Update.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using namespace tarn;

// Qt Test runs each private slot below as one test function; a slot ending in _data fills the
// table of rows for the slot of the same name without the suffix, and that slot then runs once per
// row.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void missingConfigIsWrittenWithDefaults();
    void garbledConfigFallsBackToDefaults();
    void existingValuesAreKept();
    void embeddedServerFirstAndLaterStart();
    void longDataPathKeepsTheSocketPrivate();
    void addUserFromCommandLine();
    void setConfigTakesEveryAssignment_data();
    void setConfigTakesEveryAssignment();
    void setConfigReadsSecretsFromStandardInput_data();
    void setConfigReadsSecretsFromStandardInput();
    void unreadableConfigStopsTheStart_data();
    void unreadableConfigStopsTheStart();
    void versionWindowFirstThenMain();
    void serverDownGivesDownloadError();
    void closingTheMainWindowEndsTheRun_data();
    void closingTheMainWindowEndsTheRun();
};

// Loading from a path where no file exists must create the file, readable and writable by its
// owner alone, with a key for every setting. The generated administrator password is eight
// characters, and a second load returns the same password and scramble key, so generated values
// are stored and not made again on each start.
void TestStartup::missingConfigIsWrittenWithDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const Config c = Config::load(path);
    QVERIFY(QFile::exists(path));
    // The mask keeps only the group and other read and write bits, and the result must equal the
    // empty set.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                         QFileDevice::WriteOther),
             QFileDevice::Permissions());
    IniFile ini(path);
    const QStringList db{"Mode", "Host", "Port", "Socket", "Schema", "User", "Password"};
    for (const QString& k : db)
        QVERIFY2(ini.valueExists(QStringLiteral("Database"), k), qPrintable(k));
    for (const QString& k : {QStringLiteral("ZoneHost"), QStringLiteral("Host"), QStringLiteral("COM_CODE"),
                             QStringLiteral("USER_ID"), QStringLiteral("API_CERT_KEY")})
        QVERIFY2(ini.valueExists(QStringLiteral("ERP"), k), qPrintable(k));
    QVERIFY(ini.valueExists(QStringLiteral("Network"), QStringLiteral("ExternalIPUrl")));
    QVERIFY(ini.valueExists(QStringLiteral("Security"), QStringLiteral("ScrambleKey")));
    QCOMPARE(c.dbMode, Config::DbMode::Embedded);
    QCOMPARE(c.adminPassword.size(), 8);
    QCOMPARE(ini.readString(QStringLiteral("Security"), QStringLiteral("AdminPassword")), c.adminPassword);
    // a second start reads back the same values
    const Config again = Config::load(path);
    QCOMPARE(again.adminPassword, c.adminPassword);
    QCOMPARE(again.scrambleKey, c.scrambleKey);
}

void TestStartup::garbledConfigFallsBackToDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // (written whole, the zero byte included: a file holding no settings at all is refused at start instead)
    static const char garbled[] = "\xff\xfe\x00garbage[[[\n[Database]\nPort=abc\nMode=???\n[Security]\nScrambleKey=99999999\n";
    // The length comes from sizeof minus the terminating zero, not from strlen, which would stop
    // at the zero byte at offset 2 and write only two bytes.
    f.write(garbled, sizeof(garbled) - 1);
    f.close();
    const Config c = Config::load(path);
    const Config d;
    QCOMPARE(c.dbPort, 3306);
    QCOMPARE(c.dbMode, Config::DbMode::Embedded);
    QCOMPARE(c.scrambleKey, d.scrambleKey);
    QCOMPARE(c.dbSchema, d.dbSchema);
}

// Values already in the file win over the defaults: "server" selects DbMode::Server and the hex
// text "0x1234" reads as 0x1234. Keys that were absent, such as ERP/COM_CODE, are added beside the
// kept values.
void TestStartup::existingValuesAreKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    {
        // This writer lives in its own block, so it is destroyed before Config::load opens the
        // same file.
        IniFile ini(path);
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Mode"), QStringLiteral("server"));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Host"), QStringLiteral("db.example"));
        ini.writeString(QStringLiteral("Security"), QStringLiteral("ScrambleKey"), QStringLiteral("0x1234"));
        ini.writeString(QStringLiteral("Security"), QStringLiteral("AdminPassword"), QStringLiteral("Abcd1234"));
    }
    const Config c = Config::load(path);
    QCOMPARE(c.dbMode, Config::DbMode::Server);
    QCOMPARE(c.dbHost, QStringLiteral("db.example"));
    QCOMPARE(c.scrambleKey, quint16(0x1234));
    QCOMPARE(c.adminPassword, QStringLiteral("Abcd1234"));
    IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("Database"), QStringLiteral("Host")), QStringLiteral("db.example"));
    QVERIFY(ini.valueExists(QStringLiteral("ERP"), QStringLiteral("COM_CODE")));
}

void TestStartup::embeddedServerFirstAndLaterStart()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("db"));
    // Opens a QMYSQL connection named "emb" through the given Unix socket and counts the tables of
    // schema "tarn". It returns -1 when the connection or the query fails, so a server that does
    // not answer never matches 22.
    auto tableCount = [&](const QString& socket) {
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("emb"));
            db.setHostName(QStringLiteral("localhost"));
            db.setUserName(QStringLiteral("root"));
            db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA='tarn'"));
                if (q.next())
                    n = q.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("emb"));
        return n;
    };
    {
        EmbeddedServer server(base);
        // Before ensureReady nothing answers at a fresh data path, which is what makes startedHere
        // true below.
        QVERIFY(!server.answers());
        server.ensureReady();
        server.ensureSchema(QStringLiteral("tarn"));
        QVERIFY(server.startedHere());
        QCOMPARE(tableCount(server.socketPath()), 22); // the program's tables, the change log's record index (LoggingKey, LoggingKeyFill, LoggingKeyGap) and the stock ledger (StockMove, StockCount, StockCounted)
        // a second program of the same user reuses the running server and leaves it running
        EmbeddedServer other(base);
        other.ensureReady();
        QVERIFY(!other.startedHere());
        // Stopping the instance that only reused the server must leave that server running, as the
        // next check proves.
        other.stop();
        QVERIFY(server.answers());
        server.stop();
        QVERIFY(!server.answers());
    }
    {
        // The second block reuses the data folder of the first, so this times a start over
        // existing data, and the table count must still be 22.
        QElapsedTimer t;
        t.start();
        EmbeddedServer server(base);
        server.ensureReady();
        server.ensureSchema(QStringLiteral("tarn"));
        qInfo("later start: %lld ms", t.elapsed());
        QCOMPARE(tableCount(server.socketPath()), 22);
        server.stop();
    }
}

// The private server's root account has no password, so its socket must never sit where other users can reach
// it, also when the data path is too long for a socket and the socket moves to the temporary folder.
void TestStartup::longDataPathKeepsTheSocketPrivate()
{
    QTemporaryDir dir;
    // A folder name of 120 characters inside the temporary folder makes the socket path too long
    // to sit under the data path.
    const QString base = dir.filePath(QString(120, QLatin1Char('d')));
    EmbeddedServer server(base);
    const QFileInfo folder(QFileInfo(server.socketPath()).absolutePath());
    // A Unix socket path must fit the 108-byte sun_path field with its terminating zero, hence at
    // most 107 bytes.
    QVERIFY(server.socketPath().toUtf8().size() <= 107);
    QVERIFY(folder.isDir());
    QCOMPARE(folder.ownerId(), uint(::geteuid()));
    QCOMPARE(QFile::permissions(folder.absoluteFilePath()) &
                 (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                  QFileDevice::WriteOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    // a folder of that name that belongs to someone else is not used (only root can hand a folder to another user)
    if (::geteuid() == 0) {
        // Only root can give the folder to another owner; a new server must then choose a
        // different folder, owned by the effective user (uid 0).
        QVERIFY(::chown(folder.absoluteFilePath().toLocal8Bit().constData(), 65534, 65534) == 0);
        EmbeddedServer again(base);
        const QString used = QFileInfo(again.socketPath()).absolutePath();
        QVERIFY(used != folder.absoluteFilePath());
        QCOMPARE(QFileInfo(used).ownerId(), uint(0));
        QDir(used).removeRecursively();
    }
    QDir(folder.absoluteFilePath()).removeRecursively();
}

// Runs the program as a separate process, passing the new ID on the command line and the password
// on standard input. Exit code 0 means the user was added, and 1 means it was refused and the user
// table is unchanged.
void TestStartup::addUserFromCommandLine()
{
    test::TestEnv env;
    auto run = [&](const QString& id, const QByteArray& input) {
        QProcess p;
        // TARN_EXE is taken here as a string literal naming the program's executable; --home
        // points it at the test environment's folder.
        p.start(QStringLiteral(TARN_EXE), {QStringLiteral("--home"), env.programDir(), QStringLiteral("--add-user"), id});
        p.write(input);
        // Closing standard input gives the program an end of input after the single password line.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return p.exitCode();
    };
    QCOMPARE(run(QStringLiteral("관리자"), "첫비번x\n"), 0);
    // The stored password must equal crypto::Encrypt of the typed text with the configuration's
    // scramble key, so a login can compare the two.
    QCOMPARE(env.scalar(QStringLiteral("select password from user where ID = ?"), {QStringLiteral("관리자")}).toString(),
             crypto::Encrypt(QStringLiteral("첫비번x"), env.config().scrambleKey));
    QCOMPARE(env.scalar(QStringLiteral("select Active from user")).toInt(), 1);
    QCOMPARE(run(QStringLiteral("관리자"), "other\n"), 1); // an existing ID is refused
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user")).toInt(), 1);
    // A 300-character password is refused with exit code 1, and the count stays at the one user
    // added first.
    QCOMPARE(run(QStringLiteral("long"), QByteArray(300, 'x') + "\n"), 1);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user")).toInt(), 1);
    // and the user can log in with it
    QVERIFY(env.login(QStringLiteral("관리자"), QStringLiteral("첫비번x")));
}

void TestStartup::setConfigTakesEveryAssignment_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("written");   // Section/Key=value expected in config.ini afterwards
    // Every word after --set-config is a Section/Key=value assignment until the next option. A
    // malformed word ends the run with exit code 2 and writes none of the assignments, the valid
    // ones before it included.
    QTest::newRow("one") << QStringList{"--set-config", "ERP/COM_CODE=12345"} << 0 << QStringList{"ERP/COM_CODE=12345"};
    QTest::newRow("three") << QStringList{"--set-config", "ERP/COM_CODE=12345", "ERP/USER_ID=api-user",
                                          "Network/ExternalIPUrl=http://ip.example/"}
                           << 0
                           << QStringList{"ERP/COM_CODE=12345", "ERP/USER_ID=api-user",
                                          "Network/ExternalIPUrl=http://ip.example/"};
    // The trailing --home ends the list; the test function appends the folder so that the option
    // has its value.
    QTest::newRow("up to the next option") << QStringList{"--set-config", "ERP/COM_CODE=777", "--home"} << 0
                                           << QStringList{"ERP/COM_CODE=777"};
    QTest::newRow("a malformed one writes nothing") << QStringList{"--set-config", "ERP/COM_CODE=9", "nonsense"} << 2
                                                    << QStringList{};
}

void TestStartup::setConfigTakesEveryAssignment()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, written);
    QTemporaryDir dir;
    QStringList args{QStringLiteral("--home"), dir.path()};
    args << arguments;
    // Only the "up to the next option" row ends with --home.
    if (args.last() == QLatin1String("--home"))
        args << dir.path();
    QProcess p;
    p.start(QStringLiteral(TARN_EXE), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), exitCode);
    IniFile ini(dir.filePath(QStringLiteral("config.ini")));
    for (const QString& w : written) {
        const QString section = w.section(QLatin1Char('/'), 0, 0);
        const QString key = w.section(QLatin1Char('/'), 1).section(QLatin1Char('='), 0, 0);
        QCOMPARE(ini.readString(section, key), w.section(QLatin1Char('='), 1));
    }
    // For the malformed row, COM_CODE must not hold the "9" of the valid assignment that preceded
    // the bad word.
    if (written.isEmpty())
        QVERIFY(ini.readString(QStringLiteral("ERP"), QStringLiteral("COM_CODE")) != QStringLiteral("9"));
}

void TestStartup::setConfigReadsSecretsFromStandardInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("written");
    // Each "-" value takes the next line of standard input, in the order the assignments appear.
    // The line ending goes, a "\r\n" included, while semicolons and spaces stay part of the
    // secret.
    QTest::newRow("database password") << QStringList{"Database/Password=-"} << QByteArray("s3cr3t; pw\n")
                                       << QStringList{"Database/Password=s3cr3t; pw"};
    QTest::newRow("two secrets, one line each, beside a plain key")
        << QStringList{"Database/ReadOnlyPassword=-", "ERP/COM_CODE=12345", "ERP/API_CERT_KEY=-"}
        << QByteArray("읽기전용!\r\n0123abcd\n")
        << QStringList{"Database/ReadOnlyPassword=읽기전용!", "ERP/COM_CODE=12345", "ERP/API_CERT_KEY=0123abcd"};
    QTest::newRow("administrator password") << QStringList{"Security/AdminPassword=-"} << QByteArray("Adm1n-9\n")
                                            << QStringList{"Security/AdminPassword=Adm1n-9"};
    // ExternalIPUrl is not a secret, so its "-" is written as it stands and the input line goes
    // unused.
    QTest::newRow("a plain key keeps a dash") << QStringList{"Network/ExternalIPUrl=-"} << QByteArray("ignored\n")
                                              << QStringList{"Network/ExternalIPUrl=-"};
}

// A secret given as "-" comes from standard input, so it is never in the process list or the shell's history.
void TestStartup::setConfigReadsSecretsFromStandardInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, written);
    QTemporaryDir dir;
    QProcess p;
    // Assignments follow --set-config here, unlike the rows of the previous test, which carry the
    // option themselves.
    p.start(QStringLiteral(TARN_EXE), QStringList{"--home", dir.path(), "--set-config"} + arguments);
    p.write(input);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    IniFile ini(dir.filePath(QStringLiteral("config.ini")));
    for (const QString& w : written) {
        const QString section = w.section(QLatin1Char('/'), 0, 0);
        const QString key = w.section(QLatin1Char('/'), 1).section(QLatin1Char('='), 0, 0);
        QCOMPARE(ini.readString(section, key), w.section(QLatin1Char('='), 1));
    }
    // the help says so
    QProcess help;
    help.start(QStringLiteral(TARN_EXE), {"--help"});
    QVERIFY(help.waitForFinished(60000));
    // The help text breaks this sentence across two lines with an indent, so the match includes
    // the newline and the spaces.
    QVERIFY(help.readAllStandardOutput().contains("Key=- is read from\n           standard input"));
}

// A folder named config.ini, a zero-length file, and a file of 4096 zero bytes, the three forms of
// a config.ini that exists but holds nothing readable.
void TestStartup::unreadableConfigStopsTheStart_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("a folder") << QByteArray("folder");
    QTest::newRow("emptied") << QByteArray("empty");
    QTest::newRow("zero bytes left by a crash") << QByteArray("zeros");
}

// A config.ini that is there but cannot be read is said, in Korean, and left alone: the defaults would start a
// shared server's client on an empty private database and write a new administrator password.
void TestStartup::unreadableConfigStopsTheStart()
{
    QFETCH(QByteArray, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("config.ini")));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == "zeros")
            f.write(QByteArray(4096, '\0'));
    }
    // A copy of the content before the load, so the file can be shown unchanged afterwards; a
    // folder has no content to copy.
    const QByteArray before = QFileInfo(path).isFile() ? [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();
    QString message;
    // Config::load reports the fault by throwing Error, whose message starts with the fixed Korean
    // prefix and names the path in the platform's native separators.
    try {
        Config::load(path);
    } catch (const Error& e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("설정 파일을 읽을 수 없습니다: ")), qPrintable(message));
    QVERIFY(message.contains(QDir::toNativeSeparators(path)));
    // the program itself stops with the message, whatever it was asked to do, and writes nothing
    QProcess p;
    // Even a --set-config run stops with exit code 1 and the message on standard error, without
    // writing the assignment.
    p.start(QStringLiteral(TARN_EXE), {"--home", dir.path(), "--set-config", "ERP/COM_CODE=1"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("설정 파일을 읽을 수 없습니다")));
    if (kind == "folder") {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // Hidden entries are listed too, so a leftover backup or temporary file beside config.ini
    // would also fail the check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"config.ini"});
}

// Version row 2.1.4 counts as up to date here. Constructing Startup shows only the update window,
// with Timer1 armed at 500 ms and no database connection yet. After show() the main window
// appears, the update window closes itself within three seconds, the database is connected and no
// dialog was shown.
void TestStartup::versionWindowFirstThenMain()
{
    test::TestEnv env;
    env.exec(QStringLiteral("INSERT INTO Version (verVersion, verFile1Link) VALUES ('2.1.4', 'x')"));
    Startup s(env.config());
    QVERIFY(s.update->isVisible());
    QVERIFY(!s.main->isVisible());
    QVERIFY(s.update->Timer1->isActive());
    QCOMPARE(s.update->Timer1->interval(), 500);
    QVERIFY(!s.backend->dataModule()->isConnected()); // nothing ran yet
    s.show();
    QVERIFY(s.main->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!s.update->isVisible(), 3000); // up to date: closes itself
    QVERIFY(s.backend->dataModule()->isConnected());
    QVERIFY(env.dialogs.shown().isEmpty());
}

void TestStartup::serverDownGivesDownloadError()
{
    test::TestEnv env;
    // A socket path where no server listens makes the version check fail.
    env.config().dbSocket = env.programDir() + QStringLiteral("/down.sock");
    Startup s(env.config());
    s.show();
    // Exactly one message, "Download error.", must appear within five seconds. Both windows then
    // stay visible, and Timer1 is stopped.
    QTRY_COMPARE_WITH_TIMEOUT(env.dialogs.messages(), QStringList{QStringLiteral("Download error.")}, 5000);
    QVERIFY(s.update->isVisible());
    QVERIFY(s.main->isVisible());
    QVERIFY(!s.update->Timer1->isActive());
}

void TestStartup::closingTheMainWindowEndsTheRun_data()
{
    QTest::addColumn<bool>("upgrade");   // true: "Yes" to a newer version; false: the user closes the main window
    QTest::newRow("main window closed with a board window open") << false;
    QTest::newRow("upgrade accepted") << true;
}

// In the upgrade row, version 9.9.9 and an empty AutoUpgrade.exe in the program folder, with "Yes"
// scripted in advance, lead to one "start" call on the desktop stub. In the other row the user
// logs in, opens one board window, sets its font size to 11, and the main window is closed 700 ms
// later.
void TestStartup::closingTheMainWindowEndsTheRun()
{
    QFETCH(bool, upgrade);
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw"));
    env.exec(QStringLiteral("INSERT INTO Version (verVersion, verFile1Link) VALUES (?, 'x')"),
             {upgrade ? QStringLiteral("9.9.9") : QStringLiteral("2.1.4")});
    if (upgrade) {
        QFile upgrader(env.programDir() + QStringLiteral("/AutoUpgrade.exe"));
        QVERIFY(upgrader.open(QIODevice::WriteOnly));
        env.dialogs.answerQuestion(true);
    }
    Startup s(env.config());
    s.show();
    QPointer<QWidget> board;
    if (!upgrade) {
        s.main->ui()->edtID->setText(QStringLiteral("kim"));
        s.main->ui()->edtPW->setText(QStringLiteral("pw"));
        QTest::mouseClick(s.main->ui()->btnLogin, Qt::LeftButton);
        s.main->ui()->PBAMaster1->trigger();
        QCOMPARE(s.main->workWindows().size(), 1);
        board = s.main->workWindows().first();
        QVERIFY(board->isVisible());
        board->findChild<QSpinBox*>(QStringLiteral("aseFontSize"))->setValue(11);
        // With s.main as the context object, Qt drops the queued close if the main window is
        // destroyed before the timer fires.
        QTimer::singleShot(700, s.main, [&] { s.main->close(); });
    }
    // The run's event loop, as main() runs it; it must end by itself.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safety.start(20000);
    const int rc = QApplication::exec();
    QCOMPARE(rc, 0);
    QVERIFY(!s.main->isVisible());
    if (upgrade) {
        QCOMPARE(env.desktop.calls.size(), 1);
        QCOMPARE(env.desktop.calls[0].what, QStringLiteral("start"));
    } else {
        // The board window closed as the user would close it (and was let go of): its settings file holds what was
        // shown.
        QVERIFY(!board || !board->isVisible());
        QCOMPARE(IniFile(env.programDir() + QStringLiteral("/PBAUsersetting.ini"))
                     .readString(QStringLiteral("Font"), QStringLiteral("aseFontSize")),
                 QStringLiteral("11"));
    }
}

// Generates a main() that creates the application object and runs every slot of TestStartup.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
