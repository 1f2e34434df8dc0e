// The ERP part of the login button against the ERP stand-in.
#include "ErpStandin.h"
#include "TestEnv.h"
#include "data/Session.h"
#include "app/TfDBMasterMain.h"
#include "data/ChangeLog.h"
#include "data/Query.h"
#include "ui_TfDBMasterMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace tarn;

// All tests share m_erp, started once in initTestCase; configure resets its fault, address page
// and request log, so each test starts from the same server state.
class TestErpLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loginStoresSessionId();
    void refusedLoginLeavesFlag();
    void faultsAreSilent_data();
    void faultsAreSilent();
    void secondPressDoesNotCallTheErp();
    void externalAddressAtFirstShowing();
    void downloadsThroughTheButtons();

private:
    void configure(test::TestEnv& env);
    test::ErpStandin m_erp;
};

void TestErpLogin::initTestCase() { QVERIFY2(m_erp.start(), qPrintable(m_erp.errorText())); }

void TestErpLogin::configure(test::TestEnv& env)
{
    // Copies m_erp's settings into the program's config and applies them, points the external
    // address lookup at m_erp's page, then adds user kim and ticks the ERP box so the login button
    // also logs into the ERP.
    const ErpSettings s = m_erp.settings(2000);
    env.config().erpZoneHost = s.zoneHost;
    env.config().erpHost = s.host;
    env.config().erpComCode = s.comCode;
    env.config().erpUserId = s.userId;
    env.config().erpApiCertKey = s.apiCertKey;
    env.config().erpTimeoutMs = s.timeoutMs;
    env.config().externalIpUrl = m_erp.ipPageUrl();
    env.applyConfig();
    m_erp.clearFault();
    m_erp.setIpPage(QStringLiteral("203.0.113.5"));
    m_erp.clearRequests();
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw"));
    env.mainWindow()->ui()->ckbECOUNTLogin->setChecked(true);
}

void TestErpLogin::loginStoresSessionId()
{
    test::TestEnv env;
    configure(env);
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    // The stored id is 32 characters without quote marks, the same value m_erp handed out.
    QCOMPARE(session::SESSIONID.size(), 32);
    QVERIFY(!session::SESSIONID.contains(QLatin1Char('"')));
    QCOMPARE(session::SESSIONID, m_erp.lastSessionId());
    QVERIFY(session::ECOUNTLOGIN_OK);
    QCOMPARE(w->ui()->lbeEcountLoginMsg->text(), QStringLiteral("이카운트에 로그인 되었습니다."));
    QCOMPARE(w->ui()->pgbLogin->value(), 100);
    // The login request carries LAN_TYPE ko-KR and ZONE AC as query values.
    const QJsonObject login = m_erp.lastRequest(QStringLiteral("/OAPI/V2/OAPILogin"));
    QCOMPARE(test::ErpStandin::queryValues(login, QStringLiteral("LAN_TYPE")), QStringList{QStringLiteral("ko-KR")});
    QCOMPARE(test::ErpStandin::queryValues(login, QStringLiteral("ZONE")), QStringList{QStringLiteral("AC")});
    // nothing of the API key is shown or logged
    QVERIFY(env.dialogs.shown().isEmpty());
    QCOMPARE(env.scalar("select count(*) from Logging").toInt(), 0);
}

void TestErpLogin::refusedLoginLeavesFlag()
{
    test::TestEnv env;
    configure(env);
    env.config().erpApiCertKey = QStringLiteral("wrongkey");
    env.applyConfig();
    // The flag is cleared first so a value left by an earlier test cannot pass the check.
    session::ECOUNTLOGIN_OK = false;
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    QCOMPARE(session::SESSIONID, QString());
    QVERIFY(!session::ECOUNTLOGIN_OK);
    // the error ended the handler silently before the label changed
    QCOMPARE(w->ui()->lbeEcountLoginMsg->text(), QStringLiteral("이카운트에 로그인 되지 않았습니다."));
    // Progress stays at 50: the database part finished, the ERP part did not.
    QCOMPARE(w->ui()->pgbLogin->value(), 50);
    QVERIFY(env.dialogs.shown().isEmpty());
}

