// The statement object: parameter parsing and binding, results, and the server features the program's
// statements rely on, run against the real server.
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace tarn;

// Slots with a _data companion run once per row the companion adds; parse, logText and the two add
// tests build a Query or Param without a TestEnv, while the rest run against the server.
class TestQuery : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void sameNameBindsOneValue();
    void unboundParameterIsAnError();
    void textBuiltFromLinesEndsEachWithCrLf();
    void valuesSurviveAddedLines();
    void recordCountIsTotalAtOnce();
    void fieldsByNameAndPosition();
    void navigation();
    void cellBinding_data();
    void cellBinding();
    void logText_data();
    void logText();
    void rowNumbersRestartEachRun();
    void koreanBackquotedAliases();
    void looseGroupBy();
    void truncateWithSemicolon();
    void insertSelectForms();
    void likeAndBetween();
    void columnNamesIgnoreCase();
    void createTableIfNotExists();
    void rejectedStatementIsAnError();
    void textBindingKeepsEmptyText_data();
    void textBindingKeepsEmptyText();
    void messagesAreKorean_data();
    void messagesAreKorean();
    void storedNumbersReadAsFifteenDigits();
};

void TestQuery::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // The names column holds each parameter once in order of first appearance, and positional is
    // the text with every marker replaced by ?.
    QTest::addColumn<QString>("positional");
    // P1 must not match as the start of P10, so a name runs to the end of its identifier.
    QTest::newRow("P1 and P10 differ") << "select :P1, :P10" << QStringList{"P1", "P10"} << "select ?, ?";
    // A repeated name is listed once but still becomes ? at every place it appears, giving three
    // marks for two names.
    QTest::newRow("repeat binds once") << "a=:N1 or b=:N1 and c=:P2" << QStringList{"N1", "P2"} << "a=? or b=? and c=?";
    QTest::newRow("first occurrence order") << "x=:B, y=:A, z=:B" << QStringList{"B", "A"} << "x=?, y=?, z=?";
    // The := of a user variable assignment is not a marker, while :P1 after = still is.
    QTest::newRow("assignment is not a parameter")
        << "SELECT @ROWNUM := @ROWNUM + 1 AS NO from (SELECT @ROWNUM := 0 ) Temp where a=:P1" << QStringList{"P1"}
        << "SELECT @ROWNUM := @ROWNUM + 1 AS NO from (SELECT @ROWNUM := 0 ) Temp where a=?";
    // Text inside single quotes, double quotes or backquotes is skipped, including a quote doubled
    // within a literal, so only :V counts.
    QTest::newRow("quotes and backquotes") << "select ':X', \"':Y'\", `:Z`, 'it''s :W', :V" << QStringList{"V"}
                                           << "select ':X', \"':Y'\", `:Z`, 'it''s :W', ?";
    // A backslash-escaped quote does not end the literal, so :B stays inside it.
    QTest::newRow("escaped quote") << R"(select 'a\':B', :C)" << QStringList{"C"} << R"(select 'a\':B', ?)";
    // Line comments and block comments both hide their markers.
    QTest::newRow("comments") << "select 1 -- :A\n/* :B */ , :C" << QStringList{"C"} << "select 1 -- :A\n/* :B */ , ?";
    // A marker written right after = with no space is still found.
    QTest::newRow("no space before") << "Where ID =:N1 and password =:N2" << QStringList{"N1", "N2"}
                                     << "Where ID =? and password =?";
    // The colons of a quoted time are not markers, and the text passes through unchanged.
    QTest::newRow("time literal in quotes") << "select '12:30:00'" << QStringList{} << "select '12:30:00'";
    // Names compare without case, and the first spelling, ItemCode, is the one listed.
    QTest::newRow("case-insensitive names") << ":ItemCode, :itemcode" << QStringList{"ItemCode"} << "?, ?";
    // A statement of many rows, its names repeated in another case after the first forty.
    QStringList many, marks;
    QString text;
    for (int i = 0; i < 40; ++i) {
        many << QString("Key%1").arg(i);
        text += QString(":Key%1,").arg(i);
        marks << "?";
    }
    // Forty names Key0 to Key39 come first; KEY35 and key0 repeat earlier names in another case
    // and add nothing, while Key40 is new, so the result is 41 names and 43 marks.
    QTest::newRow("many names, repeats in any case")
        << text + ":KEY35,:key0,:Key40" << many + QStringList{"Key40"} << marks.join(",") + ",?,?,?";
}

