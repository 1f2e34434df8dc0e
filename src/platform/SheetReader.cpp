/*
 * Reads .xlsx and .xls workbooks into records and fields, and opens read-only copies of workbooks
 * in the desktop spreadsheet program. open() picks a format reader from the file's first bytes;
 * openSheet() or openQuery() then reads one worksheet whole, takes its first row as field names
 * and the rest as records, and cell(), fieldByName() and fields() look cells up by record and
 * column. A number cell becomes a date, time, duration or boolean by its number format, dates
 * keeping the 1900-system serial. Failures throw Error with a message naming the file.
 */
#include "platform/SheetReader.h"
#include "platform/SheetBook.h"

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

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn {

// ---------------------------------------------------------------------------------------------------------
// Cells and fields

namespace {

QString numberText(double v)
{
    // Whole numbers below 1e15 print through qint64 without a decimal point (3.0 gives "3");
    // others use 15 significant digits, so 0.1 + 0.2 shows as "0.3".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// Column number (0-based) as the sheet letters: 0 → "A", 26 → "AA".
QString columnLetters(int col)
{
    QString s;
    // Bijective base 26: col 27 gives n = 28, letter (27 % 26) = 'B', then n = 27 / 26 = 1, letter
    // 'A', so "AB".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

} // namespace

namespace sheetbook {


constexpr double kLastSerial = 2958466.0; // 10000-01-01, the first day a sheet cannot show

// A serial day number of the 1900 date system as the sheet shows it: a date, a date and time, or a
// time of day for values below one day. Empty when the number is no date.
QString serialText(double serial)
{
    // The negated test also rejects NaN, which fails every comparison.
    if (!(serial >= 0) || serial >= kLastSerial)
        return {};
    double days = std::floor(serial);
    // The fraction is rounded to whole seconds; one that rounds up to 86400 rolls into the next
    // day, so 0.999999999 shows as "1900-01-01".
    qint64 secs = std::llround((serial - days) * 86400.0);
    if (secs >= 86400) {
        days += 1;
        secs -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(secs));
    const auto d = qint64(days);
    // Day 0 has no date: values below one day show as a time only, so 0.5 gives "12:00:00".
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


[[noreturn]] void throwDamaged(const QString& file, const QString& detail)
{
    throw Error(u"엑셀 파일이 손상되어 읽을 수 없습니다: %1 (%2)"_s.arg(QDir::toNativeSeparators(file), detail));
}

[[noreturn]] void throwTooLarge(const QString& file)
{
    throw Error(u"엑셀 파일이 너무 커서 읽을 수 없습니다: %1"_s.arg(QDir::toNativeSeparators(file)));
}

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
            // A bracket whose text is one letter h, m or s repeated, such as [h] or [mm], marks a
            // duration; any other bracket is skipped whole, and an unclosed one makes the format a
            // plain number.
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
            // The character after an escape, padding or fill marker is skipped, so "_)" or "\d"
            // adds no letter.
            ++i;
            break;
        case u'd': case u'D': case u'y': case u'Y':
            date = true;
            break;
        case u'm': case u'M':
            // An m alone is ambiguous: it counts as a month only when no h or s appears, so
            // "mm:ss" is a time and "mmm yyyy" a date.
            month = true;
            break;
        case u'h': case u'H': case u's': case u'S':
            time = true;
            break;
        default:
            break;
        }
    }
    // Duration outranks date and date outranks time: "yyyy-mm-dd hh:mm" is a Date, "[h]:mm"
    // Elapsed.
    if (elapsed)
        return FormatKind::Elapsed;
    if (date || (month && !time))
        return FormatKind::Date;
    if (time)
        return FormatKind::Time;
    QString upper = code.toString().toUpper();
    // The comparison is uppercased and ignores a leading [$…] locale tag.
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
    // Tested before the date range so that 18 to 21, inside 14 to 22, become times.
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
        // Durations print as total hours, not wrapping at 24: 1.5 days is 129600 s, shown as
        // "36:00:00"; a negative or too large value stays a plain number.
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

} // namespace sheetbook

using sheetbook::dateCell;
using sheetbook::serialText;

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
        // Text is trimmed and loses its commas, so " 1,234.5 " reads as 1234.5 and blank text as
        // 0; text that does not parse to a finite number falls through to the throw.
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
    // Error cells and unreadable text end here, the message giving the cell's location and field
    // name.
    throw Error(u"숫자로 읽을 수 없는 값입니다: '%1' (%2, 필드 %3)"_s.arg(m_cell.text, m_reader->location(m_record, m_index), m_name));
}

// ---------------------------------------------------------------------------------------------------------
// The reader

SheetReader::SheetReader() = default;
SheetReader::~SheetReader() = default;

void SheetReader::open(const QString& fileName)
{
    // Closing first means a failed open leaves the reader closed rather than holding the previous
    // workbook.
    close();
    const QString shown = QDir::toNativeSeparators(fileName);
    QFile f(fileName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        throw Error(u"엑셀 파일을 찾을 수 없습니다: %1"_s.arg(shown));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(u"엑셀 파일을 열 수 없습니다: %1 (%2)"_s.arg(shown, f.errorString()));
    // Eight bytes suffice to choose: "PK" selects the .xlsx reader, the eight-byte signature the
    // .xls reader, and anything else is refused.
    const QByteArray magic = f.read(8);
    f.close();

    std::unique_ptr<Book> book;
    if (magic.startsWith("PK"))
        book = sheetbook::openXlsxBook(fileName);
    else if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        book = sheetbook::openXlsBook(fileName);
    else
        throw Error(u"엑셀 통합 문서(.xlsx, .xls)가 아닙니다: %1"_s.arg(shown));
    // The reader state changes only once a format reader has opened the file without throwing.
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
    // A bracketed name such as "[Data$]" is unwrapped; then the listed form or name plus "$" is
    // tried over all sheets before the plain name, the first match winning.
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
    // Trailing empty rows are dropped, so a sheet with only blank rows gives no header and no
    // records.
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
            // A blank header cell keeps its default, so an empty column C is named "F3".
            if (!t.isEmpty())
                names[e.col] = t;
        }
    }

    m_records.clear();
    // The header row is no record; the max keeps the reservation at zero when no row is left.
    m_records.reserve(std::max<qsizetype>(0, last - first - 1));
    for (qsizetype r = first + 1; r < last; ++r)
        m_records.append(std::move(rows[r]));
    m_fieldNames = names;
    // Inserting from the last field back leaves a repeated name mapped to its first column, since
    // each earlier insert overwrites the later one.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        m_fieldIndex.insert(names[i], int(i));
    // Record 0 is sheet row 2; location() adds the record number to this.
    m_firstRecordRow = 2;
    m_sheetName = plain[index];
    m_sheetOpen = true;
    m_recNo = 0;
}

