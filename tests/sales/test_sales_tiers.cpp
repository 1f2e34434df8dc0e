// The price page's tier sheet and customer prices against the real server: tiers loaded with their margins and
// saved for every selected item (rows without a quantity are not tiers), customer rows kept per customer, the
// "계산" and polynomial buttons with their worked numbers, the quantity calculator, and the four curves of the
// chart read from its series.
#include "SalesFixture.h"

#include "platform/Formats.h"
#include "platform/IniFile.h"

#include <QHeaderView>
#include <QSet>

using namespace tarn;
using namespace tarn::test;

namespace {

// These are the texts the item list shows, which select() matches.
const QString kDoor = "[QW-100] 도어락 본체";
const QString kCover = "[QW-200] 도어락 커버";

// QW-100's tiers are added in the order 100, 1, 20, so the sheet and the chart must sort them by
// quantity. For quantity 100 the sheet shows 1,000 as the target price and 1,101 as the final
// price.
void seed(SalesFixture& f)
{
    f.addItem({.code = "QW-100", .name = "도어락 본체", .cost = 1000.0});
    f.addItem({.code = "QW-200", .name = "도어락 커버", .cost = 500.0});
    f.addTier("QW-100", "도어락 본체", 100, 1101, 1000, 0, "대량");
    f.addTier("QW-100", "도어락 본체", 1, 1250, 1250);
    f.addTier("QW-100", "도어락 본체", 20, 1300, 1350);
}

QList<QVariantList> tiers(const SalesFixture& f, const QString& code)
{
    // Orders by quantity and binds the code as a parameter, so two items' tier lists compare row
    // for row.
    return f.env.rows("SELECT MOQ, PriceWon, ImsiPriceWon, PriceDollar, Remark FROM ItemMOQPrice WHERE proCode = ? "
                      "ORDER BY MOQ",
                      {code});
}

// Writes tier rows (quantity, target price) into the grid as typed, the rest empty.
void typeTiers(StringGrid* g, const QList<QPair<QString, QString>>& rows)
{
    // Clears every row below the header first, so tiers left from an earlier load cannot mix with
    // the typed ones.
    for (int r = 1; r < g->rowCount(); ++r)
        for (int c = 0; c < g->colCount(); ++c)
            g->setCells(c, r, QString());
    for (int i = 0; i < rows.size(); ++i) {
        // Column 0 numbers the rows from 1, and the quantity and target price go in columns 1 and
        // 2.
        g->setCells(0, i + 1, QString::number(i + 1));
        g->setCells(1, i + 1, rows[i].first);
        g->setCells(2, i + 1, rows[i].second);
    }
}

// A preset file with the given coefficients, chosen in the preset box as the user does.
void choosePreset(SalesFixture& f, TfSales* w, const QString& name, const QString& terms, const QStringList& coef)
{
    {
        // The inner block ends the IniFile once updateFile() has written it, before the name is
        // set in the preset box.
        IniFile ini(f.env.programDir() + "/" + name + ".ini");
        ini.writeString("edtTerms", "edtTerms", terms);
        for (int i = 0; i < coef.size(); ++i)
            ini.writeString("coef", QString::number(i), coef[i]);
        QVERIFY(ini.updateFile());
    }
    // Setting the preset box's text is the user's choice of preset; it names the file written
    // above.
    w->ui()->cbbProducts->setEditText(name);
}

QList<QPointF> points(std::initializer_list<std::pair<double, double>> xy)
{
    QList<QPointF> out;
    for (const auto& [x, y] : xy)
        out.append({x, y});
    return out;
}

} // namespace

class TestSalesTiers : public QObject
{
    Q_OBJECT
private slots:
    void tiersLoadWithMargins();
    void tierSaveSkipsRowsWithoutQuantity();
    void tierSaveNeedsASelection();
    void recompute();
    void polynomialPrices_data();
    void polynomialPrices();
    void calculator_data();
    void calculator();
    void chartButtons();
    void customerRowsPerCustomer();
    void resetTrimsToTenTiers();
    void tierRowsNeedAQuantityAndAPrice_data();
    void tierRowsNeedAQuantityAndAPrice();
    void calculatedTiersSaveOnlyPricedRows_data();
    void calculatedTiersSaveOnlyPricedRows();
    void enterBeforeAnItemIsChosen();
    void fourCurvesToldApart();
};

