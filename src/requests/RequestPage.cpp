/*
 * A shared base widget for the request pages: a toolbar row above an editable StringGrid, plus the
 * row bookkeeping and saving that subclasses drive with their own callbacks. Loading goes through
 * resetRows and then setStoredRow for each record, which snapshots the row's texts in m_saved and
 * its loaded column values in m_loaded. saveRows checks rows with a check callback, then runs a
 * write callback per row inside one transaction, and refreshes the snapshots only after commit.
 * writeRow takes the StoredRecord that lockStoredRecord reads, sends only the changed columns, and
 * reports columns another user changed since the load. The remaining helpers parse, bind and
 * format number and date cells.
 */
#include "requests/RequestPage.h"

#include "app/PasswordPrompt.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "grid/StringGridModel.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn::requests {

namespace {

// One display format for the date pickers, for dates shown in cells and for todayText.
const QString kDateFormat = u"yyyy-MM-dd"_s;

} // namespace

RequestPage::RequestPage(Host host, bool* windowSortFlag, SearchPanelLink link, QWidget* parent)
    : QWidget(parent), m_host(host), m_sortFlag(windowSortFlag), m_link(std::move(link))
{
    // The toolbar strip sits above the grid, and the grid takes all the remaining height (stretch
    // 1).
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* bar = new QWidget(this);
    // A narrow window clips the toolbar instead of squeezing the window's other panes.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_toolbar = new QHBoxLayout(bar);
    m_toolbar->setContentsMargins(2, 2, 2, 2);
    m_toolbar->setSpacing(4);
    column->addWidget(bar);
    m_grid = new StringGrid(this);
    m_grid->setEditable(true);
    column->addWidget(m_grid, 1);

    // Rows keep their ticks and keys through the sort; the totals row stays below them.
    enableHeaderSort(*m_grid, *m_sortFlag);
    // Only ticks in column 0, the row-selection box, change the reported count; the extra box
    // columns do not.
    connect(m_grid, &StringGrid::checkBoxClicked, this, [this](int col, int, bool) {
        if (col == 0)
            emit tickCountChanged(int(tickedRows().size()));
    });
}

RequestPage::~RequestPage() = default;

void RequestPage::guarded(const std::function<void()>& fn)
{
    guard(window(), fn);
}

// --- building ------------------------------------------------------------------------------------------------

QToolButton* RequestPage::addCheckToggle(const QString& objectName, QLabel* counter)
{
    auto* b = new QToolButton(m_toolbar->parentWidget());
    b->setObjectName(objectName);
    b->setToolTip(u"Check Or Uncheck"_s);
    b->setAutoRaise(true);
    b->setIconSize(QSize(18, 18));
    m_toolbar->addWidget(b);
    // The toggle ticks or unticks column 0 of every row and shows the count on `counter`; its
    // count is re-emitted as tickCountChanged.
    m_toggle = new CheckToggle(b, m_grid, 0, counter);
    connect(m_toggle, &CheckToggle::applied, this, [this](bool, int count) { emit tickCountChanged(count); });
    return b;
}

QPushButton* RequestPage::addButton(const QString& objectName, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, m_toolbar->parentWidget());
    b->setObjectName(objectName);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    m_toolbar->addWidget(b);
    return b;
}

QPushButton* RequestPage::addHistoryButton(const QString& objectName, const QString& table, const QString& keyColumn,
                                           const QString& what, int codeCol)
{
    // These settings feed rowRecord and the history caption; m_historyCodeCol also names rows in
    // saveRows' messages.
    m_historyTable = table;
    m_historyKey = keyColumn;
    m_historyWhat = what;
    m_historyCodeCol = codeCol;
    QPushButton* b = addButton(objectName, u"이력"_s, u"선택한 행의 변경 이력"_s);
    connect(b, &QPushButton::clicked, this, [this] { guarded([this] { showRowHistory(); }); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click first moves the current cell to the clicked cell, so showRowHistory reads that
    // row; a click outside any cell keeps the current row.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_grid->indexAt(at);
        if (index.isValid())
            m_grid->setCurrentIndex(index);
        QMenu menu(m_grid);
        QAction* act = menu.addAction(u"이력"_s);
        if (menu.exec(m_grid->viewport()->mapToGlobal(at)) == act)
            guarded([this] { showRowHistory(); });
    });
    return b;
}

