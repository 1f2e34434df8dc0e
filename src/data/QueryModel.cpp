#include "data/QueryModel.h"

#include "data/Query.h"
#include "platform/Error.h"

#include <QDateTime>

namespace tarn {

namespace {
QString quoteName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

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
bool isTemporal(QMetaType t)
{
    return t.id() == QMetaType::QDateTime || t.id() == QMetaType::QDate || t.id() == QMetaType::QTime;
}
} // namespace

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent), m_query(query)
{
    connect(m_query, &Query::opened, this, &QueryModel::reset);
    connect(m_query, &Query::closed, this, &QueryModel::reset);
}

void QueryModel::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    m_table = table;
    m_keyFields = keyFields;
}

void QueryModel::setFieldOrigins(const QStringList& columns) { m_origins = columns; }

QString QueryModel::originName(int column) const
{
    if (column < m_origins.size() && !m_origins[column].isEmpty())
        return m_origins[column];
    return m_query->fieldNames().at(column);
}

void QueryModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

void QueryModel::reset()
{
    beginResetModel();
    m_newRow = -1;
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query->isActive() ? 0 : m_query->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query->isActive() ? 0 : m_query->fieldCount();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return FieldValue(m_query->value(index.row(), index.column())).asString();
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == m_newRow ? QStringLiteral("*") : QString();
    if (section < m_titles.size() && !m_titles[section].isEmpty())
        return m_titles[section];
    if (m_query->isActive() && section < m_query->fieldCount())
        return m_query->fieldNames().at(section);
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_mode != EditMode::ReadOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant QueryModel::fromEditor(int column, const QVariant& value) const
{
    const QMetaType type = m_query->fieldType(column);
    if (value.typeId() != QMetaType::QString)
        return value;
    QString text = value.toString();
    if (isNumeric(type)) {
        text = text.trimmed().remove(QLatin1Char(','));
        if (text.isEmpty())
            return QVariant(type);
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid number").arg(value.toString()));
        return type.id() == QMetaType::Double || type.id() == QMetaType::Float ? QVariant(d) : QVariant(qint64(d));
    }
    if (isTemporal(type)) {
        text = text.trimmed();
        if (text.isEmpty())
            return QVariant(type);
        QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!dt.isValid())
            throw Error(QStringLiteral("'%1' is not a valid date").arg(text));
        return dt;
    }
    return text;
}

// Adds "WHERE <identifying fields> LIMIT 1" for a stored row and binds the row's values as they are now.
void QueryModel::addRowCondition(Query& q, int row) const
{
    QStringList parts;
    std::vector<QVariant> values;
    for (int c = 0; c < m_query->fieldCount(); ++c) {
        const QString name = originName(c);
        if (!m_keyFields.isEmpty() && !m_keyFields.contains(name, Qt::CaseInsensitive))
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
    if (!index.isValid() || role != Qt::EditRole || m_mode == EditMode::ReadOnly)
        return false;
    const int row = index.row();
    const int col = index.column();
    QVariant v = fromEditor(col, value);
    if (v.typeId() == QMetaType::QDateTime && !v.isNull()) {
        // the table keeps whole seconds; keep the same here so the row can be found again
        QDateTime dt = v.toDateTime();
        dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
        v = dt;
    }
    if (m_mode == EditMode::Cached || m_table.isEmpty()) {
        m_query->setValue(row, col, v);
        emit dataChanged(index, index);
        return true;
    }
    if (row == m_newRow) {
        m_query->setValue(row, col, v);
        post(row);
        emit dataChanged(index, index);
        return true;
    }
    // Posting an edit of a stored row: UPDATE … WHERE the row's identifying values … LIMIT 1
    Query q(nullptr, m_query->module());
    q.add(QStringLiteral("UPDATE %1 SET %2 = :V").arg(quoteName(m_table), quoteName(originName(col))));
    q.paramByName(QStringLiteral("V")).setValue(v);
    addRowCondition(q, row);
    q.execSql();
    m_query->setValue(row, col, v);
    emit statementExecuted(q);
    emit dataChanged(index, index);
    return true;
}

int QueryModel::appendRow()
{
    if (!m_query->isActive())
        throw Error(QStringLiteral("Dataset not in active state"));
    if (m_newRow >= 0)
        return m_newRow;
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_query->appendRow();
    m_newRow = row;
    endInsertRows();
    return row;
}

void QueryModel::setNewRowValue(int row, int column, const QVariant& value)
{
    if (row != m_newRow)
        return;
    m_query->setValue(row, column, value);
    emit dataChanged(index(row, column), index(row, column));
}

void QueryModel::post(int row)
{
    if (row != m_newRow)
        return;
    if (m_mode == EditMode::Posting && !m_table.isEmpty()) {
        Query q(nullptr, m_query->module());
        QStringList cols, marks;
        for (int c = 0; c < m_query->fieldCount(); ++c) {
            if (m_query->value(row, c).isNull())
                continue; // let the table fill defaults and auto numbers
            cols << quoteName(originName(c));
            marks << QStringLiteral(":V%1").arg(c);
        }
        if (cols.isEmpty())
            return; // nothing typed yet: the row stays new
        q.add(QStringLiteral("INSERT INTO %1 (%2)").arg(quoteName(m_table), cols.join(QLatin1Char(','))));
        q.add(QStringLiteral("VALUES (%1)").arg(marks.join(QLatin1Char(','))));
        for (int c = 0; c < m_query->fieldCount(); ++c)
            if (!m_query->value(row, c).isNull())
                q.paramByName(QStringLiteral("V%1").arg(c)).setValue(m_query->value(row, c));
        q.execSql();
        // an auto number assigned by the server belongs to the row from now on
        if (q.lastInsertId().isValid() && !m_keyFields.isEmpty()) {
            int keyCol = -1;
            for (int c = 0; c < m_query->fieldCount() && keyCol < 0; ++c)
                if (originName(c).compare(m_keyFields.first(), Qt::CaseInsensitive) == 0)
                    keyCol = c;
            if (keyCol >= 0 && m_query->value(row, keyCol).isNull())
                m_query->setValue(row, keyCol, q.lastInsertId());
        }
        emit statementExecuted(q);
    }
    m_newRow = -1;
    emit headerDataChanged(Qt::Vertical, row, row);
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

void QueryModel::cancel(int row)
{
    if (row != m_newRow)
        return;
    beginRemoveRows({}, row, row);
    m_query->removeRow(row);
    m_newRow = -1;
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
    if (m_mode == EditMode::Posting && !m_table.isEmpty()) {
        Query q(nullptr, m_query->module());
        q.add(QStringLiteral("DELETE FROM %1").arg(quoteName(m_table)));
        addRowCondition(q, row);
        q.execSql();
        emit statementExecuted(q);
    }
    beginRemoveRows({}, row, row);
    m_query->removeRow(row);
    if (m_newRow > row)
        --m_newRow;
    endRemoveRows();
}

void QueryModel::refresh()
{
    m_query->open();
}

} // namespace tarn