void TestQuery::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, positional);
    const Query::Parsed p = Query::parse(text);
    QCOMPARE(p.names, names);
    QCOMPARE(p.positional, positional);
}

void TestQuery::sameNameBindsOneValue()
{
    test::TestEnv env;
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("SELECT :P1 AS a, :P10 AS b, CONCAT(:P1, '-', :P1) AS c"));
    // paramCount counts distinct names: P1, used three times, and P10 give 2, and p10 finds P10
    // regardless of case.
    QCOMPARE(q.paramCount(), 2);
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("x"));
    q.paramByName(QStringLiteral("p10")).setText(QStringLiteral("y"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("a")).asString(), QStringLiteral("x"));
    QCOMPARE(q.fieldByName(QStringLiteral("b")).asString(), QStringLiteral("y"));
    // One value bound to P1 feeds all three of its positions, which gives x-x.
    QCOMPARE(q.fieldByName(QStringLiteral("c")).asString(), QStringLiteral("x-x"));
}

void TestQuery::unboundParameterIsAnError()
{
    test::TestEnv env;
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Insert into user (ID, etc) values(:P1, :P2)"));
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("u"));
    // Executing with P2 unbound throws before anything is written, so the user table stays empty.
    QVERIFY_THROWS_EXCEPTION(Error, q.execSql());
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user")).toInt(), 0);
    // Asking for a name the text does not contain also throws.
    QVERIFY_THROWS_EXCEPTION(Error, q.paramByName(QStringLiteral("P3")));
}

void TestQuery::textBuiltFromLinesEndsEachWithCrLf()
{
    Query q;
    q.add(QStringLiteral("Update user Set password =:P1 "));
    q.add(QStringLiteral(" Where ID =:N1"));
    // Each add appends its line plus CRLF, and the parameters are numbered by first appearance
    // across the lines.
    QCOMPARE(q.sql(), QStringLiteral("Update user Set password =:P1 \r\n Where ID =:N1\r\n"));
    QCOMPARE(q.param(0).name(), QStringLiteral("P1"));
    QCOMPARE(q.param(1).name(), QStringLiteral("N1"));
    // clear empties both the text and the parameter list.
    q.clear();
    QCOMPARE(q.sql(), QString());
    QCOMPARE(q.paramCount(), 0);
}

void TestQuery::valuesSurviveAddedLines()
{
    Query q;
    q.add(QStringLiteral("select :A"));
    q.paramByName(QStringLiteral("A")).setText(QStringLiteral("1"));
    q.add(QStringLiteral(", :B"));
    // Adding a line parses the text again but keeps the value already bound to A, while the new B
    // starts unbound.
    QVERIFY(q.paramByName(QStringLiteral("A")).isBound());
    QVERIFY(!q.paramByName(QStringLiteral("B")).isBound());
}

void TestQuery::recordCountIsTotalAtOnce()
{
    test::TestEnv env;
    // seq_1_to_1000 yields one row for each number from 1 to 1000, so 1000 chips are inserted.
    env.exec(QStringLiteral("INSERT INTO PBAChip (pbaCode) SELECT CONCAT('C', seq) FROM seq_1_to_1000"));
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Select * from PBAChip"));
    q.open();
    // recordCount gives the full total right after open, not the number of rows fetched so far,
    // and the cursor stands at row 0.
    QCOMPARE(q.recordCount(), 1000);
    QVERIFY(!q.eof());
    QCOMPARE(q.recNo(), 0);
}

