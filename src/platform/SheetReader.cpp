#include "platform/SheetReader.h"

#include "platform/Desktop.h"
#include "platform/Error.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>
#include <QVarLengthArray>
#include <QXmlStreamReader>

// The zip reader libxlsxwriter itself is built on: two zip libraries in one process would bind each
// other's like-named functions.
#include <minizip/unzip.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn {

// ---------------------------------------------------------------------------------------------------------
// Cells and fields

namespace {

QString numberText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// Column number (0-based) as the sheet letters: 0 → "A", 26 → "AA".
QString columnLetters(int col)
{
    QString s;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

constexpr double kLastSerial = 2958466.0; // 10000-01-01, the first day a sheet cannot show

// A serial day number of the 1900 date system as the sheet shows it: a date, a date and time, or a
// time of day for values below one day. Empty when the number is no date.
QString serialText(double serial)
{
    if (!(serial >= 0) || serial >= kLastSerial)
        return {};
    double days = std::floor(serial);
    qint64 secs = std::llround((serial - days) * 86400.0);
    if (secs >= 86400) {
        days += 1;
        secs -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(secs));
    const auto d = qint64(days);
    if (d == 0)
        return time.toString(u"hh:mm:ss"_s);
    QString date;
    if (d == 60)
        date = u"1900-02-29"_s; // the day the 1900 system counts although it never was
    else
        date = (d < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(d).toString(u"yyyy-MM-dd"_s);
    if (secs == 0)
        return date;
    return date + u' ' + time.toString(u"hh:mm:ss"_s);
}

SheetCell dateCell(double serial1900, const QString& text)
{
    SheetCell c;
    c.kind = SheetCell::Kind::Date;
    c.number = serial1900;
    c.text = text;
    return c;
}

} // namespace

QString SheetCell::toText() const
{
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        return numberText(number);
    case Kind::Boolean:
        return number != 0 ? u"TRUE"_s : u"FALSE"_s;
    case Kind::Text:
    case Kind::Date:
    case Kind::Error:
        return text;
    }
    return {};
}

double SheetField::asFloat() const
{
    switch (m_cell.kind) {
    case SheetCell::Kind::Empty:
        return 0;
    case SheetCell::Kind::Number:
    case SheetCell::Kind::Date:
    case SheetCell::Kind::Boolean:
        return m_cell.number;
    case SheetCell::Kind::Text: {
        QString t = m_cell.text.trimmed();
        t.remove(u',');
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
        break;
    }
    case SheetCell::Kind::Error:
        break;
    }
    throw Error(u"숫자로 읽을 수 없는 값입니다: '%1' (%2, 필드 %3)"_s.arg(m_cell.text, m_reader->location(m_record, m_index), m_name));
}

// ---------------------------------------------------------------------------------------------------------
// Workbook formats

struct SheetReader::Book
{
    virtual ~Book() = default;
    QStringList names;
    // Reads a whole worksheet: rows from the sheet's first row, each holding its non-empty cells in
    // column order.
    using Entry = StoredCell;
    using Row = StoredRow;
    virtual QList<Row> readSheet(int index) = 0;
};

namespace {

using Entry = SheetReader::StoredCell;
using Row = SheetReader::StoredRow;

[[noreturn]] void throwDamaged(const QString& file, const QString& detail)
{
    throw Error(u"엑셀 파일이 손상되어 읽을 수 없습니다: %1 (%2)"_s.arg(QDir::toNativeSeparators(file), detail));
}

[[noreturn]] void throwTooLarge(const QString& file)
{
    throw Error(u"엑셀 파일이 너무 커서 읽을 수 없습니다: %1"_s.arg(QDir::toNativeSeparators(file)));
}

// Keeps rows and their cells in sheet order whatever order the file lists them in, and counts cells
// against the limit.
class RowCollector
{
public:
    explicit RowCollector(const QString& file) : m_file(file) {}

    void put(int row, int col, SheetCell&& cell)
    {
        if (row < 0 || row >= sheetlimits::maxRows || col < 0 || col >= sheetlimits::maxColumns)
            throwDamaged(m_file, u"cell outside the sheet"_s);
        if (row >= m_rows.size())
            m_rows.resize(row + 1);
        Row& r = m_rows[row];
        if (r.isEmpty() || r.constLast().col < col) {
            if (++m_cells > sheetlimits::maxCells)
                throwTooLarge(m_file);
            r.append(Entry{col, std::move(cell)});
            return;
        }
        auto it = std::lower_bound(r.begin(), r.end(), col, [](const Entry& e, int c) { return e.col < c; });
        if (it != r.end() && it->col == col) {
            it->cell = std::move(cell); // the later one wins, as when a sheet program rereads it
            return;
        }
        if (++m_cells > sheetlimits::maxCells)
            throwTooLarge(m_file);
        r.insert(it, Entry{col, std::move(cell)});
    }

    QList<Row> take() { return std::move(m_rows); }

private:
    QString m_file;
    QList<Row> m_rows;
    qint64 m_cells = 0;
};

// ----- .xlsx ----------------------------------------------------------------------------------------------

// A pull scanner for the large parts of a package (sheets, shared strings), several times faster than
// QXmlStreamReader on them: UTF-8 (UTF-16 converted first), no DTD, elements checked for balance, the
// five predefined entities and character references decoded, line ends normalised. Names are compared
// without their prefix; attributes are looked up without one (an unprefixed attribute has no namespace).
class PartScanner
{
public:
    PartScanner(QByteArray data, const QString& file, const QString& part) : m_file(file), m_part(part)
    {
        if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF") || (data.size() > 1 && data.at(0) == '<' && data.at(1) == '\0')) {
            const bool big = data.startsWith("\xFE\xFF");
            QStringDecoder decode(big ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
            data = QString(decode(data)).toUtf8();
        } else if (data.startsWith("\xEF\xBB\xBF")) {
            data.remove(0, 3);
        }
        m_data = std::move(data);
        m_p = m_data.constData();
        m_end = m_p + m_data.size();
        if (m_data.startsWith("<?xml")) {
            const qsizetype close = m_data.indexOf("?>");
            const QByteArray decl = m_data.left(close < 0 ? 0 : close).toLower();
            const qsizetype enc = decl.indexOf("encoding");
            if (enc >= 0 && !decl.mid(enc).contains("utf-8") && !decl.mid(enc).contains("utf-16") && !decl.mid(enc).contains("utf8"))
                fail("encoding");
        }
    }

    // Moves to the next start or end tag; text, comments and processing instructions between are passed
    // over. False at the end of the document, once every element is closed.
    bool next()
    {
        m_decoded.clear();
        for (;;) {
            const char* lt = static_cast<const char*>(std::memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt) {
                m_p = m_end;
                if (!m_stack.empty() || !m_sawRoot)
                    fail("unexpected end");
                return false;
            }
            m_p = lt + 1;
            if (skipMarkup())
                continue;
            readTag();
            return true;
        }
    }

    bool isStart() const { return m_isStart; }
    bool isEmptyElement() const { return m_isEmpty; } // <x/>: no end tag is reported for it
    bool is(const char* localName) const { return m_local == QByteArrayView(localName); }

