/*
 * Presents a Query's rows as a Qt table model and writes edits back to the server. The model
 * switches the query to on-demand reading and follows its opened, closed and fetched signals, so
 * m_rowCount tracks the rows the query has converted; the view pulls more in batches of 1000. In
 * posting mode each edit, insert or delete becomes its own UPDATE, INSERT or DELETE on the posting
 * table, finding the row by its identifying values with LIMIT 1. In cached mode edits change only
 * the query's rows. At most one unposted new row exists (m_newRow), kept at the end until post()
 * or cancel().
 */
#include "data/QueryModel.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/SortOrder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

namespace tarn {

namespace {
// Wraps a name in backticks and doubles any backtick inside it, so a`b becomes `a``b`. Every table
// and column name put into generated SQL goes through here.
QString quoteName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// Integer, floating and character type ids: fromEditor reads typed text for these columns as a
// number.
bool isNumeric(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}
// Date, date-time and time columns take typed text as a date.
bool isTemporal(QMetaType t)
{
    return t.id() == QMetaType::QDateTime || t.id() == QMetaType::QDate || t.id() == QMetaType::QTime;
}
} // namespace

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent), m_query(query)
{
    // The grid then receives rows as they are converted instead of the whole result being copied
    // at open; this takes effect at the query's next open.
    m_query->setFetchOnDemand(true);
    connect(m_query, &Query::opened, this, &QueryModel::reset);
    connect(m_query, &Query::closed, this, &QueryModel::reset);
    // rows read by window code (a last record, a record number) appear in the grid too
    connect(m_query, &Query::fetched, this, &QueryModel::syncRows);
}

// A non-empty table here replaces the query's update target as a whole: table, key fields and,
// through originName, the field origins.
void QueryModel::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    m_table = table;
    m_keyFields = keyFields;
}

void QueryModel::setEditMode(EditMode mode)
{
    m_mode = mode;
    // The mode changes every cell's flags, so the whole range is announced; with no rows or
    // columns there is no valid index to name.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

void QueryModel::setFieldOrigins(const QStringList& columns) { m_origins = columns; }

QString QueryModel::originName(int column) const
{
    // With origins {"", "qty"}, column 0 maps to its own field name and column 1 to table column
    // qty; a column past the end of the list also uses its field name.
    const QStringList& origins = m_table.isEmpty() ? m_query->updateTarget().origins : m_origins;
    if (column < origins.size() && !origins[column].isEmpty())
        return origins[column];
    return m_query->fieldNames().at(column);
}

const QStringList& QueryModel::keyFields() const
{
    // An empty list makes addRowCondition compare every field.
    return m_table.isEmpty() ? m_query->updateTarget().keyFields : m_keyFields;
}

QString QueryModel::postingTable() const
{
    // Only posting mode writes to the server; cached and read-only modes give no table.
    if (m_mode != EditMode::Posting)
        return {};
    return m_table.isEmpty() ? m_query->updateTarget().table : m_table;
}

bool QueryModel::isEditable() const
{
    return m_mode == EditMode::Cached || !postingTable().isEmpty();
}

void QueryModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    // qMax keeps the range at 0..0 when there are no columns.
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

void QueryModel::reset()
{
    beginResetModel();
    // A reopened or closed query no longer holds the new row, so the marker goes; the count starts
    // from the rows converted so far.
    m_newRow = -1;
    m_rowCount = m_query->isActive() ? m_query->fetchedCount() : 0;
    endResetModel();
}

void QueryModel::syncRows()
{
    const int n = m_query->isActive() ? m_query->fetchedCount() : 0;
    // Rows converted by anyone (window code, fetchMore) are announced as inserted at the end. A
    // count below the known one cannot be described as an insert, so the model resets.
    if (n > m_rowCount) {
        beginInsertRows({}, m_rowCount, n - 1);
        m_rowCount = n;
        endInsertRows();
    } else if (n < m_rowCount) {
        reset();
    }
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    // More is available when the query holds converted rows the model has not announced yet, or
    // rows still waiting in its source.
    return !parent.isValid() && m_query->isActive()
           && (m_query->fetchedCount() > m_rowCount || m_query->canFetchMore());
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_query->isActive())
        return;
    // Called by the view while it lays out: nothing may be thrown into it.
    try {
        // Reads from the server only when every converted row is already shown; otherwise syncRows
        // just announces rows the query already holds.
        if (m_query->fetchedCount() == m_rowCount)
            m_query->fetchMore(1000);
    } catch (const Error& e) {
        // Rows converted before the error are still announced, and the failure goes out by signal.
        syncRows();
        emit readFailed(e.message());
        return;
    }
    syncRows();
}

