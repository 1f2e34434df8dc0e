#include "grid/GridConventions.h"

#include "grid/StringGrid.h"
#include "platform/Formats.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn {

// --- numbering ---------------------------------------------------------------------------------------------

void numberRow(StringGrid& grid, int row, bool checked, int col)
{
    grid.setCells(col, row, QString::number(row));
    grid.setAlignment(col, row, Qt::AlignLeft);
    grid.addCheckBox(col, row, checked);
}

void BOMGridWidth(StringGrid& grid, int rowCount)
{
    grid.setRowCount(rowCount);
    for (int r = 1; r < grid.rowCount(); ++r)
        numberRow(grid, r);
}

void SearchGridWidth(StringGrid& grid, int rowCount)
{
    grid.setColCount(17);
    BOMGridWidth(grid, rowCount);
}

// --- checking ---------------------------------------------------------------------------------------------

QString checkCountText(int n)
{
    return u"체크수:"_s + QString::number(n);
}

int GridChcekChange(StringGrid& grid, int col, bool checked, QLabel* counter)
{
    int n = 0;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (!grid.hasCheckBox(col, r))
            continue;
        grid.setCheckBoxState(col, r, checked);
        if (checked)
            ++n;
    }
    if (counter)
        counter->setText(checkCountText(n));
    return n;
}

CheckToggle::CheckToggle(QAbstractButton* button, StringGrid* grid, int col, QLabel* counter)
    : QObject(button), m_button(button), m_grid(grid), m_col(col), m_counter(counter)
{
    if (m_button->toolTip().isEmpty())
        m_button->setToolTip(u"Check Or Uncheck"_s);
    show(true);
    connect(m_button, &QAbstractButton::clicked, this, &CheckToggle::click);
}

QIcon CheckToggle::icon(const QString& name)
{
    return QIcon(u":/grid/"_s + name + u".png"_s);
}

void CheckToggle::reset()
{
    show(true);
}

void CheckToggle::click()
{
    if (!m_grid)
        return;
    const bool checked = m_checksNext;
    const int n = GridChcekChange(*m_grid, m_col, checked, m_counter);
    show(!checked);
    emit applied(checked, n);
}

void CheckToggle::show(bool checksNext)
{
    m_checksNext = checksNext;
    const QString name = checksNext ? u"check3"_s : u"check2"_s;
    m_button->setIcon(icon(name));
    m_button->setProperty(kIconProperty, name);
}

// --- removing and adding rows -----------------------------------------------------------------------------

int GridListRemoveRow(StringGrid& grid)
{
    // Removing the first checked row until none is left ends with exactly the unchecked rows in their order,
    // each row taking its box along; done in one pass.
    return grid.removeCheckedRows(0);
}

int appendNumberedRow(StringGrid& grid, bool checked)
{
    const int row = grid.addRow();
    numberRow(grid, row, checked);
    return row;
}

int appendOrFill(StringGrid& grid)
{
    const int last = grid.rowCount() - 1;
    if (last >= 1 && grid.cells(1, last).isEmpty()) {
        for (int r = 1; r <= last; ++r)
            if (grid.cells(1, r).isEmpty())
                return r;
    }
    return appendNumberedRow(grid, false);
}

// --- looks of particular grids -------------------------------------------------------------------------

GridDrawRules boardBomDrawRules()
{
    GridDrawRules rules;
    rules.custom = true;
    rules.centred = {1, 8};
    rules.right = {9, 10, 11, 12, 13, 14};
    rules.strikeColumn = 8;
    return rules;
}

void useBoardBomLook(StringGrid& grid)
{
    grid.setTotalsMarker(9, u"재료비"_s);
    grid.setBoldTotals(true);
    grid.setDrawRules(boardBomDrawRules());
}

void useProductBomLook(StringGrid& grid)
{
    grid.setTotalsMarker(2, u"재고금액"_s);
    grid.setBoldTotals(true);
    grid.setDrawRules({});
}

GridDrawRules boardIssueDrawRules()
{
    GridDrawRules rules;
    rules.custom = true;
    rules.centred = {1, 9, 10, 11, 12, 13, 16};
    rules.right = {7, 8, 15};
    rules.plainColumns = {14};
    return rules;
}

void useBoardIssueLook(StringGrid& grid)
{
    grid.setTotalsMarker(2, u"합  계"_s);
    grid.setBoldTotals(true);
    grid.setDrawRules(boardIssueDrawRules());
}

// --- sorting ---------------------------------------------------------------------------------------------

namespace {

std::u16string_view units(const QString& s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())};
}

struct SortKey
{
    float number;
    QString text;   // comma-free; compared only when both numbers are 0
};