    // An unprefixed attribute of the current start tag, entities decoded; empty when absent. The view
    // lasts until next() or text().
    QByteArrayView attribute(const char* name)
    {
        const QByteArrayView want(name);
        const char* p = m_attrBegin;
        while (p < m_attrEnd) {
            while (p < m_attrEnd && isSpace(*p))
                ++p;
            if (p >= m_attrEnd)
                break;
            const char* n = p;
            while (p < m_attrEnd && *p != '=' && !isSpace(*p))
                ++p;
            const QByteArrayView attrName(n, p - n);
            while (p < m_attrEnd && isSpace(*p))
                ++p;
            if (p >= m_attrEnd || *p != '=')
                fail("attribute");
            ++p;
            while (p < m_attrEnd && isSpace(*p))
                ++p;
            if (p >= m_attrEnd || (*p != '"' && *p != '\''))
                fail("attribute value");
            const char quote = *p++;
            const char* v = p;
            while (p < m_attrEnd && *p != quote)
                ++p;
            if (p >= m_attrEnd)
                fail("attribute value");
            const QByteArrayView value(v, p - v);
            ++p;
            if (attrName == want)
                return decode(value);
        }
        return {};
    }

    // The text of the current start element, child elements' text included, entities decoded; moves past
    // its end tag. The view lasts until next() or text().
    QByteArrayView text()
    {
        if (!m_isStart || m_isEmpty)
            return {};
        const size_t depth = m_stack.size();
        QByteArray& out = m_text;
        out.clear();
        for (bool first = true;; first = false) {
            const char* lt = static_cast<const char*>(std::memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt)
                fail("unexpected end");
            const QByteArrayView segment(m_p, lt - m_p);
            m_p = lt + 1;
            if (m_p < m_end && *m_p == '/' && m_stack.size() == depth) {
                readTag(); // the element's own end tag
                if (first && !segment.contains('&') && !segment.contains('\r'))
                    return segment;
                appendText(out, segment);
                return out;
            }
            appendText(out, segment);
            if (m_p + 8 <= m_end && std::memcmp(m_p, "![CDATA[", 8) == 0) {
                const char* from = m_p + 8;
                const char* close = find(from, "]]>");
                out.append(from, close - from);
                m_p = close + 3;
                continue;
            }
            if (skipMarkup())
                continue;
            readTag(); // a child element or its end: its text counts, its tags do not
        }
    }

    // Passes over the current start element and everything in it.
    void skip()
    {
        if (!m_isStart || m_isEmpty)
            return;
        const size_t depth = m_stack.size();
        while (m_stack.size() >= depth) {
            if (!next())
                fail("unexpected end");
        }
    }

    [[noreturn]] void fail(const char* what) const { throwDamaged(m_file, m_part + u": "_s + QLatin1StringView(what)); }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    const char* find(const char* from, const char* token) const
    {
        const QByteArrayView rest(from, m_end - from);
        const qsizetype at = rest.indexOf(QByteArrayView(token));
        if (at < 0)
            fail("unexpected end");
        return from + at;
    }

    // At the character after '<': passes over a comment, processing instruction or CDATA section and
    // returns true; refuses a DTD or other declaration; returns false for a tag.
    bool skipMarkup()
    {
        if (m_p >= m_end)
            fail("unexpected end");
        if (*m_p == '?') {
            m_p = find(m_p + 1, "?>") + 2;
            return true;
        }
        if (*m_p != '!')
            return false;
        if (m_p + 3 <= m_end && std::memcmp(m_p, "!--", 3) == 0) {
            m_p = find(m_p + 3, "-->") + 3;
            return true;
        }
        if (m_p + 8 <= m_end && std::memcmp(m_p, "![CDATA[", 8) == 0) {
            m_p = find(m_p + 8, "]]>") + 3;
            return true;
        }
        fail("DTD or declaration");
    }

    // At the character after '<' of a start or end tag: reads it and keeps the element stack.
    void readTag()
    {
        const bool isEnd = *m_p == '/';
        if (isEnd)
            ++m_p;
        const char* n = m_p;
        while (m_p < m_end && !isSpace(*m_p) && *m_p != '>' && *m_p != '/' && *m_p != '<' && *m_p != '"' && *m_p != '\'' && *m_p != '=')
            ++m_p;
        const QByteArrayView name(n, m_p - n);
        if (name.isEmpty())
            fail("tag");
        m_attrBegin = m_p;
        while (m_p < m_end && *m_p != '>') {
            if (*m_p == '"' || *m_p == '\'') {
                const char* close = static_cast<const char*>(std::memchr(m_p + 1, *m_p, size_t(m_end - m_p - 1)));
                if (!close)
                    fail("unexpected end");
                m_p = close;
            } else if (*m_p == '<') {
                fail("tag");
            }
            ++m_p;
        }
        if (m_p >= m_end)
            fail("unexpected end");
        m_attrEnd = m_p;
        ++m_p; // past '>'
        const qsizetype colon = name.lastIndexOf(':');
        m_local = colon < 0 ? name : name.sliced(colon + 1);
        if (isEnd) {
            if (m_stack.empty() || m_stack.back() != name)
                fail("mismatched end tag");
            m_stack.pop_back();
            m_isStart = false;
            m_isEmpty = false;
            return;
        }
        m_isStart = true;
        m_isEmpty = m_attrEnd > m_attrBegin && m_attrEnd[-1] == '/';
        if (m_isEmpty)
            --m_attrEnd;
        else if (m_stack.size() >= kMaxDepth)
            fail("elements nested too deep");
        else
            m_stack.push_back(name);
        m_sawRoot = true;
    }

    // Appends text with entities decoded and line ends normalised.
    void appendText(QByteArray& out, QByteArrayView s) const
    {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '&') {
                const qsizetype semi = s.indexOf(';', i);
                if (semi < 0)
                    fail("entity");
                appendEntity(out, s.sliced(i + 1, semi - i - 1));
                i = semi;
            } else if (c == '\r') {
                out.append('\n');
                if (i + 1 < s.size() && s[i + 1] == '\n')
                    ++i;
            } else {
                out.append(c);
            }
        }
    }

    void appendEntity(QByteArray& out, QByteArrayView name) const
    {
        if (name == "lt")
            out.append('<');
        else if (name == "gt")
            out.append('>');
        else if (name == "amp")
            out.append('&');
        else if (name == "quot")
            out.append('"');
        else if (name == "apos")
            out.append('\'');
        else if (name.startsWith('#') && name.size() > 1) {
            bool ok = false;
            const uint code = name.startsWith("#x") ? name.sliced(2).toByteArray().toUInt(&ok, 16) : name.sliced(1).toByteArray().toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                fail("character reference");
            const char32_t c32 = char32_t(code);
            out.append(QString::fromUcs4(&c32, 1).toUtf8());
        } else {
            fail("entity");
        }
    }

    QByteArrayView decode(QByteArrayView value)
    {
        if (!value.contains('&') && !value.contains('\r'))
            return value;
        m_decoded.emplace_back();
        appendText(m_decoded.back(), value);
        return m_decoded.back();
    }

