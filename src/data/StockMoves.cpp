/*
 * Keeps the stock ledger: it creates the ledger's three tables, maps a stock kind to the table,
 * stock column, code column and stored name its SQL needs, and writes movement rows in multi-row
 * INSERTs. record writes a movement at once outside a transaction; inside one it adds it to the
 * DataModule's MoveQueue, which writes its rows in beforeCommit and drops them in rolledBack.
 * lockStock and StockLookAhead read stored stocks with FOR UPDATE, and storedStock reads them
 * without a lock. StockLookAhead trusts its cache only while the queue's ended() counter is
 * unchanged. movesOf and ledgerLines read the ledger back and mark the gaps between consecutive
 * balances.
 */
#include "data/StockMoves.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "data/Session.h"
#include "platform/Error.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tarn::stock {

namespace {

// moveNo grows with each insert and gives the order that movesOf reads in. The (moveKind,
// moveCode, moveNo) index matches that read's filter and sort. moveTime defaults to the insert
// time, so writeRows never sets it.
const QString kCreateMoves =
    u"CREATE TABLE IF NOT EXISTS StockMove (moveNo BIGINT NOT NULL AUTO_INCREMENT, moveKind VARCHAR(16) NOT NULL, "
    u"moveCode VARCHAR(255) NOT NULL, moveName VARCHAR(255) NOT NULL DEFAULT '', moveQty DOUBLE NOT NULL, "
    u"moveBalance DOUBLE NOT NULL, moveReason VARCHAR(32) NOT NULL, moveRef VARCHAR(255) NOT NULL DEFAULT '', "
    u"moveUser VARCHAR(255) NOT NULL DEFAULT '', moveTime DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP, "
    u"PRIMARY KEY (moveNo), KEY ix_stockmove_part (moveKind, moveCode, moveNo)) "
    u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"_s;
// Keyed by kind and code, so a part has at most one row; cntSeq is indexed per kind.
const QString kCreateCount =
    u"CREATE TABLE IF NOT EXISTS StockCount (cntKind VARCHAR(16) NOT NULL, cntCode VARCHAR(255) NOT NULL, "
    u"cntSeq INT NOT NULL, cntQty DOUBLE NULL, cntBooked DOUBLE NULL, cntUser VARCHAR(255) NOT NULL DEFAULT '', "
    u"cntTime DATETIME NULL, PRIMARY KEY (cntKind, cntCode), KEY ix_stockcount_seq (cntKind, cntSeq)) "
    u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"_s;
// One row per kind and code, like StockCount.
const QString kCreateCounted =
    u"CREATE TABLE IF NOT EXISTS StockCounted (cntKind VARCHAR(16) NOT NULL, cntCode VARCHAR(255) NOT NULL, "
    u"cntDate DATETIME NOT NULL, PRIMARY KEY (cntKind, cntCode)) "
    u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"_s;

// A movement row: kind, code, name, change, balance, reason, reference, user.
constexpr int kMoveFields = 8;

// Builds eight placeholders per row, matching kMoveFields and the order in which writeRows pushes
// values. For rows = 2 the text ends "VALUES (?,?,?,?,?,?,?,?),(?,?,?,?,?,?,?,?)".
QString insertText(int rows)
{
    QString sql = u"INSERT INTO StockMove (moveKind, moveCode, moveName, moveQty, moveBalance, moveReason, moveRef, "
                  u"moveUser) VALUES "_s;
    for (int r = 0; r < rows; ++r)
        sql += r ? u",(?,?,?,?,?,?,?,?)"_s : u"(?,?,?,?,?,?,?,?)"_s;
    return sql;
}

// Writes the rows in statements of a few fixed sizes, so the server keeps few prepared texts however many come.
void writeRows(DataModule* dm, const std::vector<Move>& moves)
{
    // Each round takes the largest size that fits in what is left. For 300 moves the rounds are
    // 256, 16, 16, 4, 4 and 4, which is six statements. Because the list ends in 1, every
    // remainder is covered.
    static const int sizes[] = {256, 64, 16, 4, 1};
    // Read once per call, so every row of one call carries the same user. A null DBID is stored as
    // "" through text().
    const QString user = session::DBID;
    size_t at = 0;
    while (at < moves.size()) {
        const size_t left = moves.size() - at;
        int rows = 1;
        for (int s : sizes)
            if (size_t(s) <= left) {
                rows = s;
                break;
            }
        std::vector<QVariant> values;
        values.reserve(size_t(rows) * kMoveFields);
        for (int r = 0; r < rows; ++r) {
            const Move& m = moves[at + size_t(r)];
            // an empty text is stored as one, never as NULL
            auto text = [](const QString& t) { return t.isNull() ? QString(u""_s) : t; };
            values.emplace_back(kindName(m.kind));
            values.emplace_back(text(m.code));
            values.emplace_back(text(m.name));
            values.emplace_back(m.change);
            values.emplace_back(m.balance);
            values.emplace_back(text(m.reason));
            // The reference is cut to the 255 characters of moveRef. Code and name are passed as
            // they are.
            values.emplace_back(text(m.reference.left(255)));
            values.emplace_back(text(user));
        }
        // at advances only after the statement for this chunk has run.
        dm->run(insertText(rows), values);
        at += size_t(rows);
    }
}

// The movements of the open transaction, written right before it commits.
class MoveQueue : public QObject, public DataModule::CommitParticipant
{
public:
    // Keeps one queue per DataModule in a static map. The queue is a QObject child of dm, so Qt
    // deletes it along with dm, and the destroyed handler erases the map entry, so a later
    // DataModule at the same address gets a new queue. It registers as a commit participant only
    // when it is created.
    static MoveQueue* of(DataModule* dm)
    {
        static QHash<DataModule*, MoveQueue*> queues;
        MoveQueue*& q = queues[dm];
        if (!q) {
            q = new MoveQueue(dm);
            QObject::connect(dm, &QObject::destroyed, [dm] { queues.remove(dm); });
            dm->addCommitParticipant(q);
        }
        return q;
    }

