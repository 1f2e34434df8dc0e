#include "data/HistoryIndex.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace tarn::history {

namespace {

// Key columns of the tables the windows write, in the schema's spelling.
const std::vector<std::pair<QString, QStringList>>& keyTable()
{
    static const std::vector<std::pair<QString, QStringList>> keys = {
        {u"PBAChip"_s, {u"pbaCode"_s}},
        {u"PBAProducts"_s, {u"pbaCode"_s, u"pbaName"_s}},
        {u"PBABOM"_s, {u"bomCode"_s, u"bomName"_s, u"bomItemCode"_s}},
        {u"Products"_s, {u"proCode"_s, u"proName"_s}},
        {u"ProductBOM"_s, {u"bomCode"_s, u"bomName"_s, u"bomItemCode"_s}},
        {u"ECOUNTItem"_s, {u"PROD_CD"_s}},
        {u"ChipBulChul"_s, {u"bulNo"_s, u"bulCode"_s}},
        {u"ItemBulChul"_s, {u"bulNo"_s, u"bulCode"_s}},
        {u"ChipRequest"_s, {u"buyNo"_s, u"buyCode"_s}},
        {u"ItemRequest"_s, {u"buyNo"_s, u"buyCode"_s}},
        {u"ItemPrice"_s, {u"ItemCode"_s, u"ItemName"_s}},
        {u"ItemMOQPrice"_s, {u"proCode"_s, u"proName"_s}},
        {u"ItemCustomerPrice"_s, {u"proCode"_s, u"proName"_s}},
        {u"Coms"_s, {u"ComCode"_s}},
    };
    return keys;
}

// What an INSERT or SET wrote that is an expression rather than a bound or literal value.
const QString kExpression = QStringLiteral("\u0001");

// The index stores at most this much of a value; longer values are compared by their first characters.
constexpr int kValueWidth = 255;

QString canonicalTable(const QString& name)
{
    for (const auto& [table, columns] : keyTable())
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    return name;
}

enum class Tok { Word, Text, Number, Param, Punct };

struct Token
{
    Tok kind;
    QString text; // words upper-cased in `upper`, texts unquoted, params by name
    QString upper;
};

// The statement as the server reads it: quoted texts become values, quoted names words, comments vanish.
std::vector<Token> tokens(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            QString text;
            ++i;
            while (i < n) {
                if (sql[i] == u'\\' && c != u'`' && i + 1 < n) {
                    const QChar e = sql[i + 1];
                    text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r')
                                                                                           : e == u'0' ? QChar(0) : e;
                    i += 2;
                } else if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        text += c;
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    text += sql[i++];
                }
            }
            if (c == u'`')
                out.push_back({Tok::Word, text, text.toUpper()});
            else
                out.push_back({Tok::Text, text, {}});
        } else if (c == u'#' || (c == u'-' && i + 1 < n && sql[i + 1] == u'-' && (i + 2 >= n || sql[i + 2].isSpace()))) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == u'_')
                   && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            out.push_back({Tok::Param, sql.mid(i + 1, j - i - 1), {}});
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                ++j;
            if (j < n && isWordChar(sql[j])) { // a name that starts with digits
                while (j < n && isWordChar(sql[j]))
                    ++j;
                const QString w = sql.mid(i, j - i);
                out.push_back({Tok::Word, w, w.toUpper()});
            } else {
                out.push_back({Tok::Number, sql.mid(i, j - i), {}});
            }
            i = j;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            const QString w = sql.mid(start, i - start);
            out.push_back({Tok::Word, w, w.toUpper()});
        } else {
            // "<>", "!=", "<=", ">=" and ":=" are one operator
            if (i + 1 < n && QStringLiteral("<>!:").contains(c) && (sql[i + 1] == u'=' || (c == u'<' && sql[i + 1] == u'>'))) {
                out.push_back({Tok::Punct, sql.mid(i, 2), {}});
                i += 2;
            } else {
                out.push_back({Tok::Punct, QString(c), {}});
                ++i;
            }
        }
    }
    return out;
}

bool isValue(const Token& t) { return t.kind == Tok::Param || t.kind == Tok::Text || t.kind == Tok::Number; }
bool isPunct(const Token& t, QStringView p) { return t.kind == Tok::Punct && t.text == p; }
bool isWord(const Token& t, QStringView w) { return t.kind == Tok::Word && t.upper == w; }

struct Decoder
{
    const std::vector<Token>& t;
    const std::function<QString(const QString&)>& valueOf;

    QString value(const Token& tok) const { return tok.kind == Tok::Param ? valueOf(tok.text) : tok.text; }

