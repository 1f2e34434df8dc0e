#include "requests/GridExport.h"

#include "grid/StringGrid.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "platform/XlsxWriter.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

QString g_commandLineFileArgument;

constexpr double kFontSize = 9;
constexpr quint32 kHeaderFill = 0xD3D3D3;
constexpr double kPixelsPerCharacter = 7.0;
constexpr double kDefaultColumnWidth = 8.43; // the sheet program's own default

} // namespace

QString commandLineFileArgument() { return g_commandLineFileArgument; }
void setCommandLineFileArgument(const QString& argument) { g_commandLineFileArgument = argument; }

QString exportFileName(const QString& chosen)
{
    if (chosen.toUpper().contains(u"XLSX"_s))
        return chosen;
    return chosen + u".xlsx"_s;
}

void GridToExcelThread(const QString& nFilePath, const StringGrid& Grid, const ExportOptions& options)
{
    // Grid columns in worksheet order.
    QList<int> columns;
    for (int c = 0; c < Grid.colCount(); ++c)
        if (!(options.leaveOutColumn1 && c == 1))
            columns.append(c);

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
        sheet.setColumnWidth(int(k), int(k), Grid.colWidth(columns[k]) / kPixelsPerCharacter, plain);
    if (columns.size() < 16384)
        sheet.setColumnWidth(int(columns.size()), 16383, kDefaultColumnWidth, plain);

    const int rows = Grid.rowCount();
    for (int r = 0; r < rows; ++r) {
        const XlsxWriter::Format& format = r == 0 ? header : body;
        for (qsizetype k = 0; k < columns.size(); ++k)
            sheet.writeString(r, int(k), Grid.cells(columns[k], r), format);
    }
    book.close();
}

QString exportGridToXlsx(QWidget* window, const StringGrid& grid, const ExportOptions& options)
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

    {
        WaitCursor wait;
        GridToExcelThread(fileName, grid, options);
    }
    Desktop::showInFileManager(fileName);
    return fileName;
}

} // namespace tarn
