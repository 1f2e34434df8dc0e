#pragma once

#include "platform/Formats.h"

#include <QList>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <optional>
#include <vector>

namespace tarn {

class StringGridModel;
class StringGridDelegate;

// How a grid paints its data cells. The standard look draws every cell with its own alignment; a grid with
// custom drawing paints the data cells of columns other than 0 itself: the text moved 2 px right and 4 px down,
// one line, aligned by the column lists below (left when listed in neither).
struct GridDrawRules
{
    bool custom = false;
    QList<int> centred;
    QList<int> right;
    QList<int> plainColumns;    // left to the standard drawing even when custom drawing is on
    // >= 0: every data row except the totals row whose cell in this column is not a whole number other than 0
    // is drawn struck through in grey (0x808080); the other rows in black.
    int strikeColumn = -1;
};

// The editable string grid of the work windows. Row 0 is the fixed header row (shown as the column header,
// so it never scrolls), data rows are 1 … rowCount() − 1, there is no fixed column. Columns and rows are
// addressed in that order everywhere: cells(col, row).
//
// Bulk loads: set the row count once, then write the cells; views are told about text changes once per
// return to the event loop, so filling tens of thousands of rows costs little more than the assignments.
//
// Row state. A data row carries, besides its texts, state that travels with it whenever rows move (insertRow,
// removeRow, removeCheckedRows, permuteRows and so the header-click sort):
//   - its check boxes (and the alignment of its cells): a tick stays with the row the user ticked;
//   - a key: which stored record the row shows (setRowKey at load: a record number, a code, a list of
//     values …); a row without a key is a new row that is not stored yet (isStoredRow);
//   - the exact numbers behind formatted texts (setNumber writes the text with a picture and keeps the value;
//     number() reads it back, or reads the text by the grid conventions when the cell holds none). Any new
//     text in a cell, typed or set, drops the number behind it.
// The totals row (setTotalsMarker) never shows or reports a check box, so it is never counted, checked,
// saved or removed as a ticked row; the header-click sort leaves it where it is.
class StringGrid : public QTableView
{
    Q_OBJECT

public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    // --- texts and shape ----------------------------------------------------------------------------------
    QString cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);

    int rowCount() const;
    void setRowCount(int rows);   // at least 1; rows beyond the new count are dropped with their boxes
    int colCount() const;
    void setColCount(int cols);   // at least 1

    void clear();                 // every text, check box and alignment; keeps the row and column counts
    int addRow();                 // appends an empty row and returns its number
    void insertRow(int row);      // an empty row before `row`
    void removeRow(int row);      // a data row with its check boxes and alignment; rows below move up
    // Removes every data row whose check box in `col` is set (rows move up, nothing is renumbered).
    int removeCheckedRows(int col = 0);
    // Rearranges the data rows: row r becomes the row that was row order[r − 1], with all its state.
    void permuteRows(const std::vector<int>& order);

    // --- row state (see above) ------------------------------------------------------------------------------
    void setRowKey(int row, const QVariant& key);
    QVariant rowKey(int row) const;            // invalid for a new row
    bool isStoredRow(int row) const { return rowKey(row).isValid(); }
    // Writes formatFloat(picture, value) into the cell and keeps `value` behind it.
    void setNumber(int col, int row, double value, const QString& picture);
    // A text as it came from the database (or another exact source) with the exact value it stands for.
    void setNumberText(int col, int row, const QString& text, double value);
    // The number behind the cell, else its text with every "," removed (0 when it is not a number). For showing
    // and computing on screen; a save reads savedNumber.
    double number(int col, int row) const;
    // Whether the cell still holds the text setNumber/setNumberText wrote: false once anyone typed into it.
    bool hasNumber(int col, int row) const;

