/*
 * Holds a statement as CRLF-joined lines, turns its ":name" parameters into positional "?" marks
 * with a bind order, and runs it through DataModule, keeping the result rows for a cursor. Bound
 * values live in Param objects that reparse carries over by name, so text can grow line by line
 * after binding. Rows may arrive later: a RowSource supplies them on demand through pull and
 * ensureFetched, while m_total can be a server count ahead of the rows held. With paging set, open
 * strips the statement's ORDER BY and reads keyset pages through PagedRows. Every run starts with
 * close, and every parameter must be bound before open or execSql.
 */
#include "data/Query.h"

#include "data/DataModule.h"
#include "data/RowTexts.h"
#include "data/SaveConflicts.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

namespace tarn {

// ---------------------------------------------------------------------------------------------------------------
// Param

void Param::setValue(const QVariant& value)
{
    // Any value, a null one included, counts as bound; run and openPaged refuse only parameters
    // never set or cleared since.
    m_value = value;
    m_bound = true;
}

void Param::setText(const QString& text)
{
    // The SQL layer binds a null QString (an untouched grid cell) as NULL.
    setValue(QVariant(text.isNull() ? QString(QLatin1String("")) : text));
}

void Param::setCell(const QString& cellText, CellKind kind)
{
    if (kind == CellKind::Text) {
        setText(cellText);
        return;
    }
    // Non-text cells are trimmed, and numbers lose their grouping commas: " 1,200 " binds "1200",
    // while a blank cell binds NULL rather than an empty string.
    QString text = cellText.trimmed();
    if (kind == CellKind::Number)
        text.remove(QLatin1Char(','));
    if (text.isEmpty())
        setNull();
    else
        setText(text);
}

// A null of string type: the parameter is bound, yet logText gives an empty string for it, the
// same as for an empty text.
void Param::setNull() { setValue(QVariant(QMetaType::fromType<QString>())); }

// Unbinds the parameter; running the statement then throws until a value is set again.
void Param::clear()
{
    m_value = QVariant();
    m_bound = false;
}

// Text for the change log. Null and empty text both give "", so the log cannot tell them apart;
// doubles use the shortest form that reads back the same value, e.g. 0.1 gives "0.1".
QString Param::logText() const
{
    if (m_value.isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::Bool: return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(m_value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime: return m_value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate: return m_value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default: return m_value.toString();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// FieldValue

QString FieldValue::asString() const
{
    if (m_v.isNull())
        return {};
    switch (m_v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = m_v.toDateTime();
        // A timestamp at exactly midnight is shown as its date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QDate: return m_v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float: return storedNumberText(m_v.toDouble());
    case QMetaType::Bool: return m_v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return m_v.toString();
    }
}

double FieldValue::asFloat() const
{
    // Anything that does not convert to a number gives 0.0.
    bool ok = false;
    const double d = m_v.toDouble(&ok);
    return ok ? d : 0.0;
}

qint64 FieldValue::asInteger() const
{
    // The integer conversion is tried first; failing that, a double is truncated toward zero, so
    // the text "12.7" gives 12. Anything else gives 0.
    bool ok = false;
    const qint64 i = m_v.toLongLong(&ok);
    if (ok)
        return i;
    const double d = m_v.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

bool FieldValue::asBoolean() const
{
    // For text, only "true" in any case or a nonzero integer counts as true, so "yes" and "1.5"
    // are false. Other types are true when nonzero or when QVariant finds them true.
    if (m_v.typeId() == QMetaType::QString) {
        const QString s = m_v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (s.toLongLong() != 0);
    }
    return asInteger() != 0 || m_v.toBool();
}

QDateTime FieldValue::asDateTime() const { return m_v.toDateTime(); }

// ---------------------------------------------------------------------------------------------------------------
// Query

Query::Query(QObject* parent, DataModule* module) : QObject(parent), m_module(module) {}

Query::~Query() = default;

void Query::close()
{
    // Puts the query back to an empty, inactive state; closed is emitted only when it was active,
    // so closing twice signals once.
    const bool was = m_active;
    m_active = false;
    m_source.reset();   // releases the result's unread rows
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_total = 0;
    m_fieldNames.clear();
    m_fieldTypes.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    if (was)
        emit closed();
}

void Query::clear()
{
    // Each change of text drops the target and the paging set for the old text; clear and setSql
    // also drop the parameters with their values, while add keeps them.
    m_target = {};
    m_paging.reset();
    m_lines.clear();
    m_params.clear();
    reparse();
}

void Query::add(const QString& line)
{
    m_target = {};
    m_paging.reset();
    m_lines.append(line);
    reparse();
}

void Query::setSql(const QString& text)
{
    m_target = {};
    m_paging.reset();
    m_lines.clear();
    m_params.clear();
    if (!text.isEmpty()) {
        // One trailing CRLF is dropped before splitting, so that sql(), which ends every line with
        // CRLF, gives back the same text: "a\r\nb\r\n" becomes lines "a" and "b" and returns as
        // "a\r\nb\r\n". Text joined by LF alone stays one line.
        QString t = text;
        if (t.endsWith(QLatin1String("\r\n")))
            t.chop(2);
        m_lines = t.split(QStringLiteral("\r\n"));
    }
    reparse();
}

QString Query::sql() const
{
    QString out;
    for (const QString& l : m_lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

Param* Query::findParam(const QString& name)
{
    // Case-insensitive; parse keeps names unique regardless of case, so at most one parameter
    // matches.
    for (Param& p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw Error(QStringLiteral("문장에 매개변수 '%1'이(가) 없습니다.").arg(name));
}

int Query::fieldIndex(const QString& name) const
{
    // Linear and case-insensitive; -1 when no field has the name.
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Query::first()
{
    // Row 0 is read before the cursor moves onto it. The BOF flag stays set even when there are
    // rows.
    if (m_total > 0)
        ensureFetched(0);
    m_cursor = m_total > 0 ? 0 : -1;
    m_eof = m_total == 0;
    m_bof = true;
}

void Query::next()
{
    // At the last row the cursor stays put and only EOF is set. m_total may count rows not yet
    // read, and ensureFetched pulls them in.
    if (m_total == 0 || m_cursor >= m_total - 1) {
        m_eof = true;
        return;
    }
    ensureFetched(m_cursor + 1);
    ++m_cursor;
    m_bof = false;
    m_eof = false;
}

void Query::prior()
{
    // Rows before the cursor are already held, so stepping back never reads.
    if (m_cursor <= 0) {
        m_bof = true;
        return;
    }
    --m_cursor;
    m_eof = false;
}

void Query::last()
{
    // Reads the whole result first, with no way to stop it.
    fetchAll();
    m_cursor = m_total - 1;
    m_eof = m_total == 0;
    m_bof = m_total == 0;
}

void Query::setRecNo(int row)
{
    // A row out of range is ignored without moving the cursor.
    if (row < 0 || row >= m_total)
        return;
    ensureFetched(row);
    m_cursor = row;
    m_eof = m_bof = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading on demand

int Query::RowSource::pass(const std::function<void(const std::vector<QVariant>&)>& take, int max)
{
    // Unlike pull, the batch is handed to take and not kept, so memory stays bounded by one batch.
    std::vector<std::vector<QVariant>> rows;
    const int n = fetch(rows, max);
    for (const auto& row : rows)
        take(row);
    return n;
}

int Query::pull(int rows) const
{
    // Asks the source for up to `rows` more rows; a shorter answer means the result has ended. On
    // a failure, whatever that fetch had appended is dropped and the source is let go, so only
    // rows read before stay reachable and m_total shrinks to them.
    if (!m_source)
        return 0;
    const size_t before = m_rows.size();
    int n = 0;
    try {
        n = m_source->fetch(m_rows, rows);
    } catch (...) {
        // What was read stays readable; the rest of the result is gone.
        m_rows.resize(before);
        m_source.reset();
        m_total = int(m_rows.size());
        throw;
    }
    if (n < rows) {
        // fewer than asked: the result is read to its end, and let go of
        m_source.reset();
        m_total = int(m_rows.size());   // the result ended (or its connection went) earlier than counted
    }
    m_total = std::max(m_total, int(m_rows.size()));   // rows written since the count came
    if (n > 0 && m_active)
        emit const_cast<Query*>(this)->fetched();   // reading is not a change of the result, but views follow it
    return n;
}

void Query::ensureFetched(int row) const
{
    // Pulls at least 256 rows a round: with 300 rows held, asking for row 1000 pulls 701. When the
    // source ends before the row is reached, the row does not exist and an error is thrown.
    while (row >= int(m_rows.size()) && m_source)
        pull(std::max(256, row + 1 - int(m_rows.size())));
    if (row < 0 || row >= int(m_rows.size()))
        throw Error(QStringLiteral("조회 결과의 %1번째 행을 읽지 못했습니다. 다시 조회하세요.").arg(row + 1));
}

int Query::fetchMore(int rows)
{
    return rows > 0 ? pull(rows) : 0;
}

bool Query::fetchAll(const std::function<bool(int fetched, int total)>& progress)
{
    // progress sees the counts before each batch of 20000 and once at the end. Returning false
    // leaves the rows read and the source in place and makes fetchAll return false; the value from
    // the final call is ignored.
    while (m_source) {
        if (progress && !progress(int(m_rows.size()), m_total))
            return false;
        pull(20000);
    }
    if (progress)
        progress(int(m_rows.size()), m_total);
    return true;
}

void Query::readAll(const std::function<void(int row, const std::vector<QVariant>& values)>& take)
{
    // Held rows go first, then the rest stream through pass without being stored, numbered on from
    // the held count. The query is closed afterwards, on failure as well.
    int row = 0;
    for (; row < int(m_rows.size()); ++row)
        take(row, m_rows[size_t(row)]);
    if (!m_source)
        return;
    try {
        while (m_source && m_source->pass([&](const std::vector<QVariant>& values) { take(row++, values); }, 4096) > 0) {
        }
    } catch (...) {
        close();
        throw;
    }
    close();
}

void Query::reorderRows(const std::vector<int>& order)
{
    // order[i] is the old index of the row that becomes row i. Rows are moved, so an index listed
    // twice reads a moved-from row.
    fetchAll();
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(m_rows.size());
    for (int from : order)
        rows.push_back(std::move(m_rows[size_t(from)]));
    m_rows = std::move(rows);
    emit rowsChanged();
}

FieldValue Query::field(int index) const
{
    if (!m_active)
        throw Error(QStringLiteral("열려 있는 조회 결과가 없습니다."));
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("필드 번호 %1이(가) 범위를 벗어났습니다.").arg(index));
    if (m_cursor < 0)
        return FieldValue();
    // A cursor of -1 (no rows) gives a null value once the active and range checks pass.
    ensureFetched(m_cursor);
    return FieldValue(m_rows[size_t(m_cursor)][size_t(index)]);
}

FieldValue Query::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("조회 결과에 필드 '%1'이(가) 없습니다.").arg(name));
    return field(i);
}

void Query::setValue(int row, int column, const QVariant& value)
{
    // Changes only the held row; nothing is written to the database.
    ensureFetched(row);
    m_rows[size_t(row)][size_t(column)] = value;
}

int Query::appendRow()
{
    // The new row holds one null value for each field.
    fetchAll();   // a new row goes after every row of the result
    m_rows.emplace_back(size_t(m_fieldNames.size()));
    m_total = int(m_rows.size());
    return m_total - 1;
}

void Query::removeRow(int row)
{
    ensureFetched(row);
    // The cursor is pulled back onto the new last row, or to -1 when no rows remain.
    m_rows.erase(m_rows.begin() + row);
    --m_total;
    if (m_cursor >= m_total)
        m_cursor = m_total - 1;
    m_eof = m_bof = m_total == 0;
}

void Query::reparse()
{
    // Parameters are rebuilt in the order their names first appear. A name already known keeps its
    // Param, and with it its bound value; names no longer in the text are dropped.
    m_parsed = parse(sql());
    // Values already bound stay with their names while the text grows line by line.
    std::vector<Param> params;
    params.reserve(size_t(m_parsed.names.size()));
    for (const QString& n : m_parsed.names) {
        Param* old = findParam(n);
        params.push_back(old ? *old : Param(n));
    }
    m_params = std::move(params);
}

// Example: "a = :X OR b = :x" gives positional "a = ? OR b = ?", names ["X"] (the first spelling
// is kept) and bindOrder [0, 0], one entry for each occurrence.
Query::Parsed Query::parse(const QString& text)
{
    // Up to 32 distinct names are compared in turn. Past that, a case-folded hash is built once
    // from the names so far and kept up to date.
    constexpr qsizetype kNamesCompared = 32;
    QHash<QString, int> byName; // case-folded name -> index, once there are many
    Parsed out;
    out.positional.reserve(text.size());
    const int n = int(text.size());
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        // Quoted text, quoted names and comments hold no parameters.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const int start = i++;
            while (i < n) {
                // A backslash skips the character after it inside quoted text, but not inside
                // backtick names. A doubled quote character stays inside the quote.
                if (text[i] == QLatin1Char('\\') && c != QLatin1Char('`') && i + 1 < n) {
                    i += 2;
                    continue;
                }
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) { // doubled quote
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.positional += QStringView(text).mid(start, i - start);
            continue;
        }
        // "--" starts a comment only when whitespace follows it, so "1--1" is not one. The comment
        // stops before the newline, which is then copied as ordinary text.
        if (c == QLatin1Char('-') && i + 2 < n && text[i + 1] == QLatin1Char('-') && text[i + 2].isSpace()) {
            const int start = i;
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            out.positional += QStringView(text).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            // An unclosed block comment runs to the end of the text.
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            out.positional += QStringView(text).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // ":=" is an assignment, "::" no parameter, and a name must follow the colon.
            if (i + 1 < n && isNameChar(text[i + 1]) && (i == 0 || text[i - 1] != QLatin1Char(':'))) {
                int j = i + 1;
                while (j < n && isNameChar(text[j]))
                    ++j;
                const QString name = text.mid(i + 1, j - i - 1);
                // Names repeat in any letter case. A statement of many rows (thousands of names) looks them up in a
                // table; the usual few are compared in turn.
                int index = -1;
                if (out.names.size() < kNamesCompared) {
                    for (int k = 0; k < out.names.size(); ++k)
                        if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                            index = k;
                            break;
                        }
                } else {
                    if (byName.isEmpty())
                        for (int k = 0; k < out.names.size(); ++k)
                            byName.insert(out.names[k].toCaseFolded(), k);
                    index = byName.value(name.toCaseFolded(), -1);
                }
                if (index < 0) {
                    out.names << name;
                    index = int(out.names.size()) - 1;
                    if (!byName.isEmpty())
                        byName.insert(name.toCaseFolded(), index);
                }
                out.bindOrder.push_back(index);
                out.positional += QLatin1Char('?');
                i = j;
                continue;
            }
            out.positional += c;
            ++i;
            continue;
        }
        out.positional += c;
        ++i;
    }
    return out;
}

namespace {

// Pages of a statement in the order of an index: each page starts past the last row of the one before, so every
// page is a short range read on the index however far the reading has gone.
class PagedRows : public Query::RowSource
{
public:
    // base is the statement with its ORDER BY cut off. paging.columns are the ORDER BY
    // expressions, and paging.fields are the same keys as they are named in the result.
    PagedRows(DataModule* dm, QString base, Query::Paging paging, std::vector<Param> params)
        : m_dm(dm), m_base(std::move(base)), m_paging(std::move(paging)), m_params(std::move(params))
    {
    }

    // Field names and types come with the first page.
    DataModule::Result first(std::vector<std::vector<QVariant>>& into)
    {
        // Finds each key field among the result's columns, case-insensitively, after the first
        // page has come; a key missing from the result is an error.
        DataModule::Result r = page(m_paging.pageRows);
        for (const QString& f : m_paging.fields) {
            int index = -1;
            for (int i = 0; i < r.fieldNames.size() && index < 0; ++i)
                if (r.fieldNames[i].compare(f, Qt::CaseInsensitive) == 0)
                    index = i;
            if (index < 0)
                throw Error(QStringLiteral("조회 결과에 필드 '%1'이(가) 없습니다.").arg(f));
            m_keyFields.push_back(index);
        }
        take(r, into, m_paging.pageRows);
        return r;
    }

    int fetch(std::vector<std::vector<QVariant>>& into, int max) override
    {
        // After a short page no further query is sent. At least one row is asked for.
        if (m_done)
            return 0;
        const int n = std::max(max, 1);
        DataModule::Result r = page(n);
        return take(r, into, n);
    }

private:
    int take(DataModule::Result& r, std::vector<std::vector<QVariant>>& into, int asked)
    {
        const int n = int(r.rows.size());
        // A page shorter than asked ends the reading. The key values of its last row become the
        // starting point of the next page.
        if (n < asked)
            m_done = true;
        if (n > 0) {
            m_last.clear();
            for (int index : m_keyFields)
                m_last.push_back(r.rows.back()[size_t(index)]);
        }
        for (auto& row : r.rows)
            into.push_back(std::move(row));
        r.rows.clear();
        return n;
    }

    DataModule::Result page(int rows)
    {
        const QString less = m_paging.descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
        const QString dir = m_paging.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        // Example, ascending (a, b) after a row with keys 5 and 7: " WHERE ((a > :PageKey0) OR (a
        // = :PageKey0 AND b > :PageKey1)) ORDER BY a ASC, b ASC LIMIT n", with PageKey0 = 5 and
        // PageKey1 = 7.
        QString text = m_base;
        if (!m_last.empty()) {
            // past (k0, k1, …): k0 beyond, or k0 equal and k1 beyond, … A NULL key compares to nothing with "="
            // or "<": the server sorts NULL first (ascending) or last (descending), and the conditions say so,
            // or every row after a NULL key would be left out.
            auto equal = [&](int j) {
                return m_last[size_t(j)].isNull() ? m_paging.columns[j] + QStringLiteral(" IS NULL")
                                                  : m_paging.columns[j] + QStringLiteral(" = :PageKey%1").arg(j);
            };
            auto beyond = [&](int i) -> QString {
                const QString& column = m_paging.columns[i];
                if (m_last[size_t(i)].isNull())
                    return m_paging.descending ? QString() : column + QStringLiteral(" IS NOT NULL");
                const QString past = column + less + QStringLiteral(":PageKey%1").arg(i);
                return m_paging.descending ? QLatin1Char('(') + past + QStringLiteral(" OR ") + column
                                                 + QStringLiteral(" IS NULL)")
                                           : past;
            };
            QStringList alternatives;
            for (int i = 0; i < m_paging.columns.size(); ++i) {
                const QString past = beyond(i);
                if (past.isEmpty())
                    continue;   // nothing comes after NULL in a descending order
                QStringList parts;
                for (int j = 0; j < i; ++j)
                    parts << equal(j);
                parts << past;
                alternatives << QLatin1Char('(') + parts.join(QLatin1String(" AND ")) + QLatin1Char(')');
            }
            if (alternatives.isEmpty())
                alternatives << QStringLiteral("FALSE");
            text += (m_paging.hasWhere ? QStringLiteral(" AND (") : QStringLiteral(" WHERE ("))
                    + alternatives.join(QLatin1String(" OR ")) + QLatin1Char(')');
        }
        QStringList order;
        for (const QString& c : m_paging.columns)
            order << c + dir;
        text += QStringLiteral(" ORDER BY ") + order.join(QLatin1String(", ")) + QStringLiteral(" LIMIT %1").arg(rows);
        // The text is parsed again so that the page keys and the statement's own parameters all
        // become positional. PageKeyN takes m_last[N], and other names take the value of the
        // copied parameter with that name.
        const Query::Parsed parsed = Query::parse(text);
        std::vector<QVariant> binds;
        for (int index : parsed.bindOrder) {
            const QString& name = parsed.names[index];
            if (name.startsWith(QLatin1String("PageKey")))
                binds.push_back(m_last[size_t(name.mid(7).toInt())]);
            else
                for (const Param& p : m_params)
                    if (p.name().compare(name, Qt::CaseInsensitive) == 0) {
                        binds.push_back(p.value());
                        break;
                    }
        }
        return m_dm->run(parsed.positional, binds);
    }

    DataModule* m_dm;
    QString m_base;
    Query::Paging m_paging;
    std::vector<Param> m_params;
    std::vector<int> m_keyFields;
    std::vector<QVariant> m_last;
    bool m_done = false;
};

} // namespace

void Query::openPaged()
{
    QString text = sql().trimmed();
    const QString orderBy = m_paging->orderBy.trimmed();
    // The statement must end with the paging ORDER BY text, and columns and fields must pair up
    // one to one; otherwise it is read whole.
    if (orderBy.isEmpty() || !text.endsWith(orderBy, Qt::CaseInsensitive) || m_paging->columns.isEmpty()
        || m_paging->columns.size() != m_paging->fields.size()) {
        run(true);   // not a statement this paging fits: read as any other
        return;
    }
    text.chop(orderBy.size());
    close();
    for (const Param& p : m_params)
        if (!p.isBound())
            throw Error(QStringLiteral("매개변수 '%1'에 값이 지정되지 않았습니다.").arg(p.name()));
    DataModule* dm = m_module ? m_module : DataModule::instance();
    if (!dm)
        throw Error(QStringLiteral("데이터베이스 연결이 없습니다."));
    dm->ensureOpen();
    try {
        // The total first, from the server: the statement's rows counted without reading them.
        const Parsed counted = parse(QStringLiteral("SELECT COUNT(*) FROM (") + text + QStringLiteral(") AS counted"));
        std::vector<QVariant> binds;
        for (int index : counted.bindOrder)
            binds.push_back(paramByName(counted.names[index]).value());
        const DataModule::Result count = dm->run(counted.positional, binds);
        // An empty count result is taken as zero rows.
        const int total = count.rows.empty() ? 0 : count.rows.front().front().toInt();

        auto pages = std::make_unique<PagedRows>(dm, text, *m_paging, m_params);
        std::vector<std::vector<QVariant>> rows;
        DataModule::Result head = pages->first(rows);
        m_fieldNames = std::move(head.fieldNames);
        m_fieldTypes = std::move(head.fieldTypes);
        m_rows = std::move(rows);
        // The first page may already hold more rows than the count found. The source is kept only
        // while the count says rows remain.
        m_total = std::max(total, int(m_rows.size()));
        if (int(m_rows.size()) < m_total)
            m_source = std::move(pages);
        else
            m_total = int(m_rows.size());
    } catch (const Error& e) {
        // On failure no partial result is left behind; the query stays inactive because close has
        // already run.
        m_fieldNames.clear();
        m_fieldTypes.clear();
        m_rows.clear();
        m_total = 0;
        if (const QString conflict = conflictText(e.nativeCode(), dm->inTransaction()); !conflict.isEmpty())
            throw Error(conflict, e.nativeCode(), e.serverText().isEmpty() ? e.message() : e.serverText());
        throw Error(QStringLiteral("데이터베이스 조회에 실패했습니다.") + QLatin1Char('\n') + e.message(), e.nativeCode(),
                    e.serverText().isEmpty() ? e.message() : e.serverText());
    }
    m_rowsAffected = 0;
    m_lastInsertId = QVariant();
    m_active = true;
    first();
    emit opened();
}

void Query::open()
{
    if (m_paging)
        openPaged();
    else
        run(true);
}

// Runs a statement without expecting rows; if it returns rows anyway, they are kept and the query
// becomes active.
void Query::execSql() { run(false); }

void Query::run(bool expectRows)
{
    close();
    for (const Param& p : m_params)
        if (!p.isBound())
            throw Error(QStringLiteral("매개변수 '%1'에 값이 지정되지 않았습니다.").arg(p.name()));
    DataModule* dm = m_module ? m_module : DataModule::instance();
    if (!dm)
        throw Error(QStringLiteral("데이터베이스 연결이 없습니다."));
    std::vector<QVariant> binds;
    binds.reserve(m_parsed.bindOrder.size());
    // One value per occurrence in bindOrder, so a name used twice is bound twice.
    for (int index : m_parsed.bindOrder)
        binds.push_back(m_params[size_t(index)].value());

    dm->ensureOpen();   // a failed connection says so itself
    DataModule::Result result;
    std::unique_ptr<RowSource> rest;
    int total = 0;
    try {
        // On demand, the server gives its first rows, a source for the rest and a total. Otherwise
        // every row arrives at once.
        if (m_onDemand && expectRows) {
            DataModule::OpenResult opened = dm->openCursor(m_parsed.positional, binds);
            result = std::move(opened.head);
            rest = std::move(opened.rows);
            total = opened.total;
        } else {
            result = dm->run(m_parsed.positional, binds);
            total = int(result.rows.size());
        }
    } catch (const Error& e) {
        // Another user's save in the way, or the server gone: said in the user's words only.
        if (const QString conflict = conflictText(e.nativeCode(), dm->inTransaction());
            !conflict.isEmpty())
            throw Error(conflict, e.nativeCode(), e.serverText().isEmpty() ? e.message() : e.serverText());
        // What failed, in the user's words, then the server's own text.
        throw Error((expectRows ? QStringLiteral("데이터베이스 조회에 실패했습니다.")
                                : QStringLiteral("데이터베이스 명령을 실행하지 못했습니다."))
                        + QLatin1Char('\n') + e.message(),
                    e.nativeCode(), e.serverText().isEmpty() ? e.message() : e.serverText());
    }
    m_rowsAffected = result.rowsAffected;
    m_lastInsertId = result.lastInsertId;
    if (result.isSelect) {
        m_fieldNames = std::move(result.fieldNames);
        m_fieldTypes = std::move(result.fieldTypes);
        m_rows = std::move(result.rows);
        m_source = std::move(rest);
        m_total = total;
        if (m_source)
            pull(1000);   // a short result is whole at once; a long one shows its first rows
        m_active = true;
        first();
        emit opened();
    } else if (expectRows) {
        // The statement has already run and its row count is recorded when this is thrown.
        throw Error(QStringLiteral("문장이 조회 결과를 돌려주지 않았습니다."));
    }
}

} // namespace tarn

namespace tarn {

// Wraps text in "%" for a contains match, with backslash, "%" and "_" escaped by a backslash:
// "50%_a" gives "%50\%\_a%". It fits only a LIKE that takes backslash as its escape.
QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace tarn
