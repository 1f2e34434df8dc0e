/*
 * Reads an .xlsx workbook, a zip package of XML parts, into sheets of rows and cells. ZipArchive
 * indexes the zip entries by lower-cased name and reads each one whole. XlsxBook follows the
 * package relationships from the root to the workbook part, and from there to its worksheets,
 * styles and shared strings. The large parts (sheets, shared strings) go through the fast
 * PartScanner, and the small ones through QXmlStreamReader. The constructor loads the sheet list,
 * style kinds and string table before any readSheet call, because readSheet needs all three to
 * turn each <c> element into a SheetCell.
 */
#include "platform/SheetBook.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QVarLengthArray>
#include <QXmlStreamReader>

// The zip reader libxlsxwriter itself is built on: two zip libraries in one process would bind each
// other's like-named functions.
#include <minizip/unzip.h>

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace tarn {
namespace {

using namespace sheetbook;

// The Office Open XML workbook: a zip package of XML parts.

// A pull scanner for the large parts of a package (sheets, shared strings), several times faster than
// QXmlStreamReader on them: UTF-8 (UTF-16 converted first), no DTD, elements checked for balance, the
// five predefined entities and character references decoded, line ends normalised. Names are compared
// without their prefix; attributes are looked up without one (an unprefixed attribute has no namespace).
class PartScanner
{
public:
    PartScanner(QByteArray data, const QString& file, const QString& part) : m_file(file), m_part(part)
    {
        // UTF-16 is recognised by its byte order mark, or by a mark-less '<' followed by a zero
        // byte; anything without the big-endian mark is decoded as little-endian.
        if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF") || (data.size() > 1 && data.at(0) == '<' && data.at(1) == '\0')) {
            const bool big = data.startsWith("\xFE\xFF");
            QStringDecoder decode(big ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
            // From here on the data is UTF-8, so the declaration check and every byte comparison
            // below work on a single encoding.
            data = QString(decode(data)).toUtf8();
        } else if (data.startsWith("\xEF\xBB\xBF")) {
            data.remove(0, 3);
        }
        // m_p and m_end point into m_data, as do all names, attribute values and text segments
        // handed out, so m_data must not change after this.
        m_data = std::move(data);
        m_p = m_data.constData();
        m_end = m_p + m_data.size();
        // Only a declared encoding is checked, by a substring search after "encoding" in the
        // lower-cased declaration. For example, encoding="windows-1252" fails, since no other
        // decoder is applied.
        if (m_data.startsWith("<?xml")) {
            const qsizetype close = m_data.indexOf("?>");
            // With no "?>", the declaration taken is empty and passes the check.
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
        // m_decoded owns the attribute values that needed decoding, and clearing it here ends
        // their views.
        m_decoded.clear();
        for (;;) {
            const char* lt = static_cast<const char*>(std::memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt) {
                m_p = m_end;
                // The end is clean only when a root element was read and every element is closed,
                // so a part with no elements at all fails.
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
    // Compares the local name only, so "x:row" and "row" both match "row".
    bool is(const char* localName) const { return m_local == QByteArrayView(localName); }

    // An unprefixed attribute of the current start tag, entities decoded; empty when absent. The view
    // lasts until next() or text().
    QByteArrayView attribute(const char* name)
    {
        // Scans the raw attribute span of the tag on each call, with no index kept. A malformed
        // attribute is only reported if the scan reaches it before finding the wanted name.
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
            // The first attribute with this exact name wins; a prefixed one such as "r:id" never
            // equals "id".
            if (attrName == want)
                return decode(value);
        }
        return {};
    }

    // The text of the current start element, child elements' text included, entities decoded; moves past
    // its end tag. The view lasts until next() or text().
    QByteArrayView text()
    {
        // An empty element has no text and is not consumed further. Nor is the call valid at an
        // end tag.
        if (!m_isStart || m_isEmpty)
            return {};
        // depth is the stack size with this element on it. A '/' seen at that size can only be
        // this element's own end tag, whose name readTag checks.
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
                // Fast path: when all the text comes before the end tag with no '&' or '\r', the
                // view into m_data is returned without copying. For example, <t>abc</t> gives
                // "abc" directly.
                if (first && !segment.contains('&') && !segment.contains('\r'))
                    return segment;
                appendText(out, segment);
                return out;
            }
            appendText(out, segment);
            // CDATA content is copied raw, with no entity decoding or line-end normalising.
            if (m_p + 8 <= m_end && std::memcmp(m_p, "![CDATA[", 8) == 0) {
                const char* from = m_p + 8;
                const char* close = find(from, "]]>");
                out.append(from, close - from);
                m_p = close + 3;
                continue;
            }
            if (skipMarkup())
                continue;
            // readTag pushes and pops children on the stack, so the loop stops only at the outer
            // element's end tag.
            readTag(); // a child element or its end: its text counts, its tags do not
        }
    }

    // Passes over the current start element and everything in it.
    void skip()
    {
        if (!m_isStart || m_isEmpty)
            return;
        const size_t depth = m_stack.size();
        // The element's matching end tag brings the stack below depth. For example, at an <a> that
        // made the stack size 3, the loop runs until the size is 2.
        while (m_stack.size() >= depth) {
            if (!next())
                fail("unexpected end");
        }
    }

    // Declared [[noreturn]]: callers such as attribute() and skipMarkup() rely on fail() never
    // returning.
    [[noreturn]] void fail(const char* what) const { throwDamaged(m_file, m_part + u": "_s + QLatin1StringView(what)); }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Returns the start of token, so callers add its length to step past it; a missing token is a
    // truncated part.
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
        // Any processing instruction, including a stray later <?xml ...?>, is passed over whole.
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
        // Outside text() a CDATA section is dropped with its content; only text() keeps it.
        if (m_p + 8 <= m_end && std::memcmp(m_p, "![CDATA[", 8) == 0) {
            m_p = find(m_p + 8, "]]>") + 3;
            return true;
        }
        // "<!DOCTYPE" and any other "<!" markup fail here, which also keeps entity declarations
        // out.
        fail("DTD or declaration");
    }

    // At the character after '<' of a start or end tag: reads it and keeps the element stack.
    void readTag()
    {
        const bool isEnd = *m_p == '/';
        if (isEnd)
            ++m_p;
        const char* n = m_p;
        // The name ends at whitespace, '>', '/' or a character that cannot be part of it.
        while (m_p < m_end && !isSpace(*m_p) && *m_p != '>' && *m_p != '/' && *m_p != '<' && *m_p != '"' && *m_p != '\'' && *m_p != '=')
            ++m_p;
        const QByteArrayView name(n, m_p - n);
        if (name.isEmpty())
            fail("tag");
        m_attrBegin = m_p;
        // The scan is quote-aware, so a '>' inside an attribute value does not end the tag; an
        // unquoted '<' fails instead.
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
        // The local name is what follows the last colon, while the stack keeps the full prefixed
        // name, so an end tag must match with its prefix.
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
        // A '/' just before '>' marks <x/>; it is cut from the attribute span so that attribute()
        // does not see it. Such an element never goes on the stack.
        m_isEmpty = m_attrEnd > m_attrBegin && m_attrEnd[-1] == '/';
        if (m_isEmpty)
            --m_attrEnd;
        else if (m_stack.size() >= kMaxDepth)
            fail("elements nested too deep");
        else
            m_stack.push_back(name);
        // Set on any start tag, empty ones included, so next() can tell a part with no elements at
        // all.
        m_sawRoot = true;
    }

    // Appends text with entities decoded and line ends normalised.
    void appendText(QByteArray& out, QByteArrayView s) const
    {
        // CR and CRLF both become LF, and each "&...;" is decoded. For example, "a&amp;b\r\nc"
        // becomes "a&b\nc".
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '&') {
                // The next ';' anywhere after '&' closes the name; a name that is not a known
                // entity or reference then fails in appendEntity.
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
            // "#x41" is read as hexadecimal and "#65" as decimal, both giving 'A'. Zero, values
            // past the Unicode range and surrogate halves are refused.
            const uint code = name.startsWith("#x") ? name.sliced(2).toByteArray().toUInt(&ok, 16) : name.sliced(1).toByteArray().toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                fail("character reference");
            const char32_t c32 = char32_t(code);
            // The code point is appended as its UTF-8 bytes.
            out.append(QString::fromUcs4(&c32, 1).toUtf8());
        } else {
            fail("entity");
        }
    }

    // Values with no '&' or '\r' are returned as views into m_data. Others are decoded into a new
    // deque entry, which keeps its address as more are added, so several attribute views from one
    // tag stay valid together.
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
    // Views of the full names of the open elements, innermost last.
    std::vector<QByteArrayView> m_stack;
    bool m_sawRoot = false;
    bool m_isStart = false;
    bool m_isEmpty = false;
    QByteArrayView m_local;
    const char* m_attrBegin = nullptr;
    const char* m_attrEnd = nullptr;
    // Buffer behind text()'s result when the fast path is not taken; each text() call overwrites
    // it.
    QByteArray m_text;
    std::deque<QByteArray> m_decoded;
};

// Undoes the _xHHHH_ escapes with which sheet programs store control characters in text.
QString unescapeXString(QString s)
{
    // Fast path: text with no "_x" is returned unchanged.
    if (!s.contains(u"_x"_s))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape needs '_', 'x', four more characters and a closing '_'. "_x0009_" becomes a
        // tab, while "_xZZZZ_" fails to parse and is kept as is.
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

// "xl/workbook.xml" gives "xl/"; a name with no slash lies in the package root and gives an empty
// folder.
QString partFolder(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target as a part name: relative to the source part's folder, or absolute from the
// package root; "." and ".." resolved.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    // For example, source "xl/workbook.xml" with target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", and "../media/a.png" gives "media/a.png". A ".." above the root
    // is dropped.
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

// "xl/workbook.xml" maps to "xl/_rels/workbook.xml.rels", and the empty source (the package
// itself) maps to "_rels/.rels".
QString relsPartOf(const QString& part)
{
    return partFolder(part) + u"_rels/"_s + part.mid(partFolder(part).size()) + u".rels"_s;
}

// The entries of a zip archive, read whole.
class ZipArchive
{
public:
    // Walks the central directory once, recording each entry's position so that read() can jump
    // straight to it.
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
            // The name length is capped at the buffer size, so only bytes that were written to the
            // buffer are used.
            const QString entry = QString::fromUtf8(name, qsizetype(std::min<uLong>(info.size_filename, sizeof name)));
            // Keys are lower-cased; two entries differing only in case leave the later one in the
            // table.
            m_entries.insert(entry.toLower(), pos);
            // Capping the entry count keeps a huge directory from filling the table.
            if (m_entries.size() > kMaxEntries)
                throwTooLarge(m_file);
            rc = unzGoToNextFile(m_zip);
        }
        // Any result other than the normal end of list means a damaged directory.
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
            // The size cap is checked before each chunk is appended, so the buffer never grows
            // past it.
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
        // Lets m_zip be passed directly to the unz* functions.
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
        // The root relationships name the workbook; if several are of the officeDocument type, the
        // last one wins.
        for (const Rel& r : readRels(QString()))
            if (r.type.endsWith(u"/officeDocument"_s))
                workbookPart = r.target;
        if (workbookPart.isEmpty() && has(u"xl/workbook.xml"_s))
            workbookPart = u"xl/workbook.xml"_s;
        // Neither a named nor a usual workbook part means the file is not a workbook at all, which
        // is reported as a plain Error rather than as damage.
        if (workbookPart.isEmpty() || !has(workbookPart))
            throw Error(u"엑셀 통합 문서(.xlsx, .xls)가 아닙니다: %1"_s.arg(QDir::toNativeSeparators(m_file)));

        const QList<Rel> rels = readRels(workbookPart);
        QHash<QString, Rel> byId;
        QString stylesPart, stringsPart;
        for (const Rel& r : rels) {
            // Keyed by relationship id for the sheet lookup in readWorkbook.
            byId.insert(r.id, r);
            if (r.type.endsWith(u"/styles"_s))
                stylesPart = r.target;
            else if (r.type.endsWith(u"/sharedStrings"_s))
                stringsPart = r.target;
        }
        // Styles and shared strings come after the workbook and before any readSheet, since
        // readCell looks up both.
        readWorkbook(workbookPart, byId);
        if (!stylesPart.isEmpty() && has(stylesPart))
            readStyles(stylesPart);
        if (!stringsPart.isEmpty() && has(stringsPart))
            readSharedStrings(stringsPart);
    }

    QList<Row> readSheet(int index) override
    {
        // index must be valid for m_sheetParts, which readWorkbook fills in step with names.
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
                // r is 1-based, and a row without it follows the previous one. For example, after
                // r="5" (curRow 4), a bare <row> gives curRow 5.
                curRow = r.isEmpty() ? curRow + 1 : parseNumber(r) - 1;
                curCol = -1;
                if (curRow < 0 || curRow >= sheetlimits::maxRows)
                    throwDamaged(m_file, u"row number"_s);
            } else if (xml.is("c")) {
                // A cell before any row goes to row 0.
                int row = std::max(curRow, 0);
                // A cell without r follows the previous cell of its row; curCol is reset per row.
                // For example, <c r="C3"> then <c> give columns 2 and 3.
                int col = curCol + 1;
                const QByteArrayView ref = xml.attribute("r");
                if (!ref.isEmpty())
                    parseRef(ref, row, col);
                curCol = col;
                // Both attribute views are turned into values before readCell calls next(), which
                // would end them.
                SheetCell cell = readCell(xml, cellType(xml.attribute("t")), styleIndex(xml.attribute("s")));
                // Only non-null cells are passed to the collector.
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
            // name() is the local name, so a prefixed Relationship element also matches.
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const QXmlStreamAttributes a = xml.attributes();
                // External targets such as web links are not parts of the package and are left
                // out.
                if (a.value("TargetMode"_L1).compare(u"External", Qt::CaseInsensitive) == 0)
                    continue;
                // Targets are resolved here, so every Rel target is a package part name.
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
        // depth counts open elements: the workbook root is 1, and its direct children are 2.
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
                // The relationship id is an "id" attribute with a namespace or prefix (such as
                // r:id); a bare "id" is not taken, and the last match wins.
                for (const QXmlStreamAttribute& a : attrs)
                    if (a.name() == u"id" && (!a.namespaceUri().isEmpty() || !a.prefix().isEmpty()))
                        id = a.value().toString();
                const auto rel = rels.constFind(id);
                // Chart, dialog and macro sheets are no tables.
                if (rel == rels.constEnd() || !rel->type.endsWith(u"/worksheet"_s))
                    continue;
                // names and m_sheetParts grow together, so index i of one matches index i of the
                // other.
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
        // Only <xf> elements inside <cellXfs> count, so those in <cellStyleXfs> are left out.
        // Their order gives the index that a cell's s attribute refers to.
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
                // A missing or bad numFmtId reads as 0, and a repeated id keeps the later format
                // code.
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
            // A custom format with the same id takes precedence over the built-in one.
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
        // Only end tags that next() reports lower depth; text() and skip() consume their own end
        // tags. For example, <si><r><t>a</t></r><r><t>b</t></r></si> gives "ab".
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
        // The _xHHHH_ escapes are undone after UTF-8 decoding, over the whole joined text.
        return unescapeXString(QString::fromUtf8(text));
    }

    void readSharedStrings(const QString& part)
    {
        PartScanner xml(readPart(part), m_file, part);
        while (xml.next()) {
            if (xml.isStart() && xml.is("si")) {
                if (m_strings.size() >= sheetlimits::maxCells)
                    throwTooLarge(m_file); // more texts than any sheet could show
                // The position of each <si> is the index that "s" cells refer to.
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

    // The whole trimmed view must be an integer from 1 to maxRows; anything else is a damaged
    // reference.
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
        // Letters count in base 26 with A as 1, and the & ~0x20 makes them upper case: "AB" is
        // 1*26+2 = 28, so column index 27. The cap is checked after each letter, so c cannot
        // overflow.
        while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
            c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
            if (c > sheetlimits::maxColumns)
                throwDamaged(m_file, u"cell reference "_s + QString::fromUtf8(ref));
            ++i;
        }
        if (i > 0)
            col = c - 1;
        // Digits after the letters give the row, so "AB" alone keeps the running row, and a
        // non-numeric tail fails.
        if (i < ref.size())
            row = parseNumber(ref.sliced(i)) - 1;
    }

    enum class CellType { Number, Shared, Formula, Inline, Boolean, Error, Date };

    // A missing or unknown t means a number; "str" is the text result of a formula.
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

    // A missing or malformed s gives -1, and readCell then formats the number as a plain Number,
    // as it does for any negative or out-of-range index.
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
        // Only <v> and <is> directly inside <c> are used; anything else, such as <f>, is skipped
        // with its content.
        int depth = 1;
        while (depth > 0 && xml.next()) {
            if (!xml.isStart()) {
                --depth;
            } else if (xml.is("v") && depth == 1) {
                // The view from text() ends at the next call, so it is either parsed now or copied
                // into value.
                const QByteArrayView v = xml.text();
                hasValue = true;
                if (type == CellType::Number) {
                    const QByteArrayView t = trimmed(v);
                    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
                    // The whole trimmed text must parse, and infinities are refused, so an empty
                    // text or "1e999" stays as text.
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

        // An inline-string cell, or one with an <is> and no <v>, becomes text.
        if (type == CellType::Inline || (hasInline && !hasValue)) {
            cell.kind = SheetCell::Kind::Text;
            cell.text = inlineText;
        } else if (!hasValue) {
            return cell;
        } else if (type == CellType::Shared) {
            bool ok = false;
            const qlonglong i = value.trimmed().toLongLong(&ok);
            // The index must point into the table that readSharedStrings built.
            if (!ok || i < 0 || i >= m_strings.size())
                throwDamaged(m_file, u"shared string "_s + value);
            cell.kind = SheetCell::Kind::Text;
            cell.text = m_strings.at(i);
        } else if (type == CellType::Formula) {
            cell.kind = SheetCell::Kind::Text;
            cell.text = unescapeXString(value);
        } else if (type == CellType::Boolean) {
            cell.kind = SheetCell::Kind::Boolean;
            // "0" or an empty value reads as false; any other value reads as true.
            cell.number = value.trimmed() == u"0"_s || value.trimmed().isEmpty() ? 0 : 1;
        } else if (type == CellType::Error) {
            cell.kind = SheetCell::Kind::Error;
            cell.text = value;
        } else if (type == CellType::Date) {
            const QDateTime dt = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            if (dt.isValid()) {
                // The serial is days from 1899-12-30 plus the fraction of the day. For example,
                // 1900-03-01 at noon gives 61 + 0.5 = 61.5.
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
            // A style index outside the table falls back to the plain Number kind.
            return numberCell(number, style >= 0 && style < m_styleKinds.size() ? m_styleKinds[style] : FormatKind::Number, m_date1904);
        }
        // Text that ends up empty, from any of the branches above, is stored as an empty cell.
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

} // namespace

std::unique_ptr<SheetReader::Book> sheetbook::openXlsxBook(const QString& fileName)
{
    // Construction reads the workbook, styles and shared strings, so any damage in them is thrown
    // here, before a sheet is read.
    return std::make_unique<XlsxBook>(fileName);
}

} // namespace tarn