void TestErpLogin::faultsAreSilent_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("flagAfter");
    QTest::newRow("http500") << "http500" << false;
    QTest::newRow("badjson") << "badjson" << false;
    QTest::newRow("missing session id") << "missingfield" << false;
    QTest::newRow("slow past the time-out") << "slow" << false;
    QTest::newRow("empty session id") << "empty" << false;
}

void TestErpLogin::faultsAreSilent()
{
    QFETCH(QString, fault);
    QFETCH(bool, flagAfter);
    test::TestEnv env;
    configure(env);
    // The fault applies to the login call only; every row leaves the flag down, the id empty and
    // no dialog.
    QVERIFY(m_erp.setFault(fault, QStringLiteral("login"), 4000));
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    QCOMPARE(session::ECOUNTLOGIN_OK, flagAfter);
    QCOMPARE(session::SESSIONID, QString());
    QVERIFY(env.dialogs.shown().isEmpty());
    // Cleared here for the next test; configure clears it again in case a failed check above
    // skipped this line.
    m_erp.clearFault();
}

void TestErpLogin::secondPressDoesNotCallTheErp()
{
    test::TestEnv env;
    configure(env);
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    const int before = m_erp.requests().size();
    QTest::mouseClick(w->ui()->btnLogin, Qt::LeftButton);
    QCOMPARE(m_erp.requests().size(), before);
    QCOMPARE(env.dialogs.messages(), QStringList{QStringLiteral("이미 이카운트에 로그인 되어 있습니다.")});
}

void TestErpLogin::externalAddressAtFirstShowing()
{
    test::TestEnv env;
    configure(env); // shows the main window with the page configured
    // The first showing of the window fetched the address page, and a log entry written later
    // stores that address in logExtIPadd.
    QCOMPARE(session::ExtenalIP, QStringLiteral("203.0.113.5"));
    // DBID is set directly since no login ran in this test.
    session::DBID = QStringLiteral("kim");
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Delete from PBAChip"));
    q.execSql();
    Logging(q, QString());
    QCOMPARE(env.scalar("select logExtIPadd from Logging").toString(), QStringLiteral("203.0.113.5"));
}

// The main window's download buttons are wired to the ERP downloads: items of the chosen type, then the
// stock balances, into ECOUNTItem; "중지" stops a running download.
void TestErpLogin::downloadsThroughTheButtons()
{
    test::TestEnv env;
    configure(env);
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(m_erp.setItems({test::ErpStandin::item(QStringLiteral("R-1"), QStringLiteral("저항"), QStringLiteral("0")),
                            test::ErpStandin::item(QStringLiteral("P-1"), QStringLiteral("제품"), QStringLiteral("1"))}));
    QVERIFY(m_erp.setBalances({QJsonObject{{QStringLiteral("PROD_CD"), QStringLiteral("R-1")},
                                           {QStringLiteral("BAL_QTY"), QStringLiteral("12.5")}}}));
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    QVERIFY(session::ECOUNTLOGIN_OK);
    // Index 1 is type 0, so only R-1 is downloaded and P-1, of type 1, is left out.
    w->ui()->cbbProType->setCurrentIndex(1); // "0 : 원재료"
    // Each download button asks a question first; the answer is queued before the click.
    env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->btnItemInsertDB, Qt::LeftButton);
    QCOMPARE(env.scalar("select group_concat(PROD_CD) from ECOUNTItem").toString(), QStringLiteral("R-1"));
    env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->Button4, Qt::LeftButton);
    // The balance string 12.5 lands in R-1's row as a number.
    QCOMPARE(env.scalar("select BAL_QTY from ECOUNTItem where PROD_CD='R-1'").toDouble(), 12.5);
    QVERIFY(env.dialogs.errors().isEmpty());
    // downloads are not logged
    QCOMPARE(env.scalar("select count(*) from Logging").toInt(), 0);
    // "중지" raises the stop flag the running loop tests
    session::Stop_flg = false;
    QTest::mouseClick(w->ui()->btnStop, Qt::LeftButton);
    QVERIFY(session::Stop_flg);
    // Pressing stop also sets the download progress bar back to 0.
    QCOMPARE(w->ui()->pgbItemInsertDB->value(), 0);
}

QTEST_MAIN(TestErpLogin)
#include "test_erp_login.moc"
