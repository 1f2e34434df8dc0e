#pragma once

// What the two workbook formats behind SheetReader share: the opened workbook's interface, the row
// collector, the number formats and the errors. Only the sheet readers include this.

#include "platform/SheetReader.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarn {

// ---------------------------------------------------------------------------------------------------------
// Workbook formats

struct SheetReader::Book
{
    virtual ~Book() = default;
    QStringList names;
    // Reads a whole worksheet: rows from the sheet's first row, each holding its non-empty cells in
    // column order.
    using Entry = StoredCell;
    using Row = StoredRow;
    virtual QList<Row> readSheet(int index) = 0;
};

namespace sheetbook {

[[noreturn]] void throwDamaged(const QString& file, const QString& detail);
[[noreturn]] void throwTooLarge(const QString& file);

// A serial day number of the 1900 date system as the sheet shows it; empty when the number is no date.
QString serialText(double serial);
SheetCell dateCell(double serial1900, const QString& text);

using Entry = SheetReader::StoredCell;
using Row = SheetReader::StoredRow;

// Keeps rows and their cells in sheet order whatever order the file lists them in, and counts cells
// against the limit.
class RowCollector
{
public:
    explicit RowCollector(const QString& file) : m_file(file) {}

    void put(int row, int col, SheetCell&& cell)
    {
        if (row < 0 || row >= sheetlimits::maxRows || col < 0 || col >= sheetlimits::maxColumns)
            throwDamaged(m_file, u"cell outside the sheet"_s);
        if (row >= m_rows.size())
            m_rows.resize(row + 1);
        Row& r = m_rows[row];
        if (r.isEmpty() || r.constLast().col < col) {
            if (++m_cells > sheetlimits::maxCells)
                throwTooLarge(m_file);
            r.append(Entry{col, std::move(cell)});
            return;
        }
        auto it = std::lower_bound(r.begin(), r.end(), col, [](const Entry& e, int c) { return e.col < c; });
        if (it != r.end() && it->col == col) {
            it->cell = std::move(cell); // the later one wins, as when a sheet program rereads it
            return;
        }
        if (++m_cells > sheetlimits::maxCells)
            throwTooLarge(m_file);
        r.insert(it, Entry{col, std::move(cell)});
    }

    QList<Row> take() { return std::move(m_rows); }

private:
    QString m_file;
    QList<Row> m_rows;
    qint64 m_cells = 0;
};

// What a cell's number format makes of its number, the same for both file formats.
enum class FormatKind : quint8 {
    Number,
    Date,    // shows a calendar date, with or without a time
    Time,    // a time of day only
    Elapsed, // [h]:mm:ss and the like: a duration, no date
    Boolean, // "TRUE";"TRUE";"FALSE", as LibreOffice stores booleans in .xls
};

// The kind of a format code ("#,##0.00", "yyyy-mm-dd", "[h]:mm") and of the built-in formats by number.
FormatKind formatKind(QStringView code);
FormatKind builtInFormatKind(int id);
// A number cell as its format shows it.
SheetCell numberCell(double value, FormatKind kind, bool date1904);

// The format readers; each throws Error naming the file when it cannot read it.
std::unique_ptr<SheetReader::Book> openXlsxBook(const QString& fileName);
std::unique_ptr<SheetReader::Book> openXlsBook(const QString& fileName);

} // namespace sheetbook
} // namespace tarn