void TestSalesTiers::tiersLoadWithMargins()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    StringGrid* g = w->ui()->asgPoly;
    // As set up: the default quantities.
    QCOMPARE(g->cells(2, 0), QString("판가"));
    QCOMPARE(g->cells(1, 10), QString("10000"));
    f.select(w, {kDoor});
    QCOMPARE(rowTexts(g, 0), (QStringList{"No", "수량", "목표판가", "계산값", "마진(원)", "마진(%)", "최종판가", "해외($)",
                                          "비고"}));
    // Margins come from the calculated value, not the final price. Row 1 gives (1250 − 1000) × 1 =
    // 250, shown at hundreds as 200, and 250 / 1250 = 20%. Row 2 gives (1350 − 1000) × 20 = 7,000
    // and 350 / 1350 = 25.93%.
    QCOMPARE(rowTexts(g, 1), (QStringList{"1", "1", "1,250", "1,250", "200", "20", "1,250", "2", ""}));
    QCOMPARE(rowTexts(g, 2), (QStringList{"2", "20", "1,350", "1,350", "7,000", "25.93", "1,300", "2", ""}));
    // A price equal to the cost: zero margin in both forms.
    QCOMPARE(rowTexts(g, 3), (QStringList{"3", "100", "1,000", "1,000", "000", "0", "1,101", "2", "대량"}));
    // The seeded item has three tiers, so rows 4 to 10 stay blank.
    for (int r = 4; r <= 10; ++r)
        QCOMPARE(rowTexts(g, r), QStringList(9, QString()));
    // Series 0 gets one point per loaded tier, quantity against target price, in ascending
    // quantity.
    QCOMPARE(seriesPoints(w, 0), points({{1, 1250}, {20, 1350}, {100, 1000}}));
}

void TestSalesTiers::tierSaveSkipsRowsWithoutQuantity()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    // With both items chosen the sheet shows QW-200, which has no tiers. Fixing the sheet while
    // QW-100 is shown keeps its tiers for the next choice.
    f.select(w, {kDoor, kCover});
    // The sheet shows QW-200 (no tiers); the user takes QW-100's by fixing the row first.
    f.select(w, {kDoor});
    QTest::mouseClick(u->ckbFixItemPrice, Qt::LeftButton);
    f.select(w, {kDoor, kCover});
    StringGrid* g = u->asgPoly;
    // Column 6 is the final price and is stored as PriceWon, so QW-100's quantity-20 tier saves
    // 1280 while its target 1350 goes to ImsiPriceWon.
    g->setCells(6, 2, "1,280");
    const int before = f.lastLogNo();
    QTest::mouseClick(u->btnMOQPriceSave, Qt::LeftButton);

    // Three tiers each; the seven empty rows wrote nothing (no tier of quantity 0).
    QCOMPARE(tiers(f, "QW-100"), (QList<QVariantList>{{1.0, 1250.0, 1250.0, 2.0, ""},
                                                     {20.0, 1280.0, 1350.0, 2.0, ""},
                                                     {100.0, 1101.0, 1000.0, 2.0, "대량"}}));
    QCOMPARE(tiers(f, "QW-200"), tiers(f, "QW-100"));
    QCOMPARE(f.env.scalar("SELECT proName FROM ItemMOQPrice WHERE proCode = 'QW-200' LIMIT 1").toString(),
             QString("도어락 커버"));
    const auto logs = f.logsAfter(before);
    // Six statements: three updates for QW-100's existing tiers, then three inserts for QW-200.
    // The update binds the SET values first and the code and quantity last.
    QCOMPARE(logs.size(), 6);
    QVERIFY(logs[0].first.startsWith("UPDATE ItemMOQPrice SET PriceWon = :PriceWon"));
    QCOMPARE(logs[0].second, QString("1250,1250,2,,QW-100,1,"));
    QVERIFY(logs[3].first.startsWith("INSERT INTO ItemMOQPrice (proCode, proName, MOQ"));
    QCOMPARE(logs[3].second, QString("QW-200,도어락 커버,1,1250,1250,2,,"));
    // The progress bar counts items, so two chosen items end at 2.
    QCOMPARE(u->advProgressBar->value(), 2);

    // The next load lists the three tiers first and nothing at quantity 0.
    QTest::mouseClick(u->ckbFixItemPrice, Qt::LeftButton);
    f.select(w, {kCover});
    QCOMPARE(g->cells(1, 1), QString("1"));
    QCOMPARE(g->cells(1, 4), QString());
}