    static constexpr size_t kMaxDepth = 10000;
    QString m_file, m_part;
    QByteArray m_data;
    const char* m_p = nullptr;
    const char* m_end = nullptr;
    std::vector<QByteArrayView> m_stack;
    bool m_sawRoot = false;
    bool m_isStart = false;
    bool m_isEmpty = false;
    QByteArrayView m_local;
    const char* m_attrBegin = nullptr;
    const char* m_attrEnd = nullptr;
    QByteArray m_text;
    std::deque<QByteArray> m_decoded;
};


// What a cell's number format makes of its number, the same for both file formats.
enum class FormatKind : quint8 {
    Number,
    Date,    // shows a calendar date, with or without a time
    Time,    // a time of day only
    Elapsed, // [h]:mm:ss and the like: a duration, no date
    Boolean, // "TRUE";"TRUE";"FALSE", as LibreOffice stores booleans in .xls
};

FormatKind formatKind(QStringView code)
{
    if (code.compare(u"General", Qt::CaseInsensitive) == 0 || code.compare(u"Standard", Qt::CaseInsensitive) == 0)
        return FormatKind::Number;
    // Date and time letters count outside quoted text, backslash escapes, the _x padding and *x fill
    // placeholders; [h], [mm], [ss] make a duration, other [bracketed] parts are colours and locales.
    bool quoted = false;
    bool date = false, time = false, month = false, elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            quoted = true;
            break;
        case u';':
            i = code.size(); // the first section decides
            break;
        case u'[': {
            const qsizetype close = code.indexOf(u']', i);
            if (close < 0)
                return FormatKind::Number;
            const QStringView inner = code.sliced(i + 1, close - i - 1);
            if (!inner.isEmpty() && (inner.front().toLower() == u'h' || inner.front().toLower() == u'm' || inner.front().toLower() == u's')) {
                bool same = true;
                for (QChar x : inner)
                    same = same && x.toLower() == inner.front().toLower();
                elapsed = elapsed || same;
            }
            i = close;
            break;
        }
        case u'\\':
        case u'_':
        case u'*':
            ++i;
            break;
        case u'd': case u'D': case u'y': case u'Y':
            date = true;
            break;
        case u'm': case u'M':
            month = true;
            break;
        case u'h': case u'H': case u's': case u'S':
            time = true;
            break;
        default:
            break;
        }
    }
    if (elapsed)
        return FormatKind::Elapsed;
    if (date || (month && !time))
        return FormatKind::Date;
    if (time)
        return FormatKind::Time;
    QString upper = code.toString().toUpper();
    upper.remove(QRegularExpression(u"^\\[\\$[^\\]]*\\]"_s));
    if (upper == u"\"TRUE\";\"TRUE\";\"FALSE\""_s)
        return FormatKind::Boolean;
    return FormatKind::Number;
}

FormatKind builtInFormatKind(int id)
{
    // 14-22 and 45-47 in every locale; 27-36 and 50-58 are the East Asian (Korean included) date and
    // time formats that files name by number only.
    if (id == 46)
        return FormatKind::Elapsed;
    if ((id >= 18 && id <= 21) || id == 45 || id == 47)
        return FormatKind::Time;
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return FormatKind::Date;
    return FormatKind::Number;
}

// A number cell as its format shows it. Dates keep the serial of the 1900 system whatever the workbook
// uses; durations and times of day are no dates and keep their value in either system.
SheetCell numberCell(double value, FormatKind kind, bool date1904)
{
    SheetCell cell;
    cell.kind = SheetCell::Kind::Number;
    cell.number = value;
    switch (kind) {
    case FormatKind::Number:
        break;
    case FormatKind::Boolean:
        cell.kind = SheetCell::Kind::Boolean;
        cell.number = value != 0 ? 1 : 0;
        break;
    case FormatKind::Elapsed:
        if (value >= 0 && value < kLastSerial) {
            const qint64 secs = std::llround(value * 86400.0);
            return dateCell(value, u"%1:%2:%3"_s.arg(secs / 3600, 2, 10, QChar(u'0'))
                                       .arg(secs / 60 % 60, 2, 10, QChar(u'0'))
                                       .arg(secs % 60, 2, 10, QChar(u'0')));
        }
        break;
    case FormatKind::Date:
    case FormatKind::Time: {
        // A time-of-day format shows values below one day as times in either system.
        const bool offset = date1904 && (kind == FormatKind::Date || value >= 1);
        const double serial = offset ? value + 1462 : value;
        const QString t = serialText(serial);
        if (!t.isEmpty())
            return dateCell(serial, t);
        break;
    }
    }
    return cell;
}

// Undoes the _xHHHH_ escapes with which sheet programs store control characters in text.
QString unescapeXString(QString s)
{
    if (!s.contains(u"_x"_s))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

QString partFolder(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target as a part name: relative to the source part's folder, or absolute from the
// package root; "." and ".." resolved.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    QString path = target.startsWith(u'/') ? target.mid(1) : partFolder(sourcePart) + target;
    QStringList out;
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : pieces) {
        if (p == u"."_s)
            continue;
        if (p == u".."_s) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(p);
    }
    return out.join(u'/');
}

QString relsPartOf(const QString& part)
{
    return partFolder(part) + u"_rels/"_s + part.mid(partFolder(part).size()) + u".rels"_s;
}

