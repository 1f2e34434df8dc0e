/*
 * Keeps a table of strings whose grid row 0 supplies the horizontal header texts, while grid rows
 * 1 and up are the model's rows 0 and up. Each cell's text, flag byte (check box and alignment
 * bits) and optional number live in row-major stores, plus one key per row. m_stored maps each
 * grid row to the row holding it in the stores, so permuteRows only rewrites the map and
 * storeInGridOrder moves data when a structural change needs it. Setter changes gather into one
 * dirty rectangle sent by a queued flush, and structural changes flush it first.
 */
#include "grid/StringGridModel.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace tarn {

namespace {
// Returned by reference for cells outside the grid, so it must outlive every caller holding the
// reference.
const QString kEmpty;
// NaN marks a cell with no numeric value; cellValue turns it into nullopt.
const double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Moves whole rows of a row-major store in place: row r (1 …) receives what row order[r − 1] held. Each cycle
// of the permutation is followed with one row held aside, so a sort of a large grid allocates one row, not a
// second copy of the whole store (on a 100,000-row grid the copy's page faults cost more than the moves).
template <class Store>
void permuteStore(Store& store, std::size_t width, const std::vector<int>& order, std::vector<char>& done)
{
    if (store.empty())
        return;
    using T = typename Store::value_type;
    // done is shared by every store of one reorder, so each call clears it before use.
    std::fill(done.begin(), done.end(), 0);
    std::vector<T> held(width);
    auto row = [&](std::size_t r) { return store.begin() + std::ptrdiff_t(r * width); };
    for (std::size_t start = 1; start <= order.size(); ++start) {
        // Rows already placed by an earlier cycle, and rows that map to themselves, are skipped.
        if (done[start] || std::size_t(order[start - 1]) == start) {
            done[start] = 1;
            continue;
        }
        // Example with order {2, 3, 1}: row 1 is held, row 2 moves to 1, row 3 moves to 2, then
        // from equals start and the held row lands in 3.
        std::move(row(start), row(start) + std::ptrdiff_t(width), held.begin());
        std::size_t to = start;
        for (;;) {
            done[to] = 1;
            const auto from = std::size_t(order[to - 1]);
            if (from == start)
                break;
            std::move(row(from), row(from) + std::ptrdiff_t(width), row(to));
            to = from;
        }
        std::move(held.begin(), held.end(), row(to));
    }
}
} // namespace

StringGridModel::StringGridModel(QObject* parent)
    : QAbstractTableModel(parent), m_text(1), m_flags(1, 0), m_keys(1), m_stored(1, 0)
{
}

void StringGridModel::storeInGridOrder()
{
    // Nothing moves when every grid row is already stored at its own index.
    bool inOrder = true;
    for (std::size_t r = 0; r < m_stored.size() && inOrder; ++r)
        inOrder = m_stored[r] == int(r);
    if (inOrder)
        return;
    // order[r − 1] is m_stored[r], so grid row r receives the stored row it shows; an empty
    // m_values is skipped by permuteStore, and keys use width 1.
    const std::vector<int> order(m_stored.begin() + 1, m_stored.end());
    std::vector<char> done(m_stored.size(), 0);
    const auto width = std::size_t(m_cols);
    permuteStore(m_text, width, order, done);
    permuteStore(m_flags, width, order, done);
    permuteStore(m_values, width, order, done);
    permuteStore(m_keys, 1, order, done);
    // The map is now the identity, which setGridRowCount and removeGridRowsIf rely on to treat
    // stored rows as grid rows.
    std::iota(m_stored.begin(), m_stored.end(), 0);
}

void StringGridModel::eraseStoredRow(int stored)
{
    // Rows are erased from every store, and every map entry above the erased stored row drops by
    // one so the remaining entries still point at their rows.
    const auto from = std::ptrdiff_t(std::size_t(stored) * std::size_t(m_cols));
    const auto to = from + m_cols;
    m_text.erase(m_text.begin() + from, m_text.begin() + to);
    m_flags.erase(m_flags.begin() + from, m_flags.begin() + to);
    if (!m_values.empty())
        m_values.erase(m_values.begin() + from, m_values.begin() + to);
    m_keys.erase(m_keys.begin() + stored);
    for (int& s : m_stored)
        if (s > stored)
            --s;
}