    // The qualified or plain name starting at i ("db.table", "alias.column"): its last part; i moves past it.
    QString name(size_t& i) const
    {
        QString out;
        while (i < t.size() && t[i].kind == Tok::Word) {
            out = t[i].text;
            ++i;
            if (i + 1 < t.size() && isPunct(t[i], u".") && t[i + 1].kind == Tok::Word)
                ++i;
            else
                break;
        }
        return out;
    }

    // The elements of a parenthesised list starting at t[i] == "(", split at its top-level commas; i moves past
    // the closing parenthesis.
    std::vector<std::pair<size_t, size_t>> list(size_t& i) const
    {
        std::vector<std::pair<size_t, size_t>> out;
        if (i >= t.size() || !isPunct(t[i], u"("))
            return out;
        int depth = 0;
        size_t start = i + 1;
        for (; i < t.size(); ++i) {
            if (isPunct(t[i], u"(")) {
                ++depth;
            } else if (isPunct(t[i], u")")) {
                if (--depth == 0) {
                    out.emplace_back(start, i);
                    ++i;
                    return out;
                }
            } else if (depth == 1 && isPunct(t[i], u",")) {
                out.emplace_back(start, i);
                start = i + 1;
            }
        }
        return out;
    }

    // "col = value" pairs of a WHERE clause: only plain equalities joined by AND/OR, values bound or literal.
    void conditions(size_t i, DecodedStatement& d) const
    {
        for (; i < t.size(); ++i) {
            if (t[i].kind != Tok::Word || (i > 0 && isPunct(t[i - 1], u".")))
                continue;
            size_t j = i;
            const QString col = name(j);
            if (j + 1 >= t.size() || !isPunct(t[j], u"=") || !isValue(t[j + 1]))
                continue;
            const size_t after = j + 2;
            const bool plain = after >= t.size() || isPunct(t[after], u")") || isPunct(t[after], u";")
                               || (t[after].kind == Tok::Word
                                   && QStringList{u"AND"_s, u"OR"_s, u"ORDER"_s, u"LIMIT"_s, u"GROUP"_s}.contains(t[after].upper));
            if (plain)
                d.condition.emplace_back(col, value(t[j + 1]));
            i = after - 1;
        }
    }

    // "col = value" assignments of an UPDATE's SET list, from i up to WHERE; returns where WHERE starts.
    size_t assignments(size_t i, DecodedStatement& d) const
    {
        int depth = 0;
        size_t start = i;
        auto element = [&](size_t a, size_t b) {
            size_t k = a;
            const QString col = name(k);
            if (!col.isEmpty() && k + 2 == b && isPunct(t[k], u"=") && isValue(t[k + 1]))
                d.written.emplace_back(col, value(t[k + 1]));
            else if (!col.isEmpty() && k < b && isPunct(t[k], u"="))
                d.written.emplace_back(col, kExpression); // written, but no value to show
        };
        for (; i < t.size(); ++i) {
            if (isPunct(t[i], u"("))
                ++depth;
            else if (isPunct(t[i], u")"))
                --depth;
            else if (depth == 0 && (isPunct(t[i], u",") || isWord(t[i], u"WHERE") || isPunct(t[i], u";"))) {
                element(start, i);
                start = i + 1;
                if (!isPunct(t[i], u","))
                    return i;
            }
        }
        element(start, i);
        return i;
    }
};

void addKeys(DecodedStatement& d)
{
    const QStringList columns = keyColumns(d.table);
    auto add = [&](const std::vector<std::pair<QString, QString>>& pairs, KeyRole role) {
        for (const auto& [col, val] : pairs) {
            for (const QString& k : columns) {
                if (k.compare(col, Qt::CaseInsensitive) != 0)
                    continue;
                if (val == kExpression)
                    break;
                KeyValue kv{d.table, k, val.left(kValueWidth), role};
                if (std::find(d.keys.begin(), d.keys.end(), kv) == d.keys.end())
                    d.keys.push_back(kv);
                break;
            }
        }
    };
    add(d.written, d.verb == u"추가"_s ? KeyRole::Inserted : KeyRole::Set);
    add(d.condition, KeyRole::Matched);
}

} // namespace

QStringList keyColumns(const QString& table)
{
    for (const auto& [name, columns] : keyTable())
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return columns;
    return {};
}

