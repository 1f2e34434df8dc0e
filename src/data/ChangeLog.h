#pragma once

#include "data/DataModule.h"
#include "data/HistoryIndex.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace tarn {

class Query;

// Records a statement that changed data: one `Logging` row with the user, the statement text, its parameter
// values, the time and the machine's addresses. Called right after the statement ran, with the very query
// object; a failure to write the row propagates to the caller (the statement itself has taken effect).
// Inside a ChangeLogBatch's transaction the row is written with the others of the batch just before the commit.
void Logging(const Query& query, const QString& remark);

// The value text of a statement: each parameter's value in order of first occurrence, each followed by ",".
QString loggingValueText(const Query& query);

// While it lives, the change-log rows of statements run inside a transaction of the data module are gathered and
// written many to a statement just before that transaction commits, in the order the statements ran, each with
// the time its statement ran. The commit fails (and rolls back) when they cannot be written, and a rollback drops
// them with the rest: a committed change never lacks its row. Rows of statements run outside a transaction are
// written at once, as always. For loops that write many records a batch to a transaction.
class ChangeLogBatch final : public DataModule::CommitParticipant
{
public:
    explicit ChangeLogBatch(DataModule* dm);
    ~ChangeLogBatch() override;
    ChangeLogBatch(const ChangeLogBatch&) = delete;
    ChangeLogBatch& operator=(const ChangeLogBatch&) = delete;

    // Takes the row of `query` when a transaction is open; false: write it now.
    bool take(const Query& query, const QString& remark);

    void beforeCommit() override;
    void rolledBack() override { m_rows.clear(); }

private:
    struct Row
    {
        QString user, statement, values, external, internal, remark;
        QDateTime when;
        std::vector<history::KeyValue> keys;
    };
    void write();
    // How many rows one insert may carry while the numbers the server gives them stay consecutive.
    size_t rowsPerInsert();

    DataModule* m_dm;
    ChangeLogBatch* m_previous; // the batch this one hides while it lives
    std::vector<Row> m_rows;
    int m_rowsPerInsert = 0;
};

} // namespace tarn