    void add(const Move& m) { m_moves.push_back(m); }

    // Writes the queued rows inside the committing transaction, so they stand or fall together
    // with the stock writes. Both this and rolledBack advance m_ended, which is how StockLookAhead
    // notices that a transaction ended.
    void beforeCommit() override
    {
        flush();
        ++m_ended;
    }
    void rolledBack() override
    {
        m_moves.clear();
        ++m_ended;
    }
    // Counts the transactions that ended: what one read and locked holds only while this has not moved.
    quint64 ended() const { return m_ended; }

    // The queue is swapped out before writing, so a second flush in the same transaction writes
    // only the rows added since the first.
    void flush()
    {
        if (m_moves.empty())
            return;
        std::vector<Move> moves;
        moves.swap(m_moves);
        writeRows(m_dm, moves);
    }

private:
    explicit MoveQueue(DataModule* dm) : QObject(dm), m_dm(dm) {}
    DataModule* m_dm;
    std::vector<Move> m_moves;
    quint64 m_ended = 0;
};

// Products and semi-products are keyed by code and name (:N1, :N2), every other kind by code
// alone. readStock binds :N2 only for those two kinds.
QString keyCondition(StockKind kind)
{
    QString sql = u" WHERE "_s + codeColumn(kind) + u" = :N1"_s;
    if (kind == StockKind::Product || kind == StockKind::SemiProduct)
        sql += u" AND proName = :N2"_s;
    return sql;
}

// Zero rows means the part does not exist and gives nothing; otherwise the result is the first
// column of the first row. With lock, FOR UPDATE holds the row until the transaction ends.
std::optional<double> readStock(DataModule* dm, StockKind kind, const QString& code, const QString& name, bool lock)
{
    Query q(nullptr, dm);
    q.add(u"SELECT "_s + stockColumn(kind) + u" FROM "_s + stockTable(kind) + keyCondition(kind)
          + (lock ? u" FOR UPDATE"_s : QString()));
    q.paramByName(u"N1"_s).setText(code);
    if (kind == StockKind::Product || kind == StockKind::SemiProduct)
        q.paramByName(u"N2"_s).setText(name);
    q.open();
    if (q.recordCount() == 0)
        return std::nullopt;
    return FieldValue(q.value(0, 0)).asFloat();
}

} // namespace