// The entries of a zip archive, read whole.
class ZipArchive
{
public:
    explicit ZipArchive(const QString& file) : m_file(file)
    {
        m_zip.handle = unzOpen64(QFile::encodeName(file).constData());
        if (!m_zip.handle)
            throwDamaged(m_file, u"no zip directory"_s);
        int rc = unzGoToFirstFile(m_zip);
        while (rc == UNZ_OK) {
            char name[512];
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                throwDamaged(m_file, u"zip directory"_s);
            unz64_file_pos pos;
            if (unzGetFilePos64(m_zip, &pos) != UNZ_OK)
                throwDamaged(m_file, u"zip directory"_s);
            const QString entry = QString::fromUtf8(name, qsizetype(std::min<uLong>(info.size_filename, sizeof name)));
            m_entries.insert(entry.toLower(), pos);
            if (m_entries.size() > kMaxEntries)
                throwTooLarge(m_file);
            rc = unzGoToNextFile(m_zip);
        }
        if (rc != UNZ_END_OF_LIST_OF_FILE)
            throwDamaged(m_file, u"zip directory (%1)"_s.arg(rc));
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Part names compare without letter case, as the package format says.
    bool has(const QString& part) const { return m_entries.contains(part.toLower()); }

    QByteArray read(const QString& part)
    {
        auto pos = m_entries.constFind(part.toLower());
        if (pos == m_entries.constEnd())
            throwDamaged(m_file, u"missing part "_s + part);
        unz64_file_pos p = *pos;
        if (unzGoToFilePos64(m_zip, &p) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
            throwDamaged(m_file, u"zip entry "_s + part);
        QByteArray data;
        char buf[64 * 1024];
        for (;;) {
            const int n = unzReadCurrentFile(m_zip, buf, sizeof buf);
            if (n < 0) {
                unzCloseCurrentFile(m_zip);
                throwDamaged(m_file, u"zip entry %1 (%2)"_s.arg(part).arg(n));
            }
            if (n == 0)
                break;
            if (data.size() + n > sheetlimits::maxPartBytes) {
                unzCloseCurrentFile(m_zip);
                throwTooLarge(m_file);
            }
            data.append(buf, n);
        }
        // A CRC mismatch shows up on close. Fuzzing builds let mutated content through to the XML readers.
        const int closed = unzCloseCurrentFile(m_zip);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        if (closed != UNZ_OK)
            throwDamaged(m_file, u"zip entry %1 (CRC)"_s.arg(part));
#else
        Q_UNUSED(closed);
#endif
        return data;
    }

private:
    static constexpr qsizetype kMaxEntries = 100000;
    // Closed also when the constructor gives up half-way.
    struct Handle
    {
        unzFile handle = nullptr;
        ~Handle()
        {
            if (handle)
                unzClose(handle);
        }
        operator unzFile() const { return handle; }
    };
    QString m_file;
    Handle m_zip;
    QHash<QString, unz64_file_pos> m_entries; // lower-case entry name → position
};

class XlsxBook final : public SheetReader::Book
{
public:
    explicit XlsxBook(const QString& file) : m_file(file), m_zip(file)
    {
        // The package names its workbook part; older writers are found at the usual place.
        QString workbookPart;
        for (const Rel& r : readRels(QString()))
            if (r.type.endsWith(u"/officeDocument"_s))
                workbookPart = r.target;
        if (workbookPart.isEmpty() && has(u"xl/workbook.xml"_s))
            workbookPart = u"xl/workbook.xml"_s;
        if (workbookPart.isEmpty() || !has(workbookPart))
            throw Error(u"엑셀 통합 문서(.xlsx, .xls)가 아닙니다: %1"_s.arg(QDir::toNativeSeparators(m_file)));

        const QList<Rel> rels = readRels(workbookPart);
        QHash<QString, Rel> byId;
        QString stylesPart, stringsPart;
        for (const Rel& r : rels) {
            byId.insert(r.id, r);
            if (r.type.endsWith(u"/styles"_s))
                stylesPart = r.target;
            else if (r.type.endsWith(u"/sharedStrings"_s))
                stringsPart = r.target;
        }
        readWorkbook(workbookPart, byId);
        if (!stylesPart.isEmpty() && has(stylesPart))
            readStyles(stylesPart);
        if (!stringsPart.isEmpty() && has(stringsPart))
            readSharedStrings(stringsPart);
    }

    QList<Row> readSheet(int index) override
    {
        const QString& part = m_sheetParts.at(index);
        PartScanner xml(readPart(part), m_file, part);
        RowCollector rows(m_file);
        int curRow = -1;
        int curCol = -1;
        while (xml.next()) {
            if (!xml.isStart())
                continue;
            if (xml.is("row")) {
                const QByteArrayView r = xml.attribute("r");
                curRow = r.isEmpty() ? curRow + 1 : parseNumber(r) - 1;
                curCol = -1;
                if (curRow < 0 || curRow >= sheetlimits::maxRows)
                    throwDamaged(m_file, u"row number"_s);
            } else if (xml.is("c")) {
                int row = std::max(curRow, 0);
                int col = curCol + 1;
                const QByteArrayView ref = xml.attribute("r");
                if (!ref.isEmpty())
                    parseRef(ref, row, col);
                curCol = col;
                SheetCell cell = readCell(xml, cellType(xml.attribute("t")), styleIndex(xml.attribute("s")));
                if (!cell.isNull())
                    rows.put(row, col, std::move(cell));
            }
        }
        return rows.take();
    }

private:
    struct Rel
    {
        QString id, type, target;
    };

    bool has(const QString& part) const { return m_zip.has(part); }
    QByteArray readPart(const QString& part) { return m_zip.read(part); }

    // Runs the reader to the end and fails on malformed XML or a DTD (no part of a workbook has one;
    // refusing it also keeps entity expansion out).
    void checkToken(const QXmlStreamReader& xml)
    {
        if (xml.tokenType() == QXmlStreamReader::DTD)
            throwDamaged(m_file, u"DTD in a workbook part"_s);
    }
    void checkEnd(const QXmlStreamReader& xml, const QString& part)
    {
        if (xml.hasError())
            throwDamaged(m_file, part + u": "_s + xml.errorString());
    }

    QList<Rel> readRels(const QString& sourcePart)
    {
        QList<Rel> out;
        const QString relsPart = relsPartOf(sourcePart);
        if (!has(relsPart))
            return out;
        const QByteArray data = readPart(relsPart);
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            checkToken(xml);
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const QXmlStreamAttributes a = xml.attributes();
                if (a.value("TargetMode"_L1).compare(u"External", Qt::CaseInsensitive) == 0)
                    continue;
                out.append(Rel{a.value("Id"_L1).toString(), a.value("Type"_L1).toString(),
                               resolveTarget(sourcePart, a.value("Target"_L1).toString())});
            }
        }
        checkEnd(xml, relsPart);
        return out;
    }

    void readWorkbook(const QString& part, const QHash<QString, Rel>& rels)
    {
        const QByteArray data = readPart(part);
        QXmlStreamReader xml(data);
        int depth = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            checkToken(xml);
            if (xml.isEndElement())
                --depth;
            if (!xml.isStartElement())
                continue;
            ++depth;
            // Only the workbook's own properties: an extension's <x14:workbookPr> inside <extLst> is
            // another element of the same local name and says nothing about the date system.
            if (xml.name() == u"workbookPr" && depth == 2) {
                const QXmlStreamAttributes attrs = xml.attributes();
                const QStringView v = attrs.value("date1904"_L1);
                m_date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (xml.name() == u"sheet") {
                QString id;
                const QXmlStreamAttributes attrs = xml.attributes();
                for (const QXmlStreamAttribute& a : attrs)
                    if (a.name() == u"id" && (!a.namespaceUri().isEmpty() || !a.prefix().isEmpty()))
                        id = a.value().toString();
                const auto rel = rels.constFind(id);
                // Chart, dialog and macro sheets are no tables.
                if (rel == rels.constEnd() || !rel->type.endsWith(u"/worksheet"_s))
                    continue;
                names.append(attrs.value("name"_L1).toString());
                m_sheetParts.append(rel->target);
            }
        }
        checkEnd(xml, part);
    }

