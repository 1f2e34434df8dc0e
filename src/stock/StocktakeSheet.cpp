/*
 * Keeps a kind's count sheet in the StockCount table and books it onto the parts table. build
 * fills the sheet for a scope, numbering rows by cntSeq in code order. load joins each row to its
 * part and to StockCounted's last-counted date. setCount and addToCount store counts inside a
 * transaction that locks the sheet row, saving the stock read at that moment as the booked stock.
 * confirm locks the counted rows and their parts, repeats check's rules, moves each differing
 * stock by counted − booked from the locked value, then stamps every counted row in StockCounted
 * and clears its count; master supplies the table and column names so the same SQL serves both
 * kinds.
 */
#include "stock/StocktakeSheet.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "data/Session.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "requests/StockStatements.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tarn::stock {

namespace {

// The parts table of a sheet, by the names its statements use.
struct Master
{
    // Each field is spliced into SQL text as a table or column name; a chip's location is the
    // literal '' so load selects an empty string.
    QString table, code, name, spec, location, stock, price, bom;
};

Master master(StockKind kind)
{
    if (kind == StockKind::Chip)
        return {u"PBAChip"_s, u"pbaCode"_s, u"pbaName"_s, u"pbaSpec"_s, u"''"_s, u"pbaStock2"_s, u"pbaVender2"_s,
                u"PBABOM"_s};
    return {u"ECOUNTItem"_s, u"PROD_CD"_s, u"PROD_DES"_s, u"SIZE_DES"_s, u"CHANGGO"_s, u"BAL_QTY"_s, u"IN_PRICE"_s,
            u"ProductBOM"_s};
}

// Codes per IN list.
constexpr int kChunk = 500;

// Builds the markers of an IN list, e.g. n = 3 gives "?,?,?"; n = 0 gives an empty string.
QString placeholders(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += i ? u",?"_s : u"?"_s;
    return s;
}

// Prices are read as text with thousands separators removed, so "1,250.5" becomes 1250.5; null or
// unparsable text counts as 0.
double priceOf(const QVariant& v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toString().remove(u',').trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// Keeps NULL apart from 0: that is what separates "not counted" from a typed count of 0.
std::optional<double> optionalNumber(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

StocktakeSheet::StocktakeSheet(DataModule* dm, StockKind kind) : m_dm(dm), m_kind(kind) {}

int StocktakeSheet::rowCount() const
{
    const auto r = m_dm->run(u"SELECT COUNT(*) FROM StockCount WHERE cntKind = ?"_s, {kindName(m_kind)});
    return r.rows.empty() ? 0 : r.rows[0][0].toInt();
}

int StocktakeSheet::countedCount() const
{
    const auto r = m_dm->run(u"SELECT COUNT(*) FROM StockCount WHERE cntKind = ? AND cntQty IS NOT NULL"_s,
                             {kindName(m_kind)});
    return r.rows.empty() ? 0 : r.rows[0][0].toInt();
}

int StocktakeSheet::build(const Scope& scope)
{
    const Master m = master(m_kind);
    // Parts with a null or empty code are never listed.
    QString where = u"m."_s + m.code + u" IS NOT NULL AND m."_s + m.code + u" <> ''"_s;
    // The first value binds the kind in the INSERT's SELECT list, which comes before the WHERE;
    // the scope's values follow in the order of their "?" markers.
    std::vector<QVariant> values{kindName(m_kind)};
    switch (scope.kind) {
    case Scope::Kind::All: break;
    case Scope::Kind::Selected: {
        if (scope.codes.isEmpty())
            throw Error(m_kind == StockKind::Chip ? u"왼쪽 목록에서 PBA를 선택하세요."_s
                                                  : u"왼쪽 목록에서 제품을 선택하세요."_s);
        QStringList terms;
        for (qsizetype i = 0; i < scope.codes.size(); ++i) {
            terms << u"(b.bomCode = ? AND b.bomName = ?)"_s;
            values.emplace_back(scope.codes[i]);
            values.emplace_back(scope.names.value(i));
        }
        where += u" AND m."_s + m.code + u" IN (SELECT b.bomItemCode FROM "_s + m.bom + u" b WHERE "_s
                 + terms.join(u" OR "_s) + u")"_s;
        break;
    }
    case Scope::Kind::NotCountedFor:
        where += u" AND NOT EXISTS (SELECT 1 FROM StockCounted d WHERE d.cntKind = ? AND d.cntCode = m."_s + m.code
                 + u" AND d.cntDate >= ?)"_s;
        values.emplace_back(kindName(m_kind));
        // The cutoff is midnight, `days` days before today; a negative `days` is clamped to 0, so
        // the cutoff becomes the start of today.
        values.emplace_back(QDateTime(QDate::currentDate().addDays(-std::max(0, scope.days)), QTime(0, 0)));
        break;
    case Scope::Kind::Location:
        if (m_kind == StockKind::Chip)
            throw Error(u"칩에는 위치가 없습니다. 다른 범위를 고르세요."_s);
        where += u" AND m.CHANGGO LIKE ?"_s;
        values.emplace_back(u"%"_s + scope.location + u"%"_s);
        break;
    }
    // Delete and insert share one transaction, so the old sheet stays when the insert fails.
    Transaction tx(m_dm);
    m_dm->run(u"DELETE FROM StockCount WHERE cntKind = ?"_s, {kindName(m_kind)});
    // DISTINCT lists a code kept twice only once; ROW_NUMBER numbers the rows 1..n in code order,
    // the order load shows and the base setCount appends after.
    const auto r = m_dm->run(u"INSERT INTO StockCount (cntKind, cntCode, cntSeq) SELECT ?, t.code, ROW_NUMBER() OVER "
                             u"(ORDER BY t.code) FROM (SELECT DISTINCT m."_s
                                 + m.code + u" AS code FROM "_s + m.table + u" m WHERE "_s + where + u") t"_s,
                             values);
    tx.commit();
    return r.rowsAffected;
}

std::vector<StocktakeSheet::Row> StocktakeSheet::load() const
{
    const Master m = master(m_kind);
    // A part kept twice in its table (older data) is listed once.
    const QString sql = u"SELECT c.cntCode, m."_s + m.name + u", m."_s + m.spec + u", "_s
                        + (m_kind == StockKind::Chip ? m.location : u"m."_s + m.location) + u", m."_s + m.stock
                        + u", c.cntQty, c.cntBooked, m."_s + m.price + u", d.cntDate, m."_s + m.code
                        + u" IS NULL FROM StockCount c LEFT JOIN "_s + m.table + u" m ON m."_s + m.code
                        + u" = c.cntCode LEFT JOIN StockCounted d ON d.cntKind = c.cntKind AND d.cntCode = c.cntCode "
                          u"WHERE c.cntKind = ? GROUP BY c.cntSeq ORDER BY c.cntSeq"_s;
    const auto r = m_dm->run(sql, {kindName(m_kind)});
    std::vector<Row> rows;
    rows.reserve(r.rows.size());
    for (const auto& v : r.rows) {
        Row row;
        row.code = v[0].toString();
        row.name = v[1].toString();
        row.spec = v[2].toString();
        row.location = v[3].toString();
        // A missing part or a null stock reads as 0.
        row.stock = v[4].isNull() ? 0.0 : v[4].toDouble();
        row.counted = optionalNumber(v[5]);
        row.booked = optionalNumber(v[6]);
        row.price = priceOf(v[7]);
        // A null date gives an invalid QDateTime, meaning never counted.
        row.lastCounted = v[8].toDateTime();
        row.gone = v[9].toInt() != 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

double StocktakeSheet::setCount(const QString& code, std::optional<double> counted)
{
    Transaction tx(m_dm);
    // FOR UPDATE holds the sheet row, so two users storing the same part wait for each other.
    const auto in = m_dm->run(u"SELECT cntSeq FROM StockCount WHERE cntKind = ? AND cntCode = ? FOR UPDATE"_s,
                              {kindName(m_kind), code});
    // The stock is read inside the same transaction; it becomes the row's booked stock and the
    // return value.
    const std::optional<double> stock = storedStock(m_dm, m_kind, code);
    if (!stock)
        throw Error(u"["_s + code + u"] 품목이 없습니다. 다른 사용자가 지웠거나 코드가 틀렸습니다."_s);
    if (in.rows.empty()) {
        // An appended part takes the next number after the current maximum, or 1 on an empty
        // sheet.
        const auto last = m_dm->run(u"SELECT COALESCE(MAX(cntSeq), 0) + 1 FROM StockCount WHERE cntKind = ?"_s,
                                    {kindName(m_kind)});
        m_dm->run(u"INSERT INTO StockCount (cntKind, cntCode, cntSeq) VALUES (?, ?, ?)"_s,
                  {kindName(m_kind), code, last.rows[0][0].toInt()});
    }
    // Clearing a count clears its booked stock too, so both stay NULL together for a row not
    // counted.
    if (counted)
        m_dm->run(u"UPDATE StockCount SET cntQty = ?, cntBooked = ?, cntUser = ?, cntTime = NOW() "
                  u"WHERE cntKind = ? AND cntCode = ?"_s,
                  {*counted, *stock, session::DBID, kindName(m_kind), code});
    else
        m_dm->run(u"UPDATE StockCount SET cntQty = NULL, cntBooked = NULL, cntUser = ?, cntTime = NOW() "
                  u"WHERE cntKind = ? AND cntCode = ?"_s,
                  {session::DBID, kindName(m_kind), code});
    tx.commit();
    return *stock;
}

double StocktakeSheet::addToCount(const QString& code, double quantity)
{
    Transaction tx(m_dm);
    const auto in = m_dm->run(u"SELECT cntQty FROM StockCount WHERE cntKind = ? AND cntCode = ? FOR UPDATE"_s,
                              {kindName(m_kind), code});
    // The first piece goes through setCount so the booked stock is stored and a missing row
    // appended exactly as for a typed count.
    if (in.rows.empty() || in.rows[0][0].isNull()) {
        // The first piece counted: its booked stock is the one stored now.
        setCount(code, quantity);
        tx.commit();
        return quantity;
    }
    // E.g. a stored count of 12 plus a piece of 3 stores 15; the booked stock from the first piece
    // is kept.
    const double now = in.rows[0][0].toDouble() + quantity;
    m_dm->run(u"UPDATE StockCount SET cntQty = ?, cntUser = ?, cntTime = NOW() WHERE cntKind = ? AND cntCode = ?"_s,
              {now, session::DBID, kindName(m_kind), code});
    tx.commit();
    return now;
}

QStringList StocktakeSheet::check() const
{
    QStringList problems;
    // Runs confirm's rules on the loaded sheet without locks; for each counted row only the first
    // problem found is listed.
    for (const Row& r : load()) {
        if (!r.counted)
            continue;
        if (r.gone)
            problems << u"["_s + r.code + u"] 품목이 없습니다. 다른 사용자가 지웠습니다."_s;
        else if (*r.counted < 0)
            problems << u"["_s + r.code + u"] 실사수량이 음수입니다: "_s + formatFloat(u"#,##0.###"_s, *r.counted);
        else if (!r.booked)
            problems << u"["_s + r.code + u"] 장부수량이 저장되지 않았습니다. 실사수량을 다시 입력하세요."_s;
    }
    return problems;
}

StocktakeSheet::Booked StocktakeSheet::confirm(const QString& reference)
{
    const Master m = master(m_kind);
    const requests::StockStatements statements =
        requests::stockStatements(m_kind == StockKind::Chip ? requests::Host::Board : requests::Host::Product);
    Booked out;
    ShortLockWait wait(m_dm);
    try {
        Transaction tx(m_dm);
        // The counted rows, held so that nobody changes a count while it is booked.
        const auto counted = m_dm->run(u"SELECT cntCode, cntQty, cntBooked FROM StockCount WHERE cntKind = ? AND "
                                       u"cntQty IS NOT NULL ORDER BY cntSeq FOR UPDATE"_s,
                                       {kindName(m_kind)});
        std::vector<Row> rows;
        for (const auto& v : counted.rows)
            rows.push_back(Row{v[0].toString(), {}, {}, {}, 0, optionalNumber(v[1]), optionalNumber(v[2])});
        // The stored stocks of the parts that move, held until the commit.
        QHash<QString, double> stored;
        // Codes go in groups of kChunk, e.g. 1,201 counted rows give IN lists of 500, 500 and 201.
        for (size_t at = 0; at < rows.size(); at += kChunk) {
            const size_t end = std::min(rows.size(), at + kChunk);
            std::vector<QVariant> codes;
            for (size_t i = at; i < end; ++i)
                codes.emplace_back(rows[i].code);
            const auto r = m_dm->run(u"SELECT "_s + m.code + u", "_s + m.stock + u", "_s + m.name + u", "_s + m.spec
                                         + u" FROM "_s + m.table + u" WHERE "_s + m.code + u" IN ("_s
                                         + placeholders(int(codes.size())) + u") FOR UPDATE"_s,
                                     codes);
            for (const auto& v : r.rows) {
                // Keyed by the lower-cased code so matching ignores case; when a part appears
                // twice, the first stock read wins.
                const QString code = v[0].toString().toLower();
                if (!stored.contains(code))
                    stored.insert(code, v[1].isNull() ? 0.0 : v[1].toDouble());
            }
            // Name and spec are copied only for the difference list.
            for (size_t i = at; i < end; ++i)
                for (const auto& v : r.rows)
                    if (v[0].toString().compare(rows[i].code, Qt::CaseInsensitive) == 0) {
                        rows[i].name = v[2].toString();
                        rows[i].spec = v[3].toString();
                        break;
                    }
        }
        QStringList problems;
        for (const Row& r : rows) {
            // A counted code with no locked part is reported as removed by another user.
            if (!stored.contains(r.code.toLower()))
                problems << u"["_s + r.code + u"] 품목이 없습니다. 다른 사용자가 지웠습니다."_s;
            else if (*r.counted < 0)
                problems << u"["_s + r.code + u"] 실사수량이 음수입니다: "_s + formatFloat(u"#,##0.###"_s, *r.counted);
            else if (!r.booked)
                problems << u"["_s + r.code + u"] 장부수량이 저장되지 않았습니다. 실사수량을 다시 입력하세요."_s;
        }
        // Any problem throws before anything is written, so the transaction is never committed.
        if (!problems.isEmpty())
            throw Error(u"실사를 확정하지 않았습니다. 다음 행을 확인하세요.\r\n"_s + problems.join(u"\r\n"_s));

        Query q(nullptr, m_dm);
        for (Row& r : rows) {
            const double diff = r.difference();
            // Rows whose count matches the booked stock get no movement but are still stamped
            // below.
            if (sameStock(*r.counted, *r.booked))
                continue;
            // E.g. booked 100, counted 96, stored now 90 after a stock-out of 10 during the count:
            // the difference is −4 and the stock becomes 86, so the stock-out stays booked.
            const double before = stored.value(r.code.toLower());
            const double after = before + diff;
            q.close();
            q.clear();
            // The update text comes from the host's statements; P1 takes the new stock and N1 the
            // code.
            q.add(statements.updateLine1);
            q.add(statements.updateLine2);
            q.paramByName(u"P1"_s).setValue(after);
            q.paramByName(u"N1"_s).setText(r.code);
            q.execSql();
            Logging(q, QString());
            recordChange(m_dm, m_kind, r.code, {}, before, after, kReasonCount, reference);
            // Keeps the held value current, so a later row with the same lower-cased code starts
            // from the moved stock.
            stored.insert(r.code.toLower(), after);
            r.stock = after;
            out.differences.push_back(r);
            ++out.moved;
        }
        // Every counted row was counted now, a count that matched the book included; its count is done.
        const QDateTime now = QDateTime::currentDateTime();
        for (size_t at = 0; at < rows.size(); at += kChunk) {
            const size_t end = std::min(rows.size(), at + kChunk);
            QString sql = u"INSERT INTO StockCounted (cntKind, cntCode, cntDate) VALUES "_s;
            std::vector<QVariant> values;
            std::vector<QVariant> codes{kindName(m_kind)};
            for (size_t i = at; i < end; ++i) {
                // One multi-row insert per chunk; ON DUPLICATE KEY refreshes the date of a part
                // counted before.
                sql += (i > at ? u",(?,?,?)"_s : u"(?,?,?)"_s);
                values.emplace_back(kindName(m_kind));
                values.emplace_back(rows[i].code);
                values.emplace_back(now);
                codes.emplace_back(rows[i].code);
            }
            m_dm->run(sql + u" ON DUPLICATE KEY UPDATE cntDate = VALUES(cntDate)"_s, values);
            // `codes` starts with the kind, then the chunk's codes, matching the cntKind marker
            // and the end − at markers of the IN list.
            m_dm->run(u"UPDATE StockCount SET cntQty = NULL, cntBooked = NULL, cntUser = '', cntTime = NULL "
                      u"WHERE cntKind = ? AND cntCode IN ("_s
                          + placeholders(int(end - at)) + u")"_s,
                      codes);
        }
        out.counted = int(rows.size());
        tx.commit();
    } catch (const Error& e) {
        // A lock conflict becomes a message telling the user to retry, keeping the native code;
        // any other error is rethrown as it came, and the uncommitted transaction books nothing.
        if (isLockConflict(e.nativeCode()))
            throw Error(u"다른 사용자가 같은 품목을 저장하고 있어 실사를 확정하지 않았습니다. 잠시 후 다시 시도하세요."_s,
                        e.nativeCode());
        throw;
    }
    return out;
}

} // namespace tarn::stock