// Chip and Item store their table name, and the product kinds store their stock column. The two
// product kinds share a table, and this keeps them apart in the ledger. The trailing return is
// reached only by a value outside the enum.
QString kindName(StockKind kind)
{
    switch (kind) {
    case StockKind::Chip: return u"PBAChip"_s;
    case StockKind::Item: return u"ECOUNTItem"_s;
    case StockKind::Product: return u"proStock"_s;
    case StockKind::SemiProduct: return u"proBanStock"_s;
    }
    return {};
}

// The inverse of kindName, found by exact, case-sensitive comparison. An unknown name gives
// nothing.
std::optional<StockKind> kindFromName(const QString& name)
{
    for (StockKind k : {StockKind::Chip, StockKind::Item, StockKind::Product, StockKind::SemiProduct})
        if (kindName(k) == name)
            return k;
    return std::nullopt;
}

// Product and SemiProduct share one table and differ only in stockColumn.
QString stockTable(StockKind kind)
{
    switch (kind) {
    case StockKind::Chip: return u"PBAChip"_s;
    case StockKind::Item: return u"ECOUNTItem"_s;
    default: return u"Products"_s;
    }
}

QString stockColumn(StockKind kind)
{
    switch (kind) {
    case StockKind::Chip: return u"pbaStock2"_s;
    case StockKind::Item: return u"BAL_QTY"_s;
    case StockKind::Product: return u"proStock"_s;
    case StockKind::SemiProduct: return u"proBanStock"_s;
    }
    return {};
}

QString codeColumn(StockKind kind)
{
    switch (kind) {
    case StockKind::Chip: return u"pbaCode"_s;
    case StockKind::Item: return u"PROD_CD"_s;
    default: return u"proCode"_s;
    }
}

// IF NOT EXISTS makes repeated calls harmless, and existing tables are left as they are.
void ensureTables(DataModule* dm)
{
    for (const QString& sql : {kCreateMoves, kCreateCount, kCreateCounted})
        dm->run(sql, {});
}

