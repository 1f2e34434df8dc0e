#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace tarn {

class DataModule;

// How a grid cell's text is bound to a non-text column.
enum class CellKind { Text, Number, Date, Boolean };

// One named parameter of a statement (`:Name`). Every occurrence of the name binds this one value.
class Param
{
public:
    explicit Param(QString name = {}) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    bool isBound() const { return m_bound; }
    const QVariant& value() const { return m_value; }

    // Binds a typed value: QString, double, int, qlonglong, bool, QDate, QDateTime, or a null QVariant for NULL.
    void setValue(const QVariant& value);
    // AsString: the text as it is (text columns take it unchanged); an empty text is bound as an empty text,
    // never as NULL. Number, date and boolean columns go through setCell or setValue.
    void setText(const QString& text);
    // A grid cell bound to a number, date or boolean column: thousands separators removed, empty text sent as
    // NULL, anything else as the text, so the server's own conversion applies and a bad value is an error.
    void setCell(const QString& cellText, CellKind kind);
    void setNull();
    void clear();

    // The value as the change log writes it: text as is, numbers in plain decimal, date-times
    // "yyyy-MM-dd hh:mm:ss", booleans "True"/"False", NULL as empty text.
    QString logText() const;

private:
    QString m_name;
    QVariant m_value;
    bool m_bound = false;
};

// A field of the current record, read the way the window code reads it.
class FieldValue
{
public:
    explicit FieldValue(QVariant v = {}) : m_v(std::move(v)) {}
    bool isNull() const { return m_v.isNull(); }
    // Text of the value; NULL gives "". Whole dates give "yyyy-MM-dd", other date-times "yyyy-MM-dd hh:mm:ss".
    QString asString() const;
    double asFloat() const;       // NULL and non-numbers give 0
    qint64 asInteger() const;     // NULL and non-numbers give 0
    bool asBoolean() const;
    QDateTime asDateTime() const;
    const QVariant& value() const { return m_v; }

private:
    QVariant m_v;
};

// A statement object in the original's terms: close, clear, add text, bind by name, open or execute, then read
// the record count and fields. Results are read whole when opened, so the record count is the total at once.
// Parameters are listed in order of first occurrence; running with an unbound parameter is an error.
class Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr, DataModule* module = nullptr);
    ~Query() override;

    // --- statement text -------------------------------------------------------------------------------------
    void close();
    void clear();                        // SQL.Clear: empties the text and drops the parameters
    void add(const QString& line);       // SQL.Add: one more line
    void setSql(const QString& text);    // SQL.Text := text
    QString sql() const;                 // the lines, each ending with CR LF
    const QStringList& lines() const { return m_lines; }

    // --- where edits of the result go -----------------------------------------------------------------------
    // A result shown in a posting data grid is written back to `table`, rows found by `keyFields` (table
    // columns; empty: all original values), field i stored in column origins[i] (empty or missing: the
    // field's own name). The target belongs to the statement text: clear(), add() and setSql() drop it, so
    // every grid over a shared query posts to the table of the statement it shows, or nowhere.
    struct UpdateTarget
    {
        QString table;
        QStringList keyFields;
        QStringList origins;
    };
    void setUpdateTarget(UpdateTarget target) { m_target = std::move(target); }
    const UpdateTarget& updateTarget() const { return m_target; }

    // --- parameters -----------------------------------------------------------------------------------------
    int paramCount() const { return int(m_params.size()); }
    Param& param(int index) { return m_params.at(size_t(index)); }
    const Param& param(int index) const { return m_params.at(size_t(index)); }
    const std::vector<Param>& params() const { return m_params; }
    // Case-insensitive, as the original's; an unknown name is an error.
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);

    // --- running --------------------------------------------------------------------------------------------
    void open();                         // a statement that returns rows
    void execSql();                      // any other statement
    int rowsAffected() const { return m_rowsAffected; }
    QVariant lastInsertId() const { return m_lastInsertId; }

    // --- result ---------------------------------------------------------------------------------------------
    bool isActive() const { return m_active; }
    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fieldNames.size()); }
    const QStringList& fieldNames() const { return m_fieldNames; }
    int fieldIndex(const QString& name) const; // -1 when absent (case-insensitive)
    // The column's type as the server reported it (numbers, dates and text are bound differently when edited).
    QMetaType fieldType(int index) const { return m_fieldTypes.at(size_t(index)); }

    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void next();
    void prior();
    void last();
    int recNo() const { return m_cursor; } // 0-based; -1 when empty
    void setRecNo(int row);

    FieldValue fieldByName(const QString& name) const;
    FieldValue field(int index) const;

    // Direct access for models and tests.
    const QVariant& value(int row, int column) const { return m_rows[size_t(row)][size_t(column)]; }
    void setValue(int row, int column, const QVariant& value);
    int appendRow();  // an empty row at the end; returns its index
    void removeRow(int row);

    DataModule* module() const { return m_module; }

    // The statement with `:Name` placeholders turned into `?`, and which parameter each `?` binds.
    struct Parsed
    {
        QString positional;
        QStringList names;          // distinct names, in order of first occurrence
        std::vector<int> bindOrder; // for each `?`, the index into names
    };
    static Parsed parse(const QString& text);

signals:
    void opened();
    void closed();
    void rowsChanged();

private:
    void reparse();
    void run(bool expectRows);

    DataModule* m_module;
    QStringList m_lines;
    UpdateTarget m_target;
    std::vector<Param> m_params;
    Parsed m_parsed;
    QStringList m_fieldNames;
    std::vector<QMetaType> m_fieldTypes;
    std::vector<std::vector<QVariant>> m_rows;
    bool m_active = false;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_rowsAffected = 0;
    QVariant m_lastInsertId;
};

} // namespace tarn

namespace tarn {

// The LIKE pattern "%" + text + "%" that finds `text` literally: its "%", "_" and "\" match only themselves.
QString containsPattern(const QString& text);

} // namespace tarn
