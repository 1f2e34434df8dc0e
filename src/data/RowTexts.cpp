/*
 * Reads a query's result through the MySQL C API's prepared statements and turns each field
 * straight into its display text, without building a QVariant per value. `readRowTexts` binds the
 * query's named parameters positionally and prepares the statement on the connection's native
 * handle. It stores the whole result, sizes one buffer per column from the stored longest value,
 * then fetches row by row. Numbers go through `storedNumberText`, and per-column caches share
 * repeated texts. Whenever a parameter or field kind is not handled, it returns false before
 * executing, and errors are thrown with the conflict texts of SaveConflicts.
 */
#include "data/RowTexts.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "platform/Error.h"

#include <QSqlDriver>

#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarn {

// Qt's exact conversion takes its slow path for most values; std::to_chars writes the same correctly rounded
// digits much faster. The two differ only where the value lies exactly halfway between two 15-digit texts (Qt
// rounds away from zero, to_chars to even) and for -0: those go to Qt.
QString storedNumberText(double v)
{
    // Zero (including -0), infinities and NaN go to Qt at once.
    if (v == 0 || !std::isfinite(v))
        return QString::number(v, 'g', 15);
    // For example, 1234567.0 prints as "1234567", the same text 'g' with 15 digits gives, since a
    // whole number below 10^15 has at most 15 digits.
    if (std::fabs(v) < 1e15 && std::trunc(v) == v)
        return QString::number(static_cast<long long>(v));   // what 15 digits write for a whole number below 10^15
    char digits[32];
    // 17 significant digits: a tie at the 15th shows as "50" at the end here (it is exact at the 16th digit)
    const auto wide = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::scientific, 16);
    // Finds the exponent marker, so the two characters just before it are the 16th and 17th
    // significant digits.
    const char* mantissaEnd = std::find(digits, wide.ptr, 'e');
    // Any value showing "50" there goes to Qt, including some that are not exact ties; those only
    // lose speed. The length check covers a mantissa too short to hold two digits.
    if (wide.ec != std::errc() || mantissaEnd - digits < 2 || (mantissaEnd[-2] == '5' && mantissaEnd[-1] == '0'))
        return QString::number(v, 'g', 15);
    char text[32];
    // Uses 'general' with precision 15, the same rule as 'g': fixed or scientific by exponent,
    // with trailing zeros dropped.
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15);
    if (r.ec != std::errc())
        return QString::number(v, 'g', 15);
    // The digits are ASCII, so Latin-1 decoding is exact.
    return QString::fromLatin1(text, r.ptr - text);
}

namespace {

enum class Kind { Integer, Unsigned, Number, Text };

// How a field is read, when its text can be written here exactly as the driver's value would read.
bool kindOf(const MYSQL_FIELD& f, Kind& kind)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG: kind = (f.flags & UNSIGNED_FLAG) ? Kind::Unsigned : Kind::Integer; return true;
    case MYSQL_TYPE_DOUBLE: kind = Kind::Number; return true;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: kind = Kind::Text; return true;
    default: return false;   // FLOAT widens to other digits, dates, decimals, bits: the ordinary reading
    }
}

// These deleters let unique_ptr close the statement and free the metadata on every exit, including
// the throws from fail.
struct CloseStatement
{
    void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};
struct FreeResult
{
    void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};

// is_transparent together with std::equal_to<> lets find take a string_view, so a lookup builds no
// std::string.
struct ViewHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The texts of a column seen so far, so a column of a few dozen values (types, makers, packages, units)
// shares one string per value instead of allocating one per cell. Gives up on a column of many values.
class TextCache
{
public:
    QString text(const char* data, std::size_t length)
    {
        // Once switched off, each cell is decoded on its own for the rest of this read.
        if (m_off)
            return QString::fromUtf8(data, qsizetype(length));
        const std::string_view key(data, length);
        if (const auto it = m_texts.find(key); it != m_texts.end())
            return it->second;
        QString t = QString::fromUtf8(data, qsizetype(length));
        // When 512 distinct texts are already held, the cache turns itself off and frees its
        // entries; the text just decoded is still returned.
        if (m_texts.size() >= 512) {
            m_off = true;
            m_texts.clear();
        } else {
            m_texts.emplace(std::string(key), t);
        }
        return t;
    }

private:
    std::unordered_map<std::string, QString, ViewHash, std::equal_to<>> m_texts;
    bool m_off = false;
};

