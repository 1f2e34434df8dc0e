// Backups as the user meets them: the main window's "백업/복원" menu, the command line's --backup and --restore,
// and the automatic copy at the end of an embedded run.
#include "TestEnv.h"
#include "app/BackupCommands.h"
#include "app/Config.h"
#include "app/TfDBMasterMain.h"
#include "data/Backup.h"
#include "data/DataModule.h"
#include "data/Session.h"
#include "platform/Paths.h"
#include "ui_TfDBMasterMain.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tarn;
using namespace Qt::StringLiterals;

namespace {

// Maps each base table of the test schema to its CHECKSUM TABLE EXTENDED value, so comparing two
// maps shows whether any table's content changed between two moments. Each result row is (table,
// checksum), hence value(1); value() yields an empty string rather than failing if a row or column
// is missing.
QMap<QString, QString> checksums(const test::TestEnv& env)
{
    QMap<QString, QString> out;
    for (const QVariantList& t : env.rows(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                          "AND TABLE_TYPE = 'BASE TABLE'"_s,
                                          {env.schema()}))
        out.insert(t[0].toString(),
                   env.rows(u"CHECKSUM TABLE `%1` EXTENDED"_s.arg(t[0].toString())).value(0).value(1).toString());
    return out;
}

// Two parts and one BOM line referring to R-1, with Korean names, a four-decimal fraction and a
// negative stock, so the checksums only match again after a round trip that keeps text and numbers
// exactly.
void fill(const test::TestEnv& env)
{
    env.exec(u"INSERT INTO PBAChip (pbaCode,pbaName,pbaVender2,pbaStock2) VALUES ('R-1','저항',0.0625,1234.567),"
             "('C-2','커패시터',0.04,-3)"_s);
    env.exec(u"INSERT INTO PBABOM (bomCode,bomName,bomItemCode,bomQtn) VALUES ('B1','보드','R-1',4)"_s);
}

// Looks the action up by object name; qFatal ends the whole run naming the missing action, instead
// of a renamed action crashing later on a null pointer.
QAction* action(TfDBMasterMain* w, const QString& name)
{
    auto* a = w->findChild<QAction*>(name);
    if (!a)
        qFatal("no action %s", qPrintable(name));
    return a;
}

// Emitting aboutToShow runs whatever the menu does when the user opens it, so actLastBackup is
// read as the user would see it after the last backup.
QString lastBackupText(TfDBMasterMain* w)
{
    auto* menu = w->findChild<QMenu*>(u"mnuBackup"_s);
    emit menu->aboutToShow();
    return action(w, u"actLastBackup"_s)->text();
}

// The program's own folders of one test: backups and the state file somewhere of the test's.
struct Folders
{
    QTemporaryDir data;
    // The order matters: the data directory is redirected, the backup folder chosen, and the
    // config saved to config.ini in the program directory before applyConfig, so both this process
    // and a program started with --home on that directory, as commandLine does, use the same
    // folder.
    explicit Folders(test::TestEnv& env)
    {
        paths::setDataDir(data.path());
        env.config().backupFolder = data.filePath(u"copies"_s);
        env.config().save(env.programDir() + u"/config.ini"_s);
        env.applyConfig();
    }
    // The path is only named here, not created; automaticBackupAtTheEnd relies on it not existing
    // until a backup writes to it.
    QString backups() const { return data.filePath(u"copies"_s); }
};

} // namespace

class TestBackupMenu : public QObject
{
    Q_OBJECT
private slots:
    void backupAndRestoreFromTheMenu();
    void restoreRefusals_data();
    void restoreRefusals();
    void commandLine();
    void automaticBackupAtTheEnd();
};

