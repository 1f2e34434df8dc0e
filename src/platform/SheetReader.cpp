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
#include <QXmlStreamReader>

// The zip reader libxlsxwriter itself is built on: two zip libraries in one process would bind each
// other's like-named functions.
#include <minizip/unzip.h>

#include <freexl.h>

#include <algorithm>
#include <cmath>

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
    throw Error(u"숫자로 읽을 수 없는 값입니다: '%1' (%2, 필드 %3)"_s.arg(m_cell.text, m_where, m_name));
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

bool isDateFormatCode(QStringView code)
{
    // A date or time format shows d, m, y, h or s outside quoted text, [bracketed] colour/locale/elapsed
    // parts, backslash escapes and the _x padding / *x fill placeholders.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            continue;
        }
        if (bracket > 0) {
            if (c == u']')
                --bracket;
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            quoted = true;
            break;
        case u'[':
            ++bracket;
            break;
        case u'\\':
        case u'_':
        case u'*':
            ++i;
            break;
        case u'd': case u'D': case u'm': case u'M': case u'y': case u'Y':
        case u'h': case u'H': case u's': case u'S':
            return true;
        default:
            break;
        }
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    // 14-22 and 45-47 in every locale; 27-36 and 50-58 are the East Asian (Korean included) date and
    // time formats that files name by number only.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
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
        // A CRC mismatch shows up on close.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            throwDamaged(m_file, u"zip entry %1 (CRC)"_s.arg(part));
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
        const QByteArray data = readPart(m_sheetParts.at(index));
        QXmlStreamReader xml(data);
        RowCollector rows(m_file);
        int curRow = -1;
        int curCol = -1;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::DTD)
                throwDamaged(m_file, u"DTD in a sheet"_s);
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == u"row") {
                const QStringView r = xml.attributes().value("r"_L1);
                curRow = r.isEmpty() ? curRow + 1 : parseNumber(r) - 1;
                curCol = -1;
                if (curRow < 0 || curRow >= sheetlimits::maxRows)
                    throwDamaged(m_file, u"row number"_s);
            } else if (name == u"c") {
                int row = std::max(curRow, 0);
                int col = curCol + 1;
                const QXmlStreamAttributes attrs = xml.attributes();
                const QStringView ref = attrs.value("r"_L1);
                if (!ref.isEmpty())
                    parseRef(ref, row, col);
                curCol = col;
                SheetCell cell = readCell(xml, attrs.value("t"_L1).toString(), attrs.value("s"_L1));
                if (!cell.isNull())
                    rows.put(row, col, std::move(cell));
            }
        }
        if (xml.hasError())
            throwDamaged(m_file, xml.errorString());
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
        while (!xml.atEnd()) {
            xml.readNext();
            checkToken(xml);
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value("date1904"_L1);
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
        m_dateStyles.resize(xfFormats.size());
        for (qsizetype i = 0; i < xfFormats.size(); ++i) {
            const int id = xfFormats[i];
            const auto custom = customFormats.constFind(id);
            m_dateStyles[i] = custom != customFormats.constEnd() ? isDateFormatCode(*custom) : isBuiltInDateFormat(id);
        }
    }

    // Text of a string item: plain <t>, or the <t> of each rich-text run; phonetic guides (<rPh>) left out.
    static QString readStringItem(QXmlStreamReader& xml)
    {
        QString text;
        int phonetic = 0;
        const QString endName = xml.name().toString();
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.tokenType() == QXmlStreamReader::DTD)
                return text;
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == u"rPh") {
                    ++phonetic;
                } else if (xml.name() == u"t" && phonetic == 0) {
                    text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    --depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
                if (xml.name() == u"rPh")
                    --phonetic;
            }
        }
        return unescapeXString(std::move(text));
    }

    void readSharedStrings(const QString& part)
    {
        const QByteArray data = readPart(part);
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            checkToken(xml);
            if (xml.isStartElement() && xml.name() == u"si")
                m_strings.append(readStringItem(xml));
        }
        checkEnd(xml, part);
    }

    int parseNumber(QStringView v)
    {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < 1 || n > sheetlimits::maxRows)
            throwDamaged(m_file, u"cell reference "_s + v.toString());
        return int(n);
    }

    // "AB12" → row 11, column 27. A reference without letters or digits keeps the running position.
    void parseRef(QStringView ref, int& row, int& col)
    {
        qsizetype i = 0;
        int c = 0;
        while (i < ref.size() && ((ref[i] >= u'A' && ref[i] <= u'Z') || (ref[i] >= u'a' && ref[i] <= u'z'))) {
            c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
            if (c > sheetlimits::maxColumns)
                throwDamaged(m_file, u"cell reference "_s + ref.toString());
            ++i;
        }
        if (i > 0)
            col = c - 1;
        if (i < ref.size())
            row = parseNumber(ref.mid(i)) - 1;
    }

    SheetCell readCell(QXmlStreamReader& xml, const QString& type, QStringView style)
    {
        QString value;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.tokenType() == QXmlStreamReader::DTD)
                throwDamaged(m_file, u"DTD in a sheet"_s);
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v") {
                value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                hasValue = true;
            } else if (xml.name() == u"is") {
                inlineText = readStringItem(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }

        SheetCell cell;
        if (type == u"inlineStr" || (hasInline && !hasValue)) {
            cell.kind = SheetCell::Kind::Text;
            cell.text = inlineText;
        } else if (!hasValue) {
            return cell;
        } else if (type == u"s") {
            bool ok = false;
            const qlonglong i = value.trimmed().toLongLong(&ok);
            if (!ok || i < 0 || i >= m_strings.size())
                throwDamaged(m_file, u"shared string "_s + value);
            cell.kind = SheetCell::Kind::Text;
            cell.text = m_strings.at(i);
        } else if (type == u"str") {
            cell.kind = SheetCell::Kind::Text;
            cell.text = unescapeXString(value);
        } else if (type == u"b") {
            cell.kind = SheetCell::Kind::Boolean;
            cell.number = value.trimmed() == u"0"_s || value.trimmed().isEmpty() ? 0 : 1;
        } else if (type == u"e") {
            cell.kind = SheetCell::Kind::Error;
            cell.text = value;
        } else if (type == u"d") {
            const QDateTime dt = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            if (dt.isValid()) {
                const double serial = double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
                const QString t = serialText(serial);
                if (!t.isEmpty())
                    return dateCell(serial, t);
            }
            cell.kind = SheetCell::Kind::Text;
            cell.text = value;
        } else {
            bool ok = false;
            const double v = value.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(v)) { // a writer's mistake: keep what is there
                cell.kind = SheetCell::Kind::Text;
                cell.text = value;
                return cell;
            }
            cell.kind = SheetCell::Kind::Number;
            cell.number = v;
            if (!style.isEmpty()) {
                const int s = style.toInt();
                if (s >= 0 && s < m_dateStyles.size() && m_dateStyles[s]) {
                    // Times of day stay below one day in either date system.
                    const double serial = m_date1904 && v >= 1 ? v + 1462 : v;
                    const QString t = serialText(serial);
                    if (!t.isEmpty())
                        return dateCell(serial, t);
                }
            }
        }
        if (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty())
            cell.kind = SheetCell::Kind::Empty;
        return cell;
    }

    QString m_file;
    ZipArchive m_zip;
    QStringList m_sheetParts;
    QStringList m_strings;
    QList<bool> m_dateStyles;
    bool m_date1904 = false;
};