// The same for the numbers of a column (quantities, MOQs, prices from a short list).
class NumberCache
{
public:
    QString text(double v)
    {
        if (m_off)
            return storedNumberText(v);
        // Keyed by the double's bit pattern, so 0.0 and -0.0 are separate entries; each still gets
        // its own correct text.
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        if (const auto it = m_texts.find(bits); it != m_texts.end())
            return it->second;
        QString t = storedNumberText(v);
        if (m_texts.size() >= 512) {
            m_off = true;
            m_texts.clear();
        } else {
            m_texts.emplace(bits, t);
        }
        return t;
    }

private:
    std::unordered_map<std::uint64_t, QString> m_texts;
    bool m_off = false;
};

// Returns the native handle only when the driver reports one of the two MySQL handle type names;
// otherwise null, which makes readRowTexts return false.
MYSQL* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

// A parameter as the server gets it; false for kinds left to the ordinary reading.
struct BoundValue
{
    long long integer = 0;
    double number = 0;
    QByteArray text;
};
// Null or invalid values bind as MYSQL_TYPE_NULL, and Bool binds as 0 or 1. Any other type, such
// as dates or byte arrays, returns false so the ordinary reading is used.
bool bindParam(const QVariant& v, MYSQL_BIND& b, BoundValue& keep)
{
    std::memset(&b, 0, sizeof b);
    if (!v.isValid() || v.isNull()) {
        b.buffer_type = MYSQL_TYPE_NULL;
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        keep.integer = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong();
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &keep.integer;
        return true;
    case QMetaType::Double:
        keep.number = v.toDouble();
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &keep.number;
        return true;
    case QMetaType::QString:
        keep.text = v.toString().toUtf8();
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = keep.text.data();
        b.buffer_length = static_cast<unsigned long>(keep.text.size());
        return true;
    default: return false;
    }
}

} // namespace