DecodedStatement decode(const QString& sql, const std::function<QString(const QString& name)>& valueOf)
{
    DecodedStatement d;
    const std::vector<Token> t = tokens(sql);
    const Decoder dec{t, valueOf};
    size_t i = 0;
    while (i < t.size() && isPunct(t[i], u"("))
        ++i;
    if (i >= t.size())
        return d;
    const QString first = t[i].upper;
    ++i;
    auto skipWords = [&](std::initializer_list<QStringView> words) {
        while (i < t.size() && t[i].kind == Tok::Word
               && std::any_of(words.begin(), words.end(), [&](QStringView w) { return t[i].upper == w; }))
            ++i;
    };
    if (first == u"INSERT"_s || first == u"REPLACE"_s) {
        d.verb = u"추가"_s;
        skipWords({u"LOW_PRIORITY", u"DELAYED", u"HIGH_PRIORITY", u"IGNORE", u"INTO"});
        d.table = canonicalTable(dec.name(i));
        size_t at = i;
        const auto cols = dec.list(at);
        if (at < t.size() && (isWord(t[at], u"VALUES") || isWord(t[at], u"VALUE"))) {
            ++at;
            const auto vals = dec.list(at);
            for (size_t k = 0; k < cols.size() && k < vals.size(); ++k) {
                size_t c = cols[k].first;
                const QString col = dec.name(c);
                const auto [a, b] = vals[k];
                if (col.isEmpty())
                    continue;
                d.written.emplace_back(col, b == a + 1 && isValue(t[a]) ? dec.value(t[a]) : kExpression);
            }
        }
    } else if (first == u"UPDATE"_s) {
        d.verb = u"수정"_s;
        skipWords({u"LOW_PRIORITY", u"IGNORE"});
        d.table = canonicalTable(dec.name(i));
        while (i < t.size() && !isWord(t[i], u"SET"))
            ++i;
        const size_t where = dec.assignments(i + 1, d);
        if (where < t.size() && isWord(t[where], u"WHERE"))
            dec.conditions(where + 1, d);
    } else if (first == u"DELETE"_s) {
        d.verb = u"삭제"_s;
        skipWords({u"LOW_PRIORITY", u"QUICK", u"IGNORE", u"FROM"});
        d.table = canonicalTable(dec.name(i));
        while (i < t.size() && !isWord(t[i], u"WHERE"))
            ++i;
        if (i < t.size())
            dec.conditions(i + 1, d);
    } else if (first == u"TRUNCATE"_s) {
        d.verb = u"삭제"_s;
        skipWords({u"TABLE"});
        d.table = canonicalTable(dec.name(i));
    } else {
        d.verb = t[i - 1].text;
        if (first == u"CREATE"_s || first == u"DROP"_s || first == u"ALTER"_s) {
            skipWords({u"TEMPORARY", u"TABLE", u"IF", u"NOT", u"EXISTS"});
            d.table = canonicalTable(dec.name(i));
        }
    }
    addKeys(d);
    return d;
}

std::vector<QStringList> splitLoggedValues(const QString& valueText, int count, int limit)
{
    std::vector<QStringList> out;
    if (count == 0) {
        if (valueText.isEmpty())
            out.push_back({});
        return out;
    }
    if (!valueText.endsWith(u','))
        return out;
    const QStringList pieces = valueText.chopped(1).split(u',');
    const int extra = int(pieces.size()) - count;
    if (extra < 0)
        return out;
    // Distribute the extra commas over the values: value k takes sizes[k] + 1 pieces.
    std::vector<int> sizes(size_t(count), 0);
    std::function<void(int, int)> place = [&](int k, int left) {
        if (int(out.size()) >= limit)
            return;
        if (k == count - 1) {
            sizes[size_t(k)] = left;
            QStringList values;
            qsizetype at = 0;
            for (int v = 0; v < count; ++v) {
                values << pieces.mid(at, sizes[size_t(v)] + 1).join(u',');
                at += sizes[size_t(v)] + 1;
            }
            out.push_back(values);
            return;
        }
        for (int s = 0; s <= left; ++s) {
            sizes[size_t(k)] = s;
            place(k + 1, left - s);
        }
    };
    place(0, extra);
    return out;
}

DecodedStatement decodeLogged(const QString& sql, const QString& valueText)
{
    const QStringList names = Query::parse(sql).names;
    auto byName = [&](const QStringList& values) {
        return [&names, values](const QString& name) {
            for (qsizetype k = 0; k < names.size(); ++k)
                if (names[k].compare(name, Qt::CaseInsensitive) == 0)
                    return k < values.size() ? values[k] : QString();
            return QString();
        };
    };
    const std::vector<QStringList> splits = splitLoggedValues(valueText, int(names.size()));
    if (splits.size() == 1)
        return decode(sql, byName(splits.front()));
    // No split, or several: show the statement's shape, and index the keys of every possible split.
    DecodedStatement d = decode(sql, [](const QString&) { return QString(); });
    d.valuesKnown = false;
    d.keys.clear();
    for (const QStringList& values : splits) {
        const DecodedStatement one = decode(sql, byName(values));
        for (const KeyValue& k : one.keys)
            if (std::find(d.keys.begin(), d.keys.end(), k) == d.keys.end())
                d.keys.push_back(k);
    }
    return d;
}

