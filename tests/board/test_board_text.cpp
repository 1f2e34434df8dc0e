// The board unit's text helpers without a database: list entries and their read-back, DeletFirstEndBlack, the
// BOM number cells (held as 32-bit values before formatting) and the statements built from pieces.
#include "board/BoardStatements.h"
#include "board/BomGridFill.h"
#include "grid/ListEntry.h"
#include "data/Query.h"

#include <QTest>

using namespace tarn;

// QTest runs each private slot; each _data slot fills rows, and its matching slot runs once per
// row.
class TestBoardText : public QObject
{
    Q_OBJECT
private slots:
    void listEntries_data();
    void listEntries();
    void deletFirstEndBlack_data();
    void deletFirstEndBlack();
    void bomNumbers_data();
    void bomNumbers();
    void combinedStatementConditions();
};

// Entries take the form "[code] name". Reading back takes the code up to the first "]" and the
// name from two characters past it.
void TestBoardText::listEntries_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("codeBack");
    QTest::addColumn<QString>("nameBack");

    QTest::newRow("plain") << "PBA-001" << "메인보드" << "[PBA-001] 메인보드" << "PBA-001" << "메인보드";
    // Blanks are kept as they are in both directions, so a name with blanks at both ends gives two
    // blanks after "]".
    QTest::newRow("blanks in the name") << "A 1" << " 두 칸 " << "[A 1]  두 칸 " << "A 1" << " 두 칸 ";
    // An empty name still leaves the blank after "]" and reads back empty.
    QTest::newRow("empty name") << "X" << "" << "[X] " << "X" << "";
    QTest::newRow("empty code") << "" << "이름" << "[] 이름" << "" << "이름";
    // Since the code ends at the first "]", a later "]" belongs to the name.
    QTest::newRow("] in the name reads back") << "C" << "a]b" << "[C] a]b" << "C" << "a]b";
    // A "]" in the code cuts the code short: such codes are not supported.
    QTest::newRow("] in the code") << "C]1" << "n" << "[C]1] n" << "C" << "] n";
}

void TestBoardText::listEntries()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, entry);
    QFETCH(QString, codeBack);
    QFETCH(QString, nameBack);
    QCOMPARE(listEntryText(code, name), entry);
    QCOMPARE(listEntryCode(entry), codeBack);
    QCOMPARE(listEntryName(entry), nameBack);
}

// At most one plain blank goes from each end, while tabs and inner blanks are kept.
void TestBoardText::deletFirstEndBlack_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("one blank") << " " << "";
    // Two blanks lose one from each side, which leaves nothing.
    QTest::newRow("two blanks") << "  " << "";
    QTest::newRow("one each side") << " R1 " << "R1";
    QTest::newRow("only one removed per side") << "  R1  " << " R1 ";
    QTest::newRow("tabs stay") << "\tR1\t" << "\tR1\t";
    QTest::newRow("inner blanks stay") << "R1, R2" << "R1, R2";
}

void TestBoardText::deletFirstEndBlack()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(DeletFirstEndBlack(in), out);
}

// The column decides how a value is held: quantity and stock as 32-bit values, price and amount
// exactly. The combined picture shows up to three decimals and the single picture up to one, so
// 0.1234 gives "0.123" and "0.1".
void TestBoardText::bomNumbers_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("combined");
    QTest::addColumn<QString>("single");

    const int qty = board::bomQuantity, stock = board::bomStock, price = board::bomPrice, amount = board::bomAmount;
    // NULL, a word, and text with a thousands separator all count as 0; text holding a plain
    // number is read.
    QTest::newRow("NULL") << qty << QVariant() << "0" << "0";
    QTest::newRow("word") << qty << QVariant("abc") << "0" << "0";
    QTest::newRow("text number") << qty << QVariant("1234.5") << "1,234.5" << "1,234.5";
    QTest::newRow("text with separator is not a number") << qty << QVariant("1,234") << "0" << "0";
    QTest::newRow("decimal text from SUM") << qty << QVariant("7") << "7" << "7";
    QTest::newRow("0.1234") << qty << QVariant(0.1234) << "0.123" << "0.1";
    QTest::newRow("integer") << qty << QVariant(qlonglong(1200)) << "1,200" << "1,200";
    // Quantities are held as 32-bit values: 2^24 + 1 cannot be.
    QTest::newRow("quantity beyond 32-bit precision") << qty << QVariant(16777217.0) << "16,777,216" << "16,777,216";
    QTest::newRow("stock beyond 32-bit precision") << stock << QVariant(16777217.0) << "16,777,216" << "16,777,216";
    // 0.1 held as 32 bits is not exactly 0.1, but with at most three decimals it still shows as
    // "0.1".
    QTest::newRow("0.1 as 32 bits") << qty << QVariant(0.1) << "0.1" << "0.1";
    // Money is not.
    QTest::newRow("price beyond 32-bit precision") << price << QVariant(16777217.0) << "16,777,217" << "16,777,217";
    // The single picture rounds .25 to one decimal, giving "123,456,789.3".
    QTest::newRow("amount beyond 32-bit precision") << amount << QVariant(123456789.25) << "123,456,789.25"
                                                    << "123,456,789.3";
}

void TestBoardText::bomNumbers()
{
    QFETCH(int, col);
    QFETCH(QVariant, value);
    QFETCH(QString, combined);
    QFETCH(QString, single);
    QCOMPARE(board::bomNumberText(col, value, board::combinedBomPicture()), combined);
    QCOMPARE(board::bomNumberText(col, value, board::singleBomPicture()), single);
}

void TestBoardText::combinedStatementConditions()
{
    // Every selected board adds one bracketed pair; the last " OR" goes.
    const QString three = board::multiBomStatement(3);
    QVERIFY(three.contains(" Where ( PBABOM.bomCode = :N1 AND  PBABOM.bomName = :P1 ) OR ( PBABOM.bomCode = :N2 AND  "
                           "PBABOM.bomName = :P2 ) OR ( PBABOM.bomCode = :N3 AND  PBABOM.bomName = :P3 )   GROUP BY "
                           "PBABOM.bomItemCode"));
    // The statement ends in GROUP BY, with no " OR" left before it.
    QVERIFY(three.endsWith("  GROUP BY PBABOM.bomItemCode"));
    // Ten and more boards keep their own numbers (N10 is not N1 followed by 0).
    const Query::Parsed parsed = Query::parse(board::multiBomStatement(12));
    QCOMPARE(parsed.names.size(), 24);
    QCOMPARE(parsed.names.mid(18, 4), (QStringList{"N10", "P10", "N11", "P11"}));
}

QTEST_MAIN(TestBoardText)
#include "test_board_text.moc"
