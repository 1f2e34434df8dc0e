// The change-log row written after every data change.
#include "TestEnv.h"
#include "data/Session.h"
#include "data/ChangeLog.h"
#include "data/Query.h"

#include <QDateTime>
#include <QTest>

using namespace tarn;

class TestChangeLog : public QObject
{
    Q_OBJECT
private slots:
    void rowHoldsTheSevenValues();
    void noParametersGiveEmptyValues();
    void nonTextValuesRendered();
};

void TestChangeLog::rowHoldsTheSevenValues()
{
    test::TestEnv env;
    session::DBID = QStringLiteral("kim");
    session::ExtenalIP = QStringLiteral("203.0.113.5");
    session::InternalIP = QStringLiteral("10.0.0.7");
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Update PBAChip Set pbaName = :P1"));
    q.add(QStringLiteral(" Where pbaCode = :N1 "));
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("A"));
    q.paramByName(QStringLiteral("N1")).setText(QStringLiteral("B"));
    q.execSql();
    Logging(q, QString());
    const auto rows = env.rows(QStringLiteral(
        "select logUserID, logQuery, logValue, logDatetime, logExtIPadd, logIntIPadd, logRemark from Logging"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("kim"));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("Update PBAChip Set pbaName = :P1\r\n Where pbaCode = :N1 \r\n"));
    QCOMPARE(rows[0][2].toString(), QStringLiteral("A,B,"));
    QVERIFY(qAbs(rows[0][3].toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(rows[0][4].toString(), QStringLiteral("203.0.113.5"));
    QCOMPARE(rows[0][5].toString(), QStringLiteral("10.0.0.7"));
    QCOMPARE(rows[0][6].toString(), QString());
}

void TestChangeLog::noParametersGiveEmptyValues()
{
    test::TestEnv env;
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Delete from PBAChip"));
    q.execSql();
    Logging(q, QString());
    QCOMPARE(env.scalar(QStringLiteral("select logValue from Logging")).toString(), QString());
    QCOMPARE(env.scalar(QStringLiteral("select logQuery from Logging")).toString(), QStringLiteral("Delete from PBAChip\r\n"));
}

void TestChangeLog::nonTextValuesRendered()
{
    test::TestEnv env;
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Insert into ChipBulChul (bulQtn, bulDate, bulComplete, bulRemark, bulCode) values (:P1, :P2, :P3, :P4, :P1)"));
    q.paramByName(QStringLiteral("P1")).setValue(120.0);
    q.paramByName(QStringLiteral("P2")).setValue(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    q.paramByName(QStringLiteral("P3")).setValue(true);
    q.paramByName(QStringLiteral("P4")).setNull();
    q.execSql();
    Logging(q, QString());
    QCOMPARE(env.scalar(QStringLiteral("select logValue from Logging")).toString(),
             QStringLiteral("120,2026-03-04 05:06:07,True,,"));
}

QTEST_MAIN(TestChangeLog)
#include "test_changelog.moc"
