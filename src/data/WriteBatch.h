#pragma once

#include "data/ChangeLog.h"
#include "data/DataModule.h"

#include <optional>

namespace tarn {

// The records of a long loop written a batch to a transaction instead of one transaction each, their change-log
// rows many to a statement inside the same transaction (ChangeLogBatch). A batch ends when it is full, when the
// loop commits it before handling events (pumpDue), and at the end of the loop; a failure or "중지" rolls back
// only the open batch, so what is stored is always whole batches, each record with its change-log row, and
// committed() is the count to report.
//
//     WriteBatch batch(dm);
//     for (...) {
//         if (pumpDue()) batch.commit();
//         keepResponsive();
//         if (stop) { batch.rollback(); break; }
//         batch.begin();
//         ... the record's statements and their Logging ...
//         batch.done();
//     }
//     batch.commit();
class WriteBatch
{
public:
    explicit WriteBatch(DataModule* dm, int maxRecords = 500);
    ~WriteBatch(); // an open batch is rolled back
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Before a record's statements: opens the batch's transaction when none is open.
    void begin();
    // After the record's statements and their change-log calls: the record belongs to the open batch, which is
    // committed when full.
    void done();
    // Commits the open batch; its records then count as committed. Throws Error: the batch is rolled back then, and
    // open() still counts its records until rollback().
    void commit();
    // Drops the open batch.
    void rollback();

    int committed() const { return m_committed; }
    // Records of the open batch (not stored yet).
    int open() const { return m_open; }

private:
    DataModule* m_dm;
    ChangeLogBatch m_log; // outlives the transaction below
    std::optional<Transaction> m_tx;
    int m_max;
    int m_committed = 0;
    int m_open = 0;
};

// For "update, then insert when the update found nothing", which spares a look-up per record: whether the UPDATE
// `update` just ran found its record (changed or not). A server that does not report matched rows is asked with
// `lookUp`, a query of one parameter :P1 bound to `key`.
bool updateFoundRecord(const Query& update, const QString& lookUp, const QString& key);

} // namespace tarn