void TestSalesTiers::tierSaveNeedsASelection()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    // Both save buttons refuse with the same message when no item is chosen.
    for (QPushButton* b : {w->ui()->btnMOQPriceSave, w->ui()->btnCustomerPriceSave}) {
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(f.env.dialogs.lastText(), QString("선택된 아이템이 없습니다."));
    }
    // The hidden variant returns without a word.
    f.env.dialogs.clear();
    w->ui()->Button9->click();
    QVERIFY(f.env.dialogs.shown().isEmpty());
    QCOMPARE(f.logCount(), 0);
}

void TestSalesTiers::recompute()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {kDoor});
    StringGrid* g = w->ui()->asgPoly;
    // Mixes grouped and plain numbers, a decimal quantity and a row without a price to cover each
    // branch of "계산".
    typeTiers(g, {{"1", "1,250"}, {"20", "1350"}, {"1.5", "2,000"}, {"500", ""}, {"1000", "1100"}});
    QTest::mouseClick(w->ui()->Button13, Qt::LeftButton);
    // calculated, margin won, rate, final, overseas
    QCOMPARE(rowTexts(g, 1).mid(3, 5), (QStringList{"1,250", "200", "20", "1,250", "2"}));
    // A plain "1350" is echoed without a thousands separator, while the rate here shows one
    // decimal: 350 / 1350 gives 25.9.
    QCOMPARE(rowTexts(g, 2).mid(3, 5), (QStringList{"1350", "7,000", "25.9", "1350", "2"}));
    // A quantity with a decimal point counts as 0 pieces.
    QCOMPARE(rowTexts(g, 3).mid(3, 5), (QStringList{"2,000", "000", "50", "2,000", "2"}));
    // No price: no rate rather than a division by zero.
    QCOMPARE(rowTexts(g, 4).mid(3, 5), (QStringList{"", "-500,000", "", "", "0"}));
    // (1100 − 1000) × 1000 = 100,000 won, and 100 / 1100 rounds to 9.1%.
    QCOMPARE(rowTexts(g, 5).mid(3, 5), (QStringList{"1100", "100,000", "9.1", "1100", "1"}));
    for (int r = 1; r <= 10; ++r)
        for (int c = 3; c <= 7; ++c)
            QVERIFY(!g->cells(c, r).contains("INF") && !g->cells(c, r).contains("NAN"));

    // Double click on the overseas header: from the final prices.
    g->setCells(6, 1, "1,101");
    // The signal is emitted directly, as a real double click on that header would emit it.
    emit g->headerDoubleClicked(7);
    QCOMPARE(g->cells(7, 1), QString("2"));
    g->setCells(6, 1, "1100");
    emit g->headerDoubleClicked(6);
    QCOMPARE(g->cells(7, 1), QString("2"));
}

