#pragma once

#include "requests/RequestPage.h"
#include "requests/RequestStatements.h"

class QAbstractButton;
class QFrame;
class QPlainTextEdit;

namespace tarn {
class WindowSettings;
}

namespace tarn::requests {

// Columns of the issue-request grid in one window (-1: the window has no such column).
struct IssueColumns
{
    int code, name, quantity, issued, date, dueDate, doneDate, asker, person, complete, returnQuantity,
        returnDate, remark, count;
};
IssueColumns issueColumns(Host host);

// The page "자재불출요청서" of both work windows: the filtered list of issue requests (`ChipBulChul` over the
// chip master in the board window, `ItemBulChul` over the ERP items in the product window), editing in place,
// saving and deleting ticked rows, the completion tick, rows from the search panel and, in the board window,
// the import of a block pasted from a spreadsheet.
class IssueRequestPage : public RequestPage
{
    Q_OBJECT

public:
    // Board window only: the paste panel floats over `floatArea` and is opened by `pasteOpen` ("엑셀자료넣기").
    IssueRequestPage(Host host, bool* windowSortFlag, SearchPanelLink link, QWidget* floatArea = nullptr,
                     QAbstractButton* pasteOpen = nullptr, QWidget* parent = nullptr);

    void BulChulSearch(const QString& asker, const QString& requested, const QDateTime& fromDate,
                       const QDateTime& toDate, const QString& completed);
    void searchButton() override;
    void refresh() override;
    void pageShown() override;
    void applySearchRows() override;

    // Handlers of the toolbar and the grid.
    void btnBulChulApplyClick();
    void btnBulChulDelClick();
    void btnBulChulInputClick();
    void btnBulChulExcelSaveClick();
    void astgBulChulRequestKeyPress(int col, int row);
    void astgBulChulRequestEnterMove(int col, int row);
    void astgBulChulRequestCheckBoxMouseUp(int col, int row, bool checked);

    // Sets the column count, headers and `nRowNo` rows (records + 1) with their boxes and alignment.
    void astgBulChulRequestSetting(int nRowNo);
    // Saves one grid row: an update of its stored record, else an insert; each with its change-log row.
    // Returns the new record's number after an insert, 0 after an update.
    qint64 astgBulChulRequestApply(int row, Query& q);

    // Board window: the paste panel.
    void Button1Click();   // opens it
    void Button2Click();   // closes it
    void Button3Click();   // imports the pasted block

    // Fills request row `row` from search row `searchRow` and ticks it.
    void fillFromSearch(int row, int searchRow);

    // The filters and periods in the window's settings file (section "BulChulRequest"); the grid's column widths
    // are bound by the window with its other grids.
    void bindSettings(WindowSettings& settings);

    QLineEdit* askerEdit() const { return m_asker; }
    QLineEdit* requestedEdit() const { return m_requested; }
    QComboBox* completedCombo() const { return m_completed; }
    QDateEdit* fromPicker() const { return m_from; }
    QDateEdit* toPicker() const { return m_to; }
    QLabel* checkCountLabel() const { return m_checkCount; }
    QFrame* pastePanel() const { return m_pastePanel; }

private:
    RequestFilter filter() const;
    RowCheck checkRow(int row) const;
    void saveTicked();
    // Before a refresh: ticked rows with unsaved edits saved or dropped as the user answers.
    bool saveEditsFirst();
    // Board window: the quantity and the panel's requester, stores person and dates of a new row.
    void fillBoardEntry(int row, double quantity);
    void appendTotalsRow();
    void buildPastePanel(QWidget* floatArea);

    IssueColumns m_cols;
    RequestStatements m_sql;
    QLineEdit* m_asker = nullptr;
    QLineEdit* m_requested = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_completed = nullptr;
    QLabel* m_checkCount = nullptr;
    QFrame* m_pastePanel = nullptr;
    QPlainTextEdit* m_pasteMemo = nullptr;
    QLineEdit* m_pasteSets = nullptr;
};

} // namespace tarn::requests
