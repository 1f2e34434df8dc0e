// The data module's transaction: work that replaces a set of rows is kept whole or not at all, change-log rows
// included, against the real server.
#include "TestEnv.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QTest>

using namespace tarn;

namespace {

// Inserts one chip and logs it, as every window's write does. A stock that is no number is refused by the server.
void insertChip(DataModule* dm, const QString& code, const QString& stock = QStringLiteral("0"))
{
    // The Query has no owner and runs on dm's connection. Both parameters are bound as text, so
    // "abc" for the stock column reaches the server and fails there rather than on the client.
    // Logging then adds exactly one Logging row per chip, which is why the Logging count equals
    // the chip count.
    Query q(nullptr, dm);
    q.add(QStringLiteral("insert into PBAChip (pbaCode,pbaStock1) values (:P1,:P2)"));
    q.paramByName(QStringLiteral("P1")).setText(code);
    q.paramByName(QStringLiteral("P2")).setText(stock);
    q.execSql();
    Logging(q, QString());
}

// Ways the outer transaction can end. Each value has one row in endings_data and one case in
// endings.
enum class Ending { Commit, FailedStatement, Stop, InnerRollback, LinkLost, LeftScope };

} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT
private slots:
    void endings_data();
    void endings();
    void connectionReopensAfterALostTransaction();
};

void TestTransaction::endings_data()
{
    // Each row gives the ending, whether an Error leaves the try block, and how many new chips,
    // and so Logging rows, must remain.
    QTest::addColumn<int>("ending");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<int>("chipsKept");
    QTest::newRow("commit keeps rows and log") << int(Ending::Commit) << false << 2;
    QTest::newRow("failed statement rolls back") << int(Ending::FailedStatement) << true << 0;
    QTest::newRow("stop rolls back") << int(Ending::Stop) << false << 0;
    QTest::newRow("inner rollback spoils the outer commit") << int(Ending::InnerRollback) << true << 0;
    QTest::newRow("lost link: no silent reconnect") << int(Ending::LinkLost) << true << 0;
    QTest::newRow("leaving the scope rolls back") << int(Ending::LeftScope) << false << 0;
}

void TestTransaction::endings()
{
    QFETCH(int, ending);
    QFETCH(bool, throws);
    QFETCH(int, chipsKept);
    test::TestEnv env;
    // OLD is written outside the transaction through env. It must survive every ending, which the
    // last check confirms.
    env.exec(QStringLiteral("insert into PBAChip (pbaCode) values ('OLD')"));
    DataModule* dm = env.dm();
    bool thrown = false;
    try {
        Transaction tx(dm);
        QVERIFY(dm->inTransaction());
        insertChip(dm, QStringLiteral("A"));
        insertChip(dm, QStringLiteral("B"));
        switch (Ending(ending)) {
        case Ending::Commit: tx.commit(); break;
        case Ending::FailedStatement: insertChip(dm, QStringLiteral("C"), QStringLiteral("abc")); break;
        case Ending::Stop: tx.rollback(); break;
        // A nested Transaction on the same dm rolls back, and then the outer one commits. The row
        // expects an Error and zero chips, so A and B are lost along with C.
        case Ending::InnerRollback: {
            Transaction inner(dm);
            insertChip(dm, QStringLiteral("C"));
            inner.rollback();
            tx.commit();
            break;
        }
        case Ending::LinkLost: {
            // env kills dm's own session through its separate connection, and the short wait lets
            // the server drop it. The next insert must throw instead of quietly reconnecting,
            // because a new session would keep C outside the transaction.
            env.exec(QStringLiteral("KILL CONNECTION %1").arg(dm->connectionId()));
            QTest::qWait(50);
            insertChip(dm, QStringLiteral("C"));
            break;
        }
        case Ending::LeftScope: break;
        }
        // Every ending that does not throw must have closed the transaction, except LeftScope,
        // where tx is still open and its destructor must roll back.
        QVERIFY(!tx.isOpen() || Ending(ending) == Ending::LeftScope);
    } catch (const Error&) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    // Whatever the ending, including a throw, dm must no longer be in a transaction.
    QVERIFY(!dm->inTransaction());
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from PBAChip where pbaCode <> 'OLD'")).toInt(), chipsKept);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from Logging")).toInt(), chipsKept);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from PBAChip where pbaCode = 'OLD'")).toInt(), 1);
}

// After the session dies mid-transaction, both the next insert and the commit must throw. Once tx
// has gone out of scope, an ordinary statement reconnects and is kept.
void TestTransaction::connectionReopensAfterALostTransaction()
{
    test::TestEnv env;
    DataModule* dm = env.dm();
    {
        Transaction tx(dm);
        insertChip(dm, QStringLiteral("A"));
        env.exec(QStringLiteral("KILL CONNECTION %1").arg(dm->connectionId()));
        QTest::qWait(50);
        QVERIFY_THROWS_EXCEPTION(Error, insertChip(dm, QStringLiteral("B")));
        QVERIFY_THROWS_EXCEPTION(Error, tx.commit());
    }
    // outside the transaction the next statement opens the link again, and its work is kept
    insertChip(dm, QStringLiteral("C"));
    // Only C is in the table: A was lost with the killed session, and this env has no OLD row.
    QCOMPARE(env.rows(QStringLiteral("select pbaCode from PBAChip")), (QList<QVariantList>{{QStringLiteral("C")}}));
}

QTEST_MAIN(TestTransaction)
#include "test_transaction.moc"