// --- shape --------------------------------------------------------------------------------------------------

void StringGridModel::setGridRowCount(int rows)
{
    // Row 0 is the header row, so a grid never has fewer than one row.
    rows = std::max(rows, 1);
    if (rows == m_rows)
        return;
    // Pending dirty cells are reported before the row numbering changes.
    flushChanges();
    const std::size_t newSize = std::size_t(rows) * std::size_t(m_cols);
    if (rows > m_rows) {
        // Model rows are grid rows minus one: growing from 3 to 5 grid rows inserts model rows 2
        // to 3.
        beginInsertRows({}, m_rows - 1, rows - 2);
        // the new rows are stored after every row there is
        m_text.resize(newSize);
        m_flags.resize(newSize, 0);
        m_keys.resize(std::size_t(rows));
        if (!m_values.empty())
            m_values.resize(newSize, kNoValue);
        m_stored.resize(std::size_t(rows));
        std::iota(m_stored.begin() + m_rows, m_stored.end(), m_rows);
        m_rows = rows;
        endInsertRows();
    } else {
        // Shrinking from 5 to 3 grid rows removes model rows 2 to 3.
        beginRemoveRows({}, rows - 1, m_rows - 2);
        // Truncating the stores drops the bottom grid rows only when the stores are in grid order.
        if (rows == 1)
            m_stored.resize(1);   // nothing of the data rows stays: no need to put them in order first
        else
            storeInGridOrder();
        m_text.resize(newSize);
        m_flags.resize(newSize);
        m_keys.resize(std::size_t(rows));
        if (!m_values.empty())
            m_values.resize(newSize);
        m_stored.resize(std::size_t(rows));
        m_rows = rows;
        endRemoveRows();
    }
}

void StringGridModel::setGridColCount(int cols)
{
    cols = std::max(cols, 1);
    if (cols == m_cols)
        return;
    flushChanges();
    // the new stores hold the rows in grid order
    CellStore<QString> text(std::size_t(m_rows) * std::size_t(cols));
    CellStore<std::uint8_t> flags(text.size(), 0);
    // The value store stays empty if it was empty before.
    CellStore<double> values(m_values.empty() ? 0 : text.size(), kNoValue);
    std::vector<QVariant> keys(static_cast<std::size_t>(m_rows));
    const int keep = std::min(cols, m_cols);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < keep; ++c) {
            const std::size_t to = std::size_t(r) * std::size_t(cols) + std::size_t(c);
            text[to] = std::move(m_text[at(c, r)]);
            flags[to] = m_flags[at(c, r)];
            if (!values.empty())
                values[to] = m_values[at(c, r)];
        }
        // Keys are read through the map, so the new stores hold every row in grid order.
        keys[std::size_t(r)] = std::move(m_keys[std::size_t(m_stored[std::size_t(r)])]);
    }
    // The old stores are untouched until after the begin call, so views see the old shape until
    // the swap.
    if (cols > m_cols)
        beginInsertColumns({}, m_cols, cols - 1);
    else
        beginRemoveColumns({}, cols, m_cols - 1);
    m_text = std::move(text);
    m_flags = std::move(flags);
    m_values = std::move(values);
    m_keys = std::move(keys);
    std::iota(m_stored.begin(), m_stored.end(), 0);
    const bool inserted = cols > m_cols;
    m_cols = cols;
    if (inserted)
        endInsertColumns();
    else
        endRemoveColumns();
}

// --- texts --------------------------------------------------------------------------------------------------

const QString& StringGridModel::cell(int col, int row) const
{
    // A cell outside the grid reads as an empty string instead of failing.
    return inside(col, row) ? m_text[at(col, row)] : kEmpty;
}

