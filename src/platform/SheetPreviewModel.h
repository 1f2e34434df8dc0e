#pragma once

#include <QAbstractTableModel>

namespace tarn {

class SheetReader;

// A read-only grid model over the open table of a SheetReader: field names as column titles, each cell as its
// text. Cells are read when shown, so a sheet of tens of thousands of rows shows at once. Call reload() after the
// reader opened, closed or changed its table.
class SheetPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetPreviewModel(const SheetReader* reader, QObject* parent = nullptr);

    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const SheetReader* m_reader;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace tarn
