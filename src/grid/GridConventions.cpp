/*
 * Implements the row habits shared by the work windows' grids on top of StringGrid: numbering rows
 * with a box in column 0, checking or unchecking all boxes, removing ticked rows, choosing the row
 * a search entry goes to, setting the totals marker and draw rules of three particular grids, and
 * the header-click sort. Every routine treats row 0 as the header and works on data rows 1 …
 * rowCount() − 1. CheckToggle keeps one flag, the direction of its next click, applies it through
 * GridChcekChange and then swaps the button's icon. The sort collects the rows other than the
 * totals row, orders their texts with sortOrder and hands a full row permutation to permuteRows,
 * so every row's state moves with it.
 */
#include "grid/GridConventions.h"

#include "grid/StringGrid.h"
#include "platform/Formats.h"
#include "platform/SortOrder.h"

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
    // The number is the row's index at the time of the call; rows moved later keep the text they
    // had until they are numbered again.
    grid.setCells(col, row, QString::number(row));
    grid.setAlignment(col, row, Qt::AlignLeft);
    grid.addCheckBox(col, row, checked);
}

void BOMGridWidth(StringGrid& grid, int rowCount)
{
    // The row count is set first so the loop runs to the new count; every data row, old or new, is
    // then numbered from 1.
    grid.setRowCount(rowCount);
    for (int r = 1; r < grid.rowCount(); ++r)
        numberRow(grid, r);
}

void SearchGridWidth(StringGrid& grid, int rowCount)
{
    // The columns are set before the rows, so the numbering writes into a grid that already has 17
    // columns.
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
    // Rows without a box in `col` are skipped and not counted, and the totals row reports none.
    // For example, 5 data rows of which 4 have boxes: checking returns 4, unchecking returns 0.
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (!grid.hasCheckBox(col, r))
            continue;
        grid.setCheckBoxState(col, r, checked);
        // n counts the rows set by this call, not rows that were already ticked; when unchecking
        // it stays 0.
        if (checked)
            ++n;
    }
    // The label is optional; a null counter just skips the text.
    if (counter)
        counter->setText(checkCountText(n));
    return n;
}

CheckToggle::CheckToggle(QAbstractButton* button, StringGrid* grid, int col, QLabel* counter)
    : QObject(button), m_button(button), m_grid(grid), m_col(col), m_counter(counter)
{
    // A tooltip the button already has is kept.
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
    // The direction is read before show() flips it, so the call and the emitted signal both
    // describe what this click did.
    const bool checked = m_checksNext;
    const int n = GridChcekChange(*m_grid, m_col, checked, m_counter);
    // After checking, the next click unchecks, and the other way round.
    show(!checked);
    emit applied(checked, n);
}

void CheckToggle::show(bool checksNext)
{
    m_checksNext = checksNext;
    // "check3" is shown while the next click checks; the name is also stored on the button as a
    // property, so its state can be read from the button itself.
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
    // addRow returns the new row's index, which becomes both its number text and the row of its
    // box.
    const int row = grid.addRow();
    numberRow(grid, row, checked);
    return row;
}

int appendOrFill(StringGrid& grid)
{
    const int last = grid.rowCount() - 1;
    // A gap is searched for only when the last row's column 1 is empty, and the first empty row at
    // or before it is reused. Rows 1 … 5 with rows 3 and 5 empty give 3; with row 5 filled and row
    // 3 empty a row 6 is appended. A grid with only the header row (last = 0) always appends.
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
    // Column 8 decides which rows are drawn struck through.
    rules.strikeColumn = 8;
    return rules;
}

void useBoardBomLook(StringGrid& grid)
{
    // The marker text in column 9 makes that row the totals row, which is drawn bold and stays in
    // place when sorting.
    grid.setTotalsMarker(9, u"재료비"_s);
    grid.setBoldTotals(true);
    grid.setDrawRules(boardBomDrawRules());
}

void useProductBomLook(StringGrid& grid)
{
    grid.setTotalsMarker(2, u"재고금액"_s);
    grid.setBoldTotals(true);
    // Default rules have custom off, so every cell is drawn the standard way.
    grid.setDrawRules({});
}

GridDrawRules boardIssueDrawRules()
{
    GridDrawRules rules;
    rules.custom = true;
    rules.centred = {1, 9, 10, 11, 12, 13, 16};
    rules.right = {7, 8, 15};
    // Column 14 keeps the standard drawing although custom drawing is on.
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

void SortColumn(int col, bool ascending, StringGrid& grid)
{
    const int rows = grid.rowCount();
    // Fewer than 3 rows means at most one data row; a column outside the grid is ignored.
    if (rows < 3 || col < 0 || col >= grid.colCount())
        return;
    // The totals row keeps its place; the data rows sort among the other positions.
    std::vector<int> sortable;
    sortable.reserve(std::size_t(rows - 1));
    for (int r = 1; r < rows; ++r)
        if (!grid.isTotalsRow(r))
            sortable.push_back(r);
    const int n = int(sortable.size());
    // Nothing to reorder, e.g. two data rows of which one is the totals row.
    if (n < 2)
        return;

    std::vector<QString> texts(static_cast<std::size_t>(n));
    // Each key text is read once, so the comparison does not go back to the model.
    for (int i = 0; i < n; ++i)
        texts[std::size_t(i)] = grid.cells(col, sortable[std::size_t(i)]);
    // A stable sort with the exchange sort's comparison: rows with distinct keys end where the exchange loop
    // put them, rows with equal keys keep the order they had (the loop scrambled them, in n² time), so sorting
    // by a second column after a first sorts by both.
    const std::vector<int> order = sortOrder(texts, ascending);   // order[p] = data row index now at p
    std::vector<int> gridOrder(static_cast<std::size_t>(rows - 1));
    // gridOrder starts as the identity 1 … rows − 1, so the totals row maps to itself; permuteRows
    // takes gridOrder[r − 1] = the old row that becomes row r.
    std::iota(gridOrder.begin(), gridOrder.end(), 1);
    bool unchanged = true;
    for (int p = 0; p < n; ++p) {
        // Position p among the sortable rows gets the sortable row order[p]. Rows 1 … 4 with row 3
        // as totals give sortable = {1, 2, 4}; order = {2, 0, 1} yields gridOrder = {4, 1, 3, 2}:
        // row 1 gets old row 4, row 2 old row 1, row 3 stays, row 4 gets old row 2.
        gridOrder[std::size_t(sortable[std::size_t(p)] - 1)] = sortable[std::size_t(order[std::size_t(p)])];
        unchanged = unchanged && order[std::size_t(p)] == p;
    }
    // When every sortable row is already in place the grid is not touched.
    if (!unchanged)
        grid.permuteRows(gridOrder);
}

void headerClickSort(StringGrid& grid, int col, bool& windowSortFlag)
{
    // The flag flips before sorting, so a flag that starts false makes the first click sort
    // ascending and the next one descending.
    windowSortFlag = !windowSortFlag;
    // Sorting compares cell texts, so an open editor is written back first; this also covers
    // callers that do not go through the header click.
    grid.finishEditing();
    SortColumn(col, windowSortFlag, grid);
}

void enableHeaderSort(StringGrid& grid, bool& windowSortFlag)
{
    StringGrid* g = &grid;
    bool* flag = &windowSortFlag;
    // The lambda holds pointers, and the grid is the connection's context, so the connection ends
    // with the grid; the flag it points to must stay alive as long as the grid does.
    QObject::connect(g, &StringGrid::headerClicked, g, [g, flag](int col) { headerClickSort(*g, col, *flag); });
}

} // namespace tarn
