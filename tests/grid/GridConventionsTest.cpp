// The conventions the work windows' grids share, driven on the real grid widget.

#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "grid/StringGridModel.h"
#include "platform/Formats.h"

#include <QHeaderView>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <string>
#include <utility>

using namespace Qt::StringLiterals;
using tarn::StringGrid;

namespace {

// A numbered grid (column 0 numbers with unchecked boxes) whose column 1 holds `values` and column 2 a tag
// per row ("r1", "r2", …) to follow the rows.
void load(StringGrid& grid, const QStringList& values, int cols = 3)
{
    grid.setColCount(cols);
    tarn::BOMGridWidth(grid, int(values.size()) + 1);
    grid.setCells(0, 0, u"NO"_s);
    grid.setCells(1, 0, u"값"_s);
    grid.setCells(2, 0, u"tag"_s);
    for (int r = 1; r <= values.size(); ++r) {
        grid.setCells(1, r, values[r - 1]);
        grid.setCells(2, r, u"r%1"_s.arg(r));
    }
}

QStringList column(const StringGrid& grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r)
        out << grid.cells(col, r);
    return out;
}

using Table = QList<QStringList>;   // rows of texts, data rows only

Table snapshot(const StringGrid& grid)
{
    Table t;
    for (int r = 1; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.colCount(); ++c)
            row << grid.cells(c, r);
        t << row;
    }
    return t;
}

// The exchange sort exactly as written down for the original, on a plain table: every comparison converts the
// two cells afresh, every exchange swaps the texts of all columns.
void literalSortColumn(int c, bool ascending, Table& rows)
{
    const int rowCount = int(rows.size()) + 1;   // with the header row
    if (rowCount < 3)
        return;
    for (int i = 1; i <= rowCount - 2; ++i) {
        for (int j = i + 1; j <= rowCount - 1; ++j) {
            QString a = rows[i - 1][c];
            QString b = rows[j - 1][c];
            a.remove(u',');
            b.remove(u',');
            const float fa = float(tarn::strToFloatDef(a, 0));
            const float fb = float(tarn::strToFloatDef(b, 0));
            bool exchange;
            if (fa != 0 || fb != 0) {
                exchange = ascending ? fa > fb : fa < fb;
            } else {
                const std::u16string ua(reinterpret_cast<const char16_t*>(a.utf16()), std::size_t(a.size()));
                const std::u16string ub(reinterpret_cast<const char16_t*>(b.utf16()), std::size_t(b.size()));
                exchange = ascending ? ua > ub : ua < ub;
            }
            if (exchange)
                std::swap(rows[i - 1], rows[j - 1]);
        }
    }
}

// Whether two cells are equal keys for the exchange sort's comparison.
bool sameKey(const QString& x, const QString& y)
{
    QString a = x, b = y;
    a.remove(u',');
    b.remove(u',');
    const float fa = float(tarn::strToFloatDef(a, 0));
    const float fb = float(tarn::strToFloatDef(b, 0));
    if (fa != 0 || fb != 0)
        return fa == fb;
    return a == b;
}

// The expected result of a stable sort: each row goes to the place the literal loop gives its key, rows with
// equal keys in the order they had. Independent of the program's code: rows are taken in their old order and
// each is put before the first later-ranked row already placed.
Table stableSorted(const Table& rows, int c, bool ascending)
{
    Table out;
    for (const QStringList& row : rows) {
        qsizetype at = out.size();
        while (at > 0) {
            Table pair{out[at - 1], row};
            literalSortColumn(c, ascending, pair);
            // the literal loop exchanges a pair only when the first ranks strictly after the second
            if (pair[0] == row && !sameKey(out[at - 1][c], row[c]))
                --at;
            else
                break;
        }
        out.insert(at, row);
    }
    return out;
}

} // namespace

