/*
 * Writes .xlsx workbooks through libxlsxwriter. The constructor reserves a randomly named
 * temporary file in the target folder and opens the library workbook on it. addFormat and addSheet
 * hand out Format and Sheet handles that wrap raw library pointers. Each Sheet call checks its
 * coordinates and turns a library error code into an Error naming the file and the A1 cell.
 * close() finishes the workbook, copies the old file's permissions and renames the temporary file
 * over the target, while discard (also run by the destructor) frees the workbook and deletes the
 * temporary file. A Sheet keeps a pointer to the writer's m_fileName, so it is used only while
 * that writer lives.
 */
#include "platform/XlsxWriter.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

// File names in messages use the platform's separators, e.g. "C:/out/a.xlsx" is shown as
// "C:\out\a.xlsx" on Windows.
QString shown(const QString& file) { return QDir::toNativeSeparators(file); }

QString lxwText(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

// Converts a zero-based cell to an A1 name using base 26 letters with no zero digit. For example,
// col 27 gives n=28: (27)%26=1 gives 'B', then n=27/26=1 gives 'A', so the result is "AB", and row
// 0 adds "1" for "AB1".
QString cellName(int row, int col)
{
    QString s;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s + QString::number(row + 1);
}

// The library's row and column maxima are exclusive limits; negative values are refused here
// before they are cast to the library's unsigned index types.
bool inSheet(int row, int col) { return row >= 0 && row < LXW_ROW_MAX && col >= 0 && col < LXW_COL_MAX; }

// rename(2) on POSIX, MoveFileEx with replacement on Windows: the old file is replaced in one step.
std::filesystem::path fsPath(const QString& file)
{
#ifdef Q_OS_WIN
    // On Windows the wide string keeps non-ASCII names intact.
    return std::filesystem::path(file.toStdWString());
#else
    // Elsewhere encodeName yields the bytes the local file system uses for this name.
    return std::filesystem::path(QFile::encodeName(file).toStdString());
#endif
}

// ASCII hex digits only, in either case.
bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// Sheet programs read "_xHHHH_" in a stored text as the character HHHH (the format's escape for control
// characters); the writer stores text as it is. The underscore of such a sequence is itself stored
// escaped, as "_x005F_", so the text reads back as typed.
QString escapeLookalikes(const QString& text)
{
    // When no "_x" appears in any case, the text cannot hold a lookalike and is returned without
    // copying.
    if (!text.contains(u"_x"_s, Qt::CaseInsensitive))
        return text;
    QString out;
    // Each escape grows the text by six characters, so a little extra room is reserved.
    out.reserve(text.size() + 14);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Needs seven characters from i, "_xHHHH_". For "a_x0041_b" only the first underscore is
        // replaced, and the rest is copied on the next passes, giving "a_x005F_x0041_b". The
        // closing underscore can itself start the next match, as in "_x0041_x0042_".
        if (text[i] == u'_' && i + 6 < text.size() && (text[i + 1] == u'x' || text[i + 1] == u'X') && isHex(text[i + 2]) &&
            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_') {
            out += u"_x005F_"_s;
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

// ----- formats --------------------------------------------------------------------------------------------

XlsxWriter::Format& XlsxWriter::Format::setFontName(const QString& name)
{
    // Every setter does nothing on a null Format, such as a default-constructed one, and returns
    // *this so calls can be chained.
    if (m_format)
        format_set_font_name(m_format, name.toUtf8().constData());
    return *this;
}

XlsxWriter::Format& XlsxWriter::Format::setFontSize(double points)
{
    if (m_format)
        format_set_font_size(m_format, points);
    return *this;
}

XlsxWriter::Format& XlsxWriter::Format::setBold(bool bold)
{
    if (m_format) {
        // The library only has a call to switch bold on, so switching it off clears the struct
        // field directly.
        if (bold)
            format_set_bold(m_format);
        else
            m_format->bold = 0;
    }
    return *this;
}

XlsxWriter::Format& XlsxWriter::Format::setFillColor(quint32 rgb)
{
    // Only the low 24 bits are kept, so 0xFF112233 becomes 0x112233. The solid pattern makes the
    // background colour fill the cell.
    if (m_format) {
        format_set_pattern(m_format, LXW_PATTERN_SOLID);
        format_set_bg_color(m_format, rgb & 0xFFFFFFu);
    }
    return *this;
}

XlsxWriter::Format& XlsxWriter::Format::setAlign(Align align)
{
    if (!m_format)
        return *this;
    switch (align) {
    case Align::General:
        // General clears the horizontal alignment field, leaving the cell to the sheet program's
        // default alignment.
        m_format->text_h_align = LXW_ALIGN_NONE;
        break;
    case Align::Left:
        format_set_align(m_format, LXW_ALIGN_LEFT);
        break;
    case Align::Center:
        format_set_align(m_format, LXW_ALIGN_CENTER);
        break;
    case Align::Right:
        format_set_align(m_format, LXW_ALIGN_RIGHT);
        break;
    }
    return *this;
}

XlsxWriter::Format& XlsxWriter::Format::setBorder(Border border)
{
    if (!m_format)
        return *this;
    // Starts at none, so a value outside the switch gives no border.
    uint8_t style = LXW_BORDER_NONE;
    switch (border) {
    case Border::None: style = LXW_BORDER_NONE; break;
    case Border::Thin: style = LXW_BORDER_THIN; break;
    case Border::Medium: style = LXW_BORDER_MEDIUM; break;
    case Border::Thick: style = LXW_BORDER_THICK; break;
    case Border::Dashed: style = LXW_BORDER_DASHED; break;
    case Border::Dotted: style = LXW_BORDER_DOTTED; break;
    case Border::Double: style = LXW_BORDER_DOUBLE; break;
    case Border::Hair: style = LXW_BORDER_HAIR; break;
    }
    format_set_border(m_format, style);
    return *this;
}

XlsxWriter::Format& XlsxWriter::Format::setNumFormat(const QString& code)
{
    if (m_format)
        format_set_num_format(m_format, code.toUtf8().constData());
    return *this;
}

XlsxWriter::Format& XlsxWriter::Format::setTextWrap(bool wrap)
{
    if (m_format) {
        if (wrap)
            format_set_text_wrap(m_format);
        else
            m_format->text_wrap = 0;
    }
    return *this;
}

// ----- sheets ---------------------------------------------------------------------------------------------

void XlsxWriter::Sheet::check(int error, int row, int col) const
{
    // Only a non-zero code throws. row and col serve only to name the cell in the message.
    if (error != LXW_NO_ERROR)
        throw Error(u"엑셀 파일을 쓸 수 없습니다: %1 (%2: %3)"_s.arg(shown(*m_file), cellName(row, col),
                                                                 lxwText(lxw_error(error))));
}

void XlsxWriter::Sheet::writeString(int row, int col, const QString& text, const Format& format)
{
    // Out-of-range coordinates are reported through check with the library's own index error, so
    // they never reach the casts below.
    if (!inSheet(row, col))
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, row, col);
    // Empty text writes no string cell. With a format the cell is written blank to carry it, and
    // without one the cell is left untouched.
    if (text.isEmpty()) {
        if (format.m_format)
            check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), format.m_format), row, col);
        return;
    }
    // The UTF-8 temporary lives until the end of the full expression, so its pointer stays valid
    // for the library call.
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), escapeLookalikes(text).toUtf8().constData(),
                                 format.m_format),
          row, col);
}

