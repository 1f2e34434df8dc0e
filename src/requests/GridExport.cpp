#include "requests/GridExport.h"

#include "data/QueryModel.h"
#include "grid/StringGrid.h"
#include "platform/Error.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "platform/XlsxWriter.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTableView>

#include <charconv>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

QString g_commandLineFileArgument;

constexpr double kFontSize = 9;
constexpr quint32 kHeaderFill = 0xD3D3D3;
constexpr double kPixelsPerCharacter = 7.0;
constexpr double kDefaultColumnWidth = 8.43; // the sheet program's own default

// A grid text that is a plain number, with the number format that shows exactly that text.
struct PlainNumber
{
    double value;
    QString format;
};

// An optional minus, digits without a leading zero (unless the whole part is "0"), commas only as
// thousands separators, an optional fraction, at most 15 significant digits (more would not survive as
// a number). Everything else, "-0" included (it would show as "0"), is no plain number.
std::optional<PlainNumber> plainNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    qsizetype i = 0;
    const bool negative = text[0] == u'-';
    if (negative)
        ++i;
    const qsizetype intStart = i;
    bool grouped = false;
    QByteArray digits; // without sign and separators, for the conversion
    digits.reserve(text.size());
    if (negative)
        digits += '-';
    for (; i < text.size() && text[i] != u'.'; ++i) {
        const QChar c = text[i];
        if (c == u',') {
            grouped = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits += char(c.unicode());
    }
    const QStringView whole = text.sliced(intStart, i - intStart);
    const qsizetype intDigits = whole.size() - whole.count(u',');
    if (intDigits == 0 || (whole[0] == u'0' && whole.size() > 1))
        return std::nullopt;
    if (grouped) {
        // 1-3 digits, then groups of exactly three.
        const qsizetype head = intDigits % 3 == 0 ? 3 : intDigits % 3;
        for (qsizetype k = 0; k < whole.size(); ++k) {
            const bool commaHere = k >= head && (k - head) % 4 == 0;
            if ((whole[k] == u',') != commaHere)
                return std::nullopt;
        }
        if (whole.size() != intDigits + (intDigits - 1) / 3)
            return std::nullopt;
    }
    int decimals = 0;
    if (i < text.size()) {
        digits += '.';
        for (++i; i < text.size(); ++i, ++decimals) {
            if (text[i] < u'0' || text[i] > u'9')
                return std::nullopt;
            digits += char(text[i].unicode());
        }
        if (decimals == 0)
            return std::nullopt;
    }
    int significant = 0;
    bool started = false;
    for (char c : std::as_const(digits)) {
        if (c < '0' || c > '9')
            continue;
        started = started || c != '0';
        significant += started;
    }
    if (significant > 15)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (ec != std::errc() || end != digits.constData() + digits.size() || (negative && value == 0))
        return std::nullopt;
    QString format = grouped ? u"#,##0"_s : u"0"_s;
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return PlainNumber{value, format};
}

} // namespace

QString commandLineFileArgument() { return g_commandLineFileArgument; }
void setCommandLineFileArgument(const QString& argument) { g_commandLineFileArgument = argument; }