// ---------------------------------------------------------------------------------------------------------------
// the index tables

namespace {

const QString kCreateKeys =
    u"CREATE TABLE IF NOT EXISTS LoggingKey (logNo INT NOT NULL, keyTable VARCHAR(64) NOT NULL, "
    u"keyColumn VARCHAR(64) NOT NULL, keyValue VARCHAR(255) NOT NULL, keyRole CHAR(1) NOT NULL, "
    u"KEY ix_loggingkey_value (keyValue, keyColumn, keyTable), KEY ix_loggingkey_log (logNo)) "
    u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"_s;
const QString kCreateFill = u"CREATE TABLE IF NOT EXISTS LoggingKeyFill (filledTo INT NOT NULL) "
                            u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"_s;
// Log numbers the fill passed without seeing a row: a row whose transaction was still open then (it gets its
// number at its insert, becomes visible at its commit), a rolled-back row, or a deleted one. The next fills look
// there again; after a day no transaction can still be open, and the range is dropped once looked at.
const QString kCreateGap = u"CREATE TABLE IF NOT EXISTS LoggingKeyGap (gapFrom INT NOT NULL, gapTo INT NOT NULL, "
                           u"seenAt DATETIME NOT NULL, KEY ix_loggingkeygap_from (gapFrom)) "
                           u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"_s;

constexpr int kNoSuchTable = 1146;

qint64 scalar(DataModule* dm, const QString& sql)
{
    Query q(nullptr, dm);
    q.add(sql);
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

qint64 filledTo(DataModule* dm)
{
    Query q(nullptr, dm);
    q.add(u"Select filledTo From LoggingKeyFill"_s);
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

void execute(DataModule* dm, const QString& sql)
{
    Query q(nullptr, dm);
    q.add(sql);
    q.execSql();
}

// Records the unseen numbers [from, to] (see kCreateGap), many ranges per statement.
void addGaps(DataModule* dm, const std::vector<std::pair<qint64, qint64>>& gaps)
{
    constexpr size_t kPerInsert = 500;
    for (size_t at = 0; at < gaps.size(); at += kPerInsert) {
        const size_t end = std::min(gaps.size(), at + kPerInsert);
        Query ins(nullptr, dm);
        QString sql = u"Insert into LoggingKeyGap (gapFrom,gapTo,seenAt) values "_s;
        for (size_t k = at; k < end; ++k) {
            const QString n = QString::number(k - at);
            sql += (k > at ? u","_s : QString()) + u"(:F"_s + n + u",:T"_s + n + u",NOW())"_s;
        }
        ins.add(sql);
        for (size_t k = at; k < end; ++k) {
            ins.param(int(2 * (k - at))).setValue(gaps[k].first);
            ins.param(int(2 * (k - at) + 1)).setValue(gaps[k].second);
        }
        ins.execSql();
    }
}

void setFilledTo(DataModule* dm, qint64 logNo)
{
    Query q(nullptr, dm);
    q.add(u"Delete From LoggingKeyFill"_s);
    q.execSql();
    q.clear();
    q.add(u"Insert into LoggingKeyFill (filledTo) values (:P1)"_s);
    q.paramByName(u"P1"_s).setValue(logNo);
    q.execSql();
}

} // namespace

namespace {

constexpr int kNoRight = 1142; // the account may write the log but not the index

bool indexUnavailable(const Error& e)
{
    return e.nativeCode() == kNoSuchTable || e.nativeCode() == kNoRight;
}

void insertKeys(DataModule* dm, const std::vector<std::pair<qint64, KeyValue>>& rows)
{
    // Many rows per statement: a log of a million rows is indexed in minutes, not hours, and a long import pays
    // one statement for the keys of many records.
    constexpr size_t kPerInsert = 500;
    for (size_t at = 0; at < rows.size(); at += kPerInsert) {
        const size_t end = std::min(rows.size(), at + kPerInsert);
        Query ins(nullptr, dm);
        QString sql = u"Insert into LoggingKey (logNo,keyTable,keyColumn,keyValue,keyRole) values "_s;
        for (size_t k = at; k < end; ++k) {
            const QString n = QString::number(k - at);
            sql += (k > at ? u","_s : QString()) + u"(:L"_s + n + u",:T"_s + n + u",:C"_s + n + u",:V"_s + n
                   + u",:R"_s + n + u")"_s;
        }
        ins.add(sql);
        // By position (the parameters in the order written): a search by name among thousands would cost more
        // than the statement.
        for (size_t k = at; k < end; ++k) {
            const int p = int(5 * (k - at));
            ins.param(p).setValue(rows[k].first);
            ins.param(p + 1).setText(rows[k].second.table);
            ins.param(p + 2).setText(rows[k].second.column);
            ins.param(p + 3).setText(rows[k].second.value);
            ins.param(p + 4).setText(QString(QLatin1Char(char(rows[k].second.role))));
        }
        ins.execSql();
    }
}

// The keys of log rows written but not yet indexed, per data module. Writing them with their log row would cost a
// long import a statement per record (and, the records being written one transaction each, a transaction can not
// carry them); instead they go many in one statement as soon as the program next waits for events (a long job
// does that every few milliseconds) and before any read of the index. A rollback takes back what its transaction
// queued, as it takes back the log rows. Keys lost with the program (killed in those milliseconds) are written by
// the next start's fill, as it does for an older client's rows.
class KeyQueue : public QObject, public DataModule::DeferredWrites
{
public:
    static KeyQueue* of(DataModule* dm)
    {
        static QHash<DataModule*, KeyQueue*> queues;
        KeyQueue*& q = queues[dm];
        if (!q) {
            q = new KeyQueue(dm);
            QObject::connect(dm, &QObject::destroyed, [dm] { queues.remove(dm); });
            dm->setDeferredWrites(q);
        }
        return q;
    }

    void add(qint64 logNo, const std::vector<KeyValue>& keys)
    {
        for (const KeyValue& k : keys)
            m_rows.emplace_back(logNo, k);
        if (m_rows.size() >= kMaxQueued && !m_dm->inTransaction())
            flush();
        else
            schedule();
    }

    void flush() override
    {
        if (m_rows.empty() || m_dm->inTransaction())
            return;
        std::vector<std::pair<qint64, KeyValue>> rows;
        rows.swap(m_rows);
        try {
            insertKeys(m_dm, rows);
        } catch (const Error& e) {
            // A database from before the index, or an account without rights on it: the log row stands (the
            // change log itself must never fail for its index), and the fill indexes it once it can.
            if (!indexUnavailable(e)) {
                m_rows.insert(m_rows.begin(), rows.begin(), rows.end()); // tried again with the next ones
                throw;
            }
        }
    }

    void transactionBegun() override { m_mark = m_rows.size(); }

    void transactionEnded(bool committed) override
    {
        if (!committed)
            m_rows.resize(std::min(m_mark, m_rows.size()));
        m_mark = 0;
        schedule();
    }

    void forget()
    {
        m_rows.clear();
        m_mark = 0;
    }

private:
    static constexpr size_t kMaxQueued = 5000;

    explicit KeyQueue(DataModule* dm) : QObject(dm), m_dm(dm) {}

    void schedule()
    {
        if (m_rows.empty() || m_scheduled || !QCoreApplication::instance())
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(this, [this] { flushSoon(); }, Qt::QueuedConnection);
    }

    void flushSoon()
    {
        m_scheduled = false;
        if (m_dm->inTransaction())
            return; // the transaction's end asks again
        try {
            flush();
        } catch (const Error& e) {
            // Nothing is lost: the rows stay queued for the next flush, and the next start's fill covers a crash.
            qWarning("change-log index: %s", qPrintable(e.message()));
        }
    }

    DataModule* m_dm;
    std::vector<std::pair<qint64, KeyValue>> m_rows;
    size_t m_mark = 0; // the rows queued before the open transaction began
    bool m_scheduled = false;
};

// The program's own emptying of the log: the numbers start again, so the keys of the old rows would name new ones.
void clearIndex(DataModule* dm)
{
    KeyQueue::of(dm)->forget();
    for (const QString& sql : {u"TRUNCATE TABLE LoggingKey"_s, u"Delete From LoggingKeyFill"_s, u"Delete From LoggingKeyGap"_s}) {
        Query q(nullptr, dm);
        q.add(sql);
        try {
            q.execSql();
        } catch (const Error& e) {
            if (!indexUnavailable(e))
                throw;
        }
    }
}

} // namespace

void indexLoggedQuery(DataModule* dm, qint64 logNo, const Query& query)
{
    const DecodedStatement d = decode(query.sql(), [&query](const QString& name) {
        for (const Param& p : query.params())
            if (p.name().compare(name, Qt::CaseInsensitive) == 0)
                return p.logText();
        return QString();
    });
    if (d.table.compare(u"Logging"_s, Qt::CaseInsensitive) == 0 && query.sql().trimmed().startsWith(u"TRUNCATE"_s, Qt::CaseInsensitive)) {
        clearIndex(dm);
        return;
    }
    std::vector<KeyValue> keys = d.keys;
    // A record known by the number the server gives it: an insert never names that number, so it is indexed from
    // the statement's own insert id, or the record's history would begin at its first change.
    static const QStringList numbered{u"ChipBulChul"_s, u"ItemBulChul"_s, u"ChipRequest"_s, u"ItemRequest"_s};
    if (d.verb == u"추가"_s && numbered.contains(d.table) && query.lastInsertId().toLongLong() > 0) {
        const QString column = keyColumns(d.table).value(0);
        const bool named = std::any_of(d.written.begin(), d.written.end(), [&](const auto& w) {
            return w.first.compare(column, Qt::CaseInsensitive) == 0;
        });
        if (!named)
            keys.push_back({d.table, column, QString::number(query.lastInsertId().toLongLong()), KeyRole::Inserted});
    }
    KeyQueue::of(dm)->add(logNo, keys);
}

void flushKeys(DataModule* dm)
{
    KeyQueue::of(dm)->flush();
}

void ensureTables(DataModule* dm)
{
    Query q(nullptr, dm);
    q.add(kCreateKeys);
    q.execSql();
    q.clear();
    q.add(kCreateFill);
    q.execSql();
    q.clear();
    q.add(kCreateGap);
    q.execSql();
}

int pendingCount(DataModule* dm)
{
    flushKeys(dm);
    const qint64 from = filledTo(dm);
    const qint64 last = scalar(dm, u"Select COALESCE(MAX(logNo), 0) From Logging"_s);
    const qint64 start = from > last ? 0 : from; // the log was emptied since: its numbers start again
    Query q(nullptr, dm);
    q.add(u"Select COUNT(*) From Logging L where L.logNo > :P1 "
          u"AND NOT EXISTS (Select 1 From LoggingKey K where K.logNo = L.logNo)"_s);
    q.paramByName(u"P1"_s).setValue(start);
    q.open();
    int n = int(q.field(0).asInteger());
    if (from <= last) { // after an emptying the gaps name numbers of rows that are gone
        Query g(nullptr, dm);
        g.add(u"Select COUNT(*) From LoggingKeyGap G JOIN Logging L ON L.logNo BETWEEN G.gapFrom AND G.gapTo "
              u"where NOT EXISTS (Select 1 From LoggingKey K where K.logNo = L.logNo)"_s);
        g.open();
        n += int(g.field(0).asInteger());
    }
    return n;
}

namespace {

constexpr int kFillBatch = 2000;

// The rows that turned up in numbers an earlier fill passed without seeing a row (committed since), indexed;
// then the ranges older than any transaction can be are dropped. False when `progress` asked to stop.
bool fillGaps(DataModule* dm, const std::function<bool(int done, int total)>& progress, int& done, int total)
{
    qint64 after = 0;
    while (true) {
        if (progress && !progress(done, total))
            return false;
        Transaction tx(dm);
        Query q(nullptr, dm);
        q.add(u"Select L.logNo, L.logQuery, L.logValue From LoggingKeyGap G "
              u"JOIN Logging L ON L.logNo BETWEEN G.gapFrom AND G.gapTo where L.logNo > :P1 "
              u"AND NOT EXISTS (Select 1 From LoggingKey K where K.logNo = L.logNo) Order By L.logNo LIMIT "_s
              + QString::number(kFillBatch));
        q.paramByName(u"P1"_s).setValue(after);
        q.open();
        if (q.recordCount() == 0) {
            execute(dm, u"Delete From LoggingKeyGap where seenAt < NOW() - INTERVAL 1 DAY"_s);
            tx.commit();
            return true;
        }
        std::vector<std::pair<qint64, KeyValue>> rows;
        int found = 0;
        for (int r = 0; r < q.recordCount(); ++r) {
            const qint64 logNo = q.value(r, 0).toLongLong();
            if (logNo == after)
                continue; // two fills at once may have noted one range twice
            after = logNo;
            ++found;
            const DecodedStatement d = decodeLogged(q.value(r, 1).toString(), q.value(r, 2).toString());
            for (const KeyValue& k : d.keys)
                rows.emplace_back(logNo, k);
        }
        insertKeys(dm, rows);
        tx.commit();
        done += found;
    }
}

} // namespace

int fill(DataModule* dm, const std::function<bool(int done, int total)>& progress)
{
    flushKeys(dm);
    qint64 from = filledTo(dm);
    const qint64 last = scalar(dm, u"Select COALESCE(MAX(logNo), 0) From Logging"_s);
    if (from > last) {
        // The log was emptied: keys above its new end belong to rows that are gone.
        Query q(nullptr, dm);
        q.add(u"Delete From LoggingKey where logNo > :P1"_s);
        q.paramByName(u"P1"_s).setValue(last);
        q.execSql();
        execute(dm, u"Delete From LoggingKeyGap"_s);
        from = 0;
    }
    const int total = pendingCount(dm);
    int done = 0;
    if (!fillGaps(dm, progress, done, total))
        return done;
    constexpr int kBatch = kFillBatch;
    while (true) {
        if (progress && !progress(done, total))
            return done;
        Transaction tx(dm);
        // Rows that already have keys were written by this program's writer: leave them as they are.
        Query q(nullptr, dm);
        q.add(u"Select L.logNo, L.logQuery, L.logValue, EXISTS(Select 1 From LoggingKey K where K.logNo = L.logNo) "
              u"From Logging L where L.logNo > :P1 Order By L.logNo LIMIT "_s + QString::number(kBatch));
        q.paramByName(u"P1"_s).setValue(from);
        q.open();
        if (q.recordCount() == 0) {
            // Numbers up to the highest seen before that this read did not see are looked at again later.
            if (last > from)
                addGaps(dm, {{from + 1, last}});
            setFilledTo(dm, std::max(from, last));
            tx.commit();
            break;
        }
        std::vector<std::pair<qint64, KeyValue>> rows;
        // A number skipped may be a row whose transaction is still open: it is committed later, with a lower
        // number than rows already seen, and an older client writes no keys for it.
        std::vector<std::pair<qint64, qint64>> gaps;
        for (int r = 0; r < q.recordCount(); ++r) {
            const qint64 logNo = q.value(r, 0).toLongLong();
            if (logNo > from + 1)
                gaps.emplace_back(from + 1, logNo - 1);
            from = logNo;
            if (q.value(r, 3).toInt() != 0)
                continue;
            const DecodedStatement d = decodeLogged(q.value(r, 1).toString(), q.value(r, 2).toString());
            for (const KeyValue& k : d.keys)
                rows.emplace_back(logNo, k);
        }
        insertKeys(dm, rows);
        addGaps(dm, gaps);
        setFilledTo(dm, from);
        tx.commit();
        done += q.recordCount();
    }
    if (progress)
        progress(total, total);
    return done;
}

// ---------------------------------------------------------------------------------------------------------------
// the history of one record

namespace {

QString describe(const DecodedStatement& d)
{
    QStringList parts;
    QStringList written;
    for (const auto& [col, val] : d.written)
        written << (val == kExpression ? col : col + u"="_s + val);
    QStringList cond;
    for (const auto& [col, val] : d.condition)
        cond << col + u"="_s + val;
    if (!written.isEmpty())
        parts << written.join(u", "_s);
    if (!cond.isEmpty())
        parts << u"조건: "_s + cond.join(u", "_s);
    return parts.join(u" / "_s);
}

struct Found
{
    qint64 logNo;
    std::vector<KeyValue> keys;
};

// The log rows that name one of the target's values and contradict none (matched or inserted with another value
// while not naming the asked one), below `below` when it is not 0.
std::vector<Found> findTarget(DataModule* dm, const Record::Target& target, qint64 below)
{
    std::vector<Found> out;
    if (target.keys.empty())
        return out;
    Query q(nullptr, dm);
    QString sql = u"Select K.logNo, K.keyColumn, K.keyValue, K.keyRole From LoggingKey K where K.keyTable = :T "
                  u"AND K.logNo IN (Select C.logNo From LoggingKey C where C.keyTable = :T AND ("_s;
    for (size_t k = 0; k < target.keys.size(); ++k)
        sql += (k ? u" OR "_s : QString()) + u"(C.keyColumn = :C"_s + QString::number(k) + u" AND C.keyValue = :V"_s
               + QString::number(k) + u")"_s;
    sql += u"))"_s;
    if (below > 0)
        sql += u" AND K.logNo < :B"_s;
    q.add(sql);
    q.paramByName(u"T"_s).setText(target.table);
    for (size_t k = 0; k < target.keys.size(); ++k) {
        q.paramByName(u"C"_s + QString::number(k)).setText(target.keys[k].first);
        q.paramByName(u"V"_s + QString::number(k)).setText(target.keys[k].second.left(kValueWidth));
    }
    if (below > 0)
        q.paramByName(u"B"_s).setValue(below);
    q.open();
    std::map<qint64, std::vector<KeyValue>> byLog;
    for (int r = 0; r < q.recordCount(); ++r) {
        const QString role = q.value(r, 3).toString();
        byLog[q.value(r, 0).toLongLong()].push_back(
            {target.table, q.value(r, 1).toString(), q.value(r, 2).toString(), KeyRole(role.isEmpty() ? 'W' : role[0].toLatin1())});
    }
    // The server compares keys as its tables do (letter case aside); so does this check.
    auto same = [](const QString& a, const QString& b) {
        return a.trimmed().compare(b.left(kValueWidth).trimmed(), Qt::CaseInsensitive) == 0;
    };
    for (auto& [logNo, keys] : byLog) {
        bool agrees = true;
        for (const auto& [col, val] : target.keys) {
            bool names = false, namesOther = false;
            for (const KeyValue& k : keys) {
                if (k.column.compare(col, Qt::CaseInsensitive) != 0)
                    continue;
                if (same(k.value, val))
                    names = true;
                else if (k.role != KeyRole::Set)
                    namesOther = true;
            }
            if (namesOther && !names)
                agrees = false;
        }
        if (agrees)
            out.push_back({logNo, std::move(keys)});
    }
    return out;
}

} // namespace

std::vector<Entry> recordHistory(DataModule* dm, const Record& record)
{
    flushKeys(dm);
    std::set<qint64> logNos;
    for (const Record::Target& first : record.targets) {
        // Follow renames back: a row that set a key column to the asked value from another one leads to the
        // record's history under its older key, before that row.
        std::vector<std::pair<Record::Target, qint64>> pending{{first, 0}};
        QSet<QString> seen;
        while (!pending.empty() && seen.size() < 16) {
            auto [target, below] = pending.back();
            pending.pop_back();
            QString id;
            for (const auto& [c, v] : target.keys)
                id += c + u'\x1f' + v + u'\x1e';
            if (seen.contains(id))
                continue;
            seen.insert(id);
            for (const Found& f : findTarget(dm, target, below)) {
                logNos.insert(f.logNo);
                for (const KeyValue& set : f.keys) {
                    if (set.role != KeyRole::Set)
                        continue;
                    for (const KeyValue& was : f.keys) {
                        if (was.role != KeyRole::Matched || was.column.compare(set.column, Qt::CaseInsensitive) != 0
                            || was.value.compare(set.value, Qt::CaseInsensitive) == 0)
                            continue;
                        Record::Target older = target;
                        bool renamesThis = false;
                        for (auto& [c, v] : older.keys) {
                            if (c.compare(set.column, Qt::CaseInsensitive) == 0
                                && v.compare(set.value, Qt::CaseInsensitive) == 0) {
                                v = was.value;
                                renamesThis = true;
                            }
                        }
                        if (renamesThis)
                            pending.emplace_back(older, f.logNo);
                    }
                }
            }
        }
    }
    std::vector<Entry> out;
    if (logNos.empty())
        return out;
    // Read the rows in pieces, so a long history is not one statement of thousands of parameters.
    std::vector<qint64> all(logNos.rbegin(), logNos.rend());
    constexpr size_t kPiece = 500;
    for (size_t at = 0; at < all.size(); at += kPiece) {
        const size_t end = std::min(all.size(), at + kPiece);
        Query q(nullptr, dm);
        QString sql = u"Select logNo, logUserID, logQuery, logValue, logDatetime, logExtIPadd, logIntIPadd From Logging "
                      u"where logNo IN ("_s;
        for (size_t k = at; k < end; ++k)
            sql += (k > at ? u",:N"_s : u":N"_s) + QString::number(k - at);
        sql += u") Order By logNo DESC"_s;
        q.add(sql);
        for (size_t k = at; k < end; ++k)
            q.paramByName(u"N"_s + QString::number(k - at)).setValue(all[k]);
        q.open();
        for (int r = 0; r < q.recordCount(); ++r) {
            Entry e;
            e.logNo = q.value(r, 0).toLongLong();
            e.user = q.value(r, 1).toString();
            e.statement = q.value(r, 2).toString();
            e.valueText = q.value(r, 3).toString();
            e.when = q.value(r, 4).toDateTime();
            e.externalIp = q.value(r, 5).toString();
            e.internalIp = q.value(r, 6).toString();
            const DecodedStatement d = decodeLogged(e.statement, e.valueText);
            e.action = (d.verb + u" "_s + d.table).trimmed();
            e.values = d.valuesKnown ? describe(d) : e.valueText;
            out.push_back(std::move(e));
        }
    }
    // Newest first; rows of one second keep the order they were written in.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return a.when != b.when ? a.when > b.when : a.logNo > b.logNo;
    });
    return out;
}

} // namespace tarn::history