void TestQuery::fieldsByNameAndPosition()
{
    test::TestEnv env;
    env.exec(QStringLiteral("INSERT INTO PBAChip (pbaCode, pbaName, pbaVender2, pbaStock2) VALUES ('R1', '저항', 12.5, NULL)"));
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Select pbaCode, pbaName AS `칩종류`, pbaVender2, pbaStock2 from PBAChip"));
    q.open();
    QCOMPARE(q.fieldCount(), 4);
    QCOMPARE(q.field(0).asString(), QStringLiteral("R1"));
    QCOMPARE(q.fieldByName(QStringLiteral("칩종류")).asString(), QStringLiteral("저항"));
    // Field names match without case, so PBAVENDER2 finds pbaVender2.
    QCOMPARE(q.fieldByName(QStringLiteral("PBAVENDER2")).asFloat(), 12.5);
    // A NULL field reports isNull and reads as empty text or as 0.0 instead of throwing.
    QVERIFY(q.fieldByName(QStringLiteral("pbaStock2")).isNull());
    QCOMPARE(q.fieldByName(QStringLiteral("pbaStock2")).asString(), QString());
    QCOMPARE(q.fieldByName(QStringLiteral("pbaStock2")).asFloat(), 0.0);
    // An unknown field name throws.
    QVERIFY_THROWS_EXCEPTION(Error, q.fieldByName(QStringLiteral("nope")));
}

void TestQuery::navigation()
{
    test::TestEnv env;
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Select * from user"));
    q.open();
    // An empty result is at eof right after open.
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(q.eof());
    env.exec(QStringLiteral("INSERT INTO user (ID) VALUES ('a'), ('b'), ('c')"));
    // Opening again runs the statement again and sees the rows inserted since the first open.
    q.open();
    QStringList seen;
    while (!q.eof()) {
        seen << q.fieldByName(QStringLiteral("ID")).asString();
        q.next();
    }
    QCOMPARE(seen, (QStringList{"a", "b", "c"}));
    // last moves to the final row.
    q.last();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asString(), QStringLiteral("c"));
}

void TestQuery::cellBinding_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("accepted");
    // When accepted is false, execSql must throw; an invalid stored value means the column must
    // end up NULL.
    QTest::addColumn<QVariant>("stored");
    // Thousands separators are removed before the text is converted, so 1,234.5 stores 1234.5.
    QTest::newRow("separators removed") << "1,234.5" << true << QVariant(1234.5);
    QTest::newRow("plain") << "7" << true << QVariant(7.0);
    // Empty and all-blank number cells bind as NULL rather than 0.
    QTest::newRow("empty is NULL") << "" << true << QVariant();
    QTest::newRow("blank is NULL") << "  " << true << QVariant();
    QTest::newRow("negative") << "-1,000" << true << QVariant(-1000.0);
    // Text that is not a number is only rejected when execSql runs, and no row is inserted.
    QTest::newRow("not a number is an error") << "abc" << false << QVariant();
}

void TestQuery::cellBinding()
{
    QFETCH(QString, cell);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);
    test::TestEnv env;
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("INSERT INTO PBAChip (pbaCode, pbaVender2) VALUES (:P1, :P2)"));
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("X"));
    q.paramByName(QStringLiteral("P2")).setCell(cell, CellKind::Number);
    if (!accepted) {
        QVERIFY_THROWS_EXCEPTION(Error, q.execSql());
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from PBAChip")).toInt(), 0);
        return;
    }
    q.execSql();
    const QVariant v = env.scalar(QStringLiteral("select pbaVender2 from PBAChip"));
    if (stored.isValid())
        QCOMPARE(v.toDouble(), stored.toDouble());
    else
        QVERIFY(v.isNull());
}

void TestQuery::logText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QVariant(QStringLiteral("한글 a,b")) << "한글 a,b";
    // Whole doubles lose their fraction and very large or very small ones avoid exponent form:
    // 12345678901.0 gives 12345678901 and 1e-5 gives 0.00001.
    QTest::newRow("whole double") << QVariant(1500.0) << "1500";
    QTest::newRow("fraction") << QVariant(0.1) << "0.1";
    QTest::newRow("large without exponent") << QVariant(12345678901.0) << "12345678901";
    QTest::newRow("small without exponent") << QVariant(0.00001) << "0.00001";
    QTest::newRow("int") << QVariant(42) << "42";
    // Booleans are logged with a capital letter, as True and False.
    QTest::newRow("true") << QVariant(true) << "True";
    QTest::newRow("false") << QVariant(false) << "False";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))) << "2026-12-31 23:59:58";
    // A null QVariant of string type is logged as empty text.
    QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << "";
}

