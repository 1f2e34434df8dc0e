// The change-log row written after every data change.
#include "TestEnv.h"
#include "data/Session.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "data/Query.h"
#include "data/WriteBatch.h"
#include "platform/Error.h"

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
    void batchWritesItsRowsAtTheCommit_data();
    void batchWritesItsRowsAtTheCommit();
    void updateReportsMatchedRows();
};

void TestChangeLog::rowHoldsTheSevenValues()
{
    test::TestEnv env;
    // The three session values set here are the ones the logged row must carry as its user ID,
    // external address and internal address, in the fifth and sixth columns below.
    session::DBID = QStringLiteral("kim");
    session::ExtenalIP = QStringLiteral("203.0.113.5");
    session::InternalIP = QStringLiteral("10.0.0.7");
    Query q(nullptr, env.dm());
    // Two add calls give two lines, and the logged query text must keep both, each ended by CRLF,
    // with the :P1 and :N1 markers left as written rather than replaced by the bound values.
    q.add(QStringLiteral("Update PBAChip Set pbaName = :P1"));
    q.add(QStringLiteral(" Where pbaCode = :N1 "));
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("A"));
    q.paramByName(QStringLiteral("N1")).setText(QStringLiteral("B"));
    q.execSql();
    // Logging is called only after execSql, with an empty remark, so the remark column is expected
    // back as an empty string.
    Logging(q, QString());
    const auto rows = env.rows(QStringLiteral(
        "select logUserID, logQuery, logValue, logDatetime, logExtIPadd, logIntIPadd, logRemark from Logging"));
    // Exactly one row shows that Logging writes one row per call and that the table starts empty
    // in each fresh TestEnv.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("kim"));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("Update PBAChip Set pbaName = :P1\r\n Where pbaCode = :N1 \r\n"));
    // The value column lists each parameter's text in order, each followed by a comma: P1 gives
    // "A,", then N1 gives "B,", so "A,B,".
    QCOMPARE(rows[0][2].toString(), QStringLiteral("A,B,"));
    // The row time is only checked to lie within a minute of now in either direction, because it
    // is taken when the row is written.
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
    // With no parameters the value column is empty rather than a lone comma, because the comma
    // comes with each parameter.
    QCOMPARE(env.scalar(QStringLiteral("select logValue from Logging")).toString(), QString());
    QCOMPARE(env.scalar(QStringLiteral("select logQuery from Logging")).toString(), QStringLiteral("Delete from PBAChip\r\n"));
}