    void readStyles(const QString& part)
    {
        const QByteArray data = readPart(part);
        QXmlStreamReader xml(data);
        QHash<int, QString> customFormats;
        QList<int> xfFormats;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            checkToken(xml);
            if (xml.isEndElement() && xml.name() == u"cellXfs")
                inCellXfs = false;
            if (!xml.isStartElement())
                continue;
            const QStringView name = xml.name();
            if (name == u"numFmt") {
                const QXmlStreamAttributes a = xml.attributes();
                customFormats.insert(a.value("numFmtId"_L1).toInt(), a.value("formatCode"_L1).toString());
            } else if (name == u"cellXfs") {
                inCellXfs = true;
            } else if (name == u"xf" && inCellXfs) {
                xfFormats.append(xml.attributes().value("numFmtId"_L1).toInt());
            }
        }
        checkEnd(xml, part);
        m_styleKinds.resize(xfFormats.size());
        for (qsizetype i = 0; i < xfFormats.size(); ++i) {
            const int id = xfFormats[i];
            const auto custom = customFormats.constFind(id);
            m_styleKinds[i] = custom != customFormats.constEnd() ? formatKind(*custom) : builtInFormatKind(id);
        }
    }

    // Text of a string item (at its start tag): plain <t>, or the <t> of each rich-text run; phonetic
    // guides (<rPh>) left out.
    static QString readStringItem(PartScanner& xml)
    {
        if (xml.isEmptyElement())
            return {};
        QByteArray text;
        int depth = 1;
        while (depth > 0 && xml.next()) {
            if (!xml.isStart()) {
                --depth;
            } else if (xml.is("rPh")) {
                xml.skip();
            } else if (xml.is("t")) {
                text += xml.text();
            } else if (!xml.isEmptyElement()) {
                ++depth;
            }
        }
        return unescapeXString(QString::fromUtf8(text));
    }

    void readSharedStrings(const QString& part)
    {
        PartScanner xml(readPart(part), m_file, part);
        while (xml.next()) {
            if (xml.isStart() && xml.is("si")) {
                if (m_strings.size() >= sheetlimits::maxCells)
                    throwTooLarge(m_file); // more texts than any sheet could show
                m_strings.append(readStringItem(xml));
            }
        }
    }

    static QByteArrayView trimmed(QByteArrayView v)
    {
        while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
            v = v.sliced(1);
        while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
            v.chop(1);
        return v;
    }

    int parseNumber(QByteArrayView v)
    {
        v = trimmed(v);
        int n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > sheetlimits::maxRows)
            throwDamaged(m_file, u"cell reference "_s + QString::fromUtf8(v));
        return n;
    }

    // "AB12" → row 11, column 27. A reference without letters or digits keeps the running position.
    void parseRef(QByteArrayView ref, int& row, int& col)
    {
        qsizetype i = 0;
        int c = 0;
        while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
            c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
            if (c > sheetlimits::maxColumns)
                throwDamaged(m_file, u"cell reference "_s + QString::fromUtf8(ref));
            ++i;
        }
        if (i > 0)
            col = c - 1;
        if (i < ref.size())
            row = parseNumber(ref.sliced(i)) - 1;
    }

    enum class CellType { Number, Shared, Formula, Inline, Boolean, Error, Date };

    static CellType cellType(QByteArrayView t)
    {
        if (t == "s")
            return CellType::Shared;
        if (t == "str")
            return CellType::Formula;
        if (t == "inlineStr")
            return CellType::Inline;
        if (t == "b")
            return CellType::Boolean;
        if (t == "e")
            return CellType::Error;
        if (t == "d")
            return CellType::Date;
        return CellType::Number;
    }

    static int styleIndex(QByteArrayView s)
    {
        int n = -1;
        s = trimmed(s);
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        return ec == std::errc() && end == s.data() + s.size() ? n : -1;
    }

    // At a cell's start tag: reads its value (<v>) or inline string (<is>) and moves past its end.
    SheetCell readCell(PartScanner& xml, CellType type, int style)
    {
        SheetCell cell;
        if (xml.isEmptyElement())
            return cell;
        QString value;
        bool hasValue = false;
        double number = 0;
        bool isNumber = false;
        QString inlineText;
        bool hasInline = false;
        int depth = 1;
        while (depth > 0 && xml.next()) {
            if (!xml.isStart()) {
                --depth;
            } else if (xml.is("v") && depth == 1) {
                const QByteArrayView v = xml.text();
                hasValue = true;
                if (type == CellType::Number) {
                    const QByteArrayView t = trimmed(v);
                    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
                    isNumber = ec == std::errc() && end == t.data() + t.size() && !t.isEmpty() && std::isfinite(number);
                }
                if (!isNumber)
                    value = QString::fromUtf8(v);
            } else if (xml.is("is") && depth == 1) {
                inlineText = readStringItem(xml);
                hasInline = true;
            } else {
                xml.skip();
            }
        }

        if (type == CellType::Inline || (hasInline && !hasValue)) {
            cell.kind = SheetCell::Kind::Text;
            cell.text = inlineText;
        } else if (!hasValue) {
            return cell;
        } else if (type == CellType::Shared) {
            bool ok = false;
            const qlonglong i = value.trimmed().toLongLong(&ok);
            if (!ok || i < 0 || i >= m_strings.size())
                throwDamaged(m_file, u"shared string "_s + value);
            cell.kind = SheetCell::Kind::Text;
            cell.text = m_strings.at(i);
        } else if (type == CellType::Formula) {
            cell.kind = SheetCell::Kind::Text;
            cell.text = unescapeXString(value);
        } else if (type == CellType::Boolean) {
            cell.kind = SheetCell::Kind::Boolean;
            cell.number = value.trimmed() == u"0"_s || value.trimmed().isEmpty() ? 0 : 1;
        } else if (type == CellType::Error) {
            cell.kind = SheetCell::Kind::Error;
            cell.text = value;
        } else if (type == CellType::Date) {
            const QDateTime dt = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            if (dt.isValid()) {
                const double serial = double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
                const QString t = serialText(serial);
                if (!t.isEmpty())
                    return dateCell(serial, t);
            }
            cell.kind = SheetCell::Kind::Text;
            cell.text = value;
        } else if (!isNumber) { // a writer's mistake: keep what is there
            cell.kind = SheetCell::Kind::Text;
            cell.text = value;
        } else {
            return numberCell(number, style >= 0 && style < m_styleKinds.size() ? m_styleKinds[style] : FormatKind::Number, m_date1904);
        }
        if (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty())
            cell.kind = SheetCell::Kind::Empty;
        return cell;
    }

    QString m_file;
    ZipArchive m_zip;
    QStringList m_sheetParts;
    QStringList m_strings;
    QList<FormatKind> m_styleKinds;
    bool m_date1904 = false;
};

// ----- .xls -----------------------------------------------------------------------------------------------

// The Excel 97-2003 format: a compound file (read through libgsf) holding the "Workbook" stream of
// BIFF8 records.

[[noreturn]] void throwTooOld(const QString& file)
{
    throw Error(u"엑셀 5.0/95 이전 형식의 파일은 너무 오래된 형식이라 읽을 수 없습니다. 엑셀 97-2003(.xls) 또는 "
                u".xlsx 형식으로 다시 저장한 뒤 여십시오: %1"_s.arg(QDir::toNativeSeparators(file)));
}

namespace biff {
enum : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Continue = 0x003C,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Format = 0x041E,
    Bof = 0x0809,
};
} // namespace biff

// One record with the CONTINUE records after it: a record body is at most 8,224 bytes, longer data
// (shared strings, long texts) goes on in CONTINUE records.
struct BiffRecord
{
    quint16 type = 0;
    QVarLengthArray<QByteArrayView, 2> pieces;
    qsizetype size() const
    {
        qsizetype n = 0;
        for (const QByteArrayView& p : pieces)
            n += p.size();
        return n;
    }
};

// Reads a record's fields in order across its pieces. Reading beyond the record fails as damage.
class BiffCursor
{
public:
    BiffCursor(const BiffRecord& record, const QString& file) : m_record(record), m_file(file) {}