void TestQuery::logText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // A Param on its own, with no statement, is enough to render log text.
    Param p(QStringLiteral("P1"));
    p.setValue(value);
    QCOMPARE(p.logText(), text);
}

// Row numbers through a session variable restart with every execution.
void TestQuery::rowNumbersRestartEachRun()
{
    test::TestEnv env;
    env.exec(QStringLiteral("INSERT INTO PBAChip (pbaCode, pbaName) VALUES ('A','x'),('B','y'),('C','z')"));
    env.exec(QStringLiteral("INSERT INTO PBABOM (bomCode, bomName, bomItemCode, bomQtn) VALUES "
                            "('B1','보드1','A',1),('B1','보드1','B',2),('B2','보드2','A',3)"));
    Query q(nullptr, env.dm());
    // @ROWNUM is a session variable that keeps its value between runs on the same connection; the
    // derived table Temp sets it back to 0 each time the statement runs.
    q.add(QStringLiteral("SELECT  @ROWNUM := @ROWNUM + 1 AS NO,PBAChip.pbaType AS Type, PBAChip.pbaCode AS `PartNumber`,"));
    q.add(QStringLiteral(" SUM(PBABOM.bomQtn) AS `수량` "));
    q.add(QStringLiteral(" from (SELECT @ROWNUM := 0 ) Temp, PBABOM INNER JOIN PBAChip ON PBABOM.bomItemCode = PBAChip.pbaCode "));
    // The two board names select three BOM lines, grouped into items A and B, whose quantities 1 +
    // 3 and 2 add up to 6.
    q.add(QStringLiteral(" Where (PBABOM.bomName = :P1 OR PBABOM.bomName = :P2)  GROUP BY PBABOM.bomItemCode"));
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("보드1"));
    q.paramByName(QStringLiteral("P2")).setText(QStringLiteral("보드2"));
    // Running twice checks that the second run numbers its rows from 1 again instead of carrying
    // on from 3.
    for (int run = 0; run < 2; ++run) {
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QList<qint64> numbers;
        double total = 0;
        while (!q.eof()) {
            numbers << q.fieldByName(QStringLiteral("NO")).asInteger();
            total += q.fieldByName(QStringLiteral("수량")).asFloat();
            q.next();
        }
        // The grouped rows come back in no set order, so the numbers are sorted before they are
        // compared.
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (QList<qint64>{1, 2}));
        QCOMPARE(total, 6.0);
    }
    Query p(nullptr, env.dm());
    // Here the reset table comes after PBABOM in the FROM list; board 1 has two lines, so the last
    // row must be numbered 2.
    p.add(QStringLiteral("Select @ROWNUM := @ROWNUM + 1 AS NO, bomItemCode From PBABOM, (Select @ROWNUM := 0) TEMP Where bomName = :P1"));
    p.paramByName(QStringLiteral("P1")).setText(QStringLiteral("보드1"));
    p.open();
    p.last();
    QCOMPARE(p.fieldByName(QStringLiteral("NO")).asInteger(), 2);
}

void TestQuery::koreanBackquotedAliases()
{
    test::TestEnv env;
    env.exec(QStringLiteral("INSERT INTO PBAChip (pbaCode, pbaStock2) VALUES ('A', 5)"));
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Select pbaStock2 AS `화성재고수량(수직정리)`, pbaCode AS `Part Number` from PBAChip"));
    q.open();
    // fieldNames returns the aliases exactly as written, including Korean text, parentheses and a
    // space.
    QCOMPARE(q.fieldNames(), (QStringList{"화성재고수량(수직정리)", "Part Number"}));
    QCOMPARE(q.fieldByName(QStringLiteral("화성재고수량(수직정리)")).asFloat(), 5.0);
}