class GridConventionsTest : public QObject
{
    Q_OBJECT

private slots:
    void numbering();
    void searchGridNumbering();
    void checkAllAndCounter();
    void checkToggleButton();
    void removeCheckedRowsKeepsNumbers();
    void appendOrFill();
    void appendNumberedRow();
    void gridLooks();
    void sortEdgeCases_data();
    void sortEdgeCases();
    void sortKeepsTheOrderOfEqualValues();
    void sortMovesWholeRows();
    void sortMatchesTheLiteralLoop_data();
    void sortMatchesTheLiteralLoop();
    void headerClicksShareTheWindowFlag();
};

void GridConventionsTest::numbering()
{
    StringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(3);
    grid.setCells(2, 1, u"keep"_s);
    grid.addCheckBox(0, 1, true);
    grid.setAlignment(0, 2, Qt::AlignRight);

    tarn::BOMGridWidth(grid, 10);
    QCOMPARE(grid.rowCount(), 10);
    for (int r = 1; r < 10; ++r) {
        QCOMPARE(grid.cells(0, r), QString::number(r));
        QVERIFY(grid.hasCheckBox(0, r));
        QVERIFY(!grid.getCheckBoxState(0, r));   // every box starts unchecked, also one that was checked
        QCOMPARE(grid.alignment(0, r), Qt::AlignLeft);
    }
    QCOMPARE(grid.cells(2, 1), u"keep"_s);
    QCOMPARE(grid.cells(0, 0), QString());   // the header row is not numbered

    // Fewer rows: the rest are dropped.
    grid.setCells(2, 8, u"dropped"_s);
    tarn::BOMGridWidth(grid, 5);
    QCOMPARE(grid.rowCount(), 5);
    tarn::BOMGridWidth(grid, 10);
    QCOMPARE(grid.cells(2, 8), QString());
    QCOMPARE(grid.cells(2, 1), u"keep"_s);

    tarn::BOMGridWidth(grid, 1);
    QCOMPARE(grid.rowCount(), 1);
}

