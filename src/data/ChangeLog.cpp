#include "data/ChangeLog.h"

#include "data/Session.h"
#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QHash>

namespace tarn {

namespace {
// The batch that takes the change-log rows of each data module's transactions now.
QHash<const DataModule*, ChangeLogBatch*>& activeBatches()
{
    static QHash<const DataModule*, ChangeLogBatch*> batches;
    return batches;
}

const QString kInsertColumns = QStringLiteral(
    "Insert into Logging (logUserID,logQuery,logValue, logDatetime,logExtIPadd,logIntIPadd, logRemark) values");
} // namespace

QString loggingValueText(const Query& query)
{
    QString out;
    for (const Param& p : query.params()) {
        out += p.logText();
        out += QLatin1Char(',');
    }
    return out;
}

void Logging(const Query& query, const QString& remark)
{
    DataModule* dm = query.module() ? query.module() : DataModule::instance();
    if (dm)
        if (ChangeLogBatch* batch = activeBatches().value(dm); batch && batch->take(query, remark))
            return;
    Query log(nullptr, query.module());
    log.add(kInsertColumns + QStringLiteral("(:P1,:P2,:P3,:P4,:P5,:P6,:P7) "));
    log.paramByName(QStringLiteral("P1")).setText(session::DBID);
    log.paramByName(QStringLiteral("P2")).setText(query.sql());
    log.paramByName(QStringLiteral("P3")).setText(loggingValueText(query));
    log.paramByName(QStringLiteral("P4")).setValue(QDateTime::currentDateTime());
    log.paramByName(QStringLiteral("P5")).setText(session::ExtenalIP);
    log.paramByName(QStringLiteral("P6")).setText(session::InternalIP);
    log.paramByName(QStringLiteral("P7")).setText(remark);
    // The keys that find the row by record follow in a batch, inside the caller's transaction when there is one.
    log.execSql();
    history::indexLoggedQuery(dm, log.lastInsertId().toLongLong(), query);
}

ChangeLogBatch::ChangeLogBatch(DataModule* dm) : m_dm(dm), m_previous(activeBatches().value(dm))
{
    activeBatches().insert(dm, this);
    m_dm->addCommitParticipant(this);
}

ChangeLogBatch::~ChangeLogBatch()
{
    if (!m_rows.empty() && m_dm->inTransaction()) {
        // The batch ends inside a transaction it did not see committed: its rows go in now, still inside it.
        try {
            write();
        } catch (const Error& e) {
            qWarning("change log: %s", qPrintable(e.message()));
        }
    }
    m_dm->removeCommitParticipant(this);
    if (m_previous)
        activeBatches().insert(m_dm, m_previous);
    else
        activeBatches().remove(m_dm);
}

bool ChangeLogBatch::take(const Query& query, const QString& remark)
{
    if (!m_dm->inTransaction())
        return false;
    // The log's own emptying resets the index: not a row to hold back.
    if (query.sql().trimmed().startsWith(QStringLiteral("TRUNCATE"), Qt::CaseInsensitive))
        return false;
    m_rows.push_back({session::DBID, query.sql(), loggingValueText(query), session::ExtenalIP, session::InternalIP,
                      remark, QDateTime::currentDateTime(), history::loggedKeys(query)});
    return true;
}

void ChangeLogBatch::beforeCommit()
{
    write();
}

size_t ChangeLogBatch::rowsPerInsert()
{
    if (m_rowsPerInsert == 0) {
        // With interleaved auto-increment locking the numbers of one multi-row insert may have gaps taken by
        // another client's rows; the keys index needs each row's own number, so such a server gets one row a
        // statement (still all inside the batch's transaction).
        m_rowsPerInsert = 1;
        try {
            const DataModule::Result r = m_dm->run(QStringLiteral("SELECT @@innodb_autoinc_lock_mode"), {});
            if (!r.rows.empty() && r.rows[0][0].toInt() < 2)
                m_rowsPerInsert = 128;
        } catch (const Error&) {
            // not InnoDB's variable: one row a statement
        }
    }
    return size_t(m_rowsPerInsert);
}

void ChangeLogBatch::write()
{
    if (m_rows.empty())
        return;
    std::vector<Row> rows;
    rows.swap(m_rows);
    const size_t most = rowsPerInsert();
    size_t at = 0;
    while (at < rows.size()) {
        // Powers of two: a few statement texts, each prepared once.
        size_t n = 1;
        while (n * 2 <= most && n * 2 <= rows.size() - at)
            n *= 2;
        QString sql = kInsertColumns;
        std::vector<QVariant> values;
        values.reserve(n * 7);
        for (size_t k = 0; k < n; ++k) {
            const Row& r = rows[at + k];
            sql += k ? QStringLiteral(",(?,?,?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?,?,?)");
            values.emplace_back(r.user);
            values.emplace_back(r.statement);
            values.emplace_back(r.values);
            values.emplace_back(r.when);
            values.emplace_back(r.external);
            values.emplace_back(r.internal);
            values.emplace_back(r.remark);
        }
        const DataModule::Result result = m_dm->run(sql, values);
        const qint64 first = result.lastInsertId.toLongLong();
        for (size_t k = 0; k < n; ++k)
            history::indexLoggedKeys(m_dm, first + qint64(k), rows[at + k].keys);
        at += n;
    }
}

} // namespace tarn
