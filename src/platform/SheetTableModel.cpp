/*
 * Shows the current table of a SheetReader in Qt item views. reload caches the record and field
 * counts, and data and headerData ask the reader for cells and field names whenever a view needs
 * them. The reader must therefore outlive the model, and reload must be called after every sheet
 * is opened or closed.
 */
#include "platform/SheetTableModel.h"

#include "platform/SheetReader.h"

namespace tarn {

SheetTableModel::SheetTableModel(const SheetReader* reader, QObject* parent)
    : QAbstractTableModel(parent), m_reader(reader)
{
}

void SheetTableModel::reload()
{
    beginResetModel();
    // A connected workbook without an open sheet shows as an empty grid, not as the previous
    // sheet's size.
    const bool open = m_reader->isOpen() && m_reader->isSheetOpen();
    m_rows = open ? m_reader->recordCount() : 0;
    m_columns = open ? m_reader->fieldCount() : 0;
    endResetModel();
}

int SheetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int SheetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    return m_reader->cell(index.row(), index.column()).toText();
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns)
        return {};
    return m_reader->fieldNames().value(section);
}

} // namespace tarn