void GridConventionsTest::searchGridNumbering()
{
    StringGrid grid;
    grid.setColCount(16);
    tarn::SearchGridWidth(grid, 4);
    QCOMPARE(grid.colCount(), 17);
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(column(grid, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QVERIFY(grid.hasCheckBox(0, 3));
}

void GridConventionsTest::checkAllAndCounter()
{
    StringGrid grid;
    load(grid, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    // A totals row without a box at the end, as after a combined BOM load.
    const int totals = grid.addRow();
    grid.setCells(1, totals, u"재료비"_s);
    QLabel counter(u"체크수"_s);

    QCOMPARE(tarn::GridChcekChange(grid, 0, true, &counter), 4);
    QCOMPARE(counter.text(), u"체크수:4"_s);
    QCOMPARE(grid.checkedCount(0), 4);
    QVERIFY(!grid.hasCheckBox(0, totals));

    QCOMPARE(tarn::GridChcekChange(grid, 0, false, &counter), 0);
    QCOMPARE(counter.text(), u"체크수:0"_s);
    QCOMPARE(grid.checkedCount(0), 0);

    // Another column's boxes (the product search grid keeps them in column 1); no label given.
    for (int r = 1; r <= 4; ++r)
        grid.addCheckBox(2, r);
    QCOMPARE(tarn::GridChcekChange(grid, 2, true), 4);
    QCOMPARE(grid.checkedCount(2), 4);
    QCOMPARE(grid.checkedCount(0), 0);
    QCOMPARE(counter.text(), u"체크수:0"_s);
    QCOMPARE(tarn::checkCountText(12), u"체크수:12"_s);
}

void GridConventionsTest::checkToggleButton()
{
    StringGrid grid;
    load(grid, {u"a"_s, u"b"_s, u"c"_s});
    QToolButton button;
    QLabel counter;
    auto* toggle = new tarn::CheckToggle(&button, &grid, 0, &counter);
    QSignalSpy applied(toggle, &tarn::CheckToggle::applied);
    auto iconName = [&] { return button.property(tarn::CheckToggle::kIconProperty).toString(); };

    QCOMPARE(iconName(), u"check3"_s);
    QCOMPARE(button.toolTip(), u"Check Or Uncheck"_s);
    QVERIFY(toggle->checksNext());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(iconName(), u"check2"_s);
    QCOMPARE(grid.checkedCount(0), 3);
    QCOMPARE(counter.text(), u"체크수:3"_s);
    QCOMPARE(applied.count(), 1);
    QCOMPARE(applied.at(0).at(0).toBool(), true);

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(iconName(), u"check3"_s);
    QCOMPARE(grid.checkedCount(0), 0);
    QCOMPARE(counter.text(), u"체크수:0"_s);

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(iconName(), u"check2"_s);
    toggle->reset();   // back to "check3", the rows stay as they are
    QCOMPARE(iconName(), u"check3"_s);
    QCOMPARE(grid.checkedCount(0), 3);

    // The two images are real, distinct pictures from the program's resources.
    const QImage check3 = tarn::CheckToggle::icon(u"check3"_s).pixmap(16, 16).toImage();
    const QImage check2 = tarn::CheckToggle::icon(u"check2"_s).pixmap(16, 16).toImage();
    QVERIFY(!check3.isNull());
    QVERIFY(!check2.isNull());
    QVERIFY(check3 != check2);
    QCOMPARE(button.icon().pixmap(16, 16).toImage(), check3);
}

void GridConventionsTest::removeCheckedRowsKeepsNumbers()
{
    StringGrid grid;
    load(grid, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
    grid.setCheckBoxState(0, 2, true);
    grid.setCheckBoxState(0, 3, true);
    QCOMPARE(tarn::GridListRemoveRow(grid), 2);
    QCOMPARE(column(grid, 0), (QStringList{u"1"_s, u"4"_s, u"5"_s}));
    QCOMPARE(column(grid, 1), (QStringList{u"a"_s, u"d"_s, u"e"_s}));
    QCOMPARE(grid.checkedCount(0), 0);
    QVERIFY(grid.hasCheckBox(0, 3));
    // Nothing checked: nothing removed.
    QCOMPARE(tarn::GridListRemoveRow(grid), 0);
    QCOMPARE(grid.rowCount(), 4);
}

void GridConventionsTest::appendOrFill()
{
    StringGrid grid;
    load(grid, {u"a"_s, QString(), u"c"_s, QString()});
    // The last row's column 1 is empty: the first row with an empty column 1 is filled.
    QCOMPARE(tarn::appendOrFill(grid), 2);
    grid.setCells(1, 2, u"b"_s);
    QCOMPARE(tarn::appendOrFill(grid), 4);
    grid.setCells(1, 4, u"d"_s);
    // Now the last row is in use: a numbered row with an unchecked box is appended.
    QCOMPARE(tarn::appendOrFill(grid), 5);
    QCOMPARE(grid.rowCount(), 6);
    QCOMPARE(grid.cells(0, 5), u"5"_s);
    QVERIFY(grid.hasCheckBox(0, 5));
    QVERIFY(!grid.getCheckBoxState(0, 5));
    QCOMPARE(grid.alignment(0, 5), Qt::AlignLeft);
    // An unused appended row is filled next time rather than appending another.
    QCOMPARE(tarn::appendOrFill(grid), 5);

    // A grid with only its header row appends, whatever its header says.
    StringGrid empty;
    empty.setColCount(3);
    QCOMPARE(tarn::appendOrFill(empty), 1);
    QCOMPARE(empty.cells(0, 1), u"1"_s);
}

void GridConventionsTest::appendNumberedRow()
{
    StringGrid grid;
    load(grid, {u"a"_s, u"b"_s});
    const int totals = grid.addRow();
    grid.setCells(1, totals, u"재료비"_s);
    // Rows from the search panel go below everything, totals row included, with a checked box.
    QCOMPARE(tarn::appendNumberedRow(grid, true), 4);
    QCOMPARE(grid.cells(0, 4), u"4"_s);
    QVERIFY(grid.getCheckBoxState(0, 4));
    QVERIFY(!grid.hasCheckBox(0, totals));
}

void GridConventionsTest::gridLooks()
{
    StringGrid bom;
    bom.setColCount(19);
    bom.setRowCount(3);
    bom.setCells(9, 2, u"재료비"_s);
    tarn::useBoardBomLook(bom);
    QVERIFY(bom.isTotalsRow(2));
    QVERIFY(!bom.isTotalsRow(1));
    QVERIFY(bom.model()->index(1, 0).data(tarn::StringGridModel::BoldRole).toBool());
    QVERIFY(bom.drawRules().custom);
    QCOMPARE(bom.drawRules().strikeColumn, 8);
    QCOMPARE(bom.drawRules().centred, (QList<int>{1, 8}));
    QCOMPARE(bom.drawRules().right, (QList<int>{9, 10, 11, 12, 13, 14}));

    StringGrid product;
    product.setColCount(13);
    product.setRowCount(3);
    product.setCells(2, 2, u"재고금액"_s);
    tarn::useProductBomLook(product);
    QVERIFY(product.model()->index(1, 5).data(tarn::StringGridModel::BoldRole).toBool());
    QVERIFY(!product.model()->index(0, 5).data(tarn::StringGridModel::BoldRole).toBool());
    QVERIFY(!product.drawRules().custom);

    StringGrid issue;
    issue.setColCount(18);
    issue.setRowCount(3);
    issue.setCells(2, 2, u"합  계"_s);
    tarn::useBoardIssueLook(issue);
    QVERIFY(issue.isTotalsRow(2));
    issue.setCells(2, 2, u"합 계"_s);   // one blank is not the marker
    QVERIFY(!issue.isTotalsRow(2));
    QCOMPARE(issue.drawRules().plainColumns, (QList<int>{14}));
    QCOMPARE(issue.drawRules().right, (QList<int>{7, 8, 15}));
    QCOMPARE(issue.drawRules().strikeColumn, -1);
}

void GridConventionsTest::sortEdgeCases_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("single row") << QStringList{u"b"_s} << true << QStringList{u"b"_s};
    QTest::newRow("separators removed") << QStringList{u"1,200"_s, u"950"_s} << true
                                        << QStringList{u"950"_s, u"1,200"_s};
    QTest::newRow("separators removed, descending") << QStringList{u"950"_s, u"1,200"_s, u"12"_s} << false
                                                    << QStringList{u"1,200"_s, u"950"_s, u"12"_s};
    QTest::newRow("capital before small") << QStringList{u"a"_s, u"B"_s} << true << QStringList{u"B"_s, u"a"_s};
    QTest::newRow("code units, descending") << QStringList{u"B"_s, u"가"_s, u"a"_s} << false
                                            << QStringList{u"가"_s, u"a"_s, u"B"_s};
    // U+1D400 is stored as surrogates 0xD835 0xDC00, below U+FF5A in code-unit order.
    QTest::newRow("surrogates by code unit") << QStringList{u"ｚ"_s, u"𝐀"_s} << true
                                             << QStringList{u"𝐀"_s, u"ｚ"_s};
    QTest::newRow("words count as 0") << QStringList{u"5"_s, u"xyz"_s, u"-3"_s, u"abc"_s} << true
                                      << QStringList{u"-3"_s, u"abc"_s, u"xyz"_s, u"5"_s};
    QTest::newRow("zeros compare as text") << QStringList{u"0.0"_s, u"0"_s, QString(), u"-0"_s} << true
                                           << QStringList{QString(), u"-0"_s, u"0"_s, u"0.0"_s};
    QTest::newRow("numbers with decimals") << QStringList{u"1.5"_s, u"1.25"_s, u"-1,000.5"_s, u"1e2"_s} << true
                                           << QStringList{u"-1,000.5"_s, u"1.25"_s, u"1.5"_s, u"1e2"_s};
    // 16777217 and 16777216 are one value in 32 bits: a tie.
    QTest::newRow("32-bit comparison") << QStringList{u"16777217"_s, u"16777216"_s} << true
                                       << QStringList{u"16777217"_s, u"16777216"_s};
    QTest::newRow("already sorted") << QStringList{u"1"_s, u"2"_s, u"3"_s} << true
                                    << QStringList{u"1"_s, u"2"_s, u"3"_s};
}

void GridConventionsTest::sortEdgeCases()
{
    QFETCH(QStringList, values);
    QFETCH(bool, ascending);
    QFETCH(QStringList, sorted);
    StringGrid grid;
    load(grid, values);
    tarn::SortColumn(1, ascending, grid);
    QCOMPARE(column(grid, 1), sorted);
    QCOMPARE(grid.cells(1, 0), u"값"_s);   // the header row never moves
}

void GridConventionsTest::sortKeepsTheOrderOfEqualValues()
{
    // 3, 2, 2, 1 ascending: the exchange loop ended with the two 2s exchanged; they keep their order now.
    StringGrid grid;
    load(grid, {u"3"_s, u"2"_s, u"2"_s, u"1"_s});
    tarn::SortColumn(1, true, grid);
    QCOMPARE(column(grid, 2), (QStringList{u"r4"_s, u"r2"_s, u"r3"_s, u"r1"_s}));
    tarn::SortColumn(1, false, grid);
    QCOMPARE(column(grid, 2), (QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s}));

    // A sort by one column and then by another orders by both: the second column decides, the first among
    // equal values of the second. Values written differently but equal as numbers ("1,000", "1000") are equal.
    StringGrid two;
    two.setColCount(4);
    const QStringList first{u"b"_s, u"a"_s, u"c"_s, u"a"_s, u"b"_s, u"c"_s, u"a"_s};
    const QStringList second{u"1,000"_s, u"5"_s, u"5"_s, u"1000"_s, u"5"_s, u"1000"_s, u"0"_s};
    tarn::BOMGridWidth(two, int(first.size()) + 1);
    for (int r = 1; r <= first.size(); ++r) {
        two.setCells(1, r, first[r - 1]);
        two.setCells(2, r, second[r - 1]);
        two.setCells(3, r, u"r%1"_s.arg(r));
    }
    tarn::SortColumn(1, true, two);
    tarn::SortColumn(2, false, two);
    QCOMPARE(column(two, 2), (QStringList{u"1000"_s, u"1,000"_s, u"1000"_s, u"5"_s, u"5"_s, u"5"_s, u"0"_s}));
    QCOMPARE(column(two, 1), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"a"_s, u"b"_s, u"c"_s, u"a"_s}));
    QCOMPARE(column(two, 3), (QStringList{u"r4"_s, u"r1"_s, u"r6"_s, u"r2"_s, u"r5"_s, u"r3"_s, u"r7"_s}));

    // A totals row keeps its place (wherever it stands) and takes no part.
    StringGrid withTotals;
    load(withTotals, {u"5"_s, u"1"_s});
    withTotals.setTotalsMarker(2, u"재료비"_s);
    const int totals = withTotals.addRow();
    withTotals.setCells(1, totals, u"3"_s);
    withTotals.setCells(2, totals, u"재료비"_s);
    const int below = tarn::appendNumberedRow(withTotals, true);
    withTotals.setCells(1, below, u"0"_s);
    withTotals.setCells(2, below, u"new"_s);
    tarn::SortColumn(1, true, withTotals);
    QCOMPARE(column(withTotals, 2), (QStringList{u"new"_s, u"r2"_s, u"재료비"_s, u"r1"_s}));
    QVERIFY(withTotals.getCheckBoxState(0, 1));   // the tick went with "new"
    tarn::SortColumn(1, false, withTotals);
    QCOMPARE(column(withTotals, 2), (QStringList{u"r1"_s, u"r2"_s, u"재료비"_s, u"new"_s}));
    QVERIFY(!withTotals.hasCheckBox(0, 3));
    // A totals row and a single data row: nothing to sort.
    StringGrid one;
    load(one, {u"2"_s});
    one.setTotalsMarker(2, u"재료비"_s);
    one.setCells(2, one.addRow(), u"재료비"_s);
    tarn::SortColumn(1, false, one);
    QCOMPARE(column(one, 2), (QStringList{u"r1"_s, u"재료비"_s}));

    // A column outside the grid changes nothing.
    tarn::SortColumn(7, true, withTotals);
    QCOMPARE(column(withTotals, 2), (QStringList{u"r1"_s, u"r2"_s, u"재료비"_s, u"new"_s}));
}

