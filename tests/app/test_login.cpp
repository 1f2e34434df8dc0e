// The main window's login panel, password change, remembered login and the menu's login gate, driven through
// the real window against the real server.
#include "TestEnv.h"
#include "app/Config.h"
#include "app/Crypto.h"
#include "platform/Delay.h"
#include "data/Session.h"
#include "app/TfDBMasterMain.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/IniFile.h"
#include "tools/TFm_Update.h"
#include "ui_TfDBMasterMain.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

using namespace tarn;

namespace {
// The remembered ID and scrambled password live in MainSetting.ini in the test's program
// directory.
QString mainSetting(const test::TestEnv& env) { return env.programDir() + QStringLiteral("/MainSetting.ini"); }
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void successfulLogin();
    void failedLogin();
    void uncheckedBoxLeavesSettingsAlone();
    void secondPressSkipsTheCheck();
    void duplicateUserRowsAreRefused();
    void enterInPasswordLogsIn();
    void koreanPasswordStillMatches();
    void overlongPasswordEndsSilently();
    void unreachableServerEndsSilently();
    void passwordChange();
    void rememberedLoginIsPrefilled();
    void garbageSettingsStartEmpty_data();
    void garbageSettingsStartEmpty();
    void menuGateBeforeLogin();
    void menuAfterLogin();
    void menuRefusedAfterLinkKilled();
    void userPanelToggle();
    void delayPassesTheTick();
};

void TestLogin::successfulLogin()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw1234"));
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw1234")));
    QCOMPARE(w->ui()->lbeLoginMsg->text(), QStringLiteral("TarnDB에 로그인 되었습니다."));
    QCOMPARE(w->ui()->lbeEcountLoginMsg->text(), QStringLiteral("이카운트에 로그인 되지 않았습니다."));
    // A database-only login brings progress to 100; the password box is emptied while
    // session::DBPW keeps the plain password.
    QCOMPARE(w->ui()->pgbLogin->value(), 100);
    QCOMPARE(w->ui()->edtPW->text(), QString());
    QCOMPARE(session::DBID, QStringLiteral("kim"));
    QCOMPARE(session::DBPW, QStringLiteral("pw1234"));
    // remembered, scrambled
    IniFile ini(mainSetting(env));
    QCOMPARE(ini.readString(QStringLiteral("Login"), QStringLiteral("ID")), QStringLiteral("kim"));
    // Stored as Encrypt under config().scrambleKey, which rememberedLoginIsPrefilled decodes
    // again.
    QCOMPARE(ini.readString(QStringLiteral("Login"), QStringLiteral("PW")),
             crypto::Encrypt(QStringLiteral("pw1234"), config().scrambleKey));
    // the user query stays open for the administration grid
    QCOMPARE(w->FDQuser->recordCount(), 1);
    QVERIFY(env.dialogs.shown().isEmpty());
}

void TestLogin::failedLogin()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw1234"));
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(!env.login(QStringLiteral("kim"), QStringLiteral("wrong")));
    QCOMPARE(w->ui()->lbeLoginMsg->text(), QStringLiteral("TarnDB에 로그인 되지 않았습니다."));
    QCOMPARE(w->ui()->edtPW->text(), QString());
    QCOMPARE(w->ui()->pgbLogin->value(), 0);
    // A refused login leaves progress at 0 and writes no settings file at all.
    QVERIFY(!QFile::exists(mainSetting(env)));
    QVERIFY(env.dialogs.shown().isEmpty());
}

void TestLogin::uncheckedBoxLeavesSettingsAlone()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw1234"));
    {
        // The writer is scoped so it is gone before the window reads the file.
        IniFile ini(mainSetting(env));
        ini.writeString(QStringLiteral("Login"), QStringLiteral("ID"), QStringLiteral("old"));
    }
    TfDBMasterMain* w = env.mainWindow();
    // With the remember box off, the earlier ID stays and no PW key appears.
    w->ui()->ckbIDPWSave->setChecked(false);
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw1234")));
    IniFile ini(mainSetting(env));
    QCOMPARE(ini.readString(QStringLiteral("Login"), QStringLiteral("ID")), QStringLiteral("old"));
    QVERIFY(!ini.valueExists(QStringLiteral("Login"), QStringLiteral("PW")));
}