history::Record RequestPage::rowRecord(int row) const
{
    history::Record record;
    // Header, totals and new rows have key 0, and so does any page that never added a history
    // button; each of these gives an empty record.
    const qint64 key = isDataRow(row) ? rowKey(row) : 0;
    if (key == 0 || m_historyTable.isEmpty())
        return record;
    const QString code = m_grid->cells(m_historyCodeCol, row).trimmed();
    // For example, a `what` of "요청", key 12 and code "A-1" give the caption "요청 NO 12 (A-1)"; an
    // empty code drops the parenthesis.
    record.caption =
        m_historyWhat + u" NO "_s + QString::number(key) + (code.isEmpty() ? QString() : u" ("_s + code + u")"_s);
    // The record number alone: every statement of these pages names it (an insert through the number the server
    // gave it, which the change-log writer indexes), while the part code is shared by every request for that part.
    record.targets.push_back({m_historyTable, {{m_historyKey, QString::number(key)}}});
    return record;
}

void RequestPage::showRowHistory()
{
    // Unsaved rows are turned away here, because a record with no number has nothing in the change
    // log.
    const int row = m_grid->currentRow();
    if (!isDataRow(row)) {
        Dialogs::message(window(), u"이력을 볼 행을 먼저 선택하세요."_s);
        return;
    }
    if (!isStoredRow(row)) {
        Dialogs::message(window(), u"저장하지 않은 새 행이라 변경 이력이 없습니다."_s);
        return;
    }
    emit historyRequested(rowRecord(row));
}

QLineEdit* RequestPage::addFilterEdit(const QString& objectName, const QString& hint)
{
    auto* e = new QLineEdit(m_toolbar->parentWidget());
    e->setObjectName(objectName);
    e->setPlaceholderText(hint);
    e->setMinimumWidth(90);
    e->setMaximumWidth(120);
    m_toolbar->addWidget(e);
    return e;
}

// The pickers come back through the reference parameters and start on the last 30 days, ending
// today.
void RequestPage::addDateRange(const QString& fromName, const QString& toName, QDateEdit*& from, QDateEdit*& to)
{
    QWidget* bar = m_toolbar->parentWidget();
    auto make = [&](const QString& name) {
        auto* d = new QDateEdit(bar);
        d->setObjectName(name);
        d->setDisplayFormat(kDateFormat);
        d->setCalendarPopup(true);
        // A crowded toolbar clips at its right end rather than cutting the dates short.
        d->setMinimumWidth(d->sizeHint().width());
        return d;
    };
    from = make(fromName);
    to = make(toName);
    m_toolbar->addWidget(from);
    m_toolbar->addWidget(new QLabel(u"~"_s, bar));
    m_toolbar->addWidget(to);
    const QDate today = QDate::currentDate();
    from->setDate(today.addDays(-30));
    to->setDate(today);
}

QComboBox* RequestPage::addCompletionCombo(const QString& objectName)
{
    auto* c = new QComboBox(m_toolbar->parentWidget());
    c->setObjectName(objectName);
    // The list is editable, so free text can reach the filter; it starts on "미완료".
    c->setEditable(true);
    c->addItems({u"완료"_s, u"미완료"_s, u"전체"_s});
    c->setCurrentText(u"미완료"_s);
    c->setMinimumWidth(80);
    m_toolbar->addWidget(c);
    return c;
}

void RequestPage::endToolbar()
{
    // The stretch holds the toolbar widgets at the left edge.
    m_toolbar->addStretch(1);
}

// --- row state -----------------------------------------------------------------------------------------------

qint64 RequestPage::rowKey(int row) const
{
    // A null or missing grid key converts to 0, so new rows read as key 0, the same as non-data
    // rows.
    if (!isDataRow(row))
        return 0;
    return m_grid->rowKey(row).toLongLong();
}

bool RequestPage::isDataRow(int row) const
{
    // Row 0 is the header, and a totals row at the bottom is never a record.
    return row >= 1 && row < m_grid->rowCount() && !m_grid->isTotalsRow(row);
}

std::vector<int> RequestPage::tickedRows() const
{
    std::vector<int> out;
    for (int r = 1; r < m_grid->rowCount(); ++r)
        if (isDataRow(r) && m_grid->getCheckBoxState(0, r))
            out.push_back(r);
    return out;
}