    // --- saving numbers ----------------------------------------------------------------------------------------
    // What a save binds for a number cell. While the cell shows the text put there with its value, that exact
    // value (a loaded 0.0625 shown as "0.063" is saved as 0.0625); once the user typed into it, the typed text
    // read by parseTypedNumber. An empty typed cell gives nothing. Never the formatted text read back.
    // The rule applies to typed text only: an untouched cell is what is stored, and saving it again keeps it
    // (a stored stock of 1.5 in a whole-number column does not block saving the rest of its row).
    struct SavedNumber
    {
        bool ok = true;                 // false: the typed text is refused for `fault`
        std::optional<double> value;    // nothing for an empty cell
        NumberFault fault = NumberFault::None;
    };
    SavedNumber savedNumber(int col, int row, NumberRule rule) const;
    SavedNumber savedNumber(int col, int row, bool whole = false) const { return savedNumber(col, row, NumberRule{whole, false}); }
    // The value of savedNumber, or an Error naming the cell (refusedNumberText) when the text is refused or,
    // unless `emptyAllowed`, is empty. An allowed empty cell gives nothing (NULL).
    std::optional<double> numberToSave(int col, int row, NumberRule rule, bool emptyAllowed = true) const;
    std::optional<double> numberToSave(int col, int row, bool whole = false, bool emptyAllowed = true) const
    {
        return numberToSave(col, row, NumberRule{whole, false}, emptyAllowed);
    }
    // "[소요량] 3행: [abc]은(는) 숫자가 아닙니다.": how a refused number cell is named (its header, its row).
    QString notANumberText(int col, int row) const { return refusedNumberText(col, row, NumberFault::NotANumber); }
    // The same with the reason: "[수량] 3행: [2.5]은(는) 정수가 아닙니다. 이 열에는 정수만 입력할 수 있습니다."
    QString refusedNumberText(int col, int row, NumberFault fault) const;

    // --- check boxes (they belong to their row; a totals row has none) ------------------------------------
    void addCheckBox(int col, int row, bool checked = false);
    void removeCheckBox(int col, int row);
    bool hasCheckBox(int col, int row) const;
    void setCheckBoxState(int col, int row, bool checked);   // no effect on a cell without a box
    bool getCheckBoxState(int col, int row) const;
    int checkedCount(int col = 0) const;                     // data rows whose box in `col` is set

    // --- look ---------------------------------------------------------------------------------------------
    void setAlignment(int col, int row, Qt::Alignment horizontal);
    Qt::Alignment alignment(int col, int row) const;

    // The totals row is recognised by `text` in column `col` (col < 0: none).
    void setTotalsMarker(int col, const QString& text);
    bool isTotalsRow(int row) const;
    void setBoldTotals(bool bold);      // draw the totals row bold, every other row normal

    void setDrawRules(const GridDrawRules& rules);
    const GridDrawRules& drawRules() const { return m_rules; }

    void setFontSize(int points);
    int fontSize() const;
    void setDefaultRowHeight(int pixels);   // every row, the header row included
    int defaultRowHeight() const;

    int colWidth(int col) const;            // pixels
    void setColWidth(int col, int pixels);

    // --- editing and cursor -------------------------------------------------------------------------------
    void setEditable(bool editable);
    bool isEditable() const;
    // Columns that stay read-only in an editable grid.
    void setReadOnlyColumns(const QList<int>& cols);

    int currentCol() const;                 // -1 when there is no current cell
    int currentRow() const;                 // grid row (>= 1), -1 when there is none
    void setCurrentCell(int col, int row);

    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Writes an open editor's text into its cell and closes the editor.
    void finishEditing();

    StringGridModel* stringModel() const { return m_model; }

signals:
    // Enter or Return on a cell; an open editor has already written its text into the cell.
    void enterPressed(int col, int row);
    void enterReleased(int col, int row);
    void headerClicked(int col);            // a click on row 0
    void headerDoubleClicked(int col);
    void cellClicked(int col, int row);     // data rows only
    void cellDoubleClicked(int col, int row);
    void checkBoxClicked(int col, int row, bool checked);   // user toggles only
    void cellEdited(int col, int row);      // the user changed a text through the editor

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class StringGridDelegate;
    void editorEnter();

    StringGridModel* m_model;
    StringGridDelegate* m_delegate;
    GridDrawRules m_rules;
    int m_rowHeight = 22;
};

} // namespace tarn