void StringGridModel::setCell(int col, int row, const QString& text)
{
    if (!inside(col, row)) {
        qWarning("StringGrid: cell (%d,%d) is outside the grid (%d columns, %d rows)", col, row, m_cols, m_rows);
        return;
    }
    m_text[at(col, row)] = text;
    // A new text discards any number set for the cell.
    dropValue(col, row);
    markDirty(col, row);
}

void StringGridModel::dropValue(int col, int row)
{
    if (!m_values.empty())
        m_values[at(col, row)] = kNoValue;
}

void StringGridModel::clearAll()
{
    // Shape and row map stay; clearing m_values returns to the state with no numbers allocated.
    std::fill(m_text.begin(), m_text.end(), QString());
    std::fill(m_flags.begin(), m_flags.end(), std::uint8_t(0));
    std::fill(m_keys.begin(), m_keys.end(), QVariant());
    m_values.clear();
    // Marking the corners of the header row and of the data area makes the flush cover both in
    // full.
    markDirty(0, 0);
    markDirty(m_cols - 1, 0);
    if (m_rows > 1) {
        markDirty(0, 1);
        markDirty(m_cols - 1, m_rows - 1);
    }
}

int StringGridModel::appendRow()
{
    // Returns the new last grid row: with 4 rows, the row is inserted at 4 and 4 is returned.
    insertGridRow(m_rows);
    return m_rows - 1;
}

void StringGridModel::insertGridRow(int row)
{
    // Clamped so nothing goes above the header row: 0 becomes 1, and anything past the end
    // appends.
    row = std::clamp(row, 1, m_rows);
    flushChanges();
    beginInsertRows({}, row - 1, row - 1);
    // stored after every row there is, shown at `row`
    m_text.resize(m_text.size() + std::size_t(m_cols));
    m_flags.resize(m_flags.size() + std::size_t(m_cols), 0);
    if (!m_values.empty())
        m_values.resize(m_values.size() + std::size_t(m_cols), kNoValue);
    m_keys.emplace_back();
    // Example with 4 rows inserting at 2: stored row 4 enters the map at position 2, and grid rows
    // below shift down without moving data.
    m_stored.insert(m_stored.begin() + row, m_rows);
    ++m_rows;
    endInsertRows();
}

void StringGridModel::removeGridRow(int row)
{
    // The header row and rows outside the grid are ignored.
    if (row < 1 || row >= m_rows)
        return;
    flushChanges();
    beginRemoveRows({}, row - 1, row - 1);
    // The stored index is read before the map entry is erased.
    const int stored = m_stored[std::size_t(row)];
    m_stored.erase(m_stored.begin() + row);
    eraseStoredRow(stored);
    --m_rows;
    endRemoveRows();
}