bool QueryModel::fetchAll()
{
    // An inactive or fully read query counts as success; false means a read error was reported
    // through readFailed.
    if (!m_query->isActive())
        return true;
    bool ok = true;
    if (m_query->canFetchMore()) {
        QElapsedTimer shown;
        shown.start();
        try {
            m_query->fetchAll([&](int done, int total) {
                // the bar moves at most every 50 ms; its repaint costs more than the rows
                if (shown.elapsed() >= 50) {
                    shown.restart();
                    emit fetchProgress(done, total);
                    // Lets the progress bar repaint during a long read without handling user input
                    // on the half-read grid.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                }
                return true;
            });
        } catch (const Error& e) {
            ok = false;
            emit readFailed(e.message());
        }
        // A final report with equal counts ends the progress display, also after an error.
        emit fetchProgress(m_query->fetchedCount(), m_query->fetchedCount());
    }
    syncRows();
    return ok;
}

void QueryModel::sort(int column, Qt::SortOrder order)
{
    // Sorting needs every row, so a read that fails leaves the order unchanged.
    if (!m_query->isActive() || column < 0 || column >= columnCount() || !fetchAll())
        return;
    const int n = m_query->recordCount();
    std::vector<QString> texts(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        texts[size_t(r)] = FieldValue(m_query->value(r, column)).asString();
    // sorted[p] is the old row that moves to place p, and newPlace inverts it: sorted {2,0,1}
    // gives newPlace {1,2,0}, so old row 0 goes to place 1.
    const std::vector<int> sorted = sortOrder(texts, order == Qt::AscendingOrder);
    std::vector<int> newPlace(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p)
        newPlace[size_t(sorted[size_t(p)])] = p;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_query->reorderRows(sorted);
    // The new-row marker and the persistent indexes (selection, current cell) follow their rows to
    // their new places.
    if (m_newRow >= 0)
        m_newRow = newPlace[size_t(m_newRow)];
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << index(newPlace[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    // An inactive query shows no columns, so views see an empty table.
    return parent.isValid() || !m_query->isActive() ? 0 : m_query->fieldCount();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Display and edit both use the field's text form (NULL as empty), so an editor starts from
    // what the grid shows; value() may convert more rows first.
    return FieldValue(m_query->value(index.row(), index.column())).asString();
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == m_newRow ? QStringLiteral("*") : QString();
    // A non-empty title takes precedence over the field name.
    if (section < m_titles.size() && !m_titles[section].isEmpty())
        return m_titles[section];
    if (m_query->isActive() && section < m_query->fieldCount())
        return m_query->fieldNames().at(section);
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (isEditable())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant QueryModel::fromEditor(int column, const QVariant& value) const
{
    const QMetaType type = m_query->fieldType(column);
    // Values that are not text come from typed editors and pass through unchanged.
    if (value.typeId() != QMetaType::QString)
        return value;
    QString text = value.toString();
    if (isNumeric(type)) {
        // The one reading of typed numbers: "nan", "inf" and "0,5" are refused here in Korean rather than by the
        // server in English, and a fraction typed into a whole-number column is refused rather than cut.
        const bool fractions = type.id() == QMetaType::Double || type.id() == QMetaType::Float;
        const TypedNumber typed = readTypedNumber(text, NumberRule{!fractions, false});
        if (!typed.ok())
            throw Error(QLatin1Char('\'') + text + QLatin1Char('\'') + numberFaultText(typed.fault));
        // An accepted reading that holds no number becomes a NULL of the column's type.
        if (!typed.value)
            return QVariant(type);
        return fractions ? QVariant(*typed.value) : QVariant(qint64(*typed.value));
    }
    if (isTemporal(type)) {
        text = text.trimmed();
        if (text.isEmpty())
            return QVariant(type);
        // Tries the full date-time pattern first, then a bare yyyy-MM-dd read as that day at
        // 00:00; surrounding spaces were trimmed.
        QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!dt.isValid())
            throw Error(QStringLiteral("'%1'은(는) 날짜가 아닙니다. (예: 2024-01-31 또는 2024-01-31 09:30:00)").arg(text));
        return dt;
    }
    // Text columns keep the typed text exactly, spaces included.
    return text;
}

// Adds "WHERE <identifying fields> LIMIT 1" for a stored row and binds the row's values as they are now; with
// `alsoColumn`, that field must also still hold what the row shows.
void QueryModel::addRowCondition(Query& q, int row, int alsoColumn) const
{
    QStringList parts;
    std::vector<QVariant> values;
    if (alsoColumn >= 0) {
        // The checked field comes first as :K0 and the keys are numbered after it, e.g. "`qty` <=>
        // :K0 AND `id` <=> :K1". The null-safe <=> lets a NULL in the row match a NULL in the
        // table.
        parts << QStringLiteral("%1 <=> :K%2").arg(quoteName(originName(alsoColumn))).arg(values.size());
        values.push_back(m_query->value(row, alsoColumn));
    }
    const QStringList& keys = keyFields();
    for (int c = 0; c < m_query->fieldCount(); ++c) {
        const QString name = originName(c);
        // With key fields set, only fields whose origin is a key are compared; with none, every
        // field is, and LIMIT 1 then picks one row of any identical duplicates.
        if (!keys.isEmpty() && !keys.contains(name, Qt::CaseInsensitive))
            continue;
        parts << QStringLiteral("%1 <=> :K%2").arg(quoteName(name)).arg(values.size());
        values.push_back(m_query->value(row, c));
    }
    q.add(QStringLiteral("WHERE ") + parts.join(QLatin1String(" AND ")) + QStringLiteral(" LIMIT 1"));
    for (size_t i = 0; i < values.size(); ++i)
        q.paramByName(QStringLiteral("K%1").arg(i)).setValue(values[i]);
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Read-only mode refuses without a message; every other refusal is reported through
    // editRefused.
    if (!index.isValid() || role != Qt::EditRole || m_mode == EditMode::ReadOnly)
        return false;
    try {
        if (!isEditable())
            throw Error(QStringLiteral("이 목록은 저장할 테이블이 정해지지 않아 고칠 수 없습니다. 목록을 다시 검색하세요."));
        return storeEdit(index, value);
    } catch (const Error& e) {
        // Re-announcing the cell makes the view re-read the value still stored after a refused
        // edit.
        emit dataChanged(index, index);   // the view shows the stored value again
        emit editRefused(e.message());
        return false;
    }
}

// An UPDATE that changed nothing either wrote the value the row already had, or found no row at all.
bool QueryModel::rowStillThere(int row) const
{
    // Uses the module of the grid's query and the row's current values; a hit means the UPDATE
    // only wrote an unchanged value.
    Query q(nullptr, m_query->module());
    q.add(QStringLiteral("SELECT 1 FROM %1").arg(quoteName(postingTable())));
    addRowCondition(q, row);
    q.open();
    return q.recordCount() > 0;
}

bool QueryModel::storeEdit(const QModelIndex& index, const QVariant& value)
{
    const int row = index.row();
    const int col = index.column();
    QVariant v = fromEditor(col, value);
    // Fractions of a second are dropped so the grid's copy matches the stored value and later row
    // conditions still find the row.
    if (v.typeId() == QMetaType::QDateTime && !v.isNull()) {
        // the table keeps whole seconds; keep the same here so the row can be found again
        QDateTime dt = v.toDateTime();
        dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
        v = dt;
    }
    if (m_mode == EditMode::Cached) {
        m_query->setValue(row, col, v);
        emit dataChanged(index, index);
        return true;
    }
    // A new row is inserted at once through post(); if that throws, the cell gets its previous
    // value back before the error goes on.
    if (row == m_newRow) {
        const QVariant old = m_query->value(row, col);
        m_query->setValue(row, col, v);
        try {
            post(row);
        } catch (...) {
            m_query->setValue(row, col, old);
            throw;
        }
        emit dataChanged(index, index);
        return true;
    }
    // A balance column is stored only after a callback is set; then its edits take the checked
    // path.
    if (m_balance.moved && originName(col).compare(m_balance.column, Qt::CaseInsensitive) == 0)
        return storeBalanceEdit(index, v);
    // Posting an edit of a stored row: UPDATE … WHERE the row's identifying values … LIMIT 1
    ShortLockWait shortWait(m_query->module());
    Query q(nullptr, m_query->module());
    q.add(QStringLiteral("UPDATE %1 SET %2 = :V").arg(quoteName(postingTable()), quoteName(originName(col))));
    q.paramByName(QStringLiteral("V")).setValue(v);
    addRowCondition(q, row);
    q.execSql();
    // Zero affected rows counts as an error only when the row can no longer be found.
    if (q.rowsAffected() == 0 && !rowStillThere(row))
        throw Error(QStringLiteral("고친 행을 테이블에서 찾지 못했습니다. 다른 사용자가 지웠거나 바꾸었을 수 있습니다. 목록을 다시 검색하세요."));
    // The grid's copy changes only after the server has taken the value.
    m_query->setValue(row, col, v);
    emit statementExecuted(q);
    emit dataChanged(index, index);
    return true;
}

void QueryModel::setBalanceColumn(const QString& column, std::function<void(int, double, double)> moved)
{
    m_balance = {column, std::move(moved)};
}

// A running balance is written only over the value the row shows (another user's change since is refused, not
// overwritten), with its movement in the same transaction.
bool QueryModel::storeBalanceEdit(const QModelIndex& index, const QVariant& v)
{
    const int row = index.row();
    const int col = index.column();
    // The transaction and the UPDATE must use the same module, so the default instance stands in
    // when the query has none.
    DataModule* dm = m_query->module() ? m_query->module() : DataModule::instance();
    const QVariant old = m_query->value(row, col);
    Transaction tx(dm);
    Query q(nullptr, dm);
    q.add(QStringLiteral("UPDATE %1 SET %2 = :V").arg(quoteName(postingTable()), quoteName(originName(col))));
    q.paramByName(QStringLiteral("V")).setValue(v);
    addRowCondition(q, row, col);
    q.execSql();
    // Writing the value already shown affects no rows but is not a conflict: old 5 and typed 5
    // give same, so nothing is emitted and the transaction still commits.
    const bool same = old.isNull() == v.isNull() && (old.isNull() || old.toDouble() == v.toDouble());
    if (q.rowsAffected() == 0 && !same) {
        if (!rowStillThere(row))
            throw Error(QStringLiteral("고친 행을 테이블에서 찾지 못했습니다. 다른 사용자가 지웠거나 바꾸었을 수 있습니다. 목록을 다시 검색하세요."));
        throw Error(QStringLiteral("이 목록을 읽은 뒤 다른 곳에서 재고가 바뀌었습니다. 목록을 다시 검색한 뒤 입력하세요. 저장하지 않았습니다."));
    }
    if (q.rowsAffected() > 0) {
        emit statementExecuted(q);
        // The callback gets the row, old and new amounts with NULL as 0, and runs before the
        // commit, inside the same transaction.
        m_balance.moved(row, old.isNull() ? 0.0 : old.toDouble(), v.isNull() ? 0.0 : v.toDouble());
    }
    tx.commit();
    m_query->setValue(row, col, v);
    emit dataChanged(index, index);
    return true;
}

int QueryModel::appendRow()
{
    if (!m_query->isActive())
        throw Error(QStringLiteral("열려 있는 조회 결과가 없습니다."));
    // Only one new row at a time; asking again returns the existing one.
    if (m_newRow >= 0)
        return m_newRow;
    if (!fetchAll())   // a new row goes after every row of the result
        throw Error(QStringLiteral("조회 결과를 끝까지 읽지 못해 행을 추가할 수 없습니다."));
    // After fetchAll the count covers every row of the result.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_query->appendRow();
    m_newRow = row;
    m_rowCount = row + 1;
    endInsertRows();
    return row;
}

void QueryModel::setNewRowValue(int row, int column, const QVariant& value)
{
    // Only the unposted new row takes values this way, without any posting; other rows are
    // ignored.
    if (row != m_newRow)
        return;
    m_query->setValue(row, column, value);
    emit dataChanged(index(row, column), index(row, column));
}

void QueryModel::post(int row)
{
    // Any other row is already stored, so there is nothing to insert.
    if (row != m_newRow)
        return;
    if (!postingTable().isEmpty()) {
        ShortLockWait shortWait(m_query->module());
        Query q(nullptr, m_query->module());
        QStringList cols, marks;
        for (int c = 0; c < m_query->fieldCount(); ++c) {
            if (m_query->value(row, c).isNull())
                continue; // let the table fill defaults and auto numbers
            cols << quoteName(originName(c));
            // Placeholders are named by column index, so typed columns 0 and 3 give VALUES
            // (:V0,:V3).
            marks << QStringLiteral(":V%1").arg(c);
        }
        if (cols.isEmpty())
            return; // nothing typed yet: the row stays new
        q.add(QStringLiteral("INSERT INTO %1 (%2)").arg(quoteName(postingTable()), cols.join(QLatin1Char(','))));
        q.add(QStringLiteral("VALUES (%1)").arg(marks.join(QLatin1Char(','))));
        for (int c = 0; c < m_query->fieldCount(); ++c)
            if (!m_query->value(row, c).isNull())
                q.paramByName(QStringLiteral("V%1").arg(c)).setValue(m_query->value(row, c));
        q.execSql();
        // an auto number assigned by the server belongs to the row from now on
        if (q.lastInsertId().isValid() && !keyFields().isEmpty()) {
            int keyCol = -1;
            for (int c = 0; c < m_query->fieldCount() && keyCol < 0; ++c)
                if (originName(c).compare(keyFields().first(), Qt::CaseInsensitive) == 0)
                    keyCol = c;
            if (keyCol >= 0 && m_query->value(row, keyCol).isNull())
                m_query->setValue(row, keyCol, q.lastInsertId());
        }
        emit statementExecuted(q);
    }
    // Without a posting table the row just stops being new and exists only in memory.
    m_newRow = -1;
    // Removes the new-row mark from the vertical header.
    emit headerDataChanged(Qt::Vertical, row, row);
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

void QueryModel::cancel(int row)
{
    if (row != m_newRow)
        return;
    // Removes the unposted row from the query and the model; nothing was written to the server.
    beginRemoveRows({}, row, row);
    m_query->removeRow(row);
    m_newRow = -1;
    --m_rowCount;
    endRemoveRows();
}

void QueryModel::deleteRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (row == m_newRow) {
        cancel(row);
        return;
    }
    // The server's DELETE runs first; if it throws, the row stays in the grid.
    if (!postingTable().isEmpty()) {
        ShortLockWait shortWait(m_query->module());
        Query q(nullptr, m_query->module());
        q.add(QStringLiteral("DELETE FROM %1").arg(quoteName(postingTable())));
        addRowCondition(q, row);
        q.execSql();
        emit statementExecuted(q);
    }
    beginRemoveRows({}, row, row);
    m_query->removeRow(row);
    // Keeps the marker on the same new row after an earlier row is removed.
    if (m_newRow > row)
        --m_newRow;
    --m_rowCount;
    endRemoveRows();
}

void QueryModel::refresh()
{
    // Reopening emits opened, which resets the model through reset().
    m_query->open();
}

} // namespace tarn