void TestSalesTiers::polynomialPrices_data()
{
    QTest::addColumn<QString>("terms");
    QTest::addColumn<QStringList>("coef");
    QTest::addColumn<QString>("largeQuantity");
    QTest::addColumn<QString>("calculated");   // rows 1 … 3 and 5 … 10
    QTest::addColumn<QString>("large");        // row 4's calculated price
    // The first two rows differ only in their coefficients. The third shows that a large quantity
    // with ten terms leaves row 4 without a calculated price.
    QTest::newRow("coef[0] 1234") << "6" << QStringList{"1234"} << "100" << "1,000" << "1,000";
    QTest::newRow("coef[0] 1600") << "6" << QStringList{"1600", "0", "0"} << "100" << "2,000" << "2,000";
    QTest::newRow("ten terms, quantity 20,000 overflows")
        << "10" << QStringList{"1234", "0", "0", "0", "0", "0", "0", "0", "0", "0"} << "20000" << "1,000" << "";
    QTest::newRow("terms above ten read as ten")
        << "15" << QStringList{"1234", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1e30", "1e30"} << "20000" << "1,000"
        << "";
    QTest::newRow("comma as decimal separator") << "1" << QStringList{"1600,4"} << "2000" << "2,000" << "2,000";
    QTest::newRow("garbage coefficient reads 0") << "2" << QStringList{"1600", "zwölf"} << "2000" << "2,000"
                                                 << "2,000";
    QTest::newRow("garbage terms read 0") << "six" << QStringList{"1600"} << "2000" << "0" << "0";
}

void TestSalesTiers::polynomialPrices()
{
    QFETCH(QString, terms);
    QFETCH(QStringList, coef);
    QFETCH(QString, largeQuantity);
    QFETCH(QString, calculated);
    QFETCH(QString, large);
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {kDoor});
    StringGrid* g = w->ui()->asgPoly;
    choosePreset(f, w, "다항식", terms, coef);
    // The preset's term count is read as an integer clamped to 0…10, and text that is no number
    // reads 0. So "15" shows 10 and "six" shows 0.
    QCOMPARE(w->ui()->edtTerms->value(), std::clamp(strToIntDef(terms, 0), 0, 10));
    typeTiers(g, {{"1", "1,250"}, {"20", "1,350"}, {"50", "1,300"}, {largeQuantity, "1,200"}, {"200", "1,100"},
                  {"500", "1,050"}, {"1000", "1,000"}, {"2000", "950"}, {"5000", "900"}, {"10000", "850"}});
    // Button11 fills the calculated column from the preset's polynomial. The polynomial text box
    // stays empty afterwards.
    w->ui()->Button11->click();

    QCOMPARE(w->ui()->edtPoly->text(), QString());
    for (int r = 1; r <= 10; ++r) {
        const QString expected = r == 4 ? large : calculated;
        QCOMPARE(g->cells(3, r), expected);
        // Rows 1 to 3 keep their target price as final price; the others take the calculated one.
        QCOMPARE(g->cells(6, r), r <= 3 ? g->cells(2, r) : expected);
        QVERIFY(!g->cells(4, r).contains("INF") && !g->cells(5, r).contains("NAN"));
    }
    QCOMPARE(rowTexts(g, 0).mid(6), (QStringList{"최종판가", "해외($)", "비고"}));
    // Both price curves: a row without a calculated price adds no point.
    const QList<QPointF> poly = seriesPoints(w, 1);
    // A row with no calculated price adds no point, so the overflowing case draws 9 points instead
    // of 10.
    QCOMPARE(poly.size(), large.isEmpty() ? 9 : 10);
    for (const QPointF& p : poly)
        QCOMPARE(p.y(), cellToFloat(p.x() == largeQuantity.toDouble() ? large : calculated));
    // The stepped series still draws all ten typed tiers, starting at quantity 1 and 1250.
    QCOMPARE(seriesPoints(w, 0).size(), 10);
    QCOMPARE(seriesPoints(w, 0).first(), QPointF(1, 1250));
}

void TestSalesTiers::calculator_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QStringList>("shown");   // price, dollars, profit, rate
    QTest::newRow("between the tiers") << "10" << QStringList{"906", "1", "-90,900", "-1,004.7"};
    // The shown order is price, dollars, profit and rate.
    QTest::newRow("below the first tier, half to even") << "0.5" << QStringList{"500", "1", "-4,800", "-1,900"};
    QTest::newRow("on the first tier") << "1" << QStringList{"1,000", "1", "-9,000", "-900"};
    QTest::newRow("at the last tier") << "20" << QStringList{"0", "0", "-200,000", ""};
    // Text that is not a number counts as quantity 0: a zero profit shown as "000" and no rate.
    QTest::newRow("not a number is 0") << "열개" << QStringList{"0", "0", "000", ""};
}

void TestSalesTiers::calculator()
{
    QFETCH(QString, qty);
    QFETCH(QStringList, shown);
    SalesFixture f;
    // A cost of 10000, above both tier prices, makes every profit and rate negative. For quantity
    // 1 at 1,000: (1000 − 10000) × 1 = −9,000 and −9000 / 1000 = −900%.
    f.addItem({.code = "QW-1", .name = "계산기", .cost = 10000.0});
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {"[QW-1] 계산기"});
    Ui::TfSales* u = w->ui();
    typeTiers(u->asgPoly, {{"1", "1,000"}, {"20", "800"}});
    u->edtQtn->setText(qty);
    // Return in the quantity box is what fills the four result fields.
    QTest::keyClick(u->edtQtn, Qt::Key_Return);
    QCOMPARE((QStringList{u->edtPriceResult->text(), u->edtDollarResult->text(), u->edtSuEic->text(),
                          u->edtMaginRate->text()}),
             shown);
}