void XlsxWriter::Sheet::writeNumber(int row, int col, double value, const Format& format)
{
    if (!inSheet(row, col))
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, row, col);
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format.m_format), row, col);
}

void XlsxWriter::Sheet::writeBlank(int row, int col, const Format& format)
{
    if (!inSheet(row, col))
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, row, col);
    check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), format.m_format), row, col);
}

void XlsxWriter::Sheet::setColumnWidth(int firstCol, int lastCol, double width, const Format& format)
{
    // Both ends must be in range and in order. Any failure is reported at row 0 of firstCol.
    if (!inSheet(0, firstCol) || !inSheet(0, lastCol) || lastCol < firstCol)
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, 0, firstCol);
    check(worksheet_set_column(m_sheet, lxw_col_t(firstCol), lxw_col_t(lastCol), width, format.m_format), 0, firstCol);
}

void XlsxWriter::Sheet::setRowHeight(int row, double points, const Format& format)
{
    if (!inSheet(row, 0))
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, row, 0);
    check(worksheet_set_row(m_sheet, lxw_row_t(row), points, format.m_format), row, 0);
}

// No range check and no error result. LXW_FALSE leaves unused rows visible.
void XlsxWriter::Sheet::setDefaultRowHeight(double points) { worksheet_set_default_row(m_sheet, points, LXW_FALSE); }

// ----- the workbook ---------------------------------------------------------------------------------------

