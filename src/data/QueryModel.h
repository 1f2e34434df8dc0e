#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

namespace tarn {

class Query;

// A data grid's model over an opened Query. Read-only, cached (edits stay in memory, as the original's cached
// updates) or posting (each edit is written to the table at once; a new row is inserted with its first edit).
// A posting grid writes to the table its own setUpdateTable names, else to the update target the query's
// statement carries (Query::setUpdateTarget); with neither, its cells cannot be edited.
// Rows are identified by the key fields when given, otherwise by all their original values.
//
// The query reads on demand: the model shows the rows read so far and reads more as the view scrolls to them
// (canFetchMore / fetchMore), while the query's record count stays the statement's total. Sorting and appending
// read the rest first, reporting fetchProgress.
//
// An edit is either stored (posting: written, then statementExecuted for the change log) or refused: the
// cell keeps its old value and editRefused carries the reason in Korean. Nothing is thrown into the view.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class EditMode { ReadOnly, Cached, Posting };

    explicit QueryModel(Query* query, QObject* parent = nullptr);

    Query* query() const { return m_query; }
    void setEditMode(EditMode mode);
    EditMode editMode() const { return m_mode; }
    // The table posted edits go to, and the fields that identify a row (empty: all original values).
    void setUpdateTable(const QString& table, const QStringList& keyFields = {});
    // The table column each field is stored in, by field position, for statements that rename their fields
    // (`pbaName AS 종류`); a missing or empty entry means the field's own name. Key fields name table columns.
    void setFieldOrigins(const QStringList& columns);
    QString originName(int column) const;
    // The table edits are posted to now; empty when none (read-only, cached, or no target).
    QString postingTable() const;
    bool isEditable() const;
    // A table column that holds a running balance (a stock): an edit of it is written only while the stored value
    // is still the one the row shows (else refused), and `moved(row, before, after)` runs in the same transaction
    // as the write (the stock's movement). An empty column: none.
    void setBalanceColumn(const QString& column, std::function<void(int row, double before, double after)> moved);
    // Column captions; missing ones show the field name.
    void setTitles(const QStringList& titles);

    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Reads every row left (pumping paint events between batches); false when reading failed.
    bool fetchAll();
    // Sorts the rows by a column's texts as the grids' header click does (stable, numbers as numbers), after
    // reading every row.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // A new empty row at the end, not yet in the table; returns its index.
    int appendRow();
    bool isNewRow(int row) const { return row == m_newRow; }
    // Fills a field of the new row without writing it (defaults shown before the user types).
    void setNewRowValue(int row, int column, const QVariant& value);
    // Writes a new row now (posting mode); a no-op for rows already stored.
    void post(int row);
    // Drops a new row that was never written.
    void cancel(int row);
    // Deletes a row from the table (posting mode) and from the grid.
    void deleteRow(int row);
    // Re-runs the query.
    void refresh();

signals:
    // A statement that changed the table was executed (for the change log).
    void statementExecuted(tarn::Query& statement);
    // An edit was not stored; the cell shows its old value again.
    void editRefused(const QString& message);
    // Reading more rows failed; the rows read so far stay.
    void readFailed(const QString& message);
    // Rows read of the total, while a long read runs; done == total at its end.
    void fetchProgress(int done, int total);

private:
    void reset();
    // Shows the rows the query has read beyond those the view knows.
    void syncRows();
    void addRowCondition(Query& q, int row, int alsoColumn = -1) const;
    bool storeBalanceEdit(const QModelIndex& index, const QVariant& value);
    QVariant fromEditor(int column, const QVariant& value) const;
    bool storeEdit(const QModelIndex& index, const QVariant& value);
    bool rowStillThere(int row) const;
    const QStringList& keyFields() const;

    Query* m_query;
    EditMode m_mode = EditMode::ReadOnly;
    QString m_table;
    QStringList m_keyFields;
    QStringList m_origins;
    QStringList m_titles;
    struct Balance
    {
        QString column;
        std::function<void(int, double, double)> moved;
    } m_balance;
    int m_newRow = -1;
    int m_rowCount = 0;   // rows the view knows
};

} // namespace tarn