void SheetReader::openQuery(const QString& sql)
{
    // Only "select * from [name]" with an optional semicolon is accepted, in any case; "SELECT *
    // FROM [Data$];" opens "Data$".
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
    // When no exact name matches, the first name equal ignoring case is taken; -1 when none is.
    for (qsizetype i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const SheetCell& SheetReader::cell(int record, int field) const
{
    // Rows store only non-empty cells sorted by column, so a missing record or column yields this
    // shared empty cell, found by binary search otherwise.
    static const SheetCell empty;
    if (record < 0 || record >= m_records.size())
        return empty;
    const StoredRow& row = m_records[record];
    auto it = std::lower_bound(row.begin(), row.end(), field, [](const StoredCell& e, int c) { return e.col < c; });
    return it != row.end() && it->col == field ? it->cell : empty;
}

QString SheetReader::location(int record, int field) const
{
    // The first arg fills file, sheet and column letters, the second the sheet row: record 0,
    // field 2 of sheet Data gives "book.xlsx [Data] C2".
    return u"%1 [%2] %3%4"_s.arg(QDir::toNativeSeparators(m_fileName), m_sheetName, columnLetters(field)).arg(m_firstRecordRow + record);
}

SheetField SheetReader::makeField(int index) const
{
    // The cell comes from the current record m_recNo; fieldByName and fields check the index
    // before calling this.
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

    // Every copy goes in its own folder under one fixed folder of the system temporary location.
    const QString base = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(u"tarn-readonly-view"_s);
    QDir().mkpath(base);
    // Copies from earlier days are no longer open anywhere; a copy still locked by the viewer stays.
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    QDirIterator old(base, QDir::Dirs | QDir::NoDotAndDotDot);
    while (old.hasNext()) {
        old.next();
        if (old.fileInfo().lastModified() < dayAgo) {
            QDirIterator files(old.filePath(), QDir::Files | QDir::Hidden);
            // Each copy is made read-only below, so its files get owner write permission back
            // before the folder is removed.
            while (files.hasNext())
                QFile::setPermissions(files.next(), QFile::ReadOwner | QFile::WriteOwner);
            QDir(old.filePath()).removeRecursively();
        }
    }

    QTemporaryDir dir(base + u"/view-XXXXXX"_s);
    if (!dir.isValid())
        throw Error(u"임시 폴더를 만들 수 없습니다: %1"_s.arg(QDir::toNativeSeparators(base)));
    // The folder is kept after return so the spreadsheet program can open the copy; the day-old
    // sweep above removes it on a later call.
    dir.setAutoRemove(false);
    const QString copy = dir.filePath(info.fileName());
    if (!QFile::copy(fileName, copy))
        throw Error(u"파일을 복사할 수 없습니다: %1"_s.arg(QDir::toNativeSeparators(fileName)));
    // Only read permissions are left on the copy before it is handed to the desktop program.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther);
    if (!Desktop::openFile(copy))
        throw Error(u"스프레드시트 프로그램으로 파일을 열 수 없습니다: %1"_s.arg(QDir::toNativeSeparators(fileName)));
    // The path of the copy is returned, not that of the original file.
    return copy;
}

} // namespace tarn