// ----- .xls -----------------------------------------------------------------------------------------------

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return u"out of memory"_s;
    case FREEXL_CRAFTED_FILE:
        return u"crafted file"_s;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return u"no workbook stream"_s;
    default:
        return u"FreeXL error %1"_s.arg(code);
    }
}

// Dates come from FreeXL as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS".
SheetCell xlsDateCell(const char* text)
{
    const QString t = QString::fromUtf8(text);
    double serial = 0;
    QString shown = t;
    const QDateTime dt = QDateTime::fromString(t, u"yyyy-MM-dd HH:mm:ss"_s);
    const QDate d = QDate::fromString(t, u"yyyy-MM-dd"_s);
    const QTime tm = QTime::fromString(t, u"HH:mm:ss"_s);
    if (dt.isValid())
        serial = double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    else if (d.isValid())
        serial = double(QDate(1899, 12, 30).daysTo(d));
    else if (tm.isValid())
        serial = tm.msecsSinceStartOfDay() / 86400000.0;
    else {
        SheetCell c;
        c.kind = t.isEmpty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
        c.text = t;
        return c;
    }
    if (dt.isValid() && dt.time() == QTime(0, 0))
        shown = dt.date().toString(u"yyyy-MM-dd"_s);
    return dateCell(serial, shown);
}