void RequestPage::resetRows(int dataRows)
{
    // Pending edits are closed before the clear, and both snapshot maps are emptied so no key from
    // the last load can match a new row; the extra row is the header.
    m_grid->finishEditing();
    m_saved.clear();
    m_loaded.clear();
    m_grid->clear();
    m_grid->setRowCount(dataRows + 1);
}

void RequestPage::setStoredRow(int row, qint64 key, const QVariantList& loaded)
{
    // Column 0 shows the record number and also holds the row's tick box.
    m_grid->setCells(0, row, QString::number(key));
    m_grid->setAlignment(0, row, Qt::AlignLeft);
    m_grid->addCheckBox(0, row, false);
    m_grid->setRowKey(row, key);
    // This snapshot is the baseline that unsavedTickedRows and columnChanged compare the row's
    // current text against.
    m_saved.insert(key, rowState(row));
    // Without loaded values or update columns, writeRow has nothing to compare, so any old entry
    // for the key is dropped.
    if (loaded.isEmpty() || m_updateColumns.empty()) {
        m_loaded.remove(key);
        return;
    }
    QVariantList values;
    values.reserve(qsizetype(m_updateColumns.size()));
    for (const UpdateColumn& c : m_updateColumns)
        values << loaded.value(c.col);
    m_loaded.insert(key, values);
}

QStringList RequestPage::rowState(int row) const
{
    // Layout: the texts of columns 1 to colCount-1, then one "1"/"0" per extra box column;
    // columnChanged relies on this order.
    QStringList state;
    state.reserve(m_grid->colCount() + m_extraBoxCols.size());
    for (int c = 1; c < m_grid->colCount(); ++c)
        state << m_grid->cells(c, row);
    for (int c : m_extraBoxCols)
        state << (m_grid->getCheckBoxState(c, row) ? u"1"_s : u"0"_s);
    return state;
}

std::vector<int> RequestPage::unsavedTickedRows() const
{
    std::vector<int> out;
    for (int r : tickedRows()) {
        const qint64 key = rowKey(r);
        // A stored row counts as unsaved when it has no snapshot or its current state differs from
        // the snapshot.
        if (key == 0) {
            // A new row with anything in it is a request not written yet.
            for (int c = 1; c < m_grid->colCount(); ++c)
                if (!m_grid->cells(c, r).trimmed().isEmpty()) {
                    out.push_back(r);
                    break;
                }
        } else {
            const auto saved = m_saved.constFind(key);
            if (saved == m_saved.cend() || *saved != rowState(r))
                out.push_back(r);
        }
    }
    return out;
}

bool RequestPage::saveEditsBeforeRefresh(int codeCol, const std::function<RowCheck(int row)>& check,
                                         const std::function<qint64(int row, Query& q)>& write)
{
    m_grid->finishEditing();
    const std::vector<int> rows = unsavedTickedRows();
    if (rows.empty())
        return true;
    QStringList names;
    for (int r : rows)
        names << rowName(r, codeCol);
    // "No" returns true, so the refresh goes ahead and drops the edits. "Yes" saves, and the
    // refresh goes ahead only if no row was refused; a failing save throws out of here.
    if (!Dialogs::question(window(),
                           u"체크된 행에 저장하지 않은 변경이 있습니다.\r\n"_s + names.join(u"\r\n"_s)
                               + u"\r\n목록을 다시 읽기 전에 저장하겠습니까? (아니오: 변경 내용을 버립니다)"_s,
                           DialogIcon::Warning))
        return true;
    const SaveResult r = saveRows(rows, check, write);
    return r.refused.isEmpty();
}

RequestPage::RowCheck RequestPage::checkInMaster(int row, int codeCol) const
{
    const QString code = m_grid->cells(codeCol, row);
    // The master table depends on the window: the chip master on the board and the ERP items
    // otherwise.
    Query q(nullptr, DataModule::instance());
    const bool board = m_host == Host::Board;
    q.add(board ? u"SELECT COUNT(*) FROM PBAChip WHERE pbaCode = :P1"_s
                : u"SELECT COUNT(*) FROM ECOUNTItem WHERE PROD_CD = :P1"_s);
    q.paramByName(u"P1"_s).setText(code);
    q.open();
    // An empty result or a count of 0 both mean the code is missing.
    const bool found = q.recordCount() > 0 && FieldValue(q.value(0, 0)).asInteger() > 0;
    q.close();
    if (found)
        return std::nullopt;
    return rowName(row, codeCol) + u": 코드 \""_s + code + u"\"이(가) "_s + (board ? u"칩 마스터"_s : u"ERP 품목"_s)
           + u"에 없습니다. 저장해도 목록에 나타나지 않으므로 저장하지 않았습니다."_s;
}

