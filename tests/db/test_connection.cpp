// The one connection: opened by the first statement, watched every 500 ms, closed when the link breaks and
// opened again by the next statement.
#include "TestEnv.h"
#include "data/Session.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace tarn;

// Each slot builds its own TestEnv, and several set session::DBLOGIN_OK to true first so that a
// later clearing of it can be observed.
class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void opensOnFirstStatement();
    void killedLinkIsSeenByTheWatch();
    void statementOnKilledLinkClosesIt();
    void unreachableServerIsAnError();
    void wrongPasswordIsNotShown();
};

void TestConnection::opensOnFirstStatement()
{
    test::TestEnv env;
    // A fresh environment has no connection yet, but the watch timer is already running at 500 ms
    // before any statement.
    QVERIFY(!env.dm()->isConnected());
    QCOMPARE(env.dm()->tmrDBState->interval(), 500);
    QVERIFY(env.dm()->tmrDBState->isActive());
    Query q(nullptr, env.dm());
    q.setSql(QStringLiteral("select @@sql_mode"));
    q.open();
    QVERIFY(env.dm()->isConnected());
    const QString mode = q.field(0).asString();
    QVERIFY(mode.contains(QStringLiteral("STRICT_TRANS_TABLES")));
    // The session must run in strict transactional mode without ONLY_FULL_GROUP_BY, the mode that
    // lets looseGroupBy in the query tests select ungrouped columns.
    QVERIFY(!mode.contains(QStringLiteral("ONLY_FULL_GROUP_BY")));
    // After the first open, FDQuery2 holds its statement text ending in CRLF, the same form add
    // produces.
    QCOMPARE(env.dm()->FDQuery2->sql(), QStringLiteral("Select * from PBAChip\r\n"));
}

// Killing the connection from outside: the watch notices within half a second, without any statement.
void TestConnection::killedLinkIsSeenByTheWatch()
{
    test::TestEnv env;
    // The current connection id is used, and the link is opened first when the id reads zero, so
    // there is always a live id to kill.
    const qint64 id = env.dm()->connectionId() ? env.dm()->connectionId() : (env.dm()->ensureOpen(), env.dm()->connectionId());
    QVERIFY(id > 0);
    session::DBLOGIN_OK = true;
    env.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
    QElapsedTimer t;
    t.start();
    QTRY_VERIFY_WITH_TIMEOUT(!session::DBLOGIN_OK, 1000);
    // 750 ms leaves room for one 500 ms tick of the watch plus scheduling delay.
    QVERIFY2(t.elapsed() <= 750, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!env.dm()->isConnected());
    // the next statement opens it again
    Query q(nullptr, env.dm());
    q.setSql(QStringLiteral("select 1"));
    q.open();
    QVERIFY(env.dm()->isConnected());
    // A different id shows that the next statement opened a new connection instead of reusing the
    // killed one.
    QVERIFY(env.dm()->connectionId() != id);
}

void TestConnection::statementOnKilledLinkClosesIt()
{
    test::TestEnv env;
    env.dm()->tmrDBState->stop(); // only the statement may notice here
    env.dm()->ensureOpen();
    env.exec(QStringLiteral("KILL CONNECTION %1").arg(env.dm()->connectionId()));
    // The short wait lets the server finish the kill before the statement runs.
    QTest::qWait(50);
    Query q(nullptr, env.dm());
    q.setSql(QStringLiteral("select 1"));
    // The first statement after the kill throws and closes the connection; the second open
    // reconnects and succeeds.
    QVERIFY_THROWS_EXCEPTION(Error, q.open());
    QVERIFY(!env.dm()->isConnected());
    q.open();
    QCOMPARE(q.field(0).asInteger(), 1);
}

void TestConnection::unreachableServerIsAnError()
{
    test::TestEnv env;
    DatabaseSettings s = env.dm()->settings();
    // A socket path that does not exist makes every attempt to connect fail.
    s.socket = env.programDir() + QStringLiteral("/no-such.sock");
    env.dm()->setSettings(s);
    session::DBLOGIN_OK = true;
    Query q(nullptr, env.dm());
    q.setSql(QStringLiteral("select 1"));
    QVERIFY_THROWS_EXCEPTION(Error, q.open());
    QVERIFY(!env.dm()->isConnected());
    // After the failed open, DBLOGIN_OK must be cleared within one second.
    QTRY_VERIFY_WITH_TIMEOUT(!session::DBLOGIN_OK, 1000);
}

void TestConnection::wrongPasswordIsNotShown()
{
    test::TestEnv env;
    env.exec(QStringLiteral("CREATE USER IF NOT EXISTS 'tarn_t'@'localhost' IDENTIFIED BY 'right-pass'"));
    DatabaseSettings s = env.dm()->settings();
    s.user = QStringLiteral("tarn_t");
    s.password = QStringLiteral("Wr0ngSecret");
    env.dm()->setSettings(s);
    Query q(nullptr, env.dm());
    q.setSql(QStringLiteral("select 1"));
    try {
        q.open();
        QFAIL("no error");
    } catch (const Error& e) {
        // The error must carry the server's Access denied text but never the password that was
        // supplied.
        QVERIFY(!e.message().contains(QStringLiteral("Wr0ngSecret")));
        QVERIFY(e.message().contains(QStringLiteral("Access denied")));
    }
    env.exec(QStringLiteral("DROP USER 'tarn_t'@'localhost'"));
}

QTEST_MAIN(TestConnection)
#include "test_connection.moc"