int StringGridModel::removeGridRowsIf(const std::function<bool(int)>& pred)
{
    std::vector<char> drop(std::size_t(m_rows), 0);
    int count = 0;
    int blocks = 0;
    // pred receives grid rows; blocks counts runs of consecutive dropped rows, so dropping rows 2,
    // 3 and 5 gives count 3 and blocks 2.
    for (int r = 1; r < m_rows; ++r) {
        if (pred(r)) {
            drop[std::size_t(r)] = 1;
            ++count;
            if (!drop[std::size_t(r - 1)])
                ++blocks;
        }
    }
    if (count == 0)
        return 0;
    flushChanges();
    // Stored rows now equal grid rows, so a run of grid rows is one contiguous range in each
    // store.
    storeInGridOrder();
    if (blocks <= 8) {
        // Few blocks: remove them from the bottom up so the view keeps its current cell and scroll position.
        int r = m_rows - 1;
        // Working from the bottom, erasing a block leaves the row numbers above it unchanged, so
        // drop still indexes the right rows.
        while (r >= 1) {
            if (!drop[std::size_t(r)]) {
                --r;
                continue;
            }
            const int last = r;
            while (r - 1 >= 1 && drop[std::size_t(r - 1)])
                --r;
            const int first = r;
            beginRemoveRows({}, first - 1, last - 1);
            const auto from = std::ptrdiff_t(at(0, first));
            const auto to = std::ptrdiff_t(at(0, last) + std::size_t(m_cols));
            m_text.erase(m_text.begin() + from, m_text.begin() + to);
            m_flags.erase(m_flags.begin() + from, m_flags.begin() + to);
            if (!m_values.empty())
                m_values.erase(m_values.begin() + from, m_values.begin() + to);
            m_keys.erase(m_keys.begin() + first, m_keys.begin() + last + 1);
            m_rows -= last - first + 1;
            m_stored.resize(std::size_t(m_rows));   // still in grid order
            endRemoveRows();
            // r now points above the block, at a kept row or at 0, which ends the loop.
            --r;
        }
        return count;
    }
    // Many blocks: one compaction pass under a model reset instead of one removal per block.
    beginResetModel();
    std::size_t out = std::size_t(m_cols);   // row 0 stays
    std::size_t outRow = 1;
    for (int r = 1; r < m_rows; ++r) {
        if (drop[std::size_t(r)])
            continue;
        const std::size_t in = at(0, r);
        // Rows above the first dropped row are already in place and are not moved.
        if (in != out) {
            for (int c = 0; c < m_cols; ++c) {
                m_text[out + std::size_t(c)] = std::move(m_text[in + std::size_t(c)]);
                m_flags[out + std::size_t(c)] = m_flags[in + std::size_t(c)];
                if (!m_values.empty())
                    m_values[out + std::size_t(c)] = m_values[in + std::size_t(c)];
            }
            m_keys[outRow] = std::move(m_keys[std::size_t(r)]);
        }
        out += std::size_t(m_cols);
        ++outRow;
    }
    m_rows -= count;
    m_text.resize(out);
    m_flags.resize(out);
    m_keys.resize(outRow);
    if (!m_values.empty())
        m_values.resize(out);
    // The map was the identity, so cutting it to length keeps it the identity.
    m_stored.resize(outRow);   // in grid order
    endResetModel();
    return count;
}

void StringGridModel::permuteRows(const std::vector<int>& order)
{
    const int dataRows = m_rows - 1;
    // A wrong length, or a grid with only the header row, leaves the grid unchanged.
    if (int(order.size()) != dataRows || dataRows == 0)
        return;
    std::vector<char> seen(std::size_t(dataRows) + 1, 0);
    for (const int src : order) {
        if (src < 1 || src > dataRows || seen[std::size_t(src)])
            return;   // not a permutation of the data rows: leave the grid as it is
        seen[std::size_t(src)] = 1;
    }
    // Only the positions move; every cell stays where it is stored.
    std::vector<int> stored(m_stored.size());
    stored[0] = 0;
    // Grid row r now shows what grid row order[r − 1] showed, so {2, 1} swaps two data rows; the
    // stores are reordered later by storeInGridOrder.
    for (std::size_t r = 1; r < stored.size(); ++r)
        stored[r] = m_stored[std::size_t(order[r - 1])];
    m_stored = std::move(stored);
    // The row count is unchanged, so the whole data area is reported as changed.
    markDirty(0, 1);
    markDirty(m_cols - 1, m_rows - 1);
}

// --- row state ----------------------------------------------------------------------------------------------

void StringGridModel::setRowKey(int row, const QVariant& key)
{
    // Keys are indexed by stored row, so a key follows its row through permuteRows.
    if (row >= 1 && row < m_rows)
        m_keys[std::size_t(m_stored[std::size_t(row)])] = key;
}

QVariant StringGridModel::rowKey(int row) const
{
    return row >= 1 && row < m_rows ? m_keys[std::size_t(m_stored[std::size_t(row)])] : QVariant();
}

void StringGridModel::setCellValue(int col, int row, double value)
{
    if (!inside(col, row))
        return;
    // The value store is created on the first number, sized like the text store, with every other
    // cell NaN.
    if (m_values.empty())
        m_values.assign(m_text.size(), kNoValue);
    m_values[at(col, row)] = value;
}

