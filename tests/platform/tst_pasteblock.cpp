// Pasted spreadsheet blocks: rows and fields as the user copied them, including the quoted cells a spreadsheet
// program writes for cells holding line breaks, tabs or quotes.
#include "platform/PasteBlock.h"

#include <QFile>
#include <QTest>

using namespace tarn;

using Rows = std::vector<QStringList>;
// Registers Rows with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Rows)

class TestPasteBlock : public QObject
{
    Q_OBJECT
private slots:
    void blocks_data();
    void blocks();
    void copiedFromLibreOffice();
    void shortRowsReadEmpty();
};

// Each row pairs pasted text with the rows expected. A final line break only ends the last row, so
// "a\n\n" gives {"a"} and one blank row, not two.
void TestPasteBlock::blocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("empty") << "" << Rows{};
    QTest::newRow("one cell, no break") << "a" << Rows{{"a"}};
    QTest::newRow("last break is no row") << "a\tb\n" << Rows{{"a", "b"}};
    // CR LF and a lone CR end a row just as LF does.
    QTest::newRow("CR LF and lone CR") << "a\r\nb\rc\r\n" << Rows{{"a"}, {"b"}, {"c"}};
    QTest::newRow("empty fields count") << "\ta\t\t\n" << Rows{{"", "a", "", ""}};
    QTest::newRow("blank line inside") << "a\n\nb\n" << Rows{{"a"}, {""}, {"b"}};
    QTest::newRow("two breaks at the end: one blank row") << "a\n\n" << Rows{{"a"}, {""}};
    QTest::newRow("quoted line break") << "1\t\"x\ny\"\t2\n" << Rows{{"1", "x\ny", "2"}};
    // Inside quotes the CR LF is cell text and stays as written; only the one after the closing
    // quote ends the row.
    QTest::newRow("quoted CR LF kept") << "\"x\r\ny\"\r\n" << Rows{{"x\r\ny"}};
    QTest::newRow("quoted tab and doubled quotes") << "\"a\tb\"\t\"say \"\"hi\"\"\"\n"
                                                   << Rows{{"a\tb", "say \"hi\""}};
    QTest::newRow("empty quoted cell") << "\"\"\tx\n" << Rows{{"", "x"}};
    QTest::newRow("quoted cell last, no break") << "a\t\"b\nc\"" << Rows{{"a", "b\nc"}};
    // The text opens with a quote, but " inch" follows the second quote instead of a tab or break.
    // So the quotes do not form a quoted cell, and the whole cell stays as typed, quotes included.
    QTest::newRow("quote not closing a cell is text") << "\"5\" inch\tb\n" << Rows{{"\"5\" inch", "b"}};
    // With no closing quote the cell is plain text up to the tab. The line break after "def" still
    // ends the row, so "x" starts a second row.
    QTest::newRow("unclosed quote is text to the tab") << "\"abc\tdef\nx\n" << Rows{{"\"abc", "def"}, {"x"}};
    QTest::newRow("quote inside a plain cell") << "a\"b\tc\n" << Rows{{"a\"b", "c"}};
    QTest::newRow("Korean") << "품목코드\t\"TA-100\nTA-200\"\n" << Rows{{"품목코드", "TA-100\nTA-200"}};
    QTest::newRow("blanks kept") << " a \t b\n" << Rows{{" a ", " b"}};
}

void TestPasteBlock::blocks()
{
    QFETCH(QString, text);
    QFETCH(Rows, rows);
    // parsePasteBlock returns the whole block at once as rows of fields.
    QCOMPARE(parsePasteBlock(text), rows);
}

// A block as LibreOffice Calc copies it: multi-line cells, a cell with a tab, quotes, Korean and an empty row.
void TestPasteBlock::copiedFromLibreOffice()
{
    // TARN_TEST_DATA_DIR is a string literal joined at compile time with the file name.
    QFile f(QStringLiteral(TARN_TEST_DATA_DIR "/paste-cells.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The fixture's bytes are decoded as UTF-8 before parsing.
    const Rows rows = parsePasteBlock(QString::fromUtf8(f.readAll()));
    const Rows expected{
        {"No.", "Type", "Description", "Part Number", "REMARK"},
        {"1", "R", "저항 10k", "RC0603-10K", "두 줄\n메모"},
        {"2", "", "say \"hi\"", "CAP\t100N", ""},
        {"", "", "", "", ""},
        {"3", "칩", "", "LED-RED", "\"따옴표\"로 시작"},
        {"4", "IC", "three\nline\ncell", "MCU-\"X\"", "end"},
    };
    QCOMPARE(rows, expected);
}

void TestPasteBlock::shortRowsReadEmpty()
{
    const Rows rows = parsePasteBlock(u"a\tb\n");
    // pasteField returns an empty QString for an index at or past the row's end, and for a
    // negative one. This lets callers read short rows without checking bounds.
    QCOMPARE(pasteField(rows[0], 1), QStringLiteral("b"));
    QCOMPARE(pasteField(rows[0], 2), QString());
    QCOMPARE(pasteField(rows[0], -1), QString());
}

QTEST_MAIN(TestPasteBlock)
#include "tst_pasteblock.moc"