int RequestPage::newEntryRow()
{
    // The new-entry row is chosen in this order: the totals row if present, else the first blank
    // row, else an appended row.
    m_grid->finishEditing();
    // Only a row with nothing in it is reused: a filled new row whose column 1 happens to be empty (a chip
    // without a type) must not be overwritten by the next entry.
    auto blank = [this](int r) {
        if (m_grid->isStoredRow(r) || m_grid->getCheckBoxState(0, r))
            return false;
        for (int c = 1; c < m_grid->colCount(); ++c)
            if (!m_grid->cells(c, r).isEmpty())
                return false;
        return true;
    };
    const int last = m_grid->rowCount() - 1;
    int row = -1;
    if (last >= 1 && m_grid->isTotalsRow(last)) {
        // The totals row of the last load becomes the new row: its sums no longer add up once rows change.
        for (int c = 0; c < m_grid->colCount(); ++c)
            m_grid->setCells(c, last, QString());
        row = last;
    } else if (last >= 1 && m_grid->cells(1, last).isEmpty()) {
        for (int r = 1; r <= last; ++r)
            if (m_grid->cells(1, r).isEmpty() && blank(r)) {
                row = r;
                break;
            }
    }
    if (row < 0)
        row = m_grid->addRow();
    numberRow(*m_grid, row, false);
    // A null key makes rowKey return 0, so the next save inserts this row instead of updating it.
    m_grid->setRowKey(row, QVariant());
    for (int c : m_extraBoxCols)
        m_grid->addCheckBox(c, row, false);
    return row;
}

int RequestPage::removeTickedRows()
{
    m_grid->finishEditing();
    return m_grid->removeCheckedRows(0);
}

void RequestPage::setRowTick(int row, bool ticked)
{
    if (isDataRow(row))
        m_grid->setCheckBoxState(0, row, ticked);
}

// --- saving --------------------------------------------------------------------------------------------------

