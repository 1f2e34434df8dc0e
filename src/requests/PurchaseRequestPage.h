#pragma once

#include "requests/RequestPage.h"
#include "requests/RequestStatements.h"

class QRadioButton;

namespace tarn {
class WindowSettings;
}

namespace tarn::requests {

// Columns of the purchase-request grid in one window.
struct PurchaseColumns
{
    int code, name, price, quantity, amount, date, dueDate, doneDate, asker, buyer, complete, remark, remark2,
        count;
};
PurchaseColumns purchaseColumns(Host host);

// A purchase request made elsewhere (the build planner), saved through the page's own insert.
struct PlannedRequest
{
    QString code, name, spec, maker, unit;
    double price = 0;
    double quantity = 0;
    QString remark;
};

// The page "구매의뢰서" of both work windows: purchase requests (`ItemRequest` over the ERP items in the product
// window, `ChipRequest` over the chip master in the board window, where the page's toolbar and grid stay hidden
// and rows arrive only through the search panel's "적용"), editing in place, saving and deleting ticked rows, the
// completion tick and rows from the search panel.
class PurchaseRequestPage : public RequestPage
{
    Q_OBJECT

public:
    PurchaseRequestPage(Host host, bool* windowSortFlag, SearchPanelLink link, QWidget* parent = nullptr);

    void GuMeaRequestSearch(const QString& asker, const QString& requested, const QDateTime& fromDate,
                            const QDateTime& toDate, const QString& completed);
    void searchButton() override;
    void refresh() override;
    void pageShown() override;
    void applySearchRows() override;

    void btnGuMeaApplyClick();
    void btnGuMaeDelClick();
    void btnGuMeaInputClick();
    void btnGuMeaExcelSaveClick();
    void astgGuMaeRequestKeyPress(int col, int row);
    void astgGuMaeRequestCheckBoxMouseUp(int col, int row, bool checked);

    void SearchGuMea(int row, int searchRow);

    // Column count, headers and widths, `nRowNo` rows (records + 1) with their boxes.
    void astgGuMaeRequestSetting(int nRowNo);
    // Saves one grid row (insert or update) with its change-log row; the new record's number after an insert.
    qint64 astgGuMaeRequestApply(int row, Query& q);

    // New rows for `requests`, saved at once through the page's insert in one transaction, each with its
    // change-log row; the rows stay in the grid as stored rows. On a failure nothing is saved, the rows leave the
    // grid again and the error is thrown. Returns how many were saved.
    int addPlannedRequests(const std::vector<PlannedRequest>& requests);

    // The filters and periods in the window's settings file (section "GuMaeRequest"); the grid's column widths
    // are bound by the window with its other grids.
    void bindSettings(WindowSettings& settings);

    QLineEdit* askerEdit() const { return m_asker; }
    QLineEdit* requestedEdit() const { return m_requested; }
    QComboBox* completedCombo() const { return m_completed; }
    QDateEdit* fromPicker() const { return m_from; }
    QDateEdit* toPicker() const { return m_to; }

private:
    RequestFilter filter() const;
    RowCheck checkRow(int row) const;
    SaveResult saveTicked();
    // Before a refresh: ticked rows with unsaved edits saved or dropped as the user answers.
    bool saveEditsFirst();

    PurchaseColumns m_cols;
    RequestStatements m_sql;
    QWidget* m_content = nullptr;
    QLineEdit* m_asker = nullptr;
    QLineEdit* m_requested = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_completed = nullptr;
    QRadioButton* m_byDate = nullptr;
    QRadioButton* m_byDueDate = nullptr;
};

} // namespace tarn::requests