void TestQuery::looseGroupBy()
{
    test::TestEnv env;
    // Item A has one line in each of two boards, so the single group sums 1 + 2 = 3 over 2 rows,
    // and since 3 > 2 the CASE gives "many".
    env.exec(QStringLiteral("INSERT INTO PBABOM (bomCode, bomName, bomItemCode, bomQtn, bomReference) VALUES "
                            "('B1','n','A',1,'R1'),('B2','m','A',2,'R2')"));
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Select bomItemCode, bomReference, bomName, SUM(bomQtn) AS s, COUNT(*) AS c, "
                         "CASE WHEN SUM(bomQtn) > 2 THEN 'many' ELSE 'few' END AS k from PBABOM GROUP BY bomItemCode"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("s")).asFloat(), 3.0);
    QCOMPARE(q.fieldByName(QStringLiteral("c")).asInteger(), 2);
    QCOMPARE(q.fieldByName(QStringLiteral("k")).asString(), QStringLiteral("many"));
}

void TestQuery::truncateWithSemicolon()
{
    test::TestEnv env;
    env.exec(QStringLiteral("INSERT INTO Logging (logUserID) VALUES ('a'), ('b')"));
    Query q(nullptr, env.dm());
    // A trailing semicolon after a single statement is accepted.
    q.add(QStringLiteral("TRUNCATE TABLE Logging;"));
    q.execSql();
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from Logging")).toInt(), 0);
}

void TestQuery::insertSelectForms()
{
    test::TestEnv env;
    // Only QS100 and E0200 have prefixes in the IN list, so exactly two rows are copied into
    // ItemPrice.
    env.exec(QStringLiteral("INSERT INTO ECOUNTItem (PROD_CD, PROD_DES, SIZE_DES, IN_PRICE, OUT_PRICE) VALUES "
                            "('QS100','제품A','규격1','1000','2000'), ('E0200','부품','', '5','7'), ('ZZ1','기타','','1','1')"));
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("INSERT INTO ItemPrice (ItemCode, ItemName) SELECT PROD_CD as ItemCode, PROD_DES as ItemName "
                         "FROM ECOUNTItem WHERE LEFT(PROD_CD, 2) IN ('QS', 'QW', 'QY', 'QA', 'E0', 'TR');"));
    q.execSql();
    // rowsAffected reports the rows inserted by INSERT ... SELECT.
    QCOMPARE(q.rowsAffected(), 2);
    q.clear();
    // Only QS100 starts with Q, and its IN_PRICE text '1000' becomes proJaeRyoBi 1000.
    q.add(QStringLiteral("INSERT INTO Products (proCode, proName, proSpec, proBOMflg, proJaeRyoBi, proOutPrice ) "
                         "SELECT EC.PROD_CD, EC.PROD_DES, EC.SIZE_DES, '1', EC.IN_PRICE, EC.OUT_PRICE FROM ECOUNTItem EC "
                         "WHERE LEFT(EC.PROD_CD, 1) = 'Q' AND NOT EXISTS (   SELECT 1   FROM Products P   WHERE P.proCode "
                         "= EC.PROD_CD );"));
    q.execSql();
    q.execSql(); // the second run finds the product and adds nothing
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from Products")).toInt(), 1);
    QCOMPARE(env.scalar(QStringLiteral("select proJaeRyoBi from Products")).toDouble(), 1000.0);
}

