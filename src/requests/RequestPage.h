#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "data/HistoryIndex.h"
#include "platform/Formats.h"

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tarn {

class CheckToggle;
class Query;
class StringGrid;

namespace requests {

// Which work window hosts a page. The pages are one class each; the window only changes data (columns,
// statements, formats, captions) and a few rules the pages name where they use them.
enum class Host { Board, Product };

// What a request or stock page reads from and does to its window's floating search panel. The window fills it
// in; a page never reaches into the window itself.
struct SearchPanelLink
{
    StringGrid* grid = nullptr;          // astgSearch
    QLineEdit* setQuantity = nullptr;    // edtSearchSetQtn
    QLineEdit* searchText = nullptr;     // edtSearchItem
    // Shows the panel as the page's "add" button does (the product window also unticks its rows).
    std::function<void()> open;
    // Enter on a code or name cell: the panel's query closed, the panel shown, the text put into its search box.
    std::function<void(const QString&)> openWithText;
    std::function<void()> hide;
    // Board window only: the fields of new issue requests in the panel's header.
    QLineEdit* issueAsker = nullptr;       // edtExcelBulChulAsker
    QLineEdit* issueRequested = nullptr;   // edtExcelBulChulRequested
    QDateEdit* issueFrom = nullptr;        // dtpExcelBulChulFrom
    QDateEdit* issueTo = nullptr;          // dtpExcelBulChulTo
};

// The base of the list pages of the board and product windows (issue requests, purchase requests, stock
// worksheets): a toolbar over one editable StringGrid whose rows are stored records or new rows.
//
// Building a page on it:
//  - derive, build the toolbar with the helpers below (objectNames as the windows name their controls), set the
//    grid's columns, and connect the page's own handlers with `handler(...)` so that errors are shown, not thrown;
//  - load rows with `resetRows(n)` followed by `setStoredRow(row, key)` for each stored record;
//  - rows taken from the search panel come from `newEntryRow()` (append-or-fill; the row is new until saved);
//  - save with `saveRows(rows, …)`: each row is checked first (`RowCheck`); rows that fail are named in one
//    message and left as they are, the others are written in one transaction with their change-log rows; an
//    inserted row takes its new key at once, so a second save updates instead of inserting again;
//  - the row state (stored key or new, the ticks of every check-box column) travels with its row through
//    header-click sorts and row removal; the totals row (if the grid has one) stays last, has no boxes and is
//    never saved, deleted or counted.
class RequestPage : public QWidget
{
    Q_OBJECT

public:
    RequestPage(Host host, bool* windowSortFlag, SearchPanelLink link, QWidget* parent = nullptr);
    ~RequestPage() override;

    Host host() const { return m_host; }
    StringGrid* grid() const { return m_grid; }
    const SearchPanelLink& link() const { return m_link; }

    // --- row state -------------------------------------------------------------------------------------------
    // The stored record behind a data row; 0 for a new row (and for the totals row).
    qint64 rowKey(int row) const;
    bool isStoredRow(int row) const { return rowKey(row) != 0; }
    bool isDataRow(int row) const;   // 1 … rowCount − 1 and not the totals row
    // Data rows whose column-0 box is ticked, top to bottom.
    std::vector<int> tickedRows() const;

    // The page's "검색": its filters with the dates as the search button passes them.
    virtual void searchButton() = 0;
    // The refresh after a save, delete or apply: the filters with the pickers' own dates.
    virtual void refresh() = 0;
    // The page has become the current page of its window.
    virtual void pageShown() {}
    // The search panel's "적용" while this page shows: the ticked search rows become new request rows.
    virtual void applySearchRows() = 0;

    // "이력" of the current row: asks the window (historyRequested) to show every change-log row of its stored
    // record, by record number; a new row or no row is told so.
    void showRowHistory();
    // The record the history of `row` is asked for; no keys for a new row.
    history::Record rowRecord(int row) const;

    // One failed check of a row before saving, in words naming the row.
    using RowCheck = std::optional<QString>;

signals:
    // The number of ticked rows changed through the user (the board window shows it).
    void tickCountChanged(int count);
    // "이력" of a stored row: the window opens the history dialog of `record`.
    void historyRequested(const tarn::history::Record& record);

protected:
    // --- building --------------------------------------------------------------------------------------------
    QHBoxLayout* toolbar() const { return m_toolbar; }
    QToolButton* addCheckToggle(const QString& objectName, QLabel* counter = nullptr);
    QPushButton* addButton(const QString& objectName, const QString& text, const QString& hint = {});
    QLineEdit* addFilterEdit(const QString& objectName, const QString& hint);
    // The two pickers with a "~" label between, whole days, shown as yyyy-MM-dd.
    void addDateRange(const QString& fromName, const QString& toName, QDateEdit*& from, QDateEdit*& to);
    QComboBox* addCompletionCombo(const QString& objectName);
    void endToolbar();   // a stretch after the last control
    // The "이력" button and the grid's context menu entry of the same name. `table` and `keyColumn` name the
    // stored records (ChipBulChul, bulNo …), `what` the kind of row in the dialog's caption, `codeCol` the part.
    QPushButton* addHistoryButton(const QString& objectName, const QString& table, const QString& keyColumn,
                                  const QString& what, int codeCol);
    CheckToggle* checkToggle() const { return m_toggle; }

    // Runs `fn` inside the error guard of the page.
    void guarded(const std::function<void()>& fn);

    // --- rows ----------------------------------------------------------------------------------------------
    // `dataRows` data rows, all texts and boxes cleared, every row new.
    void resetRows(int dataRows);
    // Row `row` shows stored record `key`: its number in column 0 (left-aligned, unticked box). `loaded` holds the
    // values the load read, by grid column (the update's columns are kept to tell another user's change later).
    void setStoredRow(int row, qint64 key, const QVariantList& loaded = {});
    // A new row from the search panel or a paste, by append-or-fill: when column 1 of the last data row is not
    // empty a row is appended, else the first data row whose column 1 is empty is reused. A totals row at the
    // end is taken as the new row first. Column 0 shows the row index; the row is new and unticked.
    int newEntryRow();
    // Removes the ticked data rows with their state.
    int removeTickedRows();
    void setRowTick(int row, bool ticked);

    // Columns holding a check box besides column 0, given to every new row.
    void setExtraBoxColumns(QList<int> cols) { m_extraBoxCols = std::move(cols); }

    // --- saving ----------------------------------------------------------------------------------------------
    struct SaveResult
    {
        int saved = 0;
        QStringList refused;   // one line per refused row
        QStringList gone;      // rows whose record another user deleted: not written, not inserted again
        QStringList overwritten; // rows where a column this save wrote had been changed by another user too
    };
    // What `write` returns for a stored row whose record no longer exists.
    static constexpr qint64 kRecordGone = -1;
    // Checks every row with `check`, then runs `write(row, query)` for the rows that passed, in one transaction
    // with their change-log rows; `write` returns the key of a row it inserted (0 for an update). A database
    // failure rolls every row back (keys included) and is thrown. Refused rows are shown in one message.
    SaveResult saveRows(const std::vector<int>& rows, const std::function<RowCheck(int row)>& check,
                        const std::function<qint64(int row, Query& q)>& write);

    // Before a refresh rebuilds the grid: ticked rows with edits not saved yet (new rows, or stored rows whose
    // cells differ from what was loaded or last saved) are named and the user is asked whether to save them
    // first. True when the refresh may go on: nothing to save, "No" (the edits are dropped knowingly), or "Yes"
    // and every such row saved.
    bool saveEditsBeforeRefresh(int codeCol, const std::function<RowCheck(int row)>& check,
                                const std::function<qint64(int row, Query& q)>& write);
    std::vector<int> unsavedTickedRows() const;

    // Whether `row`'s code is in the master its list joins (chip master / ERP items): a request for any other
    // code would be stored and never listed again.
    RowCheck checkInMaster(int row, int codeCol) const;

    // Whether the stored record of `row` still exists (`selectOne` with N1 = the row's key); false for a new row.
    bool recordExists(Query& q, const QString& selectOne, int row) const;

    // Several users edit one list; a save writes what this user changed and nothing else. The page names the
    // columns its update writes: the parameter of the designed update, the grid column it is bound from and the
    // table column (a check-box column compares its tick).
    struct UpdateColumn
    {
        QString param;
        int col;
        QString field;
    };
    void setUpdateColumns(std::vector<UpdateColumn> columns) { m_updateColumns = std::move(columns); }
    // The stored record of `row` as it is now, read and locked for the rest of the save's transaction
    // (`selectOne` + " FOR UPDATE", N1 = the key).
    struct StoredRecord
    {
        bool exists = false;   // false for a new row, and for a record deleted by another user
        bool gone = false;     // a stored row whose record is no longer there
        QVariantMap values;    // by table column
    };
    StoredRecord lockStoredRecord(Query& q, const QString& selectOne, int row) const;
    // Runs the row's statement, bound in full as designed, and logs it. An update is cut down to the columns the
    // user changed since the row was loaded (or last saved); with none, nothing is written. A changed column that
    // another user changed too is still written (the later save wins) and the row is named after the save.
    // Returns the key of an inserted row, 0 for an update.
    qint64 writeRow(Query& q, int row, const StoredRecord& stored);
    // Deletes the stored records of the ticked rows with `remove` (N1 = the key), one transaction with their
    // change-log rows. New rows are left to the caller.
    void deleteTickedStored(const QString& remove);
    // Every ticked row of the search panel, top to bottom, is put into a new entry row by `fill(row, searchRow)`.
    void placeCheckedSearchRows(const std::function<void(int row, int searchRow)>& fill);

    // --- reading cells ---------------------------------------------------------------------------------------
    // "행 3 (NO 12, RES-0001)": how messages name a row.
    QString rowName(int row, int codeCol) const;
    // A quantity cell as a save reads it: empty is fine (NULL), "1,200" is 1200, a word, a non-finite text
    // ("inf", "1e400"), "0,5" and what the column's number rule excludes are refused with its header and reason.
    RowCheck checkNumber(int row, int col, int codeCol) const;
    // A date cell: empty is fine (NULL), "yyyy-MM-dd" with an optional time of day, anything else is refused.
    RowCheck checkDate(int row, int col, int codeCol) const;
    static std::optional<QDateTime> parseDateCell(const QString& text);
    // Binds cells: numbers as numbers (NULL when empty; a text that is no number throws), dates as date-times
    // (NULL when empty).
    static void bindNumber(Query& q, const QString& name, const QString& cell);
    // A number cell of the grid: NULL when empty, else the exact number behind its formatted text (a loaded
    // 2.25 shown as "2.3" is saved as 2.25), or the typed text read as a number.
    void bindNumberCell(Query& q, const QString& name, int col, int row) const;
    static void bindDate(Query& q, const QString& name, const QString& cell);
    // A stored date-time shown as its date; the time of day stays behind the text, so a save of a row whose
    // date was not edited keeps it (a request stored at 14:30 is not moved to 00:00 by a new remark).
    void setDateCell(int col, int row, const QVariant& stored, bool from1900);
    // The date behind a cell: the stored date-time while the text is untouched, else the typed text.
    void bindDateCell(Query& q, const QString& name, int col, int row) const;

    // Today as a date cell shows it.
    static QString todayText();
    // A stored date as a cell shows it; `from1900`: years before 1900 (zero dates) show empty.
    static QString dateText(const QVariant& value, bool from1900);

    bool* sortFlag() const { return m_sortFlag; }

    // The second question of a delete: the logged-in user's password in a masked box, with the window's
    // caption and prompt. False (after saying so) when it does not match.
    bool passwordConfirmed();

    // What a number column can hold; checkNumber and bindNumberCell read typed text by it (any number unless set).
    void setNumberRule(int col, NumberRule rule) { m_numberRules.insert(col, rule); }
    NumberRule numberRule(int col) const { return m_numberRules.value(col); }

private:

    Host m_host;
    bool* m_sortFlag;
    SearchPanelLink m_link;
    QHBoxLayout* m_toolbar;
    StringGrid* m_grid;
    CheckToggle* m_toggle = nullptr;
    QList<int> m_extraBoxCols;
    QString m_historyTable;
    QString m_historyKey;
    QString m_historyWhat;
    int m_historyCodeCol = 1;
    // What the stored rows held when loaded or last saved, by record: the yardstick of unsaved edits.
    QHash<qint64, QStringList> m_saved;
    QHash<int, NumberRule> m_numberRules;
    QStringList rowState(int row) const;
    std::vector<UpdateColumn> m_updateColumns;
    // The stored values behind the update's columns when loaded or last saved, by record, in m_updateColumns order:
    // what another user's change is told by.
    QHash<qint64, QVariantList> m_loaded;
    // During a save: the rows whose changed columns met another user's change, and what each row wrote.
    QStringList m_overwritten;
    QHash<int, QVariantList> m_written;
    bool columnChanged(int row, const UpdateColumn& c, const QStringList* savedState) const;
};

} // namespace requests
} // namespace tarn