QString exportFileName(const QString& chosen)
{
    // Only the name's own extension counts: a folder called "xlsx자료" or a name that merely contains the
    // letters must still end up as a workbook file.
    if (QFileInfo(chosen).fileName().endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        return chosen;
    return chosen + u".xlsx"_s;
}

namespace {

// What the export reads of a grid: its texts (row 0 the titles) and column widths in pixels.
struct ExportSource
{
    int rows = 0;
    std::function<QString(int col, int row)> text;
    std::function<int(int col)> width;
};

void writeWorkbook(const QString& nFilePath, const QList<int>& columns, const ExportSource& grid)
{
    XlsxWriter book(nFilePath);
    XlsxWriter::Sheet sheet = book.addSheet();
    XlsxWriter::Format plain = book.addFormat().setFontSize(kFontSize);
    XlsxWriter::Format body = book.addFormat().setFontSize(kFontSize).setBorder(XlsxWriter::Border::Thin);
    XlsxWriter::Format header = book.addFormat()
                                    .setFontSize(kFontSize)
                                    .setBorder(XlsxWriter::Border::Thin)
                                    .setBold()
                                    .setFillColor(kHeaderFill)
                                    .setAlign(XlsxWriter::Align::Center);

    // Column widths and the font of the cells left empty: every cell of the sheet is in 9 points.
    for (qsizetype k = 0; k < columns.size(); ++k)
        sheet.setColumnWidth(int(k), int(k), grid.width(columns[k]) / kPixelsPerCharacter, plain);
    if (columns.size() < 16384)
        sheet.setColumnWidth(int(columns.size()), 16383, kDefaultColumnWidth, plain);

    // Numbers go in as numbers (so that sums work), each in a format that shows the grid's text; the
    // titles stay texts.
    QHash<QString, XlsxWriter::Format> numberFormats;
    auto numberFormat = [&](const QString& code) {
        auto it = numberFormats.find(code);
        if (it == numberFormats.end())
            it = numberFormats.insert(code, book.addFormat().setFontSize(kFontSize).setBorder(XlsxWriter::Border::Thin).setNumFormat(code));
        return *it;
    };
    for (int k = 0; k < int(columns.size()); ++k)
        sheet.writeString(0, k, grid.text(columns[k], 0), header);
    for (int r = 1; r < grid.rows; ++r) {
        for (int k = 0; k < int(columns.size()); ++k) {
            const QString text = grid.text(columns[k], r);
            if (const std::optional<PlainNumber> n = plainNumber(text))
                sheet.writeNumber(r, k, n->value, numberFormat(n->format));
            else
                sheet.writeString(r, k, text, body);
        }
    }
    book.close();
}

} // namespace

void GridToExcelThread(const QString& nFilePath, const StringGrid& Grid, const ExportOptions& options)
{
    // Grid columns in worksheet order.
    QList<int> columns;
    for (int c = 0; c < Grid.colCount(); ++c)
        if (!(options.leaveOutColumn1 && c == 1))
            columns.append(c);
    writeWorkbook(nFilePath, columns,
                  {Grid.rowCount(), [&](int c, int r) { return Grid.cells(c, r); },
                   [&](int c) { return Grid.colWidth(c); }});
}

void GridToExcelThread(const QString& nFilePath, const QTableView& view, QueryModel& model)
{
    // Every row of the result, not only those the grid has read so far.
    if (!model.fetchAll())
        throw Error(u"조회 결과를 끝까지 읽지 못해 저장하지 않았습니다."_s);
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns.append(c);
    writeWorkbook(nFilePath, columns,
                  {model.rowCount() + 1,
                   [&](int c, int r) {
                       return r == 0 ? model.headerData(c, Qt::Horizontal).toString()
                                     : model.index(r - 1, c).data().toString();
                   },
                   [&](int c) { return view.columnWidth(c); }});
}

namespace {

// The save dialog of every export button; empty when the user cancelled.
QString askExportFile(QWidget* window)
{
    const QString argument = commandLineFileArgument();
    SaveFileRequest request;
    request.title = u"["_s + argument + u"]-Save File As"_s;
    request.initialDir = paths::programDir();
    request.fileName = argument;
    request.filter = u"Valid Files (*.XLSX *.xlsx)"_s;
    request.overwritePrompt = true;
    const QString chosen = Dialogs::saveFileName(window, request);
    if (chosen.isEmpty())
        return {};

    // The workbook is saved under the name the file manager is asked to show; the dialog only asked
    // about overwriting the name as typed.
    const QString fileName = exportFileName(chosen);
    if (fileName != chosen && QFileInfo::exists(fileName) &&
        !Dialogs::question(window, u"%1 파일이 이미 있습니다.\n바꾸시겠습니까?"_s.arg(QDir::toNativeSeparators(fileName)),
                           DialogIcon::Warning))
        return {};
    return fileName;
}

} // namespace

QString exportGridToXlsx(QWidget* window, StringGrid& grid, const ExportOptions& options)
{
    grid.finishEditing();
    const QString fileName = askExportFile(window);
    if (fileName.isEmpty())
        return {};
    {
        WaitCursor wait;
        GridToExcelThread(fileName, grid, options);
    }
    Desktop::showInFileManager(fileName);
    return fileName;
}

QString exportDataGridToXlsx(QWidget* window, QTableView& view, QueryModel& model)
{
    const QString fileName = askExportFile(window);
    if (fileName.isEmpty())
        return {};
    {
        WaitCursor wait;
        GridToExcelThread(fileName, view, model);
    }
    Desktop::showInFileManager(fileName);
    return fileName;
}

void addExportCloseButtons(QDialog* dialog, QBoxLayout* row, StringGrid* grid, const QString& name)
{
    auto* excel = new QPushButton(QStringLiteral("엑셀저장"), dialog);
    excel->setObjectName(QStringLiteral("btn") + name + QStringLiteral("Excel"));
    auto* close = new QPushButton(QStringLiteral("닫기"), dialog);
    close->setObjectName(QStringLiteral("btn") + name + QStringLiteral("Close"));
    row->addWidget(excel);
    row->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    QObject::connect(excel, &QPushButton::clicked, dialog,
                     [dialog, grid] { guard(dialog, [dialog, grid] { exportGridToXlsx(dialog, *grid); }); });
}

} // namespace tarn