void TestQuery::likeAndBetween()
{
    test::TestEnv env;
    env.exec(QStringLiteral("INSERT INTO Logging (logUserID, logDatetime) VALUES ('kim', '2026-01-05 10:00:00'), "
                            "('kimchi', '2026-01-06 10:00:00'), ('lee', '2026-01-05 11:00:00'), ('kim', '2026-02-01 00:00:00')"));
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("Select * from Logging where logUserID LIKE :P1 and logDatetime BETWEEN :P2 AND :P3"));
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("kim%"));
    q.paramByName(QStringLiteral("P2")).setValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    q.paramByName(QStringLiteral("P3")).setValue(QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
    q.open();
    QCOMPARE(q.recordCount(), 2); // the user's "%" keeps its meaning
    // Without the wildcard, LIKE matches only the exact user ID, which leaves one January row; the
    // February row falls outside BETWEEN in both runs.
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("kim"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
}

void TestQuery::columnNamesIgnoreCase()
{
    test::TestEnv env;
    Query q(nullptr, env.dm());
    // The INSERT spells pbaBOMflg and pbaReMark in a different case from the SELECT below, and
    // both forms work.
    q.add(QStringLiteral("INSERT INTO PBAProducts (pbaCode, pbaName, pbaBOMflg, pbaReMark) VALUES ('P', 'n', 1, 'r')"));
    q.execSql();
    q.clear();
    q.add(QStringLiteral("Select pbaBOMFlg, pbaRemark from PBAProducts"));
    q.open();
    QCOMPARE(q.field(0).asInteger(), 1);
    QCOMPARE(q.field(1).asString(), QStringLiteral("r"));
}

void TestQuery::createTableIfNotExists()
{
    test::TestEnv env;
    const QString coms = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Coms (No INT(10) UNSIGNED ZEROFILL NOT NULL AUTO_INCREMENT,ComGrid VARCHAR(255) "
        "DEFAULT NULL COLLATE utf8_general_ci,ComCode VARCHAR(255) NULL DEFAULT NULL COLLATE utf8_general_ci,ComName "
        "VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComContactName VARCHAR(255) DEFAULT NULL COLLATE "
        "utf8_general_ci,ComPhoneNo VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComHPNo VARCHAR(255) DEFAULT NULL "
        "COLLATE utf8_general_ci,ComEmail VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComGroup VARCHAR(255) "
        "DEFAULT NULL COLLATE utf8_general_ci,ComSearch VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComGroup2 "
        "VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComRemark VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,"
        "PRIMARY KEY (No),UNIQUE INDEX ComCode (ComCode)) ENGINE=InnoDB;");
    Query q(nullptr, env.dm());
    q.add(coms);
    q.execSql();
    q.execSql(); // a second time is harmless
    // Korean text comes back intact from the utf8 column of the table created above.
    env.exec(QStringLiteral("INSERT INTO Coms (ComCode, ComName) VALUES ('C1', '회사')"));
    QCOMPARE(env.scalar(QStringLiteral("select ComName from Coms where ComCode='C1'")).toString(), QStringLiteral("회사"));
}

void TestQuery::rejectedStatementIsAnError()
{
    test::TestEnv env;
    Query q(nullptr, env.dm());
    // The missing left operand before = makes the server reject the statement.
    q.add(QStringLiteral("Select * from ECOUNTItem Where =:P1"));
    q.paramByName(QStringLiteral("P1")).setText(QStringLiteral("x"));
    try {
        q.open();
        QFAIL("no error");
    } catch (const Error& e) {
        // The message carries the server's own syntax text.
        QVERIFY(e.message().contains(QStringLiteral("syntax")));
    }
    QVERIFY(env.dm()->isConnected()); // a rejected statement is not a broken link
}

void TestQuery::textBindingKeepsEmptyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("viaCell");
    // QString() is a null string; setText and a Text cell must both bind it as empty text, not
    // NULL.
    QTest::newRow("untouched cell (null text)") << QString() << false;
    QTest::newRow("empty text") << QStringLiteral("") << false;
    QTest::newRow("untouched cell as a text column") << QString() << true;
}

void TestQuery::textBindingKeepsEmptyText()
{
    QFETCH(QString, text);
    QFETCH(bool, viaCell);
    test::TestEnv env;
    Query q(nullptr, env.dm());
    q.add(QStringLiteral("INSERT INTO PBABOM (bomCode, bomItemCode, bomReference) VALUES ('B', 'X', :P1)"));
    if (viaCell)
        q.paramByName(QStringLiteral("P1")).setCell(text, CellKind::Text);
    else
        q.paramByName(QStringLiteral("P1")).setText(text);
    q.execSql();
    // A text column gets the text: an empty cell is an empty text, not NULL.
    QCOMPARE(env.scalar(QStringLiteral("select bomReference IS NULL from PBABOM")).toInt(), 0);
    // A length of 0 confirms that an empty string was stored rather than NULL.
    QCOMPARE(env.scalar(QStringLiteral("select CHAR_LENGTH(bomReference) from PBABOM")).toInt(), 0);
}

