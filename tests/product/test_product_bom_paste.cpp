// The product window's "BOM삽입" page against the real server: a product BOM sheet copied from LibreOffice (two
// products named in multi-line cells) replaces both products' BOMs; the refusals come in their order; a failure
// leaves every BOM and product as it was.
#include "ProductFixture.h"

#include "product/ProductBomPaste.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace tarn;
using namespace tarn::test;

namespace {

const QString kAsk = "해당 BOM을 삽입할까요?\r\n";
const QString kPasteFirst = " 엑셀자료를 복사 후 붙여넣기 하세요.";
const QString kCountsDiffer = "제품코드 개수와 제품명 개수가 다릅니다.";
const QString kNotFound = "제품코드 또는 모델명이 검색되지 않습니다.  코드와 모델명를 기록후 다시 복사하여 붙여 넣으세요.";

// Reads a fixture sheet from the test data directory as UTF-8. A file that cannot be opened gives
// an empty string, so the paste then fails on its dialog texts rather than on the read.
QString readText(const QString& name)
{
    QFile f(QStringLiteral(TARN_TEST_DATA_DIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QList<QVariantList> bom(const ProductFixture& f, const QString& code, const QString& name)
{
    // Rows are ordered by item code so the comparison with a fixed expected list does not depend
    // on the order of insertion.
    QList<QVariantList> rows = f.env.rows("SELECT bomType, bomItemCode, bomQtn, bomRemark FROM ProductBOM WHERE "
                                          "bomCode = ? AND bomName = ? ORDER BY bomItemCode",
                                          {code, name});
    // bomQtn is turned into a double so it compares equal to the double literals in the expected
    // lists, whatever type the driver returns for the column.
    for (QVariantList& r : rows)
        r[2] = r[2].toDouble();
    return rows;
}

// Looks the page up by object name and gives nullptr when it is absent; only
// pasteReplacesBothProducts checks it.
ProductBomPaste* page(TfProducts* w) { return w->findChild<ProductBomPaste*>("ProductBomPaste"); }

// The pasted sheet's head with the two cells given, then one BOM line.
QString sheet(const QString& codes, const QString& names, const QString& item = "ERP-001")
{
    // Builds a sheet with a title row, the code row, the model row, two empty rows, a column
    // header and one line whose quantity 2 sits five tabs after the item. Cells holding a newline
    // are passed in quotes, as a spreadsheet copy gives them, so each counts as one row. With
    // quoted two-line cells the item line is still row 7: title 1, codes 2, models 3, empties 4
    // and 5, header 6.
    return "제품 BOM\n품목코드\t\t" + codes + "\n모 델 명\t\t" + names + "\n\n\nNo\t품목코드\n1\t" + item +
           "\t\t\t\t\t2\n";
}

} // namespace

class TestProductBomPaste : public QObject
{
    Q_OBJECT
private slots:
    void pasteReplacesBothProducts();
    void refusals_data();
    void refusals();
    void failureLeavesEverythingAsItWas();
};

void TestProductBomPaste::pasteReplacesBothProducts()
{
    // TP-100 exists beforehand with the single line OLD-ITEM × 9, which the paste must replace
    // rather than merge into.
    ProductFixture f;
    f.addProduct("TP-100", "온도조절기 A");
    f.addLine("TP-100", "온도조절기 A", "OLD-ITEM", 9);
    TfProducts* w = f.open();
    QVERIFY(w);
    ProductBomPaste* p = page(w);
    QVERIFY(p);
    QCOMPARE(p->mmoCopyPaste->toPlainText(), " 완제품이 있을 경우 기존 BOM만 업데이트 됩니다.");
    // The quantity 0.0 in the expected rows matches the completion message's one non-number
    // quantity stored as 0. OLD-ITEM is absent because the old BOM is replaced.
    const QList<QVariantList> expected{{"", "ERP-001", 1200.0, "\"특\" 나사"},
                                       {"", "ERP-002", 0.5, ""},
                                       {"", "ERP-003", 0.0, "두 줄\n비고"}};
    // The same paste runs twice and must give the same rows both times, so a repeated paste
    // replaces the lines and never adds them a second time.
    for (int run = 0; run < 2; ++run) {
        // Clearing the dialogs keeps texts() down to this run's question and completion message.
        f.env.dialogs.clear();
        p->mmoCopyPaste->setPlainText(readText("paste-product-bom.txt"));
        f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(p->btnEachBOMInput, Qt::LeftButton);
        QCOMPARE(f.env.dialogs.errors(), QStringList());
        QCOMPARE(f.env.dialogs.texts(),
                 (QStringList{kAsk, "입력이 완료되었습니다.\r\n숫자가 아닌 값 1개를 0으로 저장했습니다. 첫 번째: 10번째 행 "
                                    "수량 \"약간\""}));
        QCOMPARE(bom(f, "TP-100", "온도조절기 A"), expected);
        QCOMPARE(bom(f, "TP-200", "온도조절기 B"), expected);
    }
    // the existing product is left as it was; the missing one is added with the BOM flag
    QCOMPARE(f.env.rows("SELECT proCode, proSpec, proBOMflg FROM Products ORDER BY proCode"),
             (QList<QVariantList>{{"TP-100", "SPEC", 1}, {"TP-200", "", 1}}));
    QVERIFY(entryRow(w->ui()->lsbProductBOM, "[TP-200] 온도조절기 B") >= 0);
    // Button7 empties the memo.
    QTest::mouseClick(p->Button7, Qt::LeftButton);
    QCOMPARE(p->mmoCopyPaste->toPlainText(), "");
}

void TestProductBomPaste::refusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("texts");
    // An empty memo is refused before any question, so its text is the only one shown.
    QTest::newRow("empty memo") << "" << true << QStringList{kPasteFirst};
    QTest::newRow("answered No") << sheet("\"NEW-1\"", "\"새 제품\"") << false << QStringList{kAsk};
    // Three codes against two names are refused only after the Yes answer, hence the question
    // first.
    QTest::newRow("three codes, two names") << sheet("\"NEW-1\nNEW-2\nNEW-3\"", "\"가\n나\"") << true
                                            << QStringList{kAsk, kCountsDiffer};
    QTest::newRow("empty model cell") << sheet("NEW-1", "") << true << QStringList{kAsk, kNotFound};
    // Without a code row there are no codes against one name, which counts as a mismatch.
    QTest::newRow("no code line") << "제품 BOM\n모 델 명\t\t새 제품\n\n\n\n\n1\tERP-001\n" << true
                                  << QStringList{kAsk, kCountsDiffer};
    // A PDF copy separates its cells with spaces rather than tabs, so neither cell is found.
    QTest::newRow("copied from a PDF") << "품목코드 NEW-1\n모 델 명 새 제품\n" << true << QStringList{kAsk, kNotFound};
}

void TestProductBomPaste::refusals()
{
    QFETCH(QString, text);
    QFETCH(bool, yes);
    QFETCH(QStringList, texts);
    ProductFixture f;
    TfProducts* w = f.open();
    ProductBomPaste* p = page(w);
    p->mmoCopyPaste->setPlainText(text);
    f.env.dialogs.answerQuestion(yes);
    QTest::mouseClick(p->btnEachBOMInput, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.texts(), texts);
    // Each refusal starts with no products at all, so any stored row would show up in these
    // counts.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products").toInt(), 0);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ProductBOM").toInt(), 0);
}

void TestProductBomPaste::failureLeavesEverythingAsItWas()
{
    ProductFixture f;
    f.addProduct("TP-100", "온도조절기 A");
    f.addLine("TP-100", "온도조절기 A", "OLD-ITEM", 9);
    const int logs = f.logCount();
    TfProducts* w = f.open();
    ProductBomPaste* p = page(w);
    // An item code of 300 characters makes storing the seventh row fail after TP-100's BOM has
    // already been touched.
    const QString tooLong(300, 'X');
    // TP-100 exists and TP-300 is new, so the rollback must cover both a replaced BOM and a
    // product insert.
    p->mmoCopyPaste->setPlainText(sheet("\"TP-100\nTP-300\"", "\"온도조절기 A\n새 제품\"", tooLong));
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(p->btnEachBOMInput, Qt::LeftButton);
    // value(0) gives an empty string when no error was shown, so the checks below fail and print
    // it instead of reading out of range.
    const QString error = f.env.dialogs.errors().value(0);
    QVERIFY2(error.contains("7번째 행 품목코드 \"" + tooLong + "\""), qPrintable(error));
    QVERIFY2(error.endsWith("제품 BOM은 모두 이전 상태로 두었습니다."), qPrintable(error));
    // TP-100 keeps OLD-ITEM × 9 of type "부품", and the Products count of 1 shows TP-300 was not
    // added. An unchanged log count shows nothing was logged.
    QCOMPARE(bom(f, "TP-100", "온도조절기 A"), (QList<QVariantList>{{"부품", "OLD-ITEM", 9.0, ""}}));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products").toInt(), 1);
    QCOMPARE(f.logCount(), logs);
}

QTEST_MAIN(TestProductBomPaste)
#include "test_product_bom_paste.moc"