    bool atEnd()
    {
        settle();
        return m_piece >= m_record.pieces.size();
    }
    quint8 u8() { return quint8(byte()); }
    quint16 u16()
    {
        quint8 b[2];
        bytes(b, 2);
        return quint16(b[0] | b[1] << 8);
    }
    quint32 u32()
    {
        quint8 b[4];
        bytes(b, 4);
        return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    }
    double f64()
    {
        quint8 b[8];
        bytes(b, 8);
        quint64 bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | b[i];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    void skip(qint64 n)
    {
        while (n > 0) {
            settle();
            if (m_piece >= m_record.pieces.size())
                fail();
            const qint64 step = std::min<qint64>(n, m_record.pieces[m_piece].size() - m_at);
            m_at += step;
            n -= step;
        }
    }

    // cch characters, 8-bit (the low bytes of UTF-16) or UTF-16. Where the characters go on in the next
    // CONTINUE record, that record starts with a fresh option byte that says which of the two follows.
    QString chars(int cch, bool wide)
    {
        QString out;
        out.reserve(cch);
        while (out.size() < cch) {
            if (m_at >= m_record.pieces.value(m_piece).size()) {
                ++m_piece;
                m_at = 0;
                if (m_piece >= m_record.pieces.size())
                    fail();
                wide = (u8() & 1) != 0;
                continue;
            }
            const QByteArrayView p = m_record.pieces[m_piece];
            const qsizetype want = cch - out.size();
            if (wide) {
                const qsizetype n = std::min<qsizetype>(want, (p.size() - m_at) / 2);
                if (n == 0)
                    fail(); // half a character at the end of a piece
                const auto* s = reinterpret_cast<const uchar*>(p.data() + m_at);
                for (qsizetype i = 0; i < n; ++i)
                    out.append(QChar(char16_t(s[2 * i] | s[2 * i + 1] << 8)));
                m_at += 2 * n;
            } else {
                const qsizetype n = std::min<qsizetype>(want, p.size() - m_at);
                out.append(QLatin1StringView(p.data() + m_at, n));
                m_at += n;
            }
        }
        return out;
    }

    // The string forms of the format: a 16-bit or 8-bit length, an option byte, the characters, then
    // the rich-text runs and phonetic data when the options announce them.
    QString unicodeString(bool shortLength = false)
    {
        const int cch = shortLength ? u8() : u16();
        const quint8 flags = u8();
        const int runs = (flags & 0x08) ? u16() : 0;
        const quint32 extra = (flags & 0x04) ? u32() : 0;
        QString s = chars(cch, (flags & 0x01) != 0);
        skip(4LL * runs);
        skip(extra);
        return s;
    }

private:
    char byte()
    {
        settle();
        if (m_piece >= m_record.pieces.size())
            fail();
        return m_record.pieces[m_piece][m_at++];
    }
    void bytes(quint8* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = quint8(byte());
    }
    // Moves past finished pieces.
    void settle()
    {
        while (m_piece < m_record.pieces.size() && m_at >= m_record.pieces[m_piece].size()) {
            ++m_piece;
            m_at = 0;
        }
    }
    [[noreturn]] void fail() const { throwDamaged(m_file, u"record 0x%1 too short"_s.arg(m_record.type, 4, 16, QChar(u'0'))); }

    const BiffRecord& m_record;
    const QString& m_file;
    qsizetype m_piece = 0;
    qsizetype m_at = 0;
};

QString biffErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return u"#NULL!"_s;
    case 0x07: return u"#DIV/0!"_s;
    case 0x0F: return u"#VALUE!"_s;
    case 0x17: return u"#REF!"_s;
    case 0x1D: return u"#NAME?"_s;
    case 0x24: return u"#NUM!"_s;
    case 0x2A: return u"#N/A"_s;
    default: return u"#N/A"_s;
    }
}

// An RK value: a 30-bit integer or the upper 30 bits of a double, optionally divided by 100.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

class XlsBook final : public SheetReader::Book
{
public:
    explicit XlsBook(const QString& file) : m_file(file)
    {
        m_stream = readWorkbookStream();
        readGlobals();
    }

    QList<Row> readSheet(int index) override
    {
        qsizetype pos = m_sheetStarts.at(index);
        BiffRecord rec;
        if (!nextRecord(pos, rec) || rec.type != biff::Bof)
            throwDamaged(m_file, u"sheet %1 start"_s.arg(index + 1));
        RowCollector rows(m_file);
        int depth = 1;     // charts and other objects inside the sheet bring BOF ... EOF of their own
        int formulaRow = -1, formulaCol = -1; // a formula whose text result comes next
        while (depth > 0 && nextRecord(pos, rec)) {
            if (rec.type == biff::Bof) {
                ++depth;
                continue;
            }
            if (rec.type == biff::Eof) {
                --depth;
                continue;
            }
            if (depth != 1)
                continue;
            BiffCursor in(rec, m_file);
            switch (rec.type) {
            case biff::LabelSst: {
                const int row = in.u16(), col = in.u16();
                in.u16();
                const quint32 i = in.u32();
                if (i >= quint32(m_strings.size()))
                    throwDamaged(m_file, u"shared string %1"_s.arg(i));
                put(rows, row, col, textCell(m_strings.at(i)));
                break;
            }
            case biff::Label:
            case biff::RString: {
                const int row = in.u16(), col = in.u16();
                in.u16();
                put(rows, row, col, textCell(in.unicodeString()));
                break;
            }
            case biff::Number: {
                const int row = in.u16(), col = in.u16(), xf = in.u16();
                put(rows, row, col, valueCell(in.f64(), xf));
                break;
            }
            case biff::Rk: {
                const int row = in.u16(), col = in.u16(), xf = in.u16();
                put(rows, row, col, valueCell(rkValue(in.u32()), xf));
                break;
            }
            case biff::MulRk: {
                const int row = in.u16();
                const int firstCol = in.u16();
                const qsizetype count = (rec.size() - 6) / 6;
                for (qsizetype k = 0; k < count; ++k) {
                    const int xf = in.u16();
                    put(rows, row, firstCol + int(k), valueCell(rkValue(in.u32()), xf));
                }
                break;
            }
            case biff::BoolErr: {
                const int row = in.u16(), col = in.u16();
                in.u16();
                const quint8 value = in.u8();
                put(rows, row, col, in.u8() ? errorCell(value) : booleanCell(value));
                break;
            }
            case biff::Formula: {
                const int row = in.u16(), col = in.u16(), xf = in.u16();
                quint8 v[8];
                for (quint8& b : v)
                    b = in.u8();
                formulaRow = -1;
                if (v[6] != 0xFF || v[7] != 0xFF) {
                    double d;
                    quint64 bits = 0;
                    for (int i = 7; i >= 0; --i)
                        bits = bits << 8 | v[i];
                    std::memcpy(&d, &bits, sizeof d);
                    put(rows, row, col, valueCell(d, xf));
                } else if (v[0] == 0) {
                    formulaRow = row, formulaCol = col; // the STRING record follows
                } else if (v[0] == 1) {
                    put(rows, row, col, booleanCell(v[2]));
                } else if (v[0] == 2) {
                    put(rows, row, col, errorCell(v[2]));
                }
                break;
            }
            case biff::String:
                if (formulaRow >= 0)
                    put(rows, formulaRow, formulaCol, textCell(in.unicodeString()));
                formulaRow = -1;
                break;
            default:
                break;
            }
        }
        return rows.take();
    }

private:
    QByteArray readWorkbookStream()
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(u"엑셀 파일을 열 수 없습니다: %1 (%2)"_s.arg(QDir::toNativeSeparators(m_file), f.errorString()));
        if (f.size() > sheetlimits::maxPartBytes)
            throwTooLarge(m_file);
        const QByteArray raw = f.readAll();
        static std::once_flag once;
        std::call_once(once, [] {
            gsf_init();
            // Damage is reported through the Error thrown; the library's own warnings about it would only
            // clutter the program's output.
            g_log_set_handler("libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                              [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        });

        struct Unref
        {
            void operator()(gpointer p) const
            {
                if (p)
                    g_object_unref(p);
            }
        };
        std::unique_ptr<GsfInput, Unref> source(gsf_input_memory_new(reinterpret_cast<const guint8*>(raw.constData()), raw.size(), FALSE));
        GError* err = nullptr;
        std::unique_ptr<GsfInfile, Unref> ole(source ? gsf_infile_msole_new(source.get(), &err) : nullptr);
        if (!ole) {
            const QString why = err ? QString::fromUtf8(err->message) : u"compound file"_s;
            if (err)
                g_error_free(err);
            throwDamaged(m_file, why);
        }
        // Stream names compare without letter case; Excel 5.0/95 called the stream "Book".
        std::unique_ptr<GsfInput, Unref> stream;
        bool oldBook = false;
        const int children = gsf_infile_num_children(ole.get());
        for (int i = 0; i < children && !stream; ++i) {
            const char* name = gsf_infile_name_by_index(ole.get(), i);
            const QString n = name ? QString::fromUtf8(name) : QString();
            if (n.compare(u"Workbook", Qt::CaseInsensitive) == 0)
                stream.reset(gsf_infile_child_by_index(ole.get(), i));
            else if (n.compare(u"Book", Qt::CaseInsensitive) == 0)
                oldBook = true;
        }
        if (!stream) {
            if (oldBook)
                throwTooOld(m_file);
            throw Error(u"엑셀 통합 문서(.xlsx, .xls)가 아닙니다: %1"_s.arg(QDir::toNativeSeparators(m_file)));
        }
        const gsf_off_t size = gsf_input_size(stream.get());
        if (size < 0 || size > sheetlimits::maxPartBytes)
            throwTooLarge(m_file);
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && !gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8*>(data.data())))
            throwDamaged(m_file, u"workbook stream"_s);
        return data;
    }