void TestSalesTiers::chartButtons()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.select(w, {kDoor});
    QCOMPARE(w->series(0)->name(), QString("단계가격"));
    QCOMPARE(w->series(2)->name(), QString("마진(원)"));
    QCOMPARE(w->series(2)->pen().color(), QColor(0, 255, 0));
    // The polynomial chart button puts the loaded tiers on series 1, as (quantity, target price),
    // and leaves series 0 with its three points.
    QTest::mouseClick(u->btnPolyChart, Qt::LeftButton);
    QCOMPARE(seriesPoints(w, 0).size(), 3);
    QCOMPARE(seriesPoints(w, 1), points({{1, 1250}, {20, 1350}, {100, 1000}}));

    // Each chart button leaves only its own curve. The margin curve carries the shown values, 200
    // for quantity 1 rather than 250.
    QTest::mouseClick(u->Button4, Qt::LeftButton);
    QVERIFY(seriesPoints(w, 0).isEmpty() && seriesPoints(w, 1).isEmpty() && seriesPoints(w, 3).isEmpty());
    QCOMPARE(seriesPoints(w, 2), points({{1, 200}, {20, 7000}, {100, 0}}));
    QTest::mouseClick(u->Button5, Qt::LeftButton);
    QVERIFY(seriesPoints(w, 2).isEmpty());
    // The rate curve takes the two-decimal rate shown in the sheet, 25.93.
    QCOMPARE(seriesPoints(w, 3), points({{1, 20}, {20, 25.93}, {100, 0}}));

    // Typed tiers out of order are drawn with x ascending; Enter in the quantity column redraws.
    StringGrid* g = u->asgPoly;
    g->setCells(1, 4, "10");
    g->setCells(2, 4, "1,400");
    // typeIntoCell ends with Enter in the quantity column. That redraws series 0 in ascending
    // quantity, with the new tier between 1 and 20, and clears series 3.
    typeIntoCell(g, 1, 4, "10");
    QCOMPARE(seriesPoints(w, 0), points({{1, 1250}, {10, 1400}, {20, 1350}, {100, 1000}}));
    QVERIFY(seriesPoints(w, 3).isEmpty());

    // "기본셋팅": numbers and default quantities only, nothing to draw.
    QTest::mouseClick(u->Button17, Qt::LeftButton);
    // "기본셋팅" restores only the row number and the default quantity, 100 in row 4, so the step
    // chart below has no price to draw.
    QCOMPARE(rowTexts(g, 4), (QStringList{"4", "100", "", "", "", "", "", "", ""}));
    QTest::mouseClick(u->btnStepPrice, Qt::LeftButton);
    QVERIFY(seriesPoints(w, 0).isEmpty());
}

