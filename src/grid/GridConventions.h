#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QLabel;

namespace tarn {

class StringGrid;
struct GridDrawRules;

// The conventions every work window's grids share: numbered rows with a check box, check all, removing
// checked rows, append-or-fill, and the header-click sort.

// --- numbering ---------------------------------------------------------------------------------------------

// Writes the row's number into `col`, left-aligned, with a check box in the given state.
void numberRow(StringGrid& grid, int row, bool checked = false, int col = 0);
// Sets the row count to `rowCount` and numbers every data row with an unchecked box in column 0; the other
// texts of the remaining rows stay.
void BOMGridWidth(StringGrid& grid, int rowCount);
// The search grid's numbering: 17 columns, then as BOMGridWidth.
void SearchGridWidth(StringGrid& grid, int rowCount);

// --- checking ---------------------------------------------------------------------------------------------

// "체크수:" + n, the text of the board window's counter label.
QString checkCountText(int n);
// Sets the box of `col` in every data row that has one; returns how many rows are checked by it (0 when
// unchecking) and, given a counter label, shows that number there.
int GridChcekChange(StringGrid& grid, int col, bool checked, QLabel* counter = nullptr);

// The check-all toggle: while its icon is "check3" a click checks every row and shows "check2"; while it is
// "check2" a click unchecks every row and shows "check3". The button's "iconName" property names the image
// on show. Owned by the button.
class CheckToggle : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kIconProperty = "iconName";

    CheckToggle(QAbstractButton* button, StringGrid* grid, int col = 0, QLabel* counter = nullptr);

    // True while the next click checks every row (icon "check3").
    bool checksNext() const { return m_checksNext; }
    // Back to "check3" without touching the grid.
    void reset();

    static QIcon icon(const QString& name);   // "check2" or "check3"

signals:
    void applied(bool checked, int count);

private:
    void click();
    void show(bool checksNext);

    QAbstractButton* m_button;
    QPointer<StringGrid> m_grid;
    int m_col;
    QPointer<QLabel> m_counter;
    bool m_checksNext = true;
};

// --- removing and adding rows -----------------------------------------------------------------------------

// Removes every data row whose column-0 box is checked; the remaining rows keep their numbers.
int GridListRemoveRow(StringGrid& grid);

// Appends a row, numbers it (its row index in column 0, left-aligned) with a box in the given state.
int appendNumberedRow(StringGrid& grid, bool checked = false);

// The row that receives an entry from the search panel: when column 1 of the last row is not empty a new
// numbered row with an unchecked box is appended; otherwise the first data row whose column 1 is empty.
int appendOrFill(StringGrid& grid);

// --- looks of particular grids -------------------------------------------------------------------------

// Board BOM grid: totals row marked "재료비" in column 9, drawn bold; custom drawing with columns 1 and 8
// centred, 9 … 14 right-aligned, and rows whose quantity (column 8) is not a whole number other than 0 struck
// through in grey.
GridDrawRules boardBomDrawRules();
void useBoardBomLook(StringGrid& grid);
// Product BOM grid: totals row marked "재고금액" in column 2, drawn bold; standard drawing.
void useProductBomLook(StringGrid& grid);
// Board issue-request grid: totals row marked "합  계" in column 2, drawn bold; custom drawing with columns
// 1, 9 … 13 and 16 centred, 7, 8 and 15 right-aligned, column 14 (its completion box) left to the standard drawing.
GridDrawRules boardIssueDrawRules();
void useBoardIssueLook(StringGrid& grid);

// --- sorting ---------------------------------------------------------------------------------------------

// Sorts the data rows by column `col` with the comparison of the original plain exchange sort, but stably:
// rows whose cells compare equal keep their order (the exchange sort scrambled them). Cells compare as
// 32-bit numbers after removing every ","; when both are 0 the comma-free texts compare by UTF-16 code
// units. Whole rows move with all their state (row numbers, ticks, keys, the numbers behind the texts), so a
// tick stays on the row the user ticked. A totals row keeps its position and takes no part. A grid with fewer than two rows to sort is left as it is.
void SortColumn(int col, bool ascending, StringGrid& grid);

// The header click of a sorting grid: flips the window's direction flag, then sorts ascending when it is now
// true and descending when false.
void headerClickSort(StringGrid& grid, int col, bool& windowSortFlag);
// Connects the grid's header clicks to headerClickSort with the window's flag (which must outlive the grid).
void enableHeaderSort(StringGrid& grid, bool& windowSortFlag);

} // namespace tarn