void TestChangeLog::nonTextValuesRendered()
{
    test::TestEnv env;
    Query q(nullptr, env.dm());
    // P1 appears twice in the text but is one parameter, so the value list has four entries, not
    // five.
    q.add(QStringLiteral("Insert into ChipBulChul (bulQtn, bulDate, bulComplete, bulRemark, bulCode) values (:P1, :P2, :P3, :P4, :P1)"));
    q.paramByName(QStringLiteral("P1")).setValue(120.0);
    q.paramByName(QStringLiteral("P2")).setValue(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    q.paramByName(QStringLiteral("P3")).setValue(true);
    q.paramByName(QStringLiteral("P4")).setNull();
    q.execSql();
    Logging(q, QString());
    // Each value is rendered by its type: the double 120.0 as 120, the date-time as yyyy-MM-dd
    // HH:mm:ss, the bool as True and the null as an empty entry, which gives "120,2026-03-04
    // 05:06:07,True,," once each entry gets its comma.
    QCOMPARE(env.scalar(QStringLiteral("select logValue from Logging")).toString(),
             QStringLiteral("120,2026-03-04 05:06:07,True,,"));
}

void TestChangeLog::batchWritesItsRowsAtTheCommit_data()
{
    QTest::addColumn<QString>("end"); // commit, rollback, or a commit whose log rows the server refuses
    QTest::newRow("commit") << "commit";
    QTest::newRow("rollback") << "rollback";
    QTest::newRow("log refused") << "log refused";
}

// Within a batch, the log rows of a transaction's statements are written many to a statement just before the
// commit, in the order the statements ran and each with its own time; another client's log row written meanwhile
// keeps its place; the index keys of each row name that row's record. A rollback, or a commit whose log rows cannot
// be written, leaves neither the changes nor their rows.
void TestChangeLog::batchWritesItsRowsAtTheCommit()
{
    QFETCH(QString, end);
    test::TestEnv env;
    session::DBID = QStringLiteral("kim");
    if (end == "log refused")
        env.exec("CREATE TRIGGER refuse_log BEFORE INSERT ON Logging FOR EACH ROW BEGIN IF NEW.logUserID = 'kim' "
                 "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'log refused'; END IF; END");
    const int n = 300; // more than one insert carries
    {
        // The batch is built before the transaction, and both end at the closing brace in reverse
        // order of construction, so the transaction is committed or rolled back while the batch
        // still exists.
        ChangeLogBatch batch(env.dm());
        Transaction tx(env.dm());
        for (int i = 0; i < n; ++i) {
            Query q(nullptr, env.dm());
            q.add(QStringLiteral("insert into PBAChip (pbaCode, pbaName) values (:P1, :P2)"));
            q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("C-%1").arg(i, 3, 10, QLatin1Char('0')));
            q.paramByName(QStringLiteral("P2")).setText(QStringLiteral("칩 %1").arg(i));
            q.execSql();
            // Inside the transaction this call does not insert at once; the row waits for the
            // commit.
            Logging(q, QString());
            if (i == 10) // another client logs meanwhile
                env.exec("insert into Logging (logUserID, logQuery, logValue) values ('lee', 'other', 'x,')");
        }
        // Before the commit only the other client's row is in the table, which shows that none of
        // the 300 waiting rows has been written yet.
        QCOMPARE(env.scalar("select count(*) from Logging").toInt(), 1);
        if (end == "rollback") {
            tx.rollback();
        } else if (end == "commit") {
            tx.commit();
        } else {
            // When the trigger refuses the log rows, commit throws Error and the data module is
            // left outside any transaction, so the inserts are gone as well.
            QVERIFY_THROWS_EXCEPTION(Error, tx.commit());
            QVERIFY(!env.dm()->inTransaction());
        }
    }
    // The index keys are flushed before LoggingKey is counted, so every key of the committed rows
    // is in the table when it is counted.
    history::flushKeys(env.dm());
    const bool kept = end == "commit";
    QCOMPARE(env.scalar("select count(*) from PBAChip").toInt(), kept ? n : 0);
    // After a commit the table holds the 300 written rows plus the other client's row, 301 in all;
    // otherwise only that one row remains.
    QCOMPARE(env.scalar("select count(*) from Logging").toInt(), kept ? n + 1 : 1);
    QCOMPARE(env.scalar("select count(*) from LoggingKey where keyTable = 'PBAChip'").toInt(), kept ? n : 0);
    if (!kept)
        return;
    // Ordering by logNo checks that the rows were written in the order the statements ran, and the
    // filter on the user ID leaves out the other client's row.
    const auto rows = env.rows("select logValue, logQuery, logDatetime from Logging where logUserID = 'kim' order by logNo");
    QCOMPARE(rows.size(), n);
    for (int i = 0; i < n; ++i) {
        // Row i carries its zero-padded code and its name, so i = 7 must give "C-007,칩 7,".
        QCOMPARE(rows[i][0].toString(), QStringLiteral("C-%1,칩 %2,").arg(i, 3, 10, QLatin1Char('0')).arg(i));
        QCOMPARE(rows[i][1].toString(), QStringLiteral("insert into PBAChip (pbaCode, pbaName) values (:P1, :P2)\r\n"));
        QVERIFY(qAbs(rows[i][2].toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
    }
    // Each PBAChip key must join to a Logging row whose value list starts with that key followed
    // by a comma, so all 300 keys name their own record.
    QCOMPARE(env.scalar("select count(*) from LoggingKey K join Logging L on L.logNo = K.logNo "
                        "where K.keyTable = 'PBAChip' and L.logValue like concat(K.keyValue, ',%')")
                 .toInt(),
             n);
    // outside a transaction the row is written at once, batch or not
    ChangeLogBatch batch(env.dm());
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("delete from PBAChip where pbaCode = 'C-000'"));
    q.execSql();
    Logging(q, QString());
    // The 300 committed rows, the other client's row and this delete's row make n + 2 = 302, with
    // no commit needed for the last one.
    QCOMPARE(env.scalar("select count(*) from Logging").toInt(), n + 2);
}

// "Update, then insert when it found nothing" rests on the rows an update matched, also when it changed none.
void TestChangeLog::updateReportsMatchedRows()
{
    test::TestEnv env;
    // Two rows share code A and one of them is already named "same", so setting A to "same"
    // changes one row but matches two.
    env.exec("insert into PBAChip (pbaCode, pbaName) values ('A', 'same'), ('A', 'other'), ('B', 'same')");
    struct Case
    {
        QString code, name;
        int matched;
    };
    // Code Z matches no row, the case in which updateFoundRecord must report false.
    for (const Case& c : {Case{"A", "same", 2}, Case{"B", "same", 1}, Case{"Z", "same", 0}}) {
        Query q(nullptr, env.dm());
        q.add(QStringLiteral("Update PBAChip Set pbaName = :P1 Where pbaCode = :N1"));
        q.paramByName(QStringLiteral("P1")).setText(c.name);
        q.paramByName(QStringLiteral("N1")).setText(c.code);
        q.execSql();
        // rowsMatched counts the rows the WHERE clause selected, whether or not their value
        // changed.
        QCOMPARE(q.rowsMatched(), c.matched);
        // updateFoundRecord must return true exactly when the update matched at least one row.
        QCOMPARE(updateFoundRecord(q, QStringLiteral("Select pbaCode From PBAChip where pbaCode = :P1"), c.code),
                 c.matched > 0);
        q.execSql(); // again: nothing changes now, the same rows match
        // Every matched row already holds the new name, so rowsAffected drops to 0 while
        // rowsMatched keeps the earlier count.
        QCOMPARE(q.rowsAffected(), 0);
        QCOMPARE(q.rowsMatched(), c.matched);
    }
}

QTEST_MAIN(TestChangeLog)
#include "test_changelog.moc"