void TestSalesTiers::customerRowsPerCustomer()
{
    SalesFixture f;
    seed(f);
    // A row stored before customers were told apart stays readable.
    f.env.exec("INSERT INTO ItemCustomerPrice (proCode, proName, Customer, cusPrice1, Date) VALUES ('QW-100', "
               "'도어락 본체', '옛거래처', '80,000/ MOQ 500개 이상', '2024-03-05 09:10:11')");
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    StringGrid* g = u->astgCompanyPrice;
    QCOMPARE(g->cells(1, 0), QString("업체명"));
    // Before an item is chosen, the header differs from the one built on selection.
    QCOMPARE(g->cells(2, 0), QString("[1]조건,가격"));
    f.select(w, {kDoor});
    // 14 columns: number, customer, ten price slots in columns 2 to 11, date and remark. So
    // cusPrice1 sits in column 2 and cusPrice10 in column 11.
    QCOMPARE(g->colCount(), 14);
    QCOMPARE(rowTexts(g, 0).mid(0, 3), (QStringList{"No", "판매처", "[1]가격조건"}));
    QCOMPARE(rowTexts(g, 0).mid(12), (QStringList{"입력일", "Remark"}));
    QCOMPARE(rowTexts(g, 1).mid(0, 3), (QStringList{"1", "옛거래처", "80,000/ MOQ 500개 이상"}));
    QCOMPARE(g->cells(12, 1), QString("2024-03-05 09:10:11"));

    g->setCells(1, 2, "가나상사");
    g->setCells(2, 2, "90,000/ MOQ 1000개 이상");
    g->setCells(11, 2, "70,000/ 5000개");
    g->setCells(13, 2, "연간계약");
    g->setCells(1, 3, "다라전자");
    g->setCells(2, 4, "고객 없는 가격");   // no customer: not saved
    g->setCells(1, 5, "마바유통");
    g->setCells(3, 5, "85,000");
    const int before = f.lastLogNo();
    QTest::mouseClick(u->btnCustomerPriceSave, Qt::LeftButton);
    // Four writes: the old customer's row and the three new customers. The price typed without a
    // customer adds nothing.
    QCOMPARE(f.logsAfter(before).size(), 4);

    const auto stored = f.env.rows("SELECT Customer, cusPrice1, cusPrice2, cusPrice10, Remark FROM ItemCustomerPrice "
                                   "WHERE proCode = 'QW-100' ORDER BY Customer");
    QCOMPARE(stored, (QList<QVariantList>{{"가나상사", "90,000/ MOQ 1000개 이상", "", "70,000/ 5000개", "연간계약"},
                                          {"다라전자", "", "", "", ""},
                                          {"마바유통", "", "85,000", "", ""},
                                          {"옛거래처", "80,000/ MOQ 500개 이상", "", "", ""}}));
    // Saving again updates each customer's own row.
    g->setCells(2, 3, "95,000");
    QTest::mouseClick(u->btnCustomerPriceSave, Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemCustomerPrice WHERE proCode = 'QW-100'").toInt(), 4);
    QCOMPARE(f.env.scalar("SELECT cusPrice1 FROM ItemCustomerPrice WHERE Customer = '다라전자'").toString(),
             QString("95,000"));
    const auto logs = f.logsAfter(before);
    QVERIFY(logs.last().first.startsWith("UPDATE ItemCustomerPrice SET Customer = :Customer"));
    QVERIFY(logs.last().first.contains("WHERE proCode = :proCode AND Customer = :Customer"));

    f.select(w, {kCover});
    // Choosing another item and coming back reloads from the table. The order of customers is not
    // fixed, so they are sorted before comparing.
    f.select(w, {kDoor});
    QCOMPARE(g->rowCount(), 11);
    QStringList customers;
    for (int r = 1; r <= 4; ++r)
        customers << g->cells(1, r);
    customers.sort();
    QCOMPARE(customers, (QStringList{"가나상사", "다라전자", "마바유통", "옛거래처"}));
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestSalesTiers::resetTrimsToTenTiers()
{
    SalesFixture f;
    seed(f);
    f.addItem({.code = "QW-300", .name = "도어락 12단", .cost = 100.0});
    for (int i = 1; i <= 10; ++i)
        f.addTier("QW-300", "도어락 12단", i, 1000 + i, 1000 + i);
    f.addTier("QW-300", "도어락 12단", 100011, 900, 900);
    f.addTier("QW-300", "도어락 12단", 100012, 800, 800);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    StringGrid* g = u->asgPoly;
    f.select(w, {"[QW-300] 도어락 12단"});
    QCOMPARE(g->rowCount(), 13);
    QCOMPARE(g->cells(1, 12), QString("100012"));
    // Fixed on this sheet, the next item is chosen; "기본셋팅" leaves the ten default tiers only.
    QTest::mouseClick(u->ckbFixItemPrice, Qt::LeftButton);
    f.select(w, {kCover});
    // With QW-200 shown, "기본셋팅" trims back to the header plus ten default rows.
    QTest::mouseClick(u->Button17, Qt::LeftButton);
    QCOMPARE(g->rowCount(), 11);
    QCOMPARE(g->cells(1, 10), QString("10000"));
    g->setCells(2, 1, "1,500");
    QTest::mouseClick(u->btnMOQPriceSave, Qt::LeftButton);
    // Only row 1 has a price, so exactly one tier is saved. Its empty final price is stored as 0
    // and its target as ImsiPriceWon 1500.
    QCOMPARE(tiers(f, "QW-200"), (QList<QVariantList>{{1.0, 0.0, 1500.0, 0.0, ""}}));
}

void TestSalesTiers::tierRowsNeedAQuantityAndAPrice_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");       // typed into row 2
    QTest::addColumn<QString>("refusal");    // a part of the message; empty: saved
    QTest::addColumn<int>("saved");          // tiers stored for the item

    // The tiers column counts rows stored for QW-200, and the refusal column holds part of the
    // expected message.
    QTest::newRow("three priced rows of ten") << 2 << "1,200" << "" << 3;
    QTest::newRow("a final price alone is a price") << 6 << "1,100" << "" << 3;
    QTest::newRow("quantity as a word") << 1 << "스무개" << "2행: 수량 \"스무개\"" << 0;
    QTest::newRow("price as a word") << 2 << "견적" << "2행: 목표판가 \"견적\"" << 0;
}

void TestSalesTiers::tierRowsNeedAQuantityAndAPrice()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(int, saved);
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.select(w, {kCover});
    StringGrid* g = u->asgPoly;
    // After the reset row 1 is quantity 1, row 2 quantity 20 and row 3 quantity 50.
    QTest::mouseClick(u->Button17, Qt::LeftButton);
    // Ten default quantities; three of them priced.
    g->setCells(2, 1, "1,300");
    g->setCells(2, 3, "1,000");
    g->setCells(col, 2, text);
    // When the quantity is a word, row 2 also gets a price, so only its quantity can be at fault.
    if (col == 1)
        g->setCells(2, 2, "1,250");
    const int logs = f.logCount();
    QTest::mouseClick(u->btnMOQPriceSave, Qt::LeftButton);
    QCOMPARE(tiers(f, "QW-200").size(), saved);
    if (refusal.isEmpty()) {
        QVERIFY2(f.env.dialogs.shown().isEmpty(), qPrintable(f.env.dialogs.texts().join('|')));
        // The seven rows with a quantity alone wrote nothing: no tier at 0 won.
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemMOQPrice WHERE proCode = 'QW-200' AND MOQ >= 100").toInt(),
                 0);
        // One statement per priced row, three in all.
        QCOMPARE(f.logCount(), logs + 3);
        // Drawn again: no point at 0.
        QTest::mouseClick(u->btnStepPrice, Qt::LeftButton);
        for (const QPointF& pt : seriesPoints(w, 0))
            QVERIFY(pt.y() > 0);
    } else {
        // A refusal shows one message naming the row and column and writes nothing.
        QCOMPARE(f.env.dialogs.messages().size(), 1);
        QVERIFY2(f.env.dialogs.lastText().contains(refusal), qPrintable(f.env.dialogs.lastText()));
        QCOMPARE(f.logCount(), logs);
    }
}