std::optional<double> StringGridModel::cellValue(int col, int row) const
{
    if (m_values.empty() || !inside(col, row) || std::isnan(m_values[at(col, row)]))
        return std::nullopt;
    return m_values[at(col, row)];
}

// --- check boxes and alignment ---------------------------------------------------------------------------

bool StringGridModel::hasCheckBox(int col, int row) const
{
    // A totals row never reports a check box, even when its flag bits hold one.
    return inside(col, row) && (m_flags[at(col, row)] & BoxMask) != BoxNone && !isTotalsRow(row);
}

void StringGridModel::addCheckBox(int col, int row, bool checked)
{
    if (!inside(col, row))
        return;
    auto& f = m_flags[at(col, row)];
    // Only the box bits change; the alignment bits in the same byte are kept.
    f = std::uint8_t((f & ~BoxMask) | (checked ? BoxOn : BoxOff));
    markDirty(col, row);
}

void StringGridModel::removeCheckBox(int col, int row)
{
    if (!inside(col, row))
        return;
    m_flags[at(col, row)] &= std::uint8_t(~BoxMask);
    markDirty(col, row);
}

bool StringGridModel::checkBoxState(int col, int row) const
{
    return hasCheckBox(col, row) && (m_flags[at(col, row)] & BoxMask) == BoxOn;
}

void StringGridModel::setCheckBoxState(int col, int row, bool checked)
{
    // Does nothing for a cell without a box, which includes every cell on a totals row.
    if (!hasCheckBox(col, row))
        return;
    auto& f = m_flags[at(col, row)];
    f = std::uint8_t((f & ~BoxMask) | (checked ? BoxOn : BoxOff));
    markDirty(col, row);
}

