#pragma once

#include <QAbstractTableModel>
#include <memory>

namespace tarn {

class SheetReader;

// A read-only data grid model over a worksheet opened by a SheetReader: one column per field (titled by the
// field names), one row per record, each cell shown as its text. The model owns the reader.
class SheetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetTableModel(QObject* parent = nullptr);
    ~SheetTableModel() override;

    // Takes over an opened reader (its current sheet is shown); nullptr shows nothing.
    void setReader(std::unique_ptr<SheetReader> reader);
    SheetReader* reader() const { return m_reader.get(); }
    // The reader shared with a loop that reads it: a later setReader() then leaves it alive until the loop ends.
    std::shared_ptr<SheetReader> sharedReader() const { return m_reader; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<SheetReader> m_reader;
};

} // namespace tarn