void TestLogin::secondPressSkipsTheCheck()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw1234"));
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw1234")));
    // All users are deleted after the first login; the second press still succeeds, which shows it
    // does not query the user table again.
    env.exec(QStringLiteral("DELETE FROM user"));
    // a wrong password on the second press neither re-checks nor logs out
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("other")));
    QCOMPARE(w->ui()->lbeLoginMsg->text(), QStringLiteral("TarnDB에 로그인 되었습니다."));
    QCOMPARE(w->ui()->pgbLogin->value(), 100);
    // ERP box checked while a session is held: told so, nothing else happens
    session::ECOUNTLOGIN_OK = true;
    session::SESSIONID = QStringLiteral("held");
    w->ui()->ckbECOUNTLogin->setChecked(true);
    QTest::mouseClick(w->ui()->btnLogin, Qt::LeftButton);
    QCOMPARE(env.dialogs.messages(), QStringList{QStringLiteral("이미 이카운트에 로그인 되어 있습니다.")});
    // Progress is set to 50 and the held id is kept.
    QCOMPARE(w->ui()->pgbLogin->value(), 50);
    QCOMPARE(session::SESSIONID, QStringLiteral("held"));
}

void TestLogin::duplicateUserRowsAreRefused()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw1234"));
    // Copying every row gives kim two rows; the login then fails, so exactly one matching row is
    // required.
    env.exec(QStringLiteral("INSERT INTO user (ID, password) SELECT ID, password FROM user"));
    QVERIFY(!env.login(QStringLiteral("kim"), QStringLiteral("pw1234")));
    QCOMPARE(env.mainWindow()->ui()->lbeLoginMsg->text(), QStringLiteral("TarnDB에 로그인 되지 않았습니다."));
}

void TestLogin::enterInPasswordLogsIn()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw1234"));
    TfDBMasterMain* w = env.mainWindow();
    w->ui()->edtID->setText(QStringLiteral("kim"));
    w->ui()->edtPW->setText(QStringLiteral("pw1234"));
    // Return in the password box starts the same login as the button.
    QTest::keyClick(w->ui()->edtPW, Qt::Key_Return);
    QVERIFY(session::DBLOGIN_OK);
}

void TestLogin::koreanPasswordStillMatches()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("박"), QStringLiteral("비밀번호1"));
    const QString stored = env.scalar(QStringLiteral("select password from user")).toString();
    // 비밀번호1 has five characters, stored as ten hex digits; though only low bytes are kept, as
    // koreanKeepsItsLowByte in test_crypto shows, login still succeeds.
    QCOMPARE(stored.size(), 2 * 5);
    QVERIFY(env.login(QStringLiteral("박"), QStringLiteral("비밀번호1")));
}

void TestLogin::overlongPasswordEndsSilently()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw1234"));
    TfDBMasterMain* w = env.mainWindow();
    // 256 characters is one more than Encrypt accepts, so the Error it throws ends the handler.
    const QString longPw(256, QLatin1Char('x'));
    QVERIFY(!env.login(QStringLiteral("kim"), longPw));
    QCOMPARE(w->ui()->edtPW->text(), longPw); // the handler stopped before clearing it
    QCOMPARE(w->ui()->lbeLoginMsg->text(), QStringLiteral("TarnDB에 로그인 되지 않았습니다."));
    QVERIFY(env.dialogs.shown().isEmpty());
}

void TestLogin::unreachableServerEndsSilently()
{
    test::TestEnv env;
    DatabaseSettings s = env.dm()->settings();
    // A socket path to a file that does not exist makes the connection fail; the handler ends with
    // the password box still filled, progress at 0 and no dialog.
    s.socket = env.programDir() + QStringLiteral("/none.sock");
    env.dm()->setSettings(s);
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(!env.login(QStringLiteral("kim"), QStringLiteral("pw1234")));
    QCOMPARE(w->ui()->edtPW->text(), QStringLiteral("pw1234"));
    QCOMPARE(w->ui()->lbeLoginMsg->text(), QStringLiteral("TarnDB에 로그인 되지 않았습니다."));
    QCOMPARE(w->ui()->pgbLogin->value(), 0);
    QVERIFY(env.dialogs.shown().isEmpty());
}