class XlsBook final : public SheetReader::Book
{
public:
    explicit XlsBook(const QString& file) : m_file(file)
    {
        const int rc = freexl_open(QFile::encodeName(file).constData(), &m_handle);
        if (rc != FREEXL_OK)
            throwDamaged(m_file, freexlError(rc));
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            throwDamaged(m_file, u"sheet count"_s);
        for (unsigned int i = 0; i < count && i < 65535; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
                throwDamaged(m_file, u"sheet name"_s);
            names.append(QString::fromUtf8(name));
        }
    }
    ~XlsBook() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    // FreeXL gives formula cells no value: they read as empty cells.
    QList<Row> readSheet(int index) override
    {
        if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK)
            throwDamaged(m_file, u"sheet %1"_s.arg(index));
        unsigned int rowCount = 0;
        unsigned short colCount = 0;
        if (freexl_worksheet_dimensions(m_handle, &rowCount, &colCount) != FREEXL_OK)
            throwDamaged(m_file, u"sheet dimensions"_s);
        if (rowCount > unsigned(sheetlimits::maxRows) || colCount > sheetlimits::maxColumns)
            throwDamaged(m_file, u"sheet dimensions"_s);
        RowCollector rows(m_file);
        for (unsigned int r = 0; r < rowCount; ++r) {
            for (unsigned short c = 0; c < colCount; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
                    throwDamaged(m_file, u"cell %1%2"_s.arg(columnLetters(c)).arg(r + 1));
                SheetCell cell;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = SheetCell::Kind::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = SheetCell::Kind::Number;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.text = QString::fromUtf8(v.value.text_value);
                    cell.kind = cell.text.isEmpty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell = xlsDateCell(v.value.text_value);
                    break;
                default:
                    break;
                }
                if (!cell.isNull())
                    rows.put(int(r), c, std::move(cell));
            }
        }
        return rows.take();
    }

private:
    QString m_file;
    const void* m_handle = nullptr;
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
    // The title row is the first row holding anything (the sheet's used range starts there); blank
    // rows below the last value are no records.
    qsizetype first = 0;
    while (first < rows.size() && rows[first].isEmpty())
        ++first;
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
    m_firstRecordRow = int(first) + 2;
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
    m_records.clear();
    m_recNo = 0;
}

int SheetReader::fieldIndex(const QString& name) const
{
    const qsizetype exact = m_fieldNames.indexOf(name);
    if (exact >= 0)
        return int(exact);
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

SheetField SheetReader::makeField(int index) const
{
    const QString where = u"%1 [%2] %3%4"_s.arg(QDir::toNativeSeparators(m_fileName), m_sheetName, columnLetters(index))
                              .arg(m_firstRecordRow + m_recNo);
    return SheetField(m_fieldNames[index], cell(m_recNo, index), where);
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