bool readRowTexts(const Query& query, const std::function<void(const QStringList& fieldNames, int total)>& begin,
                  const std::function<void(int row, const QString* texts)>& take)
{
    // bindOrder names the parameter behind each positional marker, so a name used twice is bound
    // twice.
    const Query::Parsed parsed = Query::parse(query.sql());
    std::vector<QVariant> values;
    for (int index : parsed.bindOrder) {
        const QString& name = parsed.names[index];
        const Param* param = nullptr;
        // Names match case-insensitively; when several parameters match, the last one wins.
        for (const Param& p : query.params())
            if (p.name().compare(name, Qt::CaseInsensitive) == 0)
                param = &p;
        if (!param || !param->isBound())
            throw Error(QStringLiteral("매개변수 '%1'에 값이 지정되지 않았습니다.").arg(name));
        values.push_back(param->value());
    }
    DataModule* dm = query.module() ? query.module() : DataModule::instance();
    if (!dm)
        throw Error(QStringLiteral("데이터베이스 연결이 없습니다."));
    dm->ensureOpen();
    // A connection whose handle is not MySQL's gives false before anything is prepared.
    MYSQL* mysql = handleOf(dm->FDCon());
    if (!mysql)
        return false;

    std::unique_ptr<MYSQL_STMT, CloseStatement> stmt(mysql_stmt_init(mysql));
    // Takes the error from the statement when there is one, else from the connection, and releases
    // the statement before a lost connection is closed. A lock conflict or lost link throws its
    // conflict text; anything else throws the general message with the server's text. It never
    // returns.
    auto fail = [&]() {
        const unsigned code = stmt ? mysql_stmt_errno(stmt.get()) : mysql_errno(mysql);
        const QString server = QString::fromUtf8(stmt ? mysql_stmt_error(stmt.get()) : mysql_error(mysql));
        stmt.reset();
        if (DataModule::isLostConnection(int(code)))
            dm->closeConnection();
        if (const QString conflict = conflictText(int(code), dm->inTransaction()); !conflict.isEmpty())
            throw Error(conflict, int(code), server);
        throw Error(QStringLiteral("데이터베이스 조회에 실패했습니다.") + QLatin1Char('\n') + server, int(code), server);
    };
    if (!stmt)
        fail();
    const QByteArray text = parsed.positional.toUtf8();
    if (mysql_stmt_prepare(stmt.get(), text.constData(), static_cast<unsigned long>(text.size())) != 0)
        fail();

    std::vector<MYSQL_BIND> params(values.size());
    // `kept` is sized once and never grows, so the buffer pointers bindParam stores stay valid
    // until execute.
    std::vector<BoundValue> kept(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!bindParam(values[i], params[i], kept[i]))
            return false;
    if (!params.empty() && mysql_stmt_bind_param(stmt.get(), params.data()) != 0)
        fail();

    std::unique_ptr<MYSQL_RES, FreeResult> meta(mysql_stmt_result_metadata(stmt.get()));
    if (!meta)
        return false;   // not a statement that returns rows
    const unsigned fields = mysql_num_fields(meta.get());
    const MYSQL_FIELD* info = mysql_fetch_fields(meta.get());
    std::vector<Kind> kinds(fields);
    QStringList names;
    for (unsigned c = 0; c < fields; ++c) {
        // A single unhandled column type is enough to return false.
        if (!kindOf(info[c], kinds[c]))
            return false;
        names << QString::fromUtf8(info[c].name, qsizetype(info[c].name_length));
    }

    // Makes the client fill max_length in the field metadata when the result is stored; the text
    // buffers below are sized from it.
    const my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(stmt.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    // store_result pulls the whole result into client memory, which is what makes max_length and
    // the row count known.
    if (mysql_stmt_execute(stmt.get()) != 0 || mysql_stmt_store_result(stmt.get()) != 0)
        fail();

    // One buffer per field, as long as its longest value (known once the result is stored).
    std::vector<MYSQL_BIND> out(fields);
    std::vector<long long> integers(fields);
    std::vector<double> numbers(fields);
    std::vector<std::vector<char>> texts(fields);
    std::vector<unsigned long> lengths(fields);
    std::vector<my_bool> nulls(fields), errors(fields);
    // Read after storing, so max_length holds the stored values.
    const MYSQL_FIELD* stored = mysql_fetch_fields(meta.get());
    for (unsigned c = 0; c < fields; ++c) {
        MYSQL_BIND& b = out[c];
        std::memset(&b, 0, sizeof b);
        b.length = &lengths[c];
        b.is_null = &nulls[c];
        b.error = &errors[c];
        switch (kinds[c]) {
        case Kind::Integer:
        case Kind::Unsigned:
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[c];
            b.is_unsigned = kinds[c] == Kind::Unsigned;
            break;
        case Kind::Number:
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &numbers[c];
            break;
        case Kind::Text:
            // One byte more than the longest value, so a column whose values are all empty still
            // has a buffer.
            texts[c].resize(std::size_t(stored[c].max_length) + 1);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = texts[c].data();
            b.buffer_length = static_cast<unsigned long>(texts[c].size());
            break;
        }
    }
    if (mysql_stmt_bind_result(stmt.get(), out.data()) != 0)
        fail();

    const int total = int(mysql_stmt_num_rows(stmt.get()));
    begin(names, total);
    // `row` is reused for every row, so `take` must copy any text it keeps past its call.
    std::vector<QString> row(fields);
    std::vector<TextCache> caches(fields);
    std::vector<NumberCache> numberCaches(fields);
    int n = 0;
    for (;;) {
        const int rc = mysql_stmt_fetch(stmt.get());
        if (rc == MYSQL_NO_DATA)
            break;
        // Only 1 counts as failure. MYSQL_DATA_TRUNCATED falls through to the per-column error
        // flags handled below.
        if (rc == 1)
            fail();
        for (unsigned c = 0; c < fields; ++c) {
            if (nulls[c]) {
                // A null field gives a null QString, which is kept apart from an empty text.
                row[c] = QString();
                continue;
            }
            switch (kinds[c]) {
            case Kind::Integer: row[c] = QString::number(integers[c]); break;
            // Reading the 64-bit buffer as unsigned prints BIGINT UNSIGNED values above 2^63
            // correctly, e.g. 18446744073709551615 rather than -1.
            case Kind::Unsigned: row[c] = QString::number(static_cast<unsigned long long>(integers[c])); break;
            case Kind::Number: row[c] = numberCaches[c].text(numbers[c]); break;
            case Kind::Text:
                if (errors[c]) {   // longer than the longest value said: read it whole
                    // After truncation, lengths[c] holds the full length, and fetch_column rereads
                    // the value from offset 0; such texts bypass the cache.
                    std::vector<char> whole(lengths[c]);
                    MYSQL_BIND b;
                    std::memset(&b, 0, sizeof b);
                    b.buffer_type = MYSQL_TYPE_STRING;
                    b.buffer = whole.data();
                    b.buffer_length = lengths[c];
                    if (mysql_stmt_fetch_column(stmt.get(), &b, c, 0) != 0)
                        fail();
                    row[c] = QString::fromUtf8(whole.data(), qsizetype(whole.size()));
                } else {
                    // The min keeps the read inside the buffer, should the reported length exceed
                    // it.
                    row[c] = caches[c].text(texts[c].data(), std::min<std::size_t>(lengths[c], texts[c].size()));
                }
                break;
            }
        }
        // Rows are numbered from 0 in fetch order.
        take(n++, row.data());
    }
    return true;
}

} // namespace tarn