void TestLogin::passwordChange()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("old1"));
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("old1")));
    // Kept to show later that the password change leaves the remembered login alone.
    const QString remembered = IniFile(mainSetting(env)).readString(QStringLiteral("Login"), QStringLiteral("PW"));

    w->ui()->edtPW->setText(QStringLiteral("old1"));
    w->ui()->edtPWChange->clear();
    // An empty new password is refused before anything is checked.
    QTest::mouseClick(w->ui()->btnPWChange, Qt::LeftButton);
    QCOMPARE(env.dialogs.lastText(), QStringLiteral("ID, PW, 새로운 PW를 모두 입력해야 합니다."));

    w->ui()->edtPW->setText(QStringLiteral("nope"));
    w->ui()->edtPWChange->setText(QStringLiteral("new2"));
    // A wrong current password is refused and the login is kept.
    QTest::mouseClick(w->ui()->btnPWChange, Qt::LeftButton);
    QCOMPARE(env.dialogs.lastText(), QStringLiteral("사용자 ID, PW정보를 찾지 못했습니다."));
    QVERIFY(session::DBLOGIN_OK);

    w->ui()->edtPW->setText(QStringLiteral("old1"));
    w->ui()->edtPWChange->setText(QStringLiteral("new2"));
    // With the right current password the change is stored, the session ends and both boxes are
    // emptied; the table then holds Encrypt of new2.
    QTest::mouseClick(w->ui()->btnPWChange, Qt::LeftButton);
    QCOMPARE(env.dialogs.lastText(), QStringLiteral("다시 로그인 하세요."));
    QVERIFY(!session::DBLOGIN_OK);
    QCOMPARE(w->ui()->edtPW->text(), QString());
    QCOMPARE(w->ui()->edtPWChange->text(), QString());
    QCOMPARE(env.scalar(QStringLiteral("select password from user")).toString(),
             crypto::Encrypt(QStringLiteral("new2"), config().scrambleKey));
    // not logged, and the remembered password stays the old one until the next remembered login
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from Logging")).toInt(), 0);
    QCOMPARE(IniFile(mainSetting(env)).readString(QStringLiteral("Login"), QStringLiteral("PW")), remembered);

    // Only the new password logs in afterwards.
    QVERIFY(!env.login(QStringLiteral("kim"), QStringLiteral("old1")));
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("new2")));
}

void TestLogin::rememberedLoginIsPrefilled()
{
    test::TestEnv env;
    {
        IniFile ini(mainSetting(env));
        ini.writeString(QStringLiteral("Login"), QStringLiteral("ID"), QStringLiteral("이순신"));
        ini.writeString(QStringLiteral("Login"), QStringLiteral("PW"),
                        crypto::Encrypt(QStringLiteral("s3cret"), config().scrambleKey));
    }
    TfDBMasterMain* w = env.mainWindow();
    QCOMPARE(w->ui()->edtID->text(), QStringLiteral("이순신"));
    // The remembered PW is decoded back to plain text in the box.
    QCOMPARE(w->ui()->edtPW->text(), QStringLiteral("s3cret"));
}

void TestLogin::garbageSettingsStartEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("PW not hex") << QByteArray("[Login]\nID=kim\nPW=ZZ12\n");
    // sizeof noise - 1 drops only the final terminator, so the embedded zero bytes reach the file;
    // QByteArray(const char*) alone would stop at the first of them.
    static const char noise[] = "\x01\xff\xfe[[[=\n\x00\x00garbage";
    QTest::newRow("binary noise") << QByteArray(noise, sizeof noise - 1);
    // 600 hex digits exceed the 510 that Decrypt accepts.
    QTest::newRow("PW too long") << (QByteArray("[Login]\nID=kim\nPW=") + QByteArray(600, '4') + "\n");
}

void TestLogin::garbageSettingsStartEmpty()
{
    QFETCH(QByteArray, content);
    test::TestEnv env;
    QFile f(mainSetting(env));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    TfDBMasterMain* w = env.mainWindow();
    // Each broken file still lets the window open, with an empty password box and no dialog.
    QVERIFY(w->isVisible());
    QCOMPARE(w->ui()->edtPW->text(), QString());
    QVERIFY(env.dialogs.shown().isEmpty());
}

void TestLogin::menuGateBeforeLogin()
{
    test::TestEnv env;
    TfDBMasterMain* w = env.mainWindow();
    // Each of the six entries, tried one by one, shows exactly one not-logged-in message and opens
    // no window.
    for (QAction* a : {w->ui()->PBAMaster1, w->ui()->BOM1, w->ui()->SalesWork, w->ui()->N2, w->ui()->N3, w->ui()->N4}) {
        env.dialogs.clear();
        a->trigger();
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("로그인되지 않았습니다.")});
    }
    QVERIFY(w->workWindows().isEmpty());
}