    // The record at pos with its CONTINUE records; moves pos past them. False at the end of the stream.
    bool nextRecord(qsizetype& pos, BiffRecord& rec) const
    {
        auto header = [&](qsizetype at, quint16& type, quint16& len) {
            if (at + 4 > m_stream.size())
                return false;
            const auto* p = reinterpret_cast<const uchar*>(m_stream.constData() + at);
            type = quint16(p[0] | p[1] << 8);
            len = quint16(p[2] | p[3] << 8);
            if (at + 4 + len > m_stream.size())
                throwDamaged(m_file, u"record beyond the stream"_s);
            return true;
        };
        quint16 type, len;
        if (!header(pos, type, len))
            return false;
        rec.type = type;
        rec.pieces.clear();
        rec.pieces.append(QByteArrayView(m_stream.constData() + pos + 4, len));
        pos += 4 + len;
        while (header(pos, type, len) && type == biff::Continue) {
            rec.pieces.append(QByteArrayView(m_stream.constData() + pos + 4, len));
            pos += 4 + len;
        }
        return true;
    }

    void readGlobals()
    {
        qsizetype pos = 0;
        BiffRecord rec;
        if (!nextRecord(pos, rec) || rec.type != biff::Bof || rec.size() < 4) {
            // BIFF2 to BIFF4 begin with other BOF record numbers.
            if (rec.type == 0x0009 || rec.type == 0x0209 || rec.type == 0x0409)
                throwTooOld(m_file);
            throwDamaged(m_file, u"no workbook start"_s);
        }
        {
            BiffCursor in(rec, m_file);
            const quint16 version = in.u16();
            if (version < 0x0600)
                throwTooOld(m_file);
        }
        QHash<int, QString> customFormats;
        QList<int> xfFormats;
        QList<quint32> starts;
        while (nextRecord(pos, rec) && rec.type != biff::Eof) {
            BiffCursor in(rec, m_file);
            switch (rec.type) {
            case biff::FilePass:
                throw Error(u"암호가 걸린 엑셀 파일은 읽을 수 없습니다. 암호를 해제하고 저장한 뒤 여십시오: %1"_s.arg(QDir::toNativeSeparators(m_file)));
            case biff::DateMode:
                m_date1904 = in.u16() != 0;
                break;
            case biff::Format: {
                const int id = in.u16();
                customFormats.insert(id, in.unicodeString());
                break;
            }
            case biff::Xf:
                in.u16();
                xfFormats.append(in.u16());
                break;
            case biff::BoundSheet: {
                const quint32 start = in.u32();
                in.u8(); // visibility: hidden sheets are read too
                const quint8 kind = in.u8();
                const QString name = in.unicodeString(true);
                // Chart, macro and module sheets are no tables.
                if (kind == 0) {
                    names.append(name);
                    m_sheetStarts.append(qsizetype(start));
                }
                break;
            }
            case biff::Sst: {
                in.u32();
                const quint32 unique = in.u32();
                m_strings.reserve(qsizetype(std::min<quint64>(unique, quint64(rec.size() / 3))));
                for (quint32 i = 0; i < unique && !in.atEnd(); ++i) {
                    if (m_strings.size() >= sheetlimits::maxCells)
                        throwTooLarge(m_file); // more texts than any sheet could show
                    m_strings.append(in.unicodeString());
                }
                break;
            }
            default:
                break;
            }
        }
        m_xfKinds.resize(xfFormats.size());
        for (qsizetype i = 0; i < xfFormats.size(); ++i) {
            const auto custom = customFormats.constFind(xfFormats[i]);
            m_xfKinds[i] = custom != customFormats.constEnd() ? formatKind(*custom) : builtInFormatKind(xfFormats[i]);
        }
        for (qsizetype start : std::as_const(m_sheetStarts))
            if (start >= m_stream.size())
                throwDamaged(m_file, u"sheet position"_s);
    }

    void put(RowCollector& rows, int row, int col, SheetCell&& cell)
    {
        if (!cell.isNull())
            rows.put(row, col, std::move(cell));
    }
    static SheetCell textCell(const QString& text)
    {
        SheetCell c;
        c.kind = text.isEmpty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
        c.text = text;
        return c;
    }
    static SheetCell booleanCell(quint8 value)
    {
        SheetCell c;
        c.kind = SheetCell::Kind::Boolean;
        c.number = value ? 1 : 0;
        return c;
    }
    static SheetCell errorCell(quint8 code)
    {
        SheetCell c;
        c.kind = SheetCell::Kind::Error;
        c.text = biffErrorText(code);
        return c;
    }
    SheetCell valueCell(double v, int xf) const
    {
        if (!std::isfinite(v))
            return errorCell(0x24);
        return numberCell(v, xf >= 0 && xf < m_xfKinds.size() ? m_xfKinds[xf] : FormatKind::Number, m_date1904);
    }