RequestPage::SaveResult RequestPage::saveRows(const std::vector<int>& rows,
                                              const std::function<RowCheck(int row)>& check,
                                              const std::function<qint64(int row, Query& q)>& write)
{
    m_grid->finishEditing();
    SaveResult result;
    std::vector<int> good;
    // Non-data rows are skipped without a message; refused rows are reported but never written.
    for (int r : rows) {
        if (!isDataRow(r))
            continue;
        if (RowCheck problem = check(r))
            result.refused << *problem;
        else
            good.push_back(r);
    }

    // writeRow fills these two maps during the write callbacks, so they are cleared first to keep
    // an earlier run out of this one.
    m_overwritten.clear();
    m_written.clear();
    if (!good.empty()) {
        WaitCursor wait;
        DataModule* dm = DataModule::instance();
        std::vector<std::pair<int, QString>> numbersBefore;   // rows inserted so far: their texts in column 0
        try {
            // Another user's unfinished save on one of these records: a few seconds, then a Korean message.
            ShortLockWait shortWait(dm);
            Transaction tx(dm);
            Query q(nullptr, dm);
            std::vector<int> written;
            for (int r : good) {
                const qint64 inserted = write(r, q);
                // A record deleted by someone else is reported and left out of `written`, so it
                // gets no new snapshot and is not counted as saved.
                if (inserted == kRecordGone) {
                    result.gone << rowName(r, m_historyCodeCol)
                                       + u": 다른 사용자가 삭제한 요청입니다. 다시 만들지 않았습니다."_s;
                    continue;
                }
                written.push_back(r);
                // A positive result is the new record's number. The grid shows it at once, and the
                // old column-0 text is kept so a rollback can restore it.
                if (inserted > 0) {
                    numbersBefore.emplace_back(r, m_grid->cells(0, r));
                    m_grid->setRowKey(r, inserted);
                    m_grid->setCells(0, r, QString::number(inserted));
                }
            }
            // Snapshots are refreshed only after commit, so m_saved never records a state the
            // database lacks.
            tx.commit();
            for (int r : written)
                if (const qint64 key = rowKey(r)) {
                    m_saved.insert(key, rowState(r));
                    // m_written is keyed by grid row. Moving it into m_loaded by record key makes
                    // the next save compare against what this user wrote.
                    if (const auto w = m_written.constFind(r); w != m_written.cend())
                        m_loaded.insert(key, *w);
                }
            result.saved = int(written.size());
            result.overwritten = m_overwritten;
        } catch (...) {
            // Rolled back: the rows inserted in this run are new again.
            for (const auto& [r, text] : numbersBefore) {
                m_grid->setRowKey(r, QVariant());
                m_grid->setCells(0, r, text);
            }
            m_written.clear();
            m_overwritten.clear();
            if (!result.refused.isEmpty())
                Dialogs::message(window(), u"저장하지 않은 행이 있습니다.\r\n"_s + result.refused.join(u"\r\n"_s));
            throw;
        }
        m_written.clear();
        m_overwritten.clear();
    }
    QStringList report;
    if (!result.refused.isEmpty() || !result.gone.isEmpty())
        report << u"저장하지 않은 행이 있습니다.\r\n"_s + (result.refused + result.gone).join(u"\r\n"_s);
    if (!result.overwritten.isEmpty())
        report << u"다음 행은 목록을 읽은 뒤 다른 사용자도 같은 칸을 바꾸었습니다. 이번에 입력한 값으로 저장했습니다.\r\n"_s
                      + result.overwritten.join(u"\r\n"_s);
    if (!report.isEmpty())
        Dialogs::message(window(), report.join(u"\r\n\r\n"_s));
    return result;
}

bool RequestPage::recordExists(Query& q, const QString& selectOne, int row) const
{
    const qint64 key = rowKey(row);
    // A new row is never looked up; `selectOne` must take the record number as :N1.
    if (key == 0)
        return false;
    q.close();
    q.clear();
    q.add(selectOne);
    q.paramByName(u"N1"_s).setValue(key);
    q.open();
    const bool exists = q.recordCount() > 0;
    q.close();
    return exists;
}

RequestPage::StoredRecord RequestPage::lockStoredRecord(Query& q, const QString& selectOne, int row) const
{
    StoredRecord out;
    const qint64 key = rowKey(row);
    if (key == 0)
        return out;
    q.close();
    q.clear();
    // FOR UPDATE holds the row lock until the surrounding transaction ends, so the values read
    // here stay current while the row is written.
    q.add(selectOne + u" FOR UPDATE"_s);
    q.paramByName(u"N1"_s).setValue(key);
    q.open();
    // Both flags stay false for a new row (key 0); `gone` means the key was not found.
    if (q.recordCount() == 0) {
        out.gone = true;
    } else {
        out.exists = true;
        const QStringList& names = q.fieldNames();
        // Values are keyed by field name, and writeRow looks them up through each UpdateColumn's
        // field.
        for (int i = 0; i < names.size(); ++i)
            out.values.insert(names.at(i), q.value(0, i));
    }
    q.close();
    return out;
}

namespace {

bool isNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    // Bool counts as a number, so a stored tick 1 and a bound true compare equal.
    case QMetaType::Float: return true;
    default: return false;
    }
}

