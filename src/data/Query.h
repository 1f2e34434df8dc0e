#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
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
// the record count and fields. The record count is the total the statement yields, known when it opens.
// Results are read whole when opened, unless the query reads on demand (below): then its rows are converted as
// they are read and the rest waits in the result, which close() releases.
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

    // --- reading on demand ----------------------------------------------------------------------------------
    // A query shown in a data grid keeps the server's result and converts rows only as they are read (field
    // access, navigation, the grid's scrolling) instead of copying every value at open. Reading is transparent:
    // value(), next() and the rest fetch what they need. Takes effect at the next open.
    void setFetchOnDemand(bool on) { m_onDemand = on; }
    bool fetchOnDemand() const { return m_onDemand; }
    // A long result read page by page in the order of an index, on the shared connection, so the first rows come
    // at once and no result stays open on the server between pages. The statement's text must end with
    // `orderBy` (" ORDER BY logDatetime DESC"), after a WHERE condition (or none, with `hasWhere` false);
    // `columns` are the table columns of the index's order, the last one unique (the order completed by it), and
    // `fields` the result fields holding them. Each page is the text with "AND (past the last row read)" (or
    // "WHERE …") and the completed order, LIMIT pageRows; a column may hold NULL (first in an ascending order,
    // last in a descending one, as the server sorts). The record count is counted by the server first. Belongs
    // to the statement text, like the update target.
    struct Paging
    {
        QString orderBy;
        QStringList columns;
        QStringList fields;
        bool descending = true;
        int pageRows = 1000;
        bool hasWhere = true;
    };
    void setPaging(Paging paging) { m_paging = std::move(paging); }
    // Rows converted so far, and whether the result holds more.
    int fetchedCount() const { return int(m_rows.size()); }
    bool canFetchMore() const { return m_source != nullptr; }
    // Converts up to `rows` more rows; returns how many were added.
    int fetchMore(int rows);
    // Converts every row left. `progress(fetched, total)` is called between batches; returning false stops
    // (the rest stays unread) and fetchAll returns false.
    bool fetchAll(const std::function<bool(int fetched, int total)>& progress = {});
    // Hands every row, in order, to `take`: the rows converted before from memory, the rest straight from the
    // result without keeping them. The query is closed afterwards when rows were passed on unkept.
    void readAll(const std::function<void(int row, const std::vector<QVariant>& values)>& take);
    // Puts the rows in a new order (all of them must be fetched): row p becomes the row that was order[p].
    void reorderRows(const std::vector<int>& order);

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
    int recordCount() const { return m_total; }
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
    const QVariant& value(int row, int column) const
    {
        ensureFetched(row);
        return m_rows[size_t(row)][size_t(column)];
    }
    void setValue(int row, int column, const QVariant& value);
    int appendRow();  // an empty row at the end; returns its index
    void removeRow(int row);

    DataModule* module() const { return m_module; }
    // Runs the next statements on another data module's connection (nullptr: the run's own), as a box that reads
    // through the read-only companion does. The open result, if any, is let go of first.
    void setModule(DataModule* module)
    {
        close();
        m_module = module;
    }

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
    // More rows of the result were converted (whoever asked for them).
    void fetched();

public:
    // Where the rows not converted yet wait: the driver's result, or the pages still to read.
    class RowSource
    {
    public:
        virtual ~RowSource() = default;
        // Appends up to `max` rows; returns how many, fewer than `max` only at the end. Throws Error.
        virtual int fetch(std::vector<std::vector<QVariant>>& into, int max) = 0;
        // Passes up to `max` rows to `take` without keeping them; returns how many.
        virtual int pass(const std::function<void(const std::vector<QVariant>&)>& take, int max);
    };

private:
    void reparse();
    void run(bool expectRows);
    void openPaged();
    // Converts rows until `row` is held; an error when the result ends (or was lost) before it.
    void ensureFetched(int row) const;
    // One batch from the source; 0 at the end, when the source is released.
    int pull(int rows) const;

    DataModule* m_module;
    QStringList m_lines;
    UpdateTarget m_target;
    std::vector<Param> m_params;
    Parsed m_parsed;
    QStringList m_fieldNames;
    std::vector<QMetaType> m_fieldTypes;
    mutable std::vector<std::vector<QVariant>> m_rows;
    mutable std::unique_ptr<RowSource> m_source;   // the rows not converted yet
    mutable int m_total = 0;
    bool m_onDemand = false;
    std::optional<Paging> m_paging;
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
