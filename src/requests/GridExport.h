#pragma once

#include <QString>

class QBoxLayout;
class QDialog;

class QTableView;
class QWidget;

namespace tarn {

class QueryModel;
class StringGrid;

// The program's first command-line argument: the file name every export dialog proposes (and shows in
// its title). Set once at start-up; empty when the program was started without one.
QString commandLineFileArgument();
void setCommandLineFileArgument(const QString& argument);

struct ExportOptions
{
    // The product window's BOM page: grid column 1 is not exported, the columns after it move left.
    bool leaveOutColumn1 = false;
};

// The "엑셀저장" button of every list page, in one line:
//
//     void TfProducts::btnIpGoExcelSaveClick() { exportGridToXlsx(this, astgIpGo); }
//
// Commits an open cell editor first, so the file holds what the user sees. Asks for the file (save dialog in
// the program folder proposing the command-line argument), writes the grid as shown into a new workbook and
// shows the file selected in the file manager. Returns the file written, empty when the user cancelled.
// Failures throw Error (the button's handler guard shows it); then nothing is shown in the file manager and an
// existing file of that name is left as it was.
QString exportGridToXlsx(QWidget* window, StringGrid& grid, const ExportOptions& options = {});

// The "엑셀저장" and "닫기" buttons of a dialog that shows one grid, added to `row`: the first exports the grid as
// exportGridToXlsx does, the second closes the dialog. Their objectNames are "btn" + name + "Excel" / "Close".
void addExportCloseButtons(QDialog* dialog, QBoxLayout* row, StringGrid* grid, const QString& name);

// The export job: the grid's texts, header row included, into the first worksheet of a new workbook
// saved as nFilePath, with the header and border formats and the grid's column widths.
void GridToExcelThread(const QString& nFilePath, const StringGrid& Grid, const ExportOptions& options = {});

// A data grid over a query the same way: its titles and every row of the result (the rows the grid has not read
// yet are read first, the navigator's bar showing how far), the view's column widths. A result that cannot be
// read to its end throws Error and nothing is written.
void GridToExcelThread(const QString& nFilePath, const QTableView& view, QueryModel& model);
QString exportDataGridToXlsx(QWidget* window, QTableView& view, QueryModel& model);

// The name the workbook is saved and shown under: ".xlsx" appended unless the file name itself (not its
// folder) ends in ".xlsx" in any letter case.
QString exportFileName(const QString& chosen);

} // namespace tarn
