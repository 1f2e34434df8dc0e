#pragma once

#include "grid/CellAllocator.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarn {

// The cell store behind StringGrid. Everything public here speaks in grid coordinates: row 0 is the fixed
// header row, data rows are 1 … rowCount() − 1. Towards Qt the model shows only the data rows (model row =
// grid row − 1) and serves row 0 as the horizontal header, so the header never scrolls away and the row
// numbers windows use stay those of the grid.
//
// Texts live in one flat row-major vector, so a load of tens of thousands of rows is a run of plain string
// assignments. Text changes are announced to the views coalesced: the touched rectangle is collected and one
// dataChanged is sent when control returns to the event loop (or earlier, before any change of shape).
//
// The stores keep rows where they were written; a table of row positions says which stored row each grid row
// shows, so a sort of 100,000 rows reorders 100,000 numbers instead of moving two million cells. A change of
// shape that drops rows puts the stored rows back in grid order first.
//
// Each data row also carries its own state, which moves with the row whenever rows move (insert, remove, sort):
// the check boxes and alignment of its cells, a key (the stored record the row shows; none for a new row) and
// the exact numbers behind formatted number texts. Replacing a cell's text drops the number behind it.
// A totals row (marker text in the marker column) never shows a check box, whatever its cells hold.
class StringGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Extra roles for the delegate.
    enum Role {
        BoldRole = Qt::UserRole + 1,   // the row is the totals row of a grid that draws it bold
        TotalsRowRole,                 // the row carries the totals marker
    };

    explicit StringGridModel(QObject* parent = nullptr);

    // --- grid API -----------------------------------------------------------------------------------------
    int gridRowCount() const { return m_rows; }
    int gridColCount() const { return m_cols; }
    void setGridRowCount(int rows);   // at least 1 (the header row); dropped rows lose texts and boxes
    void setGridColCount(int cols);   // at least 1

    const QString& cell(int col, int row) const;   // empty text outside the grid
    void setCell(int col, int row, const QString& text);

    // Empties every text and removes every check box and alignment; the shape stays.
    void clearAll();

    int appendRow();                              // returns the new row's number
    void insertGridRow(int row);                  // an empty row before `row` (1 … rowCount)
    void removeGridRow(int row);                  // data rows only; the row's boxes go with it
    // Removes every data row for which `pred(row)` holds, keeping the order of the rest. Returns how many.
    int removeGridRowsIf(const std::function<bool(int row)>& pred);

    // Rearranges the data rows so that row r becomes the row that was row order[r − 1] (order holds the data
    // row numbers 1 … rowCount − 1 in their new order). Whole rows move: texts, boxes, alignment, key, numbers.
    void permuteRows(const std::vector<int>& order);

    // --- row state ---------------------------------------------------------------------------------------
    // The key of the stored record a row shows; an invalid QVariant for a new row.
    void setRowKey(int row, const QVariant& key);
    QVariant rowKey(int row) const;
    // The exact number behind a cell's formatted text; nullopt when none was set (or the text changed since).
    void setCellValue(int col, int row, double value);
    std::optional<double> cellValue(int col, int row) const;

    bool hasCheckBox(int col, int row) const;   // false on a totals row
    void addCheckBox(int col, int row, bool checked);
    void removeCheckBox(int col, int row);
    bool checkBoxState(int col, int row) const;          // false when there is no box
    void setCheckBoxState(int col, int row, bool checked); // no effect when there is no box

    Qt::Alignment alignment(int col, int row) const;     // horizontal part; Qt::AlignLeft by default
    void setAlignment(int col, int row, Qt::Alignment horizontal);

    // The totals row of a grid is recognised by a marker text in a fixed column (-1: the grid has none).
    void setTotalsMarker(int col, const QString& text);
    bool isTotalsRow(int row) const;
    void setBoldTotals(bool bold);
    bool boldTotals() const { return m_boldTotals; }

    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    // Columns the user cannot type into in an editable grid (shown from elsewhere, never saved from the cell).
    void setReadOnlyColumns(QList<int> cols) { m_readOnlyCols = std::move(cols); }
    const QList<int>& readOnlyColumns() const { return m_readOnlyCols; }

    // Sends the pending dataChanged at once (normally done on return to the event loop).
    void flushChanges();

    // --- QAbstractItemModel ------------------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The user changed a cell text through an editor (grid coordinates).
    void cellEdited(int col, int row);
    // The user toggled a check box (grid coordinates); programmatic changes do not signal.
    void checkBoxClicked(int col, int row, bool checked);

private:
    enum : std::uint8_t {
        BoxMask = 0x03, BoxNone = 0x00, BoxOff = 0x01, BoxOn = 0x02,
        AlignMask = 0x0C, AlignDefault = 0x00, AlignLeft = 0x04, AlignCenter = 0x08, AlignRight = 0x0C,
    };

    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }
    // Index of a cell in the per-cell stores: the stored row the grid row shows, then the column.
    std::size_t at(int col, int row) const
    {
        return std::size_t(m_stored[std::size_t(row)]) * std::size_t(m_cols) + std::size_t(col);
    }
    // Puts the stored rows in grid order (row r stored at r), for the changes of shape that drop rows.
    void storeInGridOrder();
    // Removes stored row `stored` from every store; the positions of the rows stored after it move up.
    void eraseStoredRow(int stored);
    void markDirty(int col, int row);
    void scheduleFlush();

    int m_rows = 1;
    int m_cols = 1;
    template <class T>
    using CellStore = std::vector<T, CellAllocator<T>>;
    CellStore<QString> m_text;
    CellStore<std::uint8_t> m_flags;
    std::vector<QVariant> m_keys;     // one per stored row (row 0 unused)
    CellStore<double> m_values;       // one per cell, NaN for none; empty until a first value is set
    std::vector<int> m_stored;        // for each grid row, the stored row it shows; m_stored[0] == 0

    void dropValue(int col, int row);

    QList<int> m_readOnlyCols;
    int m_markerCol = -1;
    QString m_markerText;
    bool m_boldTotals = false;
    bool m_editable = true;

    // Pending change rectangle in grid coordinates; m_dirtyTop > m_dirtyBottom when nothing is pending.
    int m_dirtyTop = 1, m_dirtyBottom = 0, m_dirtyLeft = 0, m_dirtyRight = -1;
    int m_headerLeft = 0, m_headerRight = -1;
    bool m_flushScheduled = false;
};

} // namespace tarn
