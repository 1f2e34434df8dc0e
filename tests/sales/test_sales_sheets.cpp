// The price-sheet and company-sheet pages against the real server, with workbooks written by LibreOffice: the
// sheet shown and its columns sized, the import of prices and customer conditions, sheets refused before
// anything is written (too few columns, a word among the prices, an emoji the companies table cannot hold),
// a 5,000-row sheet, and the companies imported twice.
#include "SalesFixture.h"

#include "data/DataModule.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include <functional>

using namespace tarn;
using namespace tarn::test;

namespace {

// Joins the build-time test data directory and the file name with a slash, so every workbook is
// read from that one directory.
QString fixture(const QString& name) { return QString(TARN_TEST_DATA_DIR) + "/" + name; }

// QW-100 has every price field filled and QW-200 only material, labour and cost. The price sheet
// overwrites both. The refused sheets must leave QW-100's seeded material of 12000 exactly as it
// is.
void seed(SalesFixture& f)
{
    f.addItem({.code = "QW-100", .name = "도어락 본체", .material = 12000.0, .labour = 3000.0, .cost = 16500.0,
               .standard = 30000.0, .minimum = 25000.0, .overseas = 28.0, .agent = 22.0, .remark = "기존"});
    f.addItem({.code = "QW-200", .name = "도어락 커버", .material = 500.0, .labour = 100.0, .cost = 660.0});
}

// Switches to the price tab first and queues the dialog answer before clicking, because the click
// is what asks for a file and takes the queued path.
void openPriceSheet(SalesFixture& f, TfSales* w, const QString& file)
{
    w->ui()->PageControl1->setCurrentWidget(w->ui()->TabSheet1);
    f.env.dialogs.answerOpenFile(fixture(file));
    QTest::mouseClick(w->ui()->btnPriceExcelOpen, Qt::LeftButton);
}

// Same steps on the companies tab, whose open button is btnEachBOMInput, while its import button
// is Button1.
void openCompanySheet(SalesFixture& f, TfSales* w, const QString& file)
{
    w->ui()->PageControl1->setCurrentWidget(w->ui()->TabSheet8);
    f.env.dialogs.answerOpenFile(fixture(file));
    QTest::mouseClick(w->ui()->btnEachBOMInput, Qt::LeftButton);
}

// Looks in information_schema for a Coms table in the current database. A count of 1 means the
// table was created, so a refused company sheet must leave this false.
bool comsExists(const SalesFixture& f)
{
    return f.env.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                        "TABLE_NAME = 'Coms'")
               .toInt() == 1;
}

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name through QFETCH, so one
// function runs once per row.
class TestSalesSheets : public QObject
{
    Q_OBJECT
private slots:
    void priceSheetImport();
    void refusedPriceSheets_data();
    void refusedPriceSheets();
    void bigPriceSheet();
    void companiesImportedTwice();
    void refusedCompanySheets_data();
    void refusedCompanySheets();
    void importsHoldTheirGround_data();
    void importsHoldTheirGround();
};