void TestLogin::menuAfterLogin()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw"));
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    auto* startup = new TFm_Update(w);
    // The start-up update window is registered so the first N2 use can switch off its pending
    // check.
    w->setStartupUpdateWindow(startup);
    w->ui()->N2->trigger();
    QVERIFY(!startup->Timer1->isActive()); // the start-up window's pending check is switched off
    w->ui()->N2->trigger();
    // Two uses open two update windows, each with its own timer running.
    QCOMPARE(w->workWindows().size(), 2);
    for (QWidget* v : w->workWindows())
        QVERIFY(qobject_cast<TFm_Update*>(v)->Timer1->isActive());
    QTRY_VERIFY(!w->workWindows().first()->isVisible()); // each runs its own check and closes when up to date
    w->ui()->N3->trigger();
    QVERIFY(env.dialogs.shown().isEmpty());
    // every use of an entry opens one more window of its kind
    w->ui()->N4->trigger();
    w->ui()->N4->trigger();
    QCOMPARE(w->workWindows().size(), 4);
    QCOMPARE(w->workWindows().last()->windowTitle(), QStringLiteral("로깅 데이터"));
    QVERIFY(w->workWindows().last()->isVisible());
    // The last two windows are distinct objects, so a second use never reuses the first.
    QVERIFY(w->workWindows().at(2) != w->workWindows().at(3));
    delete startup;
}

void TestLogin::menuRefusedAfterLinkKilled()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw"));
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    // Killing the program's connection from the test's own link drops it on the server side; the
    // flag must fall within 750 ms, polled for up to 1500 ms.
    env.exec(QStringLiteral("KILL CONNECTION %1").arg(env.dm()->connectionId()));
    QElapsedTimer t;
    t.start();
    QTRY_VERIFY_WITH_TIMEOUT(!session::DBLOGIN_OK, 1500);
    QVERIFY2(t.elapsed() <= 750, qPrintable(QString::number(t.elapsed())));
    w->ui()->N2->trigger();
    QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("로그인되지 않았습니다.")});
    QVERIFY(w->workWindows().isEmpty());
    // The login label is left as it was when the link is lost; only the flag and the menu gate
    // react.
    QCOMPARE(w->ui()->lbeLoginMsg->text(), QStringLiteral("TarnDB에 로그인 되었습니다."));
    // the next press of the login button runs a fresh login over a new connection
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
}

void TestLogin::userPanelToggle()
{
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw"));
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(!w->ui()->pnlUser->isVisible());
    // before login the administration panel stays hidden
    QTest::keyClick(w->ui()->edtPWChange, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!w->ui()->pnlUser->isVisible());
    QCOMPARE(env.dialogs.lastText(), QStringLiteral("로그인되지 않았습니다."));
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    // Ctrl+Shift+Return and plain Return leave the panel alone; only Ctrl+Return with the admin
    // password opens it.
    QTest::keyClick(w->ui()->edtPWChange, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!w->ui()->pnlUser->isVisible());
    QTest::keyClick(w->ui()->edtPWChange, Qt::Key_Return);
    QVERIFY(!w->ui()->pnlUser->isVisible());
    env.dialogs.answerInput(env.config().adminPassword);
    QTest::keyClick(w->ui()->edtPWChange, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(w->ui()->pnlUser->isVisible());
    // A second Ctrl+Return hides it again; zero unexpected dialogs shows that nothing was asked
    // beyond the one queued answer.
    QTest::keyClick(w->ui()->edtPWChange, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!w->ui()->pnlUser->isVisible());
    QCOMPARE(env.dialogs.unexpected(), 0);
}

void TestLogin::delayPassesTheTick()
{
    int pumped = 0;
    // A zero-time timer queued before delay must run during it.
    QTimer::singleShot(0, [&] { ++pumped; });
    const qint64 start = QDeadlineTimer::current().deadline();
    delay(1);
    // Deadlines are in milliseconds and the check is strict, so delay(1) must let at least 2 ms
    // pass: with start at 1000 the clock must read 1002 or later.
    QVERIFY(QDeadlineTimer::current().deadline() > start + 1);
    QCOMPARE(pumped, 1);
    // even with nothing to wait for (or a wait already over), messages are handled once
    for (int ms : {0, -1, -1000}) {
        QTimer::singleShot(0, [&] { ++pumped; });
        const int before = pumped;
        delay(ms);
        // Each call runs the queued timer exactly once.
        QCOMPARE(pumped, before + 1);
    }
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
