/*
 * Presents a SheetReader's open sheet as a read-only table: reload() takes the record and field
 * counts inside a model reset, and data() and headerData() ask the reader for a cell's text or a
 * field name on each request.
 */
#include "platform/SheetPreviewModel.h"

#include "platform/SheetReader.h"

namespace tarn {

SheetPreviewModel::SheetPreviewModel(const SheetReader* reader, QObject* parent)
    : QAbstractTableModel(parent), m_reader(reader)
{
}

void SheetPreviewModel::reload()
{
    beginResetModel();
    const bool open = m_reader->isOpen() && m_reader->isSheetOpen();
    // The counts are kept here, so the model reports the old size until reload() runs again; both
    // are zero while no file or sheet is open.
    m_rows = open ? m_reader->recordCount() : 0;
    m_columns = open ? m_reader->fieldCount() : 0;
    endResetModel();
}

int SheetPreviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int SheetPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant SheetPreviewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    return m_reader->cell(index.row(), index.column()).toText();
}

QVariant SheetPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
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