void TestSalesSheets::priceSheetImport()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    // A cancelled dialog opens nothing.
    f.env.dialogs.answerOpenFile(QString());
    QTest::mouseClick(u->btnPriceExcelOpen, Qt::LeftButton);
    QCOMPARE(u->DBGrid2->model()->rowCount(), 0);
    QCOMPARE(f.env.dialogs.shown().last().initialDir, f.env.programDir());

    openPriceSheet(f, w, "sales-price-sheet.xlsx");
    QAbstractItemModel* m = u->DBGrid2->model();
    // 32 is the column count the import needs, and the refused "twenty columns" case expects that
    // number in its message.
    QCOMPARE(m->columnCount(), 32);
    QCOMPARE(m->rowCount(), 5);   // the blank row between records included
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("품목코드"));
    QCOMPARE(m->index(0, 2).data().toString(), QString("도어락 본체"));
    // Each column as wide as its widest text + 10.
    const int nameWidth = u->DBGrid2->fontMetrics().horizontalAdvance("코드 없는 행");
    // Column 2's widest text is the row label, not the header, so its section width is that text's
    // advance plus 10.
    QCOMPARE(u->DBGrid2->horizontalHeader()->sectionSize(2), nameWidth + 10);

    // Runs the same import twice: the first run inserts the customer rows and the second finds
    // them and updates them. Both runs report 3 rows and log five statements.
    for (int run = 1; run <= 2; ++run) {
        const int before = f.lastLogNo();
        QTest::mouseClick(u->btnPriceToItemPrice, Qt::LeftButton);
        QCOMPARE(f.env.dialogs.lastText(), QString("단가 시트 입력을 마쳤습니다: 3행"));
        // Two ItemPrice updates (QS-999 has no row) and three customer rows.
        const auto logs = f.logsAfter(before);
        // Five statements, as the earlier comment gives: two ItemPrice updates and three customer
        // writes.
        QCOMPARE(logs.size(), 5);
        QVERIFY(logs[0].first.startsWith("UPDATE ItemPrice SET ItemJaeRyoBi = :ItemJaeRyoBi"));
        QVERIFY(logs[1].first.startsWith(run == 1 ? "INSERT INTO ItemCustomerPrice" : "UPDATE ItemCustomerPrice"));
    }
    const auto prices = f.env.rows("SELECT ItemCode, ItemJaeRyoBi, ItemInGunBi, ItemWonGa, ItemPyoJunPanGa, "
                                   "ItemMinPanGa, ItemDollarPanGa, ItemDollarAgent, ItemPriceRemark FROM ItemPrice "
                                   "ORDER BY ItemCode");
    QCOMPARE(prices.size(), 2);
    // The sheet's values replace the seeded ones: material 12000 becomes 13000, labour 3000
    // becomes 2000 and the remark becomes empty. Cost is compared fuzzily because it is a computed
    // double.
    QCOMPARE(prices[0].mid(0, 3), (QVariantList{"QW-100", 13000.0, 2000.0}));
    QVERIFY(qFuzzyCompare(prices[0][3].toDouble(), 16500.0));
    QCOMPARE(prices[0].mid(4), (QVariantList{31000.0, 26000.0, 29.0, 23.0, ""}));
    QVERIFY(qFuzzyCompare(prices[1][3].toDouble(), 770.0));

    const auto customers = f.env.rows("SELECT proCode, proName, Customer, cusPrice1, cusPrice2, cusPrice8, cusPrice9, "
                                      "Remark FROM ItemCustomerPrice ORDER BY proCode");
    // QS-999 has no ItemPrice row but still gets a customer row. Price slots with nothing in them
    // are stored as ":", except cusPrice9, which stays empty.
    QCOMPARE(customers, (QList<QVariantList>{
                            {"QS-999", "미등록 품목", "다라전자", "다라전자:1개 이상", ":", ":", "", ""},
                            {"QW-100", "도어락 본체", "가나상사", "가나상사:MOQ 1000개", "85000:MOQ 5000개", ":", "", ""},
                            {"QW-200", "도어락 커버", "가나상사", "가나상사:100개", ":", ":", "", ""}}));
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestSalesSheets::refusedPriceSheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("said");
    // Each row lists fragments the refusal must contain. A sheet of twenty columns ends at T, so
    // the first missing column named is U.
    QTest::newRow("nothing opened") << QString() << QStringList{"엑셀열기"};
    QTest::newRow("twenty columns") << "sales-price-sheet-short.xlsx" << QStringList{"종합단가", "32", "U열"};
    QTest::newRow("a word among the prices") << "sales-price-sheet-letters.xlsx" << QStringList{"3행", "F열", "6백"};
}

