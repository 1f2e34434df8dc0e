/*
 * Helpers shared by the sales window's sheet pages: column letters and the missing-column message,
 * the workbook open dialog, loading a worksheet through a SheetReader into a SheetTableModel shown
 * in a table view, and sizing that view's columns to their texts. LoadExcelToGrid must set the
 * model on the grid before calling AutoSizeDBGridColumns, because that function reads the grid's
 * model and does nothing without one.
 */
#include "sales/SheetImport.h"

#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "platform/SheetReader.h"
#include "sales/SheetTableModel.h"

#include <QFontMetrics>
#include <QHash>
#include <QProgressBar>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarn::sales {

const QString kStoppedNothingSaved = u"중지되었습니다.\r\n아무것도 저장하지 않았습니다."_s;

QString columnLetters(int index)
{
    QString out;
    // Bijective base 26: n counts from 1, so index 25 gives "Z" and index 26 gives "AA". Index 27
    // gives n = 28, which yields 'B', then n = 1, which yields 'A', so "AB".
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

QString missingColumnMessage(const QString& sheet, int fieldCount, int needed)
{
    // fieldCount is also the 0-based index of the first missing column: 3 fields with 5 needed
    // names column "D", the 4th.
    return u"["_s + sheet + u"] 시트의 열이 부족합니다: "_s + QString::number(needed) + u"개 열이 필요한데 "_s
           + QString::number(fieldCount) + u"개뿐이라 "_s + columnLetters(fieldCount) + u"열("_s
           + QString::number(fieldCount + 1) + u"번째 열)이 없습니다.\r\n아무것도 저장하지 않았습니다."_s;
}

QString openWorkbookName(QWidget* window)
{
    OpenFileRequest request;
    request.title = u"엑셀 열기"_s;
    request.initialDir = paths::programDir();
    request.filter = u"Excel (*.xlsx *.xls);;All Files (*)"_s;
    return Dialogs::openFileName(window, request);
}

void LoadExcelToGrid(const QString& fileName, const QString& sheetName, QTableView* grid, SheetTableModel* model)
{
    WaitCursor wait;
    auto reader = std::make_unique<SheetReader>();
    reader->open(fileName);
    reader->openQuery(u"SELECT * FROM ["_s + sheetName + u"$]"_s);
    model->setReader(std::move(reader));
    grid->setModel(model);
    AutoSizeDBGridColumns(grid);
}

void AutoSizeDBGridColumns(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const QFontMetrics metrics(grid->font());
    const int rows = model->rowCount();
    QHeaderView* header = grid->horizontalHeader();
    grid->setUpdatesEnabled(false);
    for (int c = 0; c < model->columnCount(); ++c) {
        int widest = 0;
        // Sheet columns repeat their values a lot: each distinct text is measured once.
        QHash<QString, int> seen;
        for (int r = 0; r < rows; ++r) {
            const QString text = model->index(r, c).data().toString();
            if (text.isEmpty() || seen.contains(text))
                continue;
            const int width = metrics.horizontalAdvance(text);
            seen.insert(text, width);
            widest = std::max(widest, width);
        }
        // Ten pixels of padding are added. A column whose cells are all empty ends up 10 wide, and
        // header texts are not measured.
        header->resizeSection(c, widest + 10);
    }
    grid->setUpdatesEnabled(true);
}

void startProgress(QProgressBar& bar, int maximum)
{
    // A negative maximum becomes 0, and a 0..0 range makes QProgressBar show its busy indicator.
    bar.setRange(0, std::max(0, maximum));
    bar.setValue(0);
}

} // namespace tarn::sales