    QString m_file;
    QByteArray m_stream;
    QList<qsizetype> m_sheetStarts;
    QStringList m_strings;
    QList<FormatKind> m_xfKinds;
    bool m_date1904 = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The reader

SheetReader::SheetReader() = default;
SheetReader::~SheetReader() = default;

void SheetReader::open(const QString& fileName)
{
    close();
    const QString shown = QDir::toNativeSeparators(fileName);
    QFile f(fileName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        throw Error(u"엑셀 파일을 찾을 수 없습니다: %1"_s.arg(shown));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(u"엑셀 파일을 열 수 없습니다: %1 (%2)"_s.arg(shown, f.errorString()));
    const QByteArray magic = f.read(8);
    f.close();

    std::unique_ptr<Book> book;
    if (magic.startsWith("PK"))
        book = std::make_unique<XlsxBook>(fileName);
    else if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        book = std::make_unique<XlsBook>(fileName);
    else
        throw Error(u"엑셀 통합 문서(.xlsx, .xls)가 아닙니다: %1"_s.arg(shown));
    m_book = std::move(book);
    m_fileName = fileName;
}

void SheetReader::close()
{
    closeSheet();
    m_book.reset();
    m_fileName.clear();
}

bool SheetReader::isOpen() const { return m_book != nullptr; }

QStringList SheetReader::plainSheetNames() const { return m_book ? m_book->names : QStringList(); }

QStringList SheetReader::sheetNames() const
{
    QStringList out;
    for (const QString& n : plainSheetNames())
        out.append(n.contains(u' ') ? u"'"_s + n + u"$'"_s : n + u'$');
    return out;
}

void SheetReader::openSheet(const QString& requested)
{
    closeSheet();
    if (!m_book)
        throw Error(u"엑셀 파일이 열려 있지 않습니다."_s);
    QString name = requested;
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    const QStringList& plain = m_book->names;
    int index = -1;
    for (int i = 0; i < plain.size() && index < 0; ++i) {
        const QString& n = plain[i];
        const QString listed = n.contains(u' ') ? u"'"_s + n + u"$'"_s : n + u'$';
        if (name == listed || name == n + u'$')
            index = i;
    }
    for (int i = 0; i < plain.size() && index < 0; ++i)
        if (name == plain[i])
            index = i;
    if (index < 0)
        throw Error(u"시트를 찾을 수 없습니다: [%1] (%2)"_s.arg(requested, QDir::toNativeSeparators(m_fileName)));

    QList<StoredRow> rows = m_book->readSheet(index);
    // Sheet row 1 gives the field names, even when it is empty (every field is then "F" + its column
    // number); blank rows below the last value are no records.
    const qsizetype first = 0;
    qsizetype last = rows.size();
    while (last > first && rows[last - 1].isEmpty())
        --last;

    int width = 0;
    for (qsizetype r = first; r < last; ++r)
        if (!rows[r].isEmpty())
            width = std::max(width, rows[r].constLast().col + 1);

    QStringList names;
    names.reserve(width);
    for (int c = 0; c < width; ++c)
        names.append(u"F"_s + QString::number(c + 1));
    if (first < last) {
        for (const StoredCell& e : std::as_const(rows[first])) {
            const QString t = e.cell.toText();
            if (!t.isEmpty())
                names[e.col] = t;
        }
    }

    m_records.clear();
    m_records.reserve(std::max<qsizetype>(0, last - first - 1));
    for (qsizetype r = first + 1; r < last; ++r)
        m_records.append(std::move(rows[r]));
    m_fieldNames = names;
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        m_fieldIndex.insert(names[i], int(i));
    m_firstRecordRow = 2;
    m_sheetName = plain[index];
    m_sheetOpen = true;
    m_recNo = 0;
}

void SheetReader::openQuery(const QString& sql)
{
    static const QRegularExpression re(u"^\\s*select\\s+\\*\\s+from\\s+\\[(.+)\\]\\s*;?\\s*$"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        throw Error(u"시트 조회문을 해석할 수 없습니다: %1"_s.arg(sql));
    openSheet(m.captured(1));
}

void SheetReader::closeSheet()
{
    m_sheetOpen = false;
    m_sheetName.clear();
    m_fieldNames.clear();
    m_fieldIndex.clear();
    m_records.clear();
    m_recNo = 0;
}

int SheetReader::fieldIndex(const QString& name) const
{
    const auto exact = m_fieldIndex.constFind(name);
    if (exact != m_fieldIndex.constEnd())
        return *exact;
    for (qsizetype i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const SheetCell& SheetReader::cell(int record, int field) const
{
    static const SheetCell empty;
    if (record < 0 || record >= m_records.size())
        return empty;
    const StoredRow& row = m_records[record];
    auto it = std::lower_bound(row.begin(), row.end(), field, [](const StoredCell& e, int c) { return e.col < c; });
    return it != row.end() && it->col == field ? it->cell : empty;
}

QString SheetReader::location(int record, int field) const
{
    return u"%1 [%2] %3%4"_s.arg(QDir::toNativeSeparators(m_fileName), m_sheetName, columnLetters(field)).arg(m_firstRecordRow + record);
}

SheetField SheetReader::makeField(int index) const
{
    return SheetField(this, m_recNo, index, m_fieldNames[index], cell(m_recNo, index));
}

SheetField SheetReader::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(u"필드를 찾을 수 없습니다: %1 ([%2], %3)"_s.arg(name, m_sheetName, QDir::toNativeSeparators(m_fileName)));
    return makeField(i);
}

SheetField SheetReader::fields(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw Error(u"필드 번호가 범위를 벗어났습니다: %1 ([%2], %3)"_s.arg(index).arg(m_sheetName, QDir::toNativeSeparators(m_fileName)));
    return makeField(index);
}

// ---------------------------------------------------------------------------------------------------------
// The viewer

QString openWorkbookReadOnly(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        throw Error(u"파일이 없습니다: %1"_s.arg(QDir::toNativeSeparators(fileName)));

    const QString base = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(u"tarn-readonly-view"_s);
    QDir().mkpath(base);
    // Copies from earlier days are no longer open anywhere; a copy still locked by the viewer stays.
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    QDirIterator old(base, QDir::Dirs | QDir::NoDotAndDotDot);
    while (old.hasNext()) {
        old.next();
        if (old.fileInfo().lastModified() < dayAgo) {
            QDirIterator files(old.filePath(), QDir::Files | QDir::Hidden);
            while (files.hasNext())
                QFile::setPermissions(files.next(), QFile::ReadOwner | QFile::WriteOwner);
            QDir(old.filePath()).removeRecursively();
        }
    }

    QTemporaryDir dir(base + u"/view-XXXXXX"_s);
    if (!dir.isValid())
        throw Error(u"임시 폴더를 만들 수 없습니다: %1"_s.arg(QDir::toNativeSeparators(base)));
    dir.setAutoRemove(false);
    const QString copy = dir.filePath(info.fileName());
    if (!QFile::copy(fileName, copy))
        throw Error(u"파일을 복사할 수 없습니다: %1"_s.arg(QDir::toNativeSeparators(fileName)));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther);
    if (!Desktop::openFile(copy))
        throw Error(u"스프레드시트 프로그램으로 파일을 열 수 없습니다: %1"_s.arg(QDir::toNativeSeparators(fileName)));
    return copy;
}

} // namespace tarn
