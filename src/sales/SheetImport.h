#pragma once

#include <QString>

class QProgressBar;
class QTableView;
class QWidget;

namespace tarn {
class SheetTableModel;
}

// What the two sheet pages of the sales window share: opening a workbook sheet into a data grid, sizing its
// columns, and the texts that name a sheet's cells and columns.
namespace tarn::sales {

// The long imports' message when the user stopped them (their transaction is rolled back).
extern const QString kStoppedNothingSaved;

// "A", "B", … "AF": the spreadsheet's name of a column counted from 0.
QString columnLetters(int index);
// A sheet with fewer than `needed` columns, naming the first missing one.
QString missingColumnMessage(const QString& sheet, int fieldCount, int needed);

// "엑셀 열기" in the program folder; empty when cancelled.
QString openWorkbookName(QWidget* window);
// Opens sheet `sheetName` of the workbook into `model` and shows it in `grid`, its columns sized to the texts.
void LoadExcelToGrid(const QString& fileName, const QString& sheetName, QTableView* grid, SheetTableModel* model);
// Each column as wide as its widest text.
void AutoSizeDBGridColumns(QTableView* grid);

// The window's one progress bar, empty and running to `maximum`, for the long work of any of its pages.
void startProgress(QProgressBar& bar, int maximum);

} // namespace tarn::sales