void GridConventionsTest::sortMovesWholeRows()
{
    StringGrid grid;
    load(grid, {u"30"_s, u"10"_s, u"20"_s, u"40"_s});
    grid.setCheckBoxState(0, 1, true);
    grid.setCheckBoxState(0, 3, true);
    grid.setAlignment(1, 2, Qt::AlignRight);
    grid.setRowKey(1, u"k30"_s);
    grid.setNumber(1, 4, 40.4, u"#,##0"_s);
    tarn::SortColumn(1, true, grid);
    QCOMPARE(column(grid, 1), (QStringList{u"10"_s, u"20"_s, u"30"_s, u"40"_s}));
    QCOMPARE(column(grid, 0), (QStringList{u"2"_s, u"3"_s, u"1"_s, u"4"_s}));   // numbers travelled
    // So did the ticks (rows 30 and 20), the alignment, the key and the number behind a text.
    QVERIFY(!grid.getCheckBoxState(0, 1));
    QVERIFY(grid.getCheckBoxState(0, 2));
    QVERIFY(grid.getCheckBoxState(0, 3));
    QVERIFY(!grid.getCheckBoxState(0, 4));
    QCOMPARE(grid.alignment(1, 1), Qt::AlignRight);
    QCOMPARE(grid.alignment(1, 2), Qt::AlignLeft);
    QCOMPARE(grid.rowKey(3), QVariant(u"k30"_s));
    QCOMPARE(grid.number(1, 4), 40.4);
}