Qt::Alignment StringGridModel::alignment(int col, int row) const
{
    if (!inside(col, row))
        return Qt::AlignLeft;
    switch (m_flags[at(col, row)] & AlignMask) {
    case AlignCenter: return Qt::AlignHCenter;
    case AlignRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

void StringGridModel::setAlignment(int col, int row, Qt::Alignment horizontal)
{
    if (!inside(col, row))
        return;
    std::uint8_t a = AlignLeft;
    // Centre wins when both centre and right are given.
    if (horizontal & Qt::AlignHCenter)
        a = AlignCenter;
    else if (horizontal & Qt::AlignRight)
        a = AlignRight;
    auto& f = m_flags[at(col, row)];
    f = std::uint8_t((f & ~AlignMask) | a);
    markDirty(col, row);
}

// --- totals row ----------------------------------------------------------------------------------------------

void StringGridModel::setTotalsMarker(int col, const QString& text)
{
    // A column below 0 turns totals detection off; any row may change its totals status, so the
    // whole data area is marked.
    m_markerCol = col;
    m_markerText = text;
    if (m_rows > 1) {
        markDirty(0, 1);
        markDirty(m_cols - 1, m_rows - 1);
    }
}

bool StringGridModel::isTotalsRow(int row) const
{
    // A totals row is a data row whose text in the marker column equals the marker text.
    return m_markerCol >= 0 && row >= 1 && inside(m_markerCol, row) && m_text[at(m_markerCol, row)] == m_markerText;
}

void StringGridModel::setBoldTotals(bool bold)
{
    m_boldTotals = bold;
    if (m_rows > 1) {
        markDirty(0, 1);
        markDirty(m_cols - 1, m_rows - 1);
    }
}

// --- change notification ------------------------------------------------------------------------------------

void StringGridModel::markDirty(int col, int row)
{
    if (row == 0) {
        // Left greater than right means the header range is empty, so the first mark sets both
        // ends to col.
        m_headerLeft = m_headerLeft > m_headerRight ? col : std::min(m_headerLeft, col);
        m_headerRight = std::max(m_headerRight, col);
    } else if (m_dirtyTop > m_dirtyBottom) {
        m_dirtyTop = m_dirtyBottom = row;
        m_dirtyLeft = m_dirtyRight = col;
    } else {
        m_dirtyTop = std::min(m_dirtyTop, row);
        m_dirtyBottom = std::max(m_dirtyBottom, row);
        m_dirtyLeft = std::min(m_dirtyLeft, col);
        m_dirtyRight = std::max(m_dirtyRight, col);
    }
    // Any number of marks before the event loop runs again lead to one flush.
    scheduleFlush();
}

void StringGridModel::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    // Queued, so flushChanges runs once control returns to the event loop.
    QMetaObject::invokeMethod(this, &StringGridModel::flushChanges, Qt::QueuedConnection);
}

void StringGridModel::flushChanges()
{
    m_flushScheduled = false;
    if (m_headerLeft <= m_headerRight) {
        // The ranges are clamped to the current shape before they are reported.
        const int left = std::min(m_headerLeft, m_cols - 1);
        const int right = std::min(m_headerRight, m_cols - 1);
        m_headerLeft = 0;
        m_headerRight = -1;
        emit headerDataChanged(Qt::Horizontal, left, right);
    }
    if (m_dirtyTop <= m_dirtyBottom) {
        const int top = std::min(m_dirtyTop, m_rows - 1);
        const int bottom = std::min(m_dirtyBottom, m_rows - 1);
        const int left = std::min(m_dirtyLeft, m_cols - 1);
        const int right = std::min(m_dirtyRight, m_cols - 1);
        // Top above bottom is the empty sentinel for the data range.
        m_dirtyTop = 1;
        m_dirtyBottom = 0;
        // With only the header row, top clamps to 0 and nothing is sent; grid rows become model
        // rows by subtracting one.
        if (top >= 1 && top <= bottom)
            emit dataChanged(index(top - 1, left), index(bottom - 1, right));
    }
}

// --- QAbstractItemModel ------------------------------------------------------------------------------------

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    // The header row is not counted as a model row.
    return parent.isValid() ? 0 : m_rows - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    const int col = index.column();
    const int row = index.row() + 1;
    if (!index.isValid() || !inside(col, row))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_text[at(col, row)];
    case Qt::TextAlignmentRole:
        // Vertical centring is added to the cell's horizontal alignment.
        return int(alignment(col, row) | Qt::AlignVCenter);
    case Qt::CheckStateRole: {
        const auto box = m_flags[at(col, row)] & BoxMask;
        if (box == BoxNone || isTotalsRow(row))
            return {};
        return int(box == BoxOn ? Qt::Checked : Qt::Unchecked);
    }
    case BoldRole:
        return m_boldTotals && isTotalsRow(row);
    case TotalsRowRole:
        return isTotalsRow(row);
    default:
        return {};
    }
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int col = index.column();
    const int row = index.row() + 1;
    if (!index.isValid() || !inside(col, row))
        return false;
    if (role == Qt::EditRole) {
        // Read-only columns refuse edits even when setData is called directly.
        if (m_readOnlyCols.contains(col))
            return false;
        const QString text = value.toString();
        QString& cellText = m_text[at(col, row)];
        // The same text returns true with no signals and keeps the cell's number.
        if (cellText == text)
            return true;
        cellText = text;
        dropValue(col, row);
        // Emitted at once rather than through markDirty; cellEdited carries the grid row, not the
        // model row.
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        emit cellEdited(col, row);
        return true;
    }
    // The state changes only where hasCheckBox holds; checkBoxClicked carries the new state.
    if (role == Qt::CheckStateRole && hasCheckBox(col, row)) {
        const bool checked = value.toInt() == Qt::Checked;
        auto& f = m_flags[at(col, row)];
        f = std::uint8_t((f & ~BoxMask) | (checked ? BoxOn : BoxOff));
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit checkBoxClicked(col, row, checked);
        return true;
    }
    return false;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable && !m_readOnlyCols.contains(index.column()))
        f |= Qt::ItemIsEditable;
    if (hasCheckBox(index.column(), index.row() + 1))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_cols)
            return m_text[at(section, 0)];
        return {};
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}

} // namespace tarn
