#pragma once

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tarn {

// Writes a new .xlsx workbook (libxlsxwriter underneath). Cells are addressed from 0 (row 0, column 0
// is A1). Every failure throws Error naming the file. The workbook appears under its name only when
// close() succeeds: it is written to a temporary file created exclusively in the same folder and then
// renamed over the old file in one step, so at every moment the name holds either the old workbook
// or the new one, and a failed save leaves the old one as it was.
//
//     XlsxWriter book(fileName);
//     XlsxWriter::Format head = book.addFormat().setBold().setFillColor(0xD3D3D3);
//     XlsxWriter::Sheet sheet = book.addSheet();
//     sheet.writeString(0, 0, u"품목코드"_s, head);
//     sheet.setColumnWidth(0, 0, 10);
//     book.close();
class XlsxWriter
{
public:
    enum class Align { General, Left, Center, Right };
    enum class Border { None, Thin, Medium, Thick, Dashed, Dotted, Double, Hair };

    // A cell format owned by the workbook; copies refer to the same format. Set it up before the
    // first cell using it is written.
    class Format
    {
    public:
        Format() : m_format(nullptr) {}
        Format& setFontName(const QString& name);
        Format& setFontSize(double points);
        Format& setBold(bool bold = true);
        Format& setFillColor(quint32 rgb); // 0xRRGGBB, solid fill
        Format& setAlign(Align align);
        Format& setBorder(Border border); // all four sides
        Format& setTextWrap(bool wrap = true);
        Format& setNumFormat(const QString& code); // "#,##0.0"
        bool isNull() const { return m_format == nullptr; }

    private:
        friend class XlsxWriter;
        explicit Format(lxw_format* f) : m_format(f) {}
        lxw_format* m_format;
    };

    class Sheet
    {
    public:
        Sheet() = default;
        // The text reads back exactly as given, also when it looks like the format's own escapes
        // ("_x0041_").
        void writeString(int row, int col, const QString& text, const Format& format = {});
        void writeNumber(int row, int col, double value, const Format& format = {});
        // A cell without a value, shown with the format (borders, fill).
        void writeBlank(int row, int col, const Format& format);
        // Width in characters of the default font, as the sheet program's column width.
        void setColumnWidth(int firstCol, int lastCol, double width, const Format& format = {});
        void setRowHeight(int row, double points, const Format& format = {});
        void setDefaultRowHeight(double points);

    private:
        friend class XlsxWriter;
        Sheet(lxw_worksheet* s, const QString* file) : m_sheet(s), m_file(file) {}
        void check(int error, int row, int col) const;
        lxw_worksheet* m_sheet = nullptr;
        const QString* m_file = nullptr;
    };

    // constantMemory: rows are flushed as they are finished, for very large sheets; cells must then be
    // written row by row, left to right.
    explicit XlsxWriter(const QString& fileName, bool constantMemory = false);
    ~XlsxWriter(); // without close() the workbook is discarded
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    Sheet addSheet(const QString& name = {});
    Format addFormat();
    // Saves the workbook under its file name, replacing an existing file.
    void close();
    const QString& fileName() const { return m_fileName; }

private:
    void discard();

    QString m_fileName;
    QString m_tempName;
    lxw_workbook* m_book = nullptr;
};

} // namespace tarn