bool sameStock(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

void record(DataModule* dm, const Move& move)
{
    if (dm->inTransaction())
        MoveQueue::of(dm)->add(move);
    else
        writeRows(dm, {move});
}

// The change is after minus before. Going from 10 to 7 records change -3 with balance 7.
void recordChange(DataModule* dm, StockKind kind, const QString& code, const QString& name, double before,
                  double after, const QString& reason, const QString& reference)
{
    if (sameStock(before, after))
        return;
    record(dm, Move{kind, code, name, after - before, after, reason, reference});
}

// Creates the queue if this DataModule has none yet.
void flush(DataModule* dm)
{
    MoveQueue::of(dm)->flush();
}

std::optional<double> lockStock(DataModule* dm, StockKind kind, const QString& code, const QString& name)
{
    return readStock(dm, kind, code, name, true);
}

std::optional<double> storedStock(DataModule* dm, StockKind kind, const QString& code, const QString& name)
{
    return readStock(dm, kind, code, name, false);
}

StockLookAhead::StockLookAhead(DataModule* dm, StockKind kind, std::function<QStringList(int, int)> codesAhead,
                               int block)
    : m_dm(dm), m_kind(kind), m_codesAhead(std::move(codesAhead)), m_block(std::max(1, block))
{
}

// The cache is fresh only inside a transaction, with ended() unchanged since the last read, and
// index within [m_from, m_to). If it is stale, the next read covers twice as many rows as the last
// transaction served, kept between 1 and m_block. The first read covers 16 rows, from the initial
// 8, and a transaction that served 3 rows leads to 6. A fresh cache that lacks the code reads a
// full m_block ahead.
std::optional<double> StockLookAhead::before(int index, const QString& code)
{
    const quint64 serial = MoveQueue::of(m_dm)->ended();
    const bool fresh = m_dm->inTransaction() && m_serial == serial && index >= m_from && index < m_to;
    if (!fresh || !m_stocks.contains(code.toLower())) {
        int ahead = m_block;
        if (!fresh) {
            // A loop that writes one row per transaction reads one row ahead; one that writes many, many.
            ahead = std::clamp(m_servedInTransaction * 2, 1, m_block);
            m_servedInTransaction = 0;
            m_stocks.clear();
            m_serial = serial;
        }
        // The row's own code is always queried, and prepended when codesAhead lacks it under
        // case-insensitive comparison. removeDuplicates compares case-sensitively.
        QStringList codes = m_codesAhead ? m_codesAhead(index, ahead) : QStringList();
        if (!codes.contains(code, Qt::CaseInsensitive))
            codes.prepend(code);
        codes.removeDuplicates();
        QString sql = u"SELECT "_s + codeColumn(m_kind) + u", "_s + stockColumn(m_kind) + u" FROM "_s
                      + stockTable(m_kind) + u" WHERE "_s + codeColumn(m_kind) + u" IN ("_s;
        std::vector<QVariant> values;
        for (const QString& c : codes) {
            sql += values.empty() ? u"?"_s : u",?"_s;
            values.emplace_back(c);
        }
        const DataModule::Result r = m_dm->run(sql + u") FOR UPDATE"_s, values);
        // Old entries for the queried codes are dropped first. After that, only the first returned
        // row per lower-case code is kept, and a NULL stock becomes 0.
        for (const QString& c : codes)
            m_stocks.remove(c.toLower());
        for (const auto& row : r.rows) {
            const QString c = row[0].toString().toLower();
            if (!m_stocks.contains(c))
                m_stocks.insert(c, row[1].isNull() ? 0.0 : row[1].toDouble());
        }
        // A part not found is remembered as missing until the transaction ends.
        for (const QString& c : codes)
            if (!m_stocks.contains(c.toLower()))
                m_stocks.insert(c.toLower(), std::numeric_limits<double>::quiet_NaN());
        // Records the row range this read covers, for the freshness test.
        m_from = index;
        m_to = index + ahead;
    }
    // Counts the rows served, which sizes the first read of the next transaction.
    ++m_servedInTransaction;
    const double v = m_stocks.value(code.toLower());
    if (std::isnan(v))
        return std::nullopt;
    return v;
}

// Overwrites the cached value, so a later row of the same part starts from this write rather than
// from the value read before it. The entry goes away when a stale cache is cleared.
void StockLookAhead::wrote(const QString& code, double after)
{
    m_stocks.insert(code.toLower(), after);
}

// Flushes first, so rows queued in the open transaction are included. For product kinds a null
// name becomes "", which matches how writeRows stores it.
std::vector<StoredMove> movesOf(DataModule* dm, StockKind kind, const QString& code, const QString& name)
{
    flush(dm);
    const bool product = kind == StockKind::Product || kind == StockKind::SemiProduct;
    QString sql = u"SELECT moveNo, moveTime, moveQty, moveBalance, moveReason, moveRef, moveUser FROM StockMove "
                  u"WHERE moveKind = ? AND moveCode = ?"_s;
    std::vector<QVariant> values{kindName(kind), code};
    if (product) {
        sql += u" AND moveName = ?"_s;
        values.emplace_back(name.isNull() ? QString(u""_s) : name);
    }
    sql += u" ORDER BY moveNo"_s;
    const DataModule::Result r = dm->run(sql, values);
    std::vector<StoredMove> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        StoredMove m;
        m.no = row[0].toLongLong();
        m.when = row[1].toDateTime();
        m.change = row[2].toDouble();
        m.balance = row[3].toDouble();
        m.reason = row[4].toString();
        m.reference = row[5].toString();
        m.user = row[6].toString();
        out.push_back(std::move(m));
    }
    return out;
}

// Each movement's balance before it is its balance minus its change, and it is compared with the
// previous balance. For example, a move with change +5 and balance 5, followed by a move with
// change -2 and balance 10, gives a gap: before is 12, so an unrecorded line with +7 and balance
// 12 is added at the second move's time. With stored 9, a final line of -1 without a time follows.
// The first movement has nothing to compare with, so anything before it shows no line.
std::vector<LedgerLine> ledgerLines(const std::vector<StoredMove>& moves, std::optional<double> stored)
{
    std::vector<LedgerLine> out;
    out.reserve(moves.size() + 1);
    std::optional<double> last;
    for (const StoredMove& m : moves) {
        const double before = m.balance - m.change;
        if (last && !sameStock(*last, before))
            out.push_back({m.when, before - *last, before, kUnrecorded, QString(), QString(), false});
        out.push_back({m.when, m.change, m.balance, m.reason, m.reference, m.user, true});
        last = m.balance;
    }
    if (last && stored && !sameStock(*last, *stored))
        out.push_back({QDateTime(), *stored - *last, *stored, kUnrecorded, QString(), QString(), false});
    return out;
}

} // namespace tarn::stock