void TestSalesTiers::calculatedTiersSaveOnlyPricedRows_data()
{
    // Holds the grid column that gets the typed text, and the text itself.
    QTest::addColumn<int>("col");              // typed into row 2 (quantity 20)
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("price");       // ImsiPriceWon stored for row 2; invalid: no tier of 20
    QTest::addColumn<QString>("refusal");      // a part of the message; empty: saved

    QTest::newRow("a price") << 2 << "1,250" << QVariant(1250.0) << "";
    // A price of 0 typed on purpose is a price: saved at 0 won, unlike the rows nobody priced.
    QTest::newRow("0 typed on purpose") << 2 << "0" << QVariant(0.0) << "";
    QTest::newRow("0.0625") << 2 << "0.0625" << QVariant(0.0625) << "";
    QTest::newRow("1234.567") << 2 << "1234.567" << QVariant(1234.567) << "";
    QTest::newRow("1e-7") << 2 << "1e-7" << QVariant(1e-7) << "";
    QTest::newRow("nobody priced it") << 2 << "" << QVariant() << "";
    QTest::newRow("decimal comma") << 2 << "0,5" << QVariant() << "쉼표";
    QTest::newRow("comma not in thousands") << 2 << "1,5" << QVariant() << "쉼표";
    QTest::newRow("nan") << 2 << "nan" << QVariant() << "숫자가 아닙니다";
    QTest::newRow("inf") << 2 << "inf" << QVariant() << "숫자가 아닙니다";
    QTest::newRow("a word") << 2 << "10개" << QVariant() << "숫자가 아닙니다";
    QTest::newRow("negative quantity") << 1 << "-20" << QVariant() << "0 이상";
}