void GridConventionsTest::sortMatchesTheLiteralLoop_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("pool");   // how many of the values are used: few = many ties
    // Numbers with and without separators, equal numbers written differently, zeros, words (counting as 0),
    // Korean, case, blanks and an empty cell.
    const QStringList mixed{
        u"1"_s, u"1,200"_s, u"950"_s, u"0"_s, u"abc"_s, u"B"_s, u"a"_s, QString(), u"1200"_s, u"-5"_s,
        u"가나"_s, u"3.5"_s, u"0.0"_s, u"1,2,0,0"_s, u" 7"_s, u"7"_s, u"1e3"_s, u"1000"_s, u"-0"_s, u"ㄱ"_s,
        u"Abc"_s, u"9"_s, u"10"_s, u"-5.0"_s, u"12abc"_s, u"𝐀"_s, u"ｚ"_s, u"0.1"_s, u".1"_s, u"2"_s};
    // The kinds of column the grids hold: amounts and quantities as formatted, names and codes, dates.
    const QStringList numbers{u"1,234.5"_s, u"1234.5"_s, u"0"_s, u"0.062"_s, u"-40"_s, u"12,000"_s, u"950"_s,
                              u"0.04"_s, u"7"_s, u"1,234.567"_s, u"100"_s, u"3.5"_s, u"-0.5"_s, u"16,777,217"_s,
                              u"16777216"_s};
    const QStringList texts{u"저항"_s, u"콘덴서"_s, u"IC"_s, u"ic"_s, u"LED 3mm"_s, u"LED"_s, QString(),
                            u"RC0402FR-0710KL"_s, u"GRM155R71C104KA88D"_s, u"R10"_s, u"0402"_s, u"10k"_s, u"ㄱ"_s,
                            u"커넥터 2P"_s, u" 공백"_s};
    const QStringList dates{u"2024-01-31"_s, u"2024-01-31 09:30:00"_s, u"2023-12-01"_s, QString(),
                            u"2024-02-29"_s, u"2024-01-09"_s, u"2025-07-15 18:00:00"_s, u"2024-1-31"_s};
    const std::pair<const char*, QStringList> kinds[] = {
        {"mixed", mixed}, {"numbers", numbers}, {"texts", texts}, {"dates", dates}};
    for (const auto& [name, values] : kinds) {
        for (quint32 seed : {1u, 2u, 3u}) {
            for (bool asc : {true, false}) {
                QTest::addRow("%s seed %u %s few values", name, seed, asc ? "asc" : "desc")
                    << seed << 120 << asc << values << 4;
                QTest::addRow("%s seed %u %s all values", name, seed, asc ? "asc" : "desc")
                    << seed << 200 << asc << values << int(values.size());
            }
        }
    }
    QTest::newRow("two rows tie") << 7u << 2 << true << mixed << 1;
    QTest::newRow("three rows") << 8u << 3 << false << mixed << 2;
}