bool isDateValue(const QVariant& v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QDateTime asDateTime(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

// One stored value against another, as read back or as bound: 5 and "5.00" are the same quantity, a tick 1 and
// true the same tick.
bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    // A null matches only another null.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (isDateValue(a) || isDateValue(b))
        return asDateTime(a) == asDateTime(b);
    // When either side is numeric and both convert, 5 and "5.00" both become 5.0 and match;
    // otherwise the texts are compared.
    if (isNumberValue(a) || isNumberValue(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    return a.toString() == b.toString();
}

// The designed update ("Update T Set a =:P1,b=:P2 … Where …") with only the assignments of `keep`.
QString narrowedUpdate(const QString& statement, const QStringList& keep)
{
    // "Update T Set a =:P1,b=:P2 Where N=:N1" with keep ["P2"] becomes "Update T Set b=:P2 Where
    // N=:N1"; the last " Where " ends the assignments.
    const qsizetype set = statement.indexOf(u" Set "_s, 0, Qt::CaseInsensitive);
    const qsizetype where = statement.lastIndexOf(u" Where "_s, -1, Qt::CaseInsensitive);
    if (set < 0 || where < set)
        throw Error(u"변경한 칸만 저장할 수 없는 문장입니다: "_s + statement);
    static const QRegularExpression param(u":(\\w+)"_s);
    QStringList kept;
    const QStringList assignments = statement.mid(set + 5, where - set - 5).split(u',');
    for (const QString& a : assignments) {
        // The first parameter name in each assignment decides whether it is kept.
        const QRegularExpressionMatch m = param.match(a);
        if (m.hasMatch() && keep.contains(m.captured(1)))
            kept << a;
    }
    return statement.left(set + 5) + kept.join(u","_s) + statement.mid(where);
}

} // namespace

bool RequestPage::columnChanged(int row, const UpdateColumn& c, const QStringList* savedState) const
{
    // Without a snapshot every column counts as changed, so the whole assignment list is kept.
    if (!savedState)
        return true;
    const qsizetype box = m_extraBoxCols.indexOf(c.col);
    if (box >= 0) {
        // Box columns are stored after the colCount-1 texts of rowState.
        const qsizetype at = m_grid->colCount() - 1 + box;
        return at >= savedState->size()
               || savedState->at(at) != (m_grid->getCheckBoxState(c.col, row) ? u"1"_s : u"0"_s);
    }
    // Text column c sits at index c-1; a column outside the snapshot counts as changed.
    return c.col < 1 || c.col > savedState->size() || savedState->at(c.col - 1) != m_grid->cells(c.col, row);
}

qint64 RequestPage::writeRow(Query& q, int row, const StoredRecord& stored)
{
    // Inserts, and updates on pages without an update-column list, run exactly as the caller bound
    // them; an update then returns 0.
    if (!stored.exists || m_updateColumns.empty()) {
        q.execSql();
        Logging(q, QString());
        if (stored.exists)
            return 0;
        // After an insert, the bound values are recorded as this user's written values, to compare
        // against on the next save.
        const qint64 key = q.lastInsertId().toLongLong();
        if (!m_updateColumns.empty()) {
            QVariantList values;
            for (const UpdateColumn& c : m_updateColumns)
                values << (q.findParam(c.param) ? q.paramByName(c.param).value() : QVariant());
            m_written.insert(row, values);
        }
        return key;
    }

    const qint64 key = rowKey(row);
    const auto savedState = m_saved.constFind(key);
    const auto loaded = m_loaded.constFind(key);
    // Overwrite detection runs only when the loaded values line up one-to-one with
    // m_updateColumns.
    const bool knowsLoaded = loaded != m_loaded.cend() && loaded->size() == qsizetype(m_updateColumns.size());
    QVariantList written = knowsLoaded ? *loaded : QVariantList();
    QStringList keep;
    QStringList alsoChanged;
    for (size_t i = 0; i < m_updateColumns.size(); ++i) {
        const UpdateColumn& c = m_updateColumns[i];
        // Columns whose parameter is absent from the statement, or whose cell is unchanged since
        // the load, are left out of the update.
        if (!q.findParam(c.param)
            || !columnChanged(row, c, savedState == m_saved.cend() ? nullptr : &*savedState))
            continue;
        keep << c.param;
        if (knowsLoaded) {
            // A difference between the loaded value and the locked stored value means another user
            // changed this column since the load; row 0 gives the column's header text.
            if (!sameStoredValue(loaded->at(qsizetype(i)), stored.values.value(c.field)))
                alsoChanged << m_grid->cells(c.col, 0);
            written[qsizetype(i)] = q.paramByName(c.param).value();
        }
    }
    if (keep.isEmpty())
        return 0;   // nothing of this row was changed here: what is stored stays, whoever stored it

    // The same statement over the changed columns only, with their values as bound.
    QHash<QString, Param> bound;
    // The kept parameters and the key :N1 are copied out before q.clear() discards them, then
    // rebound to the narrowed statement.
    for (const QString& name : keep)
        bound.insert(name, q.paramByName(name));
    bound.insert(u"N1"_s, q.paramByName(u"N1"_s));
    const QString text = narrowedUpdate(q.lines().join(QString()), keep);
    q.close();
    q.clear();
    q.add(text);
    for (auto it = bound.cbegin(); it != bound.cend(); ++it)
        q.paramByName(it.key()) = it.value();
    q.execSql();
    Logging(q, QString());
    if (!alsoChanged.isEmpty())
        m_overwritten << rowName(row, m_historyCodeCol) + u": "_s + alsoChanged.join(u", "_s);
    if (knowsLoaded)
        m_written.insert(row, written);
    return 0;
}

void RequestPage::deleteTickedStored(const QString& remove)
{
    std::vector<int> stored;
    // Only stored ticked rows are deleted; ticked new rows have nothing in the database.
    for (int r : tickedRows())
        if (isStoredRow(r))
            stored.push_back(r);
    if (stored.empty())
        return;
    // Going through saveRows gives the deletes one transaction and the same report. Nothing is
    // refused, and the callback returns 0, so no row gets a new key.
    saveRows(stored, [](int) { return RowCheck(); },
             [this, &remove](int row, Query& q) {
                 q.close();
                 q.clear();
                 q.add(remove);
                 q.paramByName(u"N1"_s).setText(QString::number(rowKey(row)));
                 q.execSql();
                 Logging(q, QString());
                 return qint64(0);
             });
}

void RequestPage::placeCheckedSearchRows(const std::function<void(int row, int searchRow)>& fill)
{
    const StringGrid* s = m_link.grid;
    // A page without a linked search grid has nothing to place.
    if (!s)
        return;
    m_grid->finishEditing();
    // The search grid's tick column is 0 on the board and 1 in the product window.
    const int box = m_host == Host::Board ? 0 : 1;
    for (int r = 1; r < s->rowCount(); ++r)
        if (s->getCheckBoxState(box, r))
            fill(newEntryRow(), r);
}

bool RequestPage::passwordConfirmed()
{
    const bool board = m_host == Host::Board;
    // The prompt caption and field label differ by window.
    return confirmLoginPassword(window(), board ? u" 패스워드입력"_s : u"로그인 패스워드입력"_s,
                                board ? u"password"_s : u"로그인 PW"_s);
}

// --- reading cells -------------------------------------------------------------------------------------------

QString RequestPage::rowName(int row, int codeCol) const
{
    // For example, row 3 with number "12" and code "A-1" gives "행 3 (NO 12, A-1)"; an empty code
    // leaves "행 3 (NO 12)".
    QString name = u"행 "_s + QString::number(row) + u" (NO "_s + m_grid->cells(0, row);
    const QString code = m_grid->cells(codeCol, row);
    if (!code.isEmpty())
        name += u", "_s + code;
    return name + u")"_s;
}

RequestPage::RowCheck RequestPage::checkNumber(int row, int col, int codeCol) const
{
    // The cell as a save reads it: its value while untouched, else the typed text ("inf" and "1e400" are words).
    const StringGrid::SavedNumber n = m_grid->savedNumber(col, row, numberRule(col));
    if (n.ok)
        return std::nullopt;
    return rowName(row, codeCol) + u": "_s + m_grid->cells(col, 0) + u" \""_s + m_grid->cells(col, row) + u"\""_s
           + numberFaultText(n.fault);
}

std::optional<QDateTime> RequestPage::parseDateCell(const QString& text)
{
    // Accepts yyyy-M-d, optionally followed by H:mm or H:mm:ss after a space or "T". Missing time
    // parts capture as empty and read as 0, which gives midnight.
    static const QRegularExpression shape(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"_s);
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // A month 13, day 32 or hour 25 fails the validity checks, and so does any year below 1000.
    if (!d.isValid() || !t.isValid() || d.year() < 1000)
        return std::nullopt;
    return QDateTime(d, t);
}

RequestPage::RowCheck RequestPage::checkDate(int row, int col, int codeCol) const
{
    const QString text = m_grid->cells(col, row).trimmed();
    // An empty date cell is valid and is saved as null.
    if (text.isEmpty() || parseDateCell(text))
        return std::nullopt;
    return rowName(row, codeCol) + u": "_s + m_grid->cells(col, 0) + u" \""_s + m_grid->cells(col, row)
           + u"\"은(는) 날짜가 아닙니다(yyyy-MM-dd)."_s;
}

void RequestPage::bindNumber(Query& q, const QString& name, const QString& cell)
{
    // A cell that is blank once separators are removed binds null; any other text must parse, or
    // the save throws.
    if (withoutSeparators(cell).trimmed().isEmpty()) {
        q.paramByName(name).setNull();
        return;
    }
    const std::optional<double> v = parseTypedNumber(cell);
    if (!v)
        throw Error(u"\""_s + cell + u"\"은(는) 숫자가 아닙니다."_s);
    q.paramByName(name).setValue(*v);
}

void RequestPage::bindNumberCell(Query& q, const QString& name, int col, int row) const
{
    // Unlike bindNumber, this reads through the grid's saved-number rule, and a missing value
    // binds null instead of throwing.
    const std::optional<double> v = m_grid->numberToSave(col, row, numberRule(col));
    if (v)
        q.paramByName(name).setValue(*v);
    else
        q.paramByName(name).setNull();
}

void RequestPage::bindDate(Query& q, const QString& name, const QString& cell)
{
    const std::optional<QDateTime> d = parseDateCell(cell);
    if (d)
        q.paramByName(name).setValue(*d);
    else
        q.paramByName(name).setNull();
}

namespace {

// A date-time as one exact double (whole seconds since the start of the Julian day count), kept behind a
// date cell's text.
double encodeDateTime(const QDateTime& dt)
{
    // For Julian day d and 13:30:15 the value is d*86400+48615; milliseconds are dropped. The
    // values stay far below 2^53, so a double holds them exactly.
    return double(dt.date().toJulianDay()) * 86400.0 + double(dt.time().msecsSinceStartOfDay() / 1000);
}

QDateTime decodeDateTime(double v)
{
    // This reverses encodeDateTime: whole days come from division by 86400 and the remainder
    // becomes the time of day.
    const qint64 total = qint64(v);
    const qint64 day = total / 86400;
    return QDateTime(QDate::fromJulianDay(day), QTime(0, 0).addSecs(int(total - day * 86400)));
}

} // namespace

void RequestPage::setDateCell(int col, int row, const QVariant& stored, bool from1900)
{
    // The cell shows only the date, while the exact date-time is kept as the cell's value so
    // bindDateCell can save it back with its time of day.
    const QString text = dateText(stored, from1900);
    m_grid->setCells(col, row, text);
    if (text.isEmpty())
        return;
    QDateTime dt;
    if (stored.metaType().id() == QMetaType::QDateTime)
        dt = stored.toDateTime();
    else if (stored.metaType().id() == QMetaType::QDate)
        dt = stored.toDate().startOfDay();
    else if (const std::optional<QDateTime> parsed = parseDateCell(stored.toString()))
        dt = *parsed;
    if (dt.isValid())
        m_grid->stringModel()->setCellValue(col, row, encodeDateTime(dt));
}

void RequestPage::bindDateCell(Query& q, const QString& name, int col, int row) const
{
    // The kept value is preferred because it has the time of day; without one, the visible text is
    // parsed.
    if (const std::optional<double> v = m_grid->stringModel()->cellValue(col, row))
        q.paramByName(name).setValue(decodeDateTime(*v));
    else
        bindDate(q, name, m_grid->cells(col, row));
}

QString RequestPage::todayText()
{
    return QDate::currentDate().toString(kDateFormat);
}

QString RequestPage::dateText(const QVariant& value, bool from1900)
{
    // With from1900, dates before year 1900 read as empty. For text, a leading year that is not
    // numeric also reads as 0 and is hidden; text that is not a date is shown as it is.
    if (value.isNull())
        return {};
    QDate d;
    if (value.metaType().id() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else if (value.metaType().id() == QMetaType::QDate)
        d = value.toDate();
    else {
        const QString text = value.toString();
        if (from1900 && strToIntDef(text.left(4), 0) < 1900)
            return {};
        const std::optional<QDateTime> parsed = parseDateCell(text);
        return parsed ? parsed->date().toString(kDateFormat) : text;
    }
    if (!d.isValid() || (from1900 && d.year() < 1900))
        return {};
    return d.toString(kDateFormat);
}

} // namespace tarn::requests
