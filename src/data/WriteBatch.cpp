/*
 * Groups the records of a loop into transactions. begin opens a Transaction only when none is
 * open, done counts a record and commits once m_max are open, and commit moves the open count into
 * m_committed. rollback, and the destructor through it, drops the transaction and the open count.
 * updateFoundRecord tells whether an UPDATE matched its record.
 */
#include "data/WriteBatch.h"

#include "data/Query.h"

namespace tarn {

WriteBatch::WriteBatch(DataModule* dm, int maxRecords) : m_dm(dm), m_log(dm), m_max(maxRecords) {}

WriteBatch::~WriteBatch() { rollback(); }

void WriteBatch::begin()
{
    if (!m_tx)
        m_tx.emplace(m_dm);
}

void WriteBatch::done()
{
    ++m_open;
    if (m_open >= m_max)
        commit();
}

void WriteBatch::commit()
{
    if (!m_tx)
        return;
    try {
        m_tx->commit();
    } catch (...) {
        // open() still tells the caller how many records the failed commit took with it; rollback() clears it.
        m_tx.reset();
        throw;
    }
    m_tx.reset();
    m_committed += m_open;
    m_open = 0;
}

void WriteBatch::rollback()
{
    m_open = 0;
    m_tx.reset();
}

// A negative rowsMatched means the server did not report it. Then a positive rowsAffected proves a
// match, and only otherwise does the lookUp query run.
bool updateFoundRecord(const Query& update, const QString& lookUp, const QString& key)
{
    if (update.rowsMatched() >= 0)
        return update.rowsMatched() > 0;
    if (update.rowsAffected() > 0)
        return true;
    Query look(nullptr, update.module());
    look.add(lookUp);
    look.paramByName(QStringLiteral("P1")).setText(key);
    look.open();
    return look.recordCount() > 0;
}

} // namespace tarn