void GridConventionsTest::sortMatchesTheLiteralLoop()
{
    QFETCH(quint32, seed);
    QFETCH(int, rows);
    QFETCH(bool, ascending);
    QFETCH(QStringList, values);
    QFETCH(int, pool);
    QRandomGenerator rng(seed);
    QStringList column1;
    for (int i = 0; i < rows; ++i)
        column1 << values[int(rng.bounded(quint32(pool)))];

    StringGrid grid;
    grid.setColCount(5);
    tarn::BOMGridWidth(grid, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        grid.setCells(1, r, column1[r - 1]);
        grid.setCells(2, r, u"row %1"_s.arg(r));
        grid.setCells(3, r, values[int(rng.bounded(quint32(values.size())))]);
        grid.setCheckBoxState(0, r, rng.bounded(2) == 1);
    }
    // The tick of each row is recorded in a column of its own, so the literal sort carries it along.
    for (int r = 1; r <= rows; ++r)
        grid.setCells(4, r, grid.getCheckBoxState(0, r) ? u"v"_s : QString());

    // The order of the values is the exchange sort's; rows with equal values keep the order they had.
    auto check = [&](int col, bool asc) {
        Table literal = snapshot(grid);
        literalSortColumn(col, asc, literal);
        const Table before = snapshot(grid);
        tarn::SortColumn(col, asc, grid);
        const Table after = snapshot(grid);
        QCOMPARE(after.size(), literal.size());
        for (qsizetype p = 0; p < after.size(); ++p)
            QVERIFY2(sameKey(after[p][col], literal[p][col]),
                     qPrintable(u"position %1: %2 vs %3"_s.arg(p).arg(after[p][col], literal[p][col])));
        QCOMPARE(stableSorted(before, col, asc), after);
        for (int r = 1; r <= rows; ++r)
            QCOMPARE(grid.getCheckBoxState(0, r), !grid.cells(4, r).isEmpty());
    };
    check(1, ascending);
    // And once more on the result, by another column, in the other direction.
    check(3, !ascending);
}