XlsxWriter::XlsxWriter(const QString& fileName, bool constantMemory) : m_fileName(fileName)
{
    const QFileInfo target(fileName);
    // An empty name or a folder path cannot become the workbook.
    if (fileName.isEmpty() || target.isDir())
        throw Error(u"엑셀 파일 이름이 올바르지 않습니다: %1"_s.arg(shown(fileName)));
    if (!target.absoluteDir().exists())
        throw Error(u"폴더가 없습니다: %1"_s.arg(shown(target.absolutePath())));

    // A name of our own in the target folder, created exclusively (never an existing file or a link
    // planted under that name); the rename at the end then stays on one file system. The writer opens
    // the file by name and writes into it.
    QFile temp;
    // Up to 100 random names are tried. NewOnly makes the open fail when any file already has the
    // name.
    for (int attempt = 0; attempt < 100 && !temp.isOpen(); ++attempt) {
        // Names look like ".tarn-xlsx-" followed by 16 zero-padded lowercase hex digits from a
        // 64-bit random number.
        temp.setFileName(target.absoluteDir().filePath(u".tarn-xlsx-%1"_s.arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'))));
        // When the open failed but no file has that name, the cause is not a collision (for
        // example, no write permission), so retrying would not help.
        if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(temp.fileName()))
            break; // not a name taken by chance: give up
    }
    if (!temp.isOpen())
        throw Error(u"엑셀 파일을 쓸 수 없습니다: %1 (%2)"_s.arg(shown(fileName), temp.errorString()));
    m_tempName = temp.fileName();
    // The empty file stays on disk and holds the name; the library then opens it again by name.
    temp.close();

    // Zero-initialised, so every option except constant_memory keeps the library default.
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    m_book = workbook_new_opt(QFile::encodeName(m_tempName).constData(), &options);
    if (!m_book) {
        // The reserved file would otherwise be left behind, because the destructor never runs
        // after a throw from the constructor.
        QFile::remove(m_tempName);
        throw Error(u"엑셀 파일을 만들 수 없습니다: %1"_s.arg(shown(fileName)));
    }
}

XlsxWriter::~XlsxWriter() { discard(); }

// Can be called any number of times: each resource is released once and its member is then
// cleared.
void XlsxWriter::discard()
{
    if (m_book) {
        lxw_workbook_free(m_book);
        m_book = nullptr;
    }
    if (!m_tempName.isEmpty()) {
        QFile::remove(m_tempName);
        m_tempName.clear();
    }
}

XlsxWriter::Sheet XlsxWriter::addSheet(const QString& name)
{
    if (!m_book)
        throw Error(u"엑셀 파일이 이미 닫혔습니다: %1"_s.arg(shown(m_fileName)));
    const QByteArray utf8 = name.toUtf8();
    // An empty name passes null so the library picks its default sheet name. utf8 is a named
    // variable so the pointer outlives the call.
    lxw_worksheet* s = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : utf8.constData());
    if (!s)
        throw Error(u"시트를 추가할 수 없습니다: %1 (%2)"_s.arg(shown(m_fileName), name));
    return Sheet(s, &m_fileName);
}

XlsxWriter::Format XlsxWriter::addFormat()
{
    if (!m_book)
        throw Error(u"엑셀 파일이 이미 닫혔습니다: %1"_s.arg(shown(m_fileName)));
    // If the library returns null, the Format is null and its setters do nothing.
    return Format(workbook_add_format(m_book));
}

void XlsxWriter::close()
{
    if (!m_book)
        throw Error(u"엑셀 파일이 이미 닫혔습니다: %1"_s.arg(shown(m_fileName)));
    lxw_workbook* book = m_book;
    m_book = nullptr; // workbook_close frees it whatever the outcome
    // m_book is already null, so a later discard does not free the book a second time.
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        // Removes the partly written temporary file; the target keeps its old contents.
        discard();
        throw Error(u"엑셀 파일을 저장할 수 없습니다: %1 (%2)"_s.arg(shown(m_fileName), lxwText(e)));
    }
    // The new file keeps the permissions of the one it replaces.
    if (QFileInfo::exists(m_fileName))
        QFile::setPermissions(m_tempName, QFileInfo(m_fileName).permissions());
    std::error_code ec;
    // The error_code overload reports a failure in ec instead of throwing filesystem_error.
    std::filesystem::rename(fsPath(m_tempName), fsPath(m_fileName), ec);
    if (ec) {
        discard();
        throw Error(u"엑셀 파일을 저장할 수 없습니다. 다른 프로그램에서 열려 있는지 확인하세요: %1 (%2)"_s.arg(
            shown(m_fileName), QString::fromLocal8Bit(ec.message())));
    }
    // After the rename the temporary name no longer exists. Clearing it leaves discard nothing to
    // delete, and m_book stays null, so a second close throws.
    m_tempName.clear();
}

} // namespace tarn
