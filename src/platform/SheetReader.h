#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tarn {

class SheetReader;

// One cell as the readers hand it out. Numbers keep their value; dates keep their serial day number
// (1900 date system, whatever the workbook uses) and their display text.
struct SheetCell
{
    enum class Kind : quint8 { Empty, Text, Number, Date, Boolean, Error };
    Kind kind = Kind::Empty;
    double number = 0;  // Number, Date (serial), Boolean (1 / 0)
    QString text;       // Text, Date ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "hh:mm:ss"), Error ("#DIV/0!")

    bool isNull() const { return kind == Kind::Empty; }
    // Every value as text: numbers in their shortest decimal form without separators (as the cell holds
    // them, not as the sheet displays them), booleans "TRUE" / "FALSE".
    QString toText() const;
};

// The value of one field in the current record, read as the callers of the worksheet tables do.
class SheetField
{
public:
    // where: the reader and position the field came from, for the message of a failed number read.
    SheetField(const SheetReader* reader, int record, int index, const QString& name, const SheetCell& cell)
        : m_reader(reader), m_record(record), m_index(index), m_name(name), m_cell(cell)
    {
    }

    const QString& fieldName() const { return m_name; }
    const SheetCell& cell() const { return m_cell; }
    bool isNull() const { return m_cell.isNull(); }
    QString asString() const { return m_cell.toText(); }
    // Numbers, dates (serial day) and booleans as they are; empty cells 0; text is read with blanks
    // trimmed and "," removed. Text that is no number (and error cells) throw Error naming the cell.
    double asFloat() const;

private:
    const SheetReader* m_reader;
    int m_record;
    int m_index;
    QString m_name;
    SheetCell m_cell;
};

// Reads the worksheets of a workbook (.xlsx or Excel 97-2003 .xls, told apart by content, not by name)
// as tables: sheet row 1 gives the field names (also when it is empty), every further row is one record.
// A field whose title cell is empty is named "F" + its column number (column A = 1). Formula cells read
// as their last computed value. Used like the worksheet connections of
// the import windows:
//
//     SheetReader xl;
//     xl.open(fileName);                               // throws Error
//     const QStringList sheets = xl.sheetNames();      // "Sheet1$", "'TARN PBA Master BOM$'"
//     xl.openQuery(u"Select * From ["_s + sheets.first() + u"]"_s);
//     for (xl.first(); !xl.eof(); xl.next())
//         use(xl.fieldByName(u"F7"_s).asString(), xl.fields(3).asFloat());
//
// The whole sheet is read when it is opened; reading forward after that never fails.
class SheetReader
{
public:
    SheetReader();
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // Connects to a workbook. A missing file, a file that is not a workbook or a damaged one throws
    // Error with a message naming the file. Closes the previous workbook first.
    void open(const QString& fileName);
    // Disconnects; reading afterwards sees no sheets and no records.
    void close();
    bool isOpen() const;
    const QString& fileName() const { return m_fileName; }

    // One entry per worksheet in workbook order: the name followed by "$", enclosed in single quotes
    // when the name contains a blank.
    QStringList sheetNames() const;
    // The worksheet names as the workbook spells them.
    QStringList plainSheetNames() const;

    // Opens a worksheet as the current table. Accepts a listed name ("'My Sheet$'"), the name with "$"
    // ("My Sheet$"), the plain name, each optionally in square brackets. A missing sheet throws Error.
    void openSheet(const QString& name);
    // Opens a worksheet given as "Select * From [<name>]" (any letter case, blanks between words as
    // typed); anything else throws Error.
    void openQuery(const QString& sql);
    // Closes the current table (the workbook stays connected).
    void closeSheet();
    bool isSheetOpen() const { return m_sheetOpen; }
    const QString& sheetName() const { return m_sheetName; }

    const QStringList& fieldNames() const { return m_fieldNames; }
    int fieldCount() const { return int(m_fieldNames.size()); }
    // The index of the first field of that name (exact, then ignoring letter case); -1 when none.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Records below row 1, blank rows between them included, trailing blank rows not.
    int recordCount() const { return int(m_records.size()); }
    void first() { m_recNo = 0; }
    void next()
    {
        if (m_recNo < recordCount())
            ++m_recNo;
    }
    bool eof() const { return m_recNo >= recordCount(); }
    bool bof() const { return m_recNo == 0; }
    // 0-based position of the current record.
    int recNo() const { return m_recNo; }
    void moveTo(int record) { m_recNo = qBound(0, record, recordCount()); }

    // Fields of the current record. An unknown name or an index outside the fields throws Error; at the
    // end of the table every field is empty.
    SheetField fieldByName(const QString& name) const;
    SheetField fields(int index) const;
    QString text(int index) const { return fields(index).asString(); }
    QString text(const QString& name) const { return fieldByName(name).asString(); }
    double number(int index) const { return fields(index).asFloat(); }
    double number(const QString& name) const { return fieldByName(name).asFloat(); }

    // Any record's cell without moving (for grids shown from the table); empty outside the table.
    const SheetCell& cell(int record, int field) const;

    struct Book; // the opened workbook (format-specific)
    // A non-empty cell of a stored row; rows keep only those, in column order.
    struct StoredCell
    {
        int col;
        SheetCell cell;
    };
    using StoredRow = QList<StoredCell>;

    // "<file> [<sheet>] D5": where a record's field sits in the workbook, for messages.
    QString location(int record, int field) const;

private:
    SheetField makeField(int index) const;

    QString m_fileName;
    std::unique_ptr<Book> m_book;
    bool m_sheetOpen = false;
    QString m_sheetName;
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex; // first field of each name
    QList<StoredRow> m_records;
    int m_firstRecordRow = 2; // sheet row number of the first record, for messages
    int m_recNo = 0;
};

// Where the readers stop: workbooks beyond these are refused with an Error rather than filling memory.
namespace sheetlimits {
inline constexpr qint64 maxPartBytes = 256LL * 1024 * 1024; // one XML part of an .xlsx, uncompressed
inline constexpr qint64 maxCells = 10'000'000;             // non-empty cells of one sheet
inline constexpr int maxRows = 1'048'576;
inline constexpr int maxColumns = 16'384;
} // namespace sheetlimits

// Opens a workbook for viewing in the desktop's spreadsheet program, read-only: the program is given a
// read-only copy in the temporary folder, so neither the original can be changed nor kept locked by it
// (a shared stock workbook stays writable for whoever maintains it). Returns the copy's path. A missing
// file or a failed copy throws Error.
QString openWorkbookReadOnly(const QString& fileName);

} // namespace tarn