void GridConventionsTest::headerClicksShareTheWindowFlag()
{
    QWidget window;
    bool sortFlag = false;   // the window's _Grid_Sort_flg
    auto* first = new StringGrid(&window);
    auto* second = new StringGrid(&window);
    first->setGeometry(0, 0, 400, 200);
    second->setGeometry(0, 220, 400, 200);
    load(*first, {u"b"_s, u"c"_s, u"a"_s});
    load(*second, {u"2"_s, u"3"_s, u"1"_s});
    tarn::enableHeaderSort(*first, sortFlag);
    tarn::enableHeaderSort(*second, sortFlag);
    window.resize(400, 440);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto clickHeader = [](StringGrid* grid, int col) {
        QHeaderView* h = grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
    };
    clickHeader(first, 1);   // first click in the window: ascending
    QVERIFY(sortFlag);
    QCOMPARE(column(*first, 1), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    clickHeader(second, 1);  // the next click, in any grid of the window, reverses
    QVERIFY(!sortFlag);
    QCOMPARE(column(*second, 1), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    clickHeader(first, 1);
    QCOMPARE(column(*first, 1), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    clickHeader(first, 1);
    QCOMPARE(column(*first, 1), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    QCOMPARE(column(*first, 0), (QStringList{u"2"_s, u"1"_s, u"3"_s}));

    // A click on a data row sorts nothing.
    const bool before = sortFlag;
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {},
                      first->visualRect(first->model()->index(0, 1)).center());
    QCOMPARE(sortFlag, before);
    QCOMPARE(column(*first, 1), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
}

QTEST_MAIN(GridConventionsTest)
#include "GridConventionsTest.moc"