void TestBackupMenu::backupAndRestoreFromTheMenu()
{
    test::TestEnv env;
    Folders folders(env);
    env.addUser(u"kim"_s, u"pw1"_s);
    fill(env);
    QVERIFY(env.login(u"kim"_s, u"pw1"_s));
    TfDBMasterMain* w = env.mainWindow();
    QCOMPARE(lastBackupText(w), u"마지막 백업: 없음"_s);

    const QString file = folders.data.filePath(u"menu.sql.gz"_s);
    // Dialog answers are queued before the trigger; the save dialog then returns this path.
    env.dialogs.answerSaveFile(file);
    action(w, u"actBackup"_s)->trigger();
    QVERIFY2(env.dialogs.lastText().startsWith(u"백업했습니다."_s), qPrintable(env.dialogs.lastText()));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(lastBackupText(w).startsWith(u"마지막 백업: "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
    const QMap<QString, QString> before = checksums(env);

    // Two tables are changed and that state kept, so the restore can be checked against before and
    // the safety copy against changed.
    env.exec(u"DELETE FROM PBABOM"_s);
    env.exec(u"UPDATE PBAChip SET pbaStock2 = 0"_s);
    const QMap<QString, QString> changed = checksums(env);
    // A menu restore consumes three answers in this order: the file to open, Yes to the question,
    // then the admin password.
    env.dialogs.answerOpenFile(file);
    env.dialogs.answerQuestion(true);
    env.dialogs.answerInput(env.config().adminPassword);
    action(w, u"actRestore"_s)->trigger();
    QVERIFY2(env.dialogs.lastText().startsWith(u"복원했습니다. 다시 로그인 하세요."_s), qPrintable(env.dialogs.lastText()));
    // Zero unexpected dialogs means nothing was asked beyond the three queued answers.
    QCOMPARE(env.dialogs.unexpected(), 0);
    QCOMPARE(checksums(env), before);
    // The session starts afresh on the restored data.
    QVERIFY(!session::DBLOGIN_OK);
    QCOMPARE(w->ui()->lbeLoginMsg->text(), u"TarnDB에 로그인 되지 않았습니다."_s);
    // The user added before the backup is in the restored data, so the same password logs in
    // again.
    QVERIFY(env.login(u"kim"_s, u"pw1"_s));
    // What was replaced is kept in the backup folder.
    const QStringList kept = QDir(folders.backups()).entryList({u"*-before-restore-*.sql.gz"_s}, QDir::Files);
    // Exactly one safety copy, written just before the restore replaced the data.
    QCOMPARE(kept.size(), 1);
    // Restoring that copy directly brings back the changed state, so it holds the data as it stood
    // at the moment of the menu restore, not the backup file's data.
    backup::restore(env.dm()->settings(), folders.backups() + u'/' + kept.first(), {});
    QCOMPARE(checksums(env), changed);
}

void TestBackupMenu::restoreRefusals_data()
{
    // Each situation is a keyword read by restoreRefusals; an empty message means the row passes
    // when no success text appears at all.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("not logged in") << u"logged-out"_s << u"로그인되지 않았습니다."_s;
    QTest::newRow("wrong admin password") << u"password"_s << u"패스워드가 맞지 않습니다."_s;
    QTest::newRow("answered No") << u"no"_s << QString();
    QTest::newRow("truncated file") << u"truncated"_s << u"백업 파일이 잘렸거나 손상되었습니다"_s;
    QTest::newRow("a work window open") << u"window"_s << u"열려 있는 작업 창을 모두 닫은 뒤 복원하세요."_s;
}

void TestBackupMenu::restoreRefusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    test::TestEnv env;
    Folders folders(env);
    env.addUser(u"kim"_s, u"pw1"_s);
    fill(env);
    const QString file = folders.data.filePath(u"good.sql.gz"_s);
    // The good backup is written before PBABOM is emptied, so a restore that went through would
    // change the checksums taken just after.
    backup::writeBackup(env.dm()->settings(), file);
    env.exec(u"DELETE FROM PBABOM"_s);
    const QMap<QString, QString> now = checksums(env);
    TfDBMasterMain* w = env.mainWindow();
    if (situation != u"logged-out")
        QVERIFY(env.login(u"kim"_s, u"pw1"_s));

    QString path = file;
    if (situation == u"truncated") {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray all = in.readAll();
        path = folders.data.filePath(u"cut.sql.gz"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // out closes and flushes when it leaves scope at the closing brace, before the restore
        // reads the cut file.
        out.write(all.left(all.size() - 100));
    }
    if (situation == u"window") {
        // An open work window must block the restore.
        w->PBAMaster1Click();
        QVERIFY(!w->workWindows().isEmpty());
    }
    // Texts from the login and the window opening are cleared so only the restore's messages are
    // searched.
    env.dialogs.clear();
    env.dialogs.answerOpenFile(path);
    // Every row but no answers Yes and every row but password gives the right admin password, so
    // each row is refused for its own reason only.
    env.dialogs.answerQuestion(situation != u"no");
    env.dialogs.answerInput(situation == u"password" ? u"not it"_s : env.config().adminPassword);
    action(w, u"actRestore"_s)->trigger();
    if (message.isEmpty())
        QVERIFY(!env.dialogs.texts().join(u'\n').contains(u"복원했습니다"_s));
    else
        QVERIFY2(env.dialogs.texts().join(u'\n').contains(message), qPrintable(env.dialogs.texts().join(u'\n')));
    QCOMPARE(checksums(env), now);
    // Nor is a before-restore copy left: either the backup folder was never created or it holds no
    // such file, so each refusal comes before the safety copy is written.
    QVERIFY(!QDir(folders.backups()).exists() ||
            QDir(folders.backups()).entryList({u"*-before-restore-*"_s}, QDir::Files).isEmpty());
}

void TestBackupMenu::commandLine()
{
    test::TestEnv env;
    Folders folders(env);
    fill(env);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child process does not see this process's setDataDir; Qt's data locations on Linux
    // follow XDG_DATA_HOME, so pointing it at the same temporary folder keeps the child's files
    // inside the test.
    environment.insert(u"XDG_DATA_HOME"_s, folders.data.path());
    // Runs the program with --home on the test's program directory so it reads the config.ini
    // saved by Folders, feeds input and closes standard input so a prompt reads end of input
    // instead of waiting, waits up to two minutes and returns the exit code; messages are read
    // from standard error.
    auto run = [&](const QStringList& args, const QByteArray& input, QString* err = nullptr) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(TARN_EXE), QStringList{u"--home"_s, env.programDir()} + args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    const QString file = folders.data.filePath(u"cli.sql.gz"_s);
    QString err;
    QCOMPARE(run({u"--backup"_s, file}, {}, &err), 0);
    QVERIFY2(err.contains(u"백업했습니다: "_s + file), qPrintable(err));
    QVERIFY(err.contains(u"백업 "_s)); // progress
    const QMap<QString, QString> before = checksums(env);

    env.exec(u"DELETE FROM PBAChip WHERE pbaCode = 'R-1'"_s);
    const QMap<QString, QString> changed = checksums(env);
    // the question answered No, then a damaged file: nothing changes
    QCOMPARE(run({u"--restore"_s, file}, "n\n", &err), 1);
    // n is a refusal: the question and the refusal both reach standard error and the exit code is
    // 1.
    QVERIFY2(err.contains(u"계속할까요? [y/N]"_s) && err.contains(u"복원하지 않았습니다"_s), qPrintable(err));
    QCOMPARE(checksums(env), changed);
    const QString cut = folders.data.filePath(u"cut.sql.gz"_s);
    QVERIFY(QFile::copy(file, cut));
    // Ten bytes are cut off; --yes skips the question, so the damage check alone must stop this
    // restore with exit code 1.
    QVERIFY(QFile::resize(cut, QFileInfo(file).size() - 10));
    QCOMPARE(run({u"--restore"_s, cut, u"--yes"_s}, {}, &err), 1);
    QVERIFY2(err.contains(u"백업 파일이 잘렸거나 손상되었습니다"_s), qPrintable(err));
    QCOMPARE(checksums(env), changed);

    // y on standard input and --yes on the command line each lead to a full restore with exit code
    // 0.
    QCOMPARE(run({u"--restore"_s, file}, "y\n", &err), 0);
    QVERIFY2(err.contains(u"복원했습니다."_s), qPrintable(err));
    QCOMPARE(checksums(env), before);
    QCOMPARE(run({u"--restore"_s, file, u"--yes"_s}, {}, &err), 0);
    QCOMPARE(checksums(env), before);
    // Two copies, one per successful restore; the two refused runs made none.
    QCOMPARE(QDir(folders.backups()).entryList({u"*-before-restore-*.sql.gz"_s}, QDir::Files).size(), 2);
}

void TestBackupMenu::automaticBackupAtTheEnd()
{
    test::TestEnv env;
    Folders folders(env);
    fill(env);
    // Server mode: no automatic copies (the server's own backups are the tool there).
    runAutomaticBackup(env.dm());
    // In server mode not even the folder is created.
    QVERIFY(!QDir(folders.backups()).exists());

    env.config().dbMode = Config::DbMode::Embedded;
    env.applyConfig();
    runAutomaticBackup(env.dm());
    backup::BackupFolder folder(folders.backups(), env.schema());
    // One run leaves both today's daily copy and the weekly file for today's date, and the state
    // file records the daily file as the last one.
    QVERIFY(folder.hasDaily(QDate::currentDate()));
    QVERIFY(QFileInfo::exists(folder.weeklyFile(QDate::currentDate())));
    QCOMPARE(BackupState::load().lastFile, folder.dailyFile(QDate::currentDate()));

    // The same day again costs nothing.
    QElapsedTimer t;
    t.start();
    runAutomaticBackup(env.dm());
    QVERIFY2(t.elapsed() < 50, qPrintable(QString::number(t.elapsed())));

    // A folder that cannot be written: the end of the run goes on, the next start says so once.
    QFile blocker(folders.data.filePath(u"blocked"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env.config().backupFolder = folders.data.filePath(u"blocked/sub"_s);
    env.applyConfig();
    t.restart();
    runAutomaticBackup(env.dm());
    QVERIFY(t.elapsed() < 5000);
    const BackupState state = BackupState::load();
    // The failure is stored with a message naming the backup folder and marked as not yet shown.
    QVERIFY2(state.failure.contains(u"백업 폴더"_s), qPrintable(state.failure));
    QVERIFY(!state.failureShown);
    QVERIFY(folder.hasDaily(QDate::currentDate())); // the older copies stay

    TfDBMasterMain* w = env.mainWindow();
    // Opening the main window reports it; QTRY_VERIFY waits because the message may come after the
    // window is shown. The failure action becomes visible and failureShown is saved, so the next
    // start does not repeat it.
    QTRY_VERIFY(env.dialogs.texts().join(u'\n').contains(u"자동 백업을 하지 못했습니다"_s));
    QVERIFY(action(w, u"actBackupFailure"_s)->isVisible());
    QVERIFY(BackupState::load().failureShown);
}

QTEST_MAIN(TestBackupMenu)
#include "test_backup_menu.moc"