void TestSalesTiers::calculatedTiersSaveOnlyPricedRows()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QVariant, price);
    QFETCH(QString, refusal);
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.select(w, {kCover});
    StringGrid* g = u->asgPoly;
    QTest::mouseClick(u->Button17, Qt::LeftButton);
    // Ten default quantities, rows 1 and 3 priced, row 2 as the case types it; "계산" fills every row.
    g->setCells(2, 1, "1,300");
    g->setCells(2, 3, "1,000");
    g->setCells(col, 2, text);
    if (col == 1)
        g->setCells(2, 2, "1,250");
    // "계산" gives every row a calculated value, so the unpriced rows would have values to save; the
    // save must still skip them.
    QTest::mouseClick(u->Button13, Qt::LeftButton);
    const int logs = f.logCount();
    QTest::mouseClick(u->btnMOQPriceSave, Qt::LeftButton);
    if (!refusal.isEmpty()) {
        QCOMPARE(f.env.dialogs.messages().size(), 1);
        QVERIFY2(f.env.dialogs.lastText().contains(refusal) && f.env.dialogs.lastText().contains(text),
                 qPrintable(f.env.dialogs.lastText()));
        QCOMPARE(tiers(f, "QW-200").size(), 0);
        QCOMPARE(f.logCount(), logs);
        return;
    }
    QVERIFY2(f.env.dialogs.shown().isEmpty(), qPrintable(f.env.dialogs.texts().join('|')));
    // The seven rows nobody priced are no tiers at 0 won.
    QList<QVariantList> want = {{1.0, 1300.0, 1300.0}};
    if (price.isValid())
        want.append({20.0, price.toDouble(), price.toDouble()});
    want.append({50.0, 1000.0, 1000.0});
    QCOMPARE(f.env.rows("SELECT MOQ, PriceWon, ImsiPriceWon FROM ItemMOQPrice WHERE proCode = 'QW-200' ORDER BY MOQ"),
             want);
    // One statement per stored tier, nothing for the skipped rows.
    QCOMPARE(f.logCount(), logs + int(want.size()));
}

void TestSalesTiers::enterBeforeAnItemIsChosen()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    StringGrid* g = w->ui()->astgItemPrice;
    // Before any item is chosen, the item price grid's first row is empty.
    QCOMPARE(g->cells(1, 1), QString());
    const int items = f.env.scalar("SELECT COUNT(*) FROM ItemPrice").toInt();
    // Enter in column 6 with no item refuses with one message. The item count is unchanged and no
    // row without a code appears.
    typeIntoCell(g, 6, 1, "15,000");
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY2(f.env.dialogs.lastText().contains("품목을 먼저"), qPrintable(f.env.dialogs.lastText()));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemPrice").toInt(), items);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemPrice WHERE COALESCE(ItemCode, '') = ''").toInt(), 0);
    QCOMPARE(f.logCount(), 0);
    // With an item chosen the same Enter saves.
    f.select(w, {kDoor});
    typeIntoCell(g, 6, 1, "15,000");
    // Once an item is chosen, "15,000" is stored as 15000 in ItemPyoJunPanGa.
    QCOMPARE(f.env.scalar("SELECT ItemPyoJunPanGa FROM ItemPrice WHERE ItemCode = 'QW-100'").toDouble(), 15000.0);
}

void TestSalesTiers::fourCurvesToldApart()
{
    SalesFixture f;
    TfSales* w = f.openSales();
    QVERIFY(w);
    QSet<QRgb> colours;
    // Each of the four series is named Series1 to Series4 and shows its points with size-2 markers
    // and a 2-pixel pen.
    for (int i = 0; i < 4; ++i) {
        QLineSeries* s = w->series(i);
        QVERIFY(s);
        QCOMPARE(s->objectName(), "Series" + QString::number(i + 1));
        QVERIFY(s->pointsVisible());
        QCOMPARE(s->markerSize(), 2.0);
        QCOMPARE(s->lightMarker().size(), QSize(2, 2));
        QCOMPARE(s->pen().width(), 2);
        colours.insert(s->pen().color().rgb());
    }
    // Four distinct colours, none of them black, and the third series keeps pure green.
    QCOMPARE(colours.size(), 4);
    QVERIFY(!colours.contains(QColor(Qt::black).rgb()));
    QCOMPARE(w->series(2)->pen().color(), QColor(0, 255, 0));
}

QTEST_MAIN(TestSalesTiers)
#include "test_sales_tiers.moc"