void TestQuery::messagesAreKorean_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("serverPart");   // empty: no server text expected
    QTest::newRow("rejected query") << "select * from NoSuchTable" << true << "데이터베이스 조회에 실패했습니다."
                                    << "doesn't exist";
    QTest::newRow("rejected command") << "update NoSuchTable set a = 1" << false
                                      << "데이터베이스 명령을 실행하지 못했습니다." << "doesn't exist";
    // REPEAT builds a 300-character code, and the server's Data too long text is expected.
    QTest::newRow("value too long") << "insert into PBAChip (pbaCode) values (REPEAT('x', 300))" << false
                                    << "데이터베이스 명령을 실행하지 못했습니다." << "Data too long";
    // These last two rows check only the Korean first line, with no server text.
    QTest::newRow("command opened as a query") << "update PBAChip set pbaName = 'x'" << true
                                               << "문장이 조회 결과를 돌려주지 않았습니다." << "";
    QTest::newRow("unbound parameter") << "select :P1" << true << "매개변수 'P1'에 값이 지정되지 않았습니다." << "";
}

void TestQuery::messagesAreKorean()
{
    QFETCH(QString, statement);
    QFETCH(bool, open);
    QFETCH(QString, firstLine);
    QFETCH(QString, serverPart);
    test::TestEnv env;
    Query q(nullptr, env.dm());
    q.add(statement);
    try {
        if (open)
            q.open();
        else
            q.execSql();
        QFAIL("no error");
    } catch (const Error& e) {
        // What failed in Korean first, then the server's own text.
        QCOMPARE(e.message().section(QLatin1Char('\n'), 0, 0), firstLine);
        if (!serverPart.isEmpty()) {
            QVERIFY2(e.serverText().contains(serverPart), qPrintable(e.serverText()));
            // When there is server text, the message is exactly the Korean line, a newline and
            // serverText.
            QCOMPARE(e.message(), firstLine + QLatin1Char('\n') + e.serverText());
        }
    }
    // The names the window code asks for are checked in Korean too.
    QVERIFY_THROWS_EXCEPTION(Error, q.paramByName(QStringLiteral("Nope")));
    try {
        q.paramByName(QStringLiteral("Nope"));
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("문장에 매개변수 'Nope'이(가) 없습니다."));
    }
}

void TestQuery::storedNumbersReadAsFifteenDigits()
{
    // A stored number reads as QString::number(v, 'g', 15) does, digit for digit, also where a value lies exactly
    // halfway between two 15-digit texts and for the values a grid shows every day.
    QList<double> values{0.0, -0.0, 1.0, -1.0, 0.1, 0.0625, 0.04, 1234.567, 1e15, 1e16, 1e-4, 1e-5, 1e21,
                         123456789012345.0, 1234567890123456.0, 0.30000000000000004, 1e300, -1e-300, 5e-324,
                         22522247170322.25, 231741450309996.5, -552988327109138.5, 4598340017639845.0,
                         std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed makes the 200,000 generated values the same on every run.
    QRandomGenerator rng(15);
    for (int i = 0; i < 200000; ++i) {
        switch (i % 4) {
        // Two-decimal amounts up to 999999.99, like the values a grid shows.
        case 0: values << double(rng.bounded(100000000)) / 100; break;
        case 1: values << double(rng.bounded(1u << 30)) * 1e6 + 0.5; break;   // many ties at the 15th digit
        // Values spread over magnitudes from about 1e-20 to 1e19, of either sign.
        case 2: values << (rng.generateDouble() - 0.5) * std::pow(10.0, int(rng.bounded(40)) - 20); break;
        default: {
            // Random 64-bit patterns reinterpreted as doubles reach subnormals, infinities and
            // NaNs as well.
            const quint64 bits = rng.generate64();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            values << d;
        }
        }
    }
    int differ = 0;
    for (double v : values) {
        // The reference is Qt's own formatting to 15 significant digits.
        const QString want = QString::number(v, 'g', 15);
        const QString got = FieldValue(QVariant(v)).asString();
        // Every mismatch is counted, but only the first five are printed.
        if (got != want && differ++ < 5)
            qWarning("%.17g: %s, not %s", v, qPrintable(got), qPrintable(want));
    }
    QCOMPARE(differ, 0);
}

QTEST_MAIN(TestQuery)
#include "test_query.moc"