// The comparison of the exchange sort, "a before b" in ascending order. Numbers decide unless both are 0
// (words count as 0), in which case the texts decide. This is a strict weak order, so it can rank the rows.
bool keyLess(const SortKey& a, const SortKey& b)
{
    if (a.number != 0 || b.number != 0)
        return a.number < b.number;
    return units(a.text) < units(b.text);
}

} // namespace

void SortColumn(int col, bool ascending, StringGrid& grid)
{
    const int rows = grid.rowCount();
    if (rows < 3 || col < 0 || col >= grid.colCount())
        return;
    // The totals row keeps its place; the data rows sort among the other positions.
    std::vector<int> sortable;
    sortable.reserve(std::size_t(rows - 1));
    for (int r = 1; r < rows; ++r)
        if (!grid.isTotalsRow(r))
            sortable.push_back(r);
    const int n = int(sortable.size());
    if (n < 2)
        return;

    std::vector<SortKey> keys(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        QString text = withoutSeparators(grid.cells(col, sortable[std::size_t(i)]));
        keys[std::size_t(i)].number = cellToSingle(text);
        keys[std::size_t(i)].text = std::move(text);
    }

    // Equal keys share a rank, so the exchange loop below compares plain integers and still makes exactly
    // the exchanges the comparison of the texts would make.
    std::vector<int> byKey(static_cast<std::size_t>(n));
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(),
              [&](int a, int b) { return keyLess(keys[std::size_t(a)], keys[std::size_t(b)]); });
    std::vector<int> rank(static_cast<std::size_t>(n));
    int distinct = 0;
    for (int k = 0; k < n; ++k) {
        if (k > 0 && keyLess(keys[std::size_t(byKey[std::size_t(k - 1)])], keys[std::size_t(byKey[std::size_t(k)])]))
            ++distinct;
        rank[std::size_t(byKey[std::size_t(k)])] = distinct;
    }

    std::vector<int> order(static_cast<std::size_t>(n));   // order[p] = original data row index now at position p
    if (distinct == n - 1) {
        // No ties: whatever exchanges the loop makes, it ends in key order.
        for (int k = 0; k < n; ++k)
            order[std::size_t(ascending ? k : n - 1 - k)] = byKey[std::size_t(k)];
    } else {
        // The original loop: for i = 1 … count − 2, j = i + 1 … count − 1, exchange rows i and j when row i
        // compares greater (ascending) or smaller (descending). Ties make the exchange order matter, so it runs
        // as written, on rank and row packed into one word (rank above, row below; only ranks are compared).
        // Row i's entry is carried along the inner loop and stored when the pass ends.
        std::vector<std::uint64_t> cell(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            cell[std::size_t(k)] = (std::uint64_t(std::uint32_t(rank[std::size_t(k)])) << 32) | std::uint32_t(k);
        std::uint64_t* a = cell.data();
        for (int i = 0; i < n - 1; ++i) {
            std::uint64_t carried = a[i];
            std::uint32_t carriedRank = std::uint32_t(carried >> 32);
            if (ascending) {
                for (int j = i + 1; j < n; ++j) {
                    const std::uint64_t x = a[j];
                    if (carriedRank > std::uint32_t(x >> 32)) {
                        a[j] = carried;
                        carried = x;
                        carriedRank = std::uint32_t(x >> 32);
                    }
                }
            } else {
                for (int j = i + 1; j < n; ++j) {
                    const std::uint64_t x = a[j];
                    if (carriedRank < std::uint32_t(x >> 32)) {
                        a[j] = carried;
                        carried = x;
                        carriedRank = std::uint32_t(x >> 32);
                    }
                }
            }
            a[i] = carried;
        }
        for (int k = 0; k < n; ++k)
            order[std::size_t(k)] = int(std::uint32_t(a[k]));
    }

    std::vector<int> gridOrder(static_cast<std::size_t>(rows - 1));
    std::iota(gridOrder.begin(), gridOrder.end(), 1);
    bool unchanged = true;
    for (int p = 0; p < n; ++p) {
        gridOrder[std::size_t(sortable[std::size_t(p)] - 1)] = sortable[std::size_t(order[std::size_t(p)])];
        unchanged = unchanged && order[std::size_t(p)] == p;
    }
    if (!unchanged)
        grid.permuteRows(gridOrder);
}

void headerClickSort(StringGrid& grid, int col, bool& windowSortFlag)
{
    windowSortFlag = !windowSortFlag;
    grid.finishEditing();
    SortColumn(col, windowSortFlag, grid);
}

void enableHeaderSort(StringGrid& grid, bool& windowSortFlag)
{
    StringGrid* g = &grid;
    bool* flag = &windowSortFlag;
    QObject::connect(g, &StringGrid::headerClicked, g, [g, flag](int col) { headerClickSort(*g, col, *flag); });
}

} // namespace tarn