void TestSalesSheets::refusedPriceSheets()
{
    QFETCH(QString, file);
    QFETCH(QStringList, said);
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    // An empty name skips opening, so the import is clicked on a grid that was never loaded.
    if (!file.isEmpty())
        openPriceSheet(f, w, file);
    QTest::mouseClick(w->ui()->btnPriceToItemPrice, Qt::LeftButton);
    const QString message = f.env.dialogs.lastText();
    for (const QString& part : said)
        QVERIFY2(message.contains(part), qPrintable(message));
    // No logged statement, QW-100's material still 12000 and no customer rows together show the
    // refusal comes before any write.
    QCOMPARE(f.logCount(), 0);
    QCOMPARE(f.env.scalar("SELECT ItemJaeRyoBi FROM ItemPrice WHERE ItemCode = 'QW-100'").toDouble(), 12000.0);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemCustomerPrice").toInt(), 0);
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestSalesSheets::bigPriceSheet()
{
    SalesFixture f;
    // QW-00042 is the only ItemPrice row, so the import can update just one item while all 5,000
    // sheet rows become customer rows.
    f.env.exec("INSERT INTO ItemPrice (ItemCode, ItemName) VALUES ('QW-00042', '대량 품목 42')");
    TfSales* w = f.openSales();
    QVERIFY(w);
    openPriceSheet(f, w, "sales-price-sheet-5000.xlsx");
    QCOMPARE(w->ui()->DBGrid2->model()->rowCount(), 5000);
    QTest::mouseClick(w->ui()->btnPriceToItemPrice, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.lastText(), QString("단가 시트 입력을 마쳤습니다: 5000행"));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemCustomerPrice").toInt(), 5000);
    // The single ItemPrice row takes the figures the sheet holds for QW-00042.
    QCOMPARE(f.env.rows("SELECT ItemJaeRyoBi, ItemPyoJunPanGa FROM ItemPrice").first(), (QVariantList{1042.0, 3042.0}));
    // 5001 logs are one ItemPrice update plus one insert for each of the 5,000 customer rows.
    QCOMPARE(f.logCount(), 5001);
    QCOMPARE(w->ui()->advProgressBar->value(), w->ui()->advProgressBar->maximum());
}

void TestSalesSheets::companiesImportedTwice()
{
    SalesFixture f;
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    // Importing before any workbook is loaded writes nothing and only shows a message naming the
    // open step.
    QTest::mouseClick(u->Button1, Qt::LeftButton);
    QVERIFY(f.env.dialogs.lastText().contains("거래처 엑셀 열기"));

    openCompanySheet(f, w, "sales-companies.xlsx");
    QCOMPARE(u->DBGrid1->model()->rowCount(), 5);
    QTest::mouseClick(u->Button1, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.lastText(), QString("거래처 4행을 넣었습니다.\r\n거래처코드가 비어 있는 1행은 건너뛰었습니다."));
    // The table is made on first use; two rows of one new code: the first inserts, the second updates it.
    const auto logs = f.logsAfter(0);
    // The first statement creates Coms. Logs 1 and 3 show the repeated code: the first row inserts
    // and the later row updates. The logged parameters are the bound values joined by commas, so
    // the trailing comma is an empty last value.
    QCOMPARE(logs.size(), 5);
    QVERIFY(logs[0].first.startsWith("CREATE TABLE IF NOT EXISTS Coms (No INT(10) UNSIGNED ZEROFILL"));
    QVERIFY(logs[1].first.startsWith("INSERT INTO Coms (ComGrid, ComCode"));
    QCOMPARE(logs[1].second, QString("매출,C001,가나상사,김철수,02-123-4567,010-1111-2222,kim@ganada.co.kr,VIP,가나,서울,"));
    QVERIFY(logs[3].first.startsWith("UPDATE Coms SET ComGrid = :ComGrid"));

    openCompanySheet(f, w, "sales-companies-2.xlsx");
    QTest::mouseClick(u->Button1, Qt::LeftButton);
    // The second workbook updates the existing codes in place. Quotes, a percent sign, an
    // underscore and a backslash come back exactly as written, and ComRemark stays NULL.
    QCOMPARE(f.env.rows("SELECT ComCode, ComName, ComHPNo, ComSearch, ComGroup2, ComRemark IS NULL FROM Coms ORDER BY No"),
             (QList<QVariantList>{{"C001", "가나상사(주)", "010-1111-2222", "가나", "서울", 1},
                                  {"C002", "다라전자 본사", "010-9999-0000", "다라", "경기", 1},
                                  {"C003", "마바 \"유통\" 100%_", "", "마바", "부산\\지점", 1},
                                  {"C004", "사아무역", "", "사아", "", 1}}));

    // "열기" shows the table; writing it back would shift every column, so it is refused.
    QTest::mouseClick(u->Button3, Qt::LeftButton);
    // Button3 loads the table itself into the grid, which is why its first header is the "No"
    // column.
    QCOMPARE(u->DBGrid1->model()->rowCount(), 4);
    QCOMPARE(u->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("No"));
    const int before = f.lastLogNo();
    QTest::mouseClick(u->Button1, Qt::LeftButton);
    QVERIFY(f.env.dialogs.lastText().contains("거래처 테이블"));
    // An unchanged last log number proves the refusal wrote nothing.
    QCOMPARE(f.lastLogNo(), before);
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestSalesSheets::refusedCompanySheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("eight columns") << "sales-companies-short.xlsx" << QStringList{"거래처등록", "10", "I열"};
    QTest::newRow("emoji") << "sales-companies-emoji.xlsx" << QStringList{"3행", "C열", "이모지"};
}

void TestSalesSheets::refusedCompanySheets()
{
    QFETCH(QString, file);
    QFETCH(QStringList, said);
    SalesFixture f;
    TfSales* w = f.openSales();
    QVERIFY(w);
    openCompanySheet(f, w, file);
    QTest::mouseClick(w->ui()->Button1, Qt::LeftButton);
    const QString message = f.env.dialogs.lastText();
    for (const QString& part : said)
        QVERIFY2(message.contains(part), qPrintable(message));
    QCOMPARE(f.logCount(), 0);
    // Refusal happens even before the table would be created, so Coms must still be absent.
    QVERIFY(!comsExists(f));
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestSalesSheets::importsHoldTheirGround_data()
{
    QTest::addColumn<bool>("companies"); // else the price sheet
    QTest::addColumn<QString>("ending"); // "finish", "stop" (the window closed, Yes to stopping), "failure"
    // Six rows in all: each of the two imports with each of the three endings.
    for (bool companies : {false, true})
        for (const char* ending : {"finish", "stop", "failure"})
            QTest::addRow("%s, %s", companies ? "companies" : "price sheet", ending) << companies << QString(ending);
}

// While an import writes its rows in one transaction and pumps events, opening another workbook on the same
// page does nothing (it used to free the rows being read), and closing the window asks to stop the import. The
// table then holds all rows or none.
void TestSalesSheets::importsHoldTheirGround()
{
    QFETCH(bool, companies);
    QFETCH(QString, ending);
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    // The defaults describe the price import: the table it fills, its three written rows and its
    // closing message.
    QString table = "ItemCustomerPrice";
    int all = 3;
    QString done = "단가 시트 입력을 마쳤습니다: 3행";
    if (companies) {
        // Coms must exist before the import starts so the failure trigger can be attached to it
        // and the row count below can be read.
        QTest::mouseClick(u->Button3, Qt::LeftButton); // "열기" makes the table on first use
        QVERIFY(comsExists(f));
        openCompanySheet(f, w, "sales-companies.xlsx");
        table = "Coms";
        done = "거래처 4행을 넣었습니다.\r\n거래처코드가 비어 있는 1행은 건너뛰었습니다.";
    } else {
        openPriceSheet(f, w, "sales-price-sheet.xlsx");
    }
    QTableView* grid = companies ? u->DBGrid1 : u->DBGrid2;
    QCOMPARE(grid->model()->rowCount(), 5);
    // The trigger lets the first insert through and refuses any insert once the table holds a row.
    // Seeing 0 rows afterwards therefore proves the first insert was rolled back.
    if (ending == "failure") // the second row written is refused
        f.env.exec("CREATE TRIGGER refuse_row BEFORE INSERT ON " + table + " FOR EACH ROW BEGIN IF (SELECT COUNT(*) "
                   "FROM " + table + ") >= 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; "
                   "END IF; END");
    // The ItemPrice snapshot shows that stop and failure also undo the price updates made in the
    // same import.
    const auto pricesBefore = f.env.rows("SELECT * FROM ItemPrice ORDER BY ItemCode");
    const int logs = f.logCount();
    f.env.dialogs.clear();

    // openAsked starts true so the check below also fails if the mid-import steps never ran.
    bool statusShown = false, openAsked = true, stillOpen = false;
    // during pairs a condition, an open transaction in the data module, with the steps to take
    // mid-import. fired() below confirms they ran.
    WhenReady during([&] { return f.env.dm()->inTransaction(); },
                     [&] {
                         auto* status = w->findChild<QLabel*>("lbeBusyStatus");
                         statusShown = status && status->isVisible();
                         f.env.dialogs.answerOpenFile(
                             fixture(companies ? "sales-companies-2.xlsx" : "sales-price-sheet-short.xlsx"));
                         QTest::mouseClick(companies ? u->btnEachBOMInput : u->btnPriceExcelOpen, Qt::LeftButton);
                         // The queued answer stays pending unless the open button asked for a
                         // file, so a still-pending answer shows the busy page ignored the click.
                         openAsked = !f.env.dialogs.pendingAnswers();
                         f.env.dialogs.clear();
                         if (ending == "stop") {
                             // Yes is queued before close() so the question asked on closing is
                             // answered with stopping. The window is expected to stay visible.
                             f.env.dialogs.answerQuestion(true);
                             w->close();
                             stillOpen = w->isVisible();
                         }
                     });
    QTest::mouseClick(companies ? u->Button1 : u->btnPriceToItemPrice, Qt::LeftButton);
    QVERIFY(during.fired());
    QVERIFY2(!openAsked, "no workbook is opened while the import reads the shown one");
    QVERIFY(statusShown);
    // Still five rows: the workbook offered mid-import never replaced the one being read.
    QCOMPARE(grid->model()->rowCount(), 5);
    const int rows = f.env.scalar("SELECT COUNT(*) FROM " + table).toInt();
    if (ending == "finish") {
        QCOMPARE(f.env.dialogs.texts(), QStringList{done});
        QCOMPARE(rows, all);
    } else {
        // Stop and failure leave no rows, no new log and ItemPrice as it was.
        QCOMPARE(rows, 0);
        QCOMPARE(f.logCount(), logs);
        QCOMPARE(f.env.rows("SELECT * FROM ItemPrice ORDER BY ItemCode"), pricesBefore);
        if (ending == "stop") {
            QVERIFY(stillOpen);
            const QStringList texts = f.env.dialogs.texts();
            // Exactly two texts: the question naming the running task, then the notice that
            // nothing was saved.
            QCOMPARE(texts.size(), 2);
            QVERIFY2(texts[0].contains(companies ? "\"거래처 DB에 넣기\" 작업이 진행 중입니다." : "\"단가 시트 DB삽입\" 작업이 진행 중입니다."),
                     qPrintable(texts[0]));
            QCOMPARE(texts[1], QString("중지되었습니다.\r\n아무것도 저장하지 않았습니다."));
        } else {
            const QStringList errors = f.env.dialogs.errors();
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].contains("refused by the test"), qPrintable(errors[0]));
        }
    }
    // The work is over: the other workbook opens now.
    QVERIFY(!w->findChild<QLabel*>("lbeBusyStatus"));
    f.env.dialogs.clear();
    if (companies)
        openCompanySheet(f, w, "sales-companies-2.xlsx");
    else
        openPriceSheet(f, w, "sales-price-sheet-short.xlsx");
    // The answer is consumed now, so the open button asks for a file again once the work is over.
    QVERIFY(!f.env.dialogs.pendingAnswers());
    QVERIFY(grid->model()->columnCount() > 0);
}

QTEST_MAIN(TestSalesSheets)
#include "test_sales_sheets.moc"
