/*
 * A table model that reads every count, cell and title straight from the SheetReader it holds. A
 * reader swapped in by setReader is shown after a model reset, and without a reader the table is
 * empty.
 */
#include "sales/SheetTableModel.h"

#include "platform/SheetReader.h"

namespace tarn {

SheetTableModel::SheetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

SheetTableModel::~SheetTableModel() = default;

void SheetTableModel::setReader(std::unique_ptr<SheetReader> reader)
{
    beginResetModel();
    m_reader = std::move(reader);
    endResetModel();
}

int SheetTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would mean a child of a cell; the table is flat, so only the root has rows or
    // columns.
    return parent.isValid() || !m_reader ? 0 : m_reader->recordCount();
}

int SheetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_reader ? 0 : m_reader->fieldCount();
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_reader || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return m_reader->cell(index.row(), index.column()).toText();
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_reader)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_reader->fieldNames().value(section);
    return section + 1;
}

} // namespace tarn
