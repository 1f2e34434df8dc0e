// The grid export: the save dialog, the workbook written from a real StringGrid (read back with our
// reader and with LibreOffice, formats checked in the package's XML), the file name rule, replacing an
// existing workbook and the file-manager follow-up.

#include "grid/StringGrid.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/SheetReader.h"
#include "platform/XlsxWriter.h"
#include "requests/GridExport.h"

#include "LibreOffice.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <cmath>

using namespace Qt::StringLiterals;
using namespace tarn;

namespace {

QByteArray packagePart(const QString& file, const QString& part)
{
    QByteArray data;
    unzFile zip = unzOpen64(QFile::encodeName(file).constData());
    if (!zip)
        return data;
    // The third argument 1 asks minizip for a case-sensitive match of the part name. A part that
    // is missing or will not open leaves the result empty, and the archive is still closed below.
    if (unzLocateFile(zip, part.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[65536];
        int n;
        // unzReadCurrentFile returns the number of bytes read, 0 at the end of the entry and a
        // negative value on error. Either of the last two ends the loop, so a damaged entry yields
        // the bytes read before the error.
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

// What the written package says about one cell's look.
struct CellLook
{
    // False when the cell has no c element in the sheet or its style index is past the cellXfs
    // list. All other fields then keep their defaults.
    bool present = false;
    bool bold = false;
    double fontSize = 0;
    QString fill;            // fgColor of a solid fill, "" for none
    QString hAlign;          // "" for general
    // Only the edges the border element lists are added, in the order they appear. A border naming
    // fewer edges gives a shorter list than the four "thin" entries the tests expect.
    QStringList borders;     // styles of left, right, top, bottom
};

// Reads styles.xml and sheet1.xml of a written package. Each cell reference maps to its cellXfs
// index, and that index resolves through the font, fill and border lists to a CellLook. The styles
// are read before the sheet, and look() and columnFontSize() need both.
class WrittenSheet
{
public:
    explicit WrittenSheet(const QString& file)
    {
        readStyles(packagePart(file, u"xl/styles.xml"_s));
        readSheet(packagePart(file, u"xl/worksheets/sheet1.xml"_s));
    }

    // Each c element is entered here. A cell with no s attribute gets index 0, because toInt() of
    // an empty value is 0.
    QMap<QString, int> cellStyle;       // "A1" → cellXfs index
    QList<std::pair<int, double>> cols; // (first column 1-based, width) per <col>, single columns only
    // Filled for each column a col element covers. The covered range is capped in readSheet, so a
    // col element reaching the last sheet column records only its first 101 columns.
    QMap<int, double> widthOf;          // 1-based column → width
    // Counts row elements, so it is the number of rows the writer wrote, not the highest row
    // number.
    int rows = 0;

    // Goes from the reference to the cellXfs entry, then to the font, fill and border at that
    // entry's ids. QList::value returns a default for an id past the end. A missing font therefore
    // reads as not bold with size 0, and a missing fill or border as empty.
    CellLook look(const QString& ref) const
    {
        CellLook l;
        const auto s = cellStyle.constFind(ref);
        if (s == cellStyle.constEnd() || *s >= m_xfs.size())
            return l;
        const Xf& xf = m_xfs[*s];
        l.present = true;
        l.bold = m_fonts.value(xf.font).bold;
        l.fontSize = m_fonts.value(xf.font).size;
        l.fill = m_fills.value(xf.fill);
        l.hAlign = xf.hAlign;
        l.borders = m_borders.value(xf.border);
        return l;
    }
    // The style of the cells left empty beyond the exported columns.
    double columnFontSize(int col1) const
    {
        // -1 marks a column with no col element, which yields size 0. A col element without a
        // style attribute stores 0 and so resolves through the first cellXfs entry.
        const int s = m_colStyle.value(col1, -1);
        return s < 0 || s >= m_xfs.size() ? 0 : m_fonts.value(m_xfs[s].font).size;
    }

private:
    struct Font
    {
        bool bold = false;
        double size = 0;
    };
    struct Xf
    {
        int font = 0, fill = 0, border = 0;
        QString hAlign;
    };
    // One entry per font element inside fonts, in order, so a fontId indexes it directly.
    QList<Font> m_fonts;
    // One entry per fill element, so a fillId indexes it. An entry stays empty unless a fgColor
    // inside the fills section sets its rgb.
    QStringList m_fills;
    QList<QStringList> m_borders;
    // Only the cellXfs entries, which are what a cell's s attribute and a col's style attribute
    // index.
    QList<Xf> m_xfs;
    // 1-based column to the cellXfs index from the col element's style attribute.
    QMap<int, int> m_colStyle;

    // One forward pass. section holds the name of the last container element started and is never
    // reset on end tags. It tells xf elements under cellXfs apart from those under cellStyleXfs,
    // and font children from elements of the same name elsewhere. A b element without val counts
    // as bold, since the empty value differs from "0".
    void readStyles(const QByteArray& data)
    {
        QXmlStreamReader x(data);
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const QStringView n = x.name();
                const auto a = x.attributes();
                // cellStyleXfs is listed only so that its xf children fall outside the cellXfs
                // section and are not counted as cell formats.
                if (n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs")
                    section = n.toString();
                else if (n == u"font" && section == u"fonts")
                    m_fonts.append(Font{});
                else if (n == u"b" && section == u"fonts")
                    m_fonts.last().bold = a.value("val"_L1) != u"0";
                else if (n == u"sz" && section == u"fonts")
                    m_fonts.last().size = a.value("val"_L1).toDouble();
                else if (n == u"fill")
                    m_fills.append(QString());
                else if (n == u"fgColor" && section == u"fills")
                    m_fills.last() = a.value("rgb"_L1).toString();
                else if (n == u"border")
                    m_borders.append(QStringList());
                else if ((n == u"left" || n == u"right" || n == u"top" || n == u"bottom") && section == u"borders")
                    m_borders.last().append(a.value("style"_L1).toString());
                else if (n == u"xf" && section == u"cellXfs")
                    m_xfs.append({a.value("fontId"_L1).toInt(), a.value("fillId"_L1).toInt(), a.value("borderId"_L1).toInt(), {}});
                else if (n == u"alignment" && section == u"cellXfs")
                    m_xfs.last().hAlign = a.value("horizontal"_L1).toString();
            }
        }
    }

    // Collects three things in one pass: each cell's style index, the number of rows, and the
    // width and style of every column a col element covers.
    void readSheet(const QByteArray& data)
    {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto a = x.attributes();
            if (x.name() == u"c") {
                cellStyle.insert(a.value("r"_L1).toString(), a.value("s"_L1).toInt());
            } else if (x.name() == u"row") {
                ++rows;
            } else if (x.name() == u"col") {
                const int min = a.value("min"_L1).toInt(), max = a.value("max"_L1).toInt();
                // The cap stops a col element that spans to the last column from adding thousands
                // of entries. For min 6 and max 16384 the loop stores columns 6 to 106, which is
                // enough for columnFontSize(6).
                for (int c = min; c <= std::min(max, min + 100); ++c) {
                    widthOf.insert(c, a.value("width"_L1).toDouble());
                    m_colStyle.insert(c, a.value("style"_L1).toInt());
                }
            }
        }
    }
};

// The width the sheet program stores for a column of `characters` width (its file format rule: whole
// pixels of a 7-pixel digit plus 5 pixels padding, in 1/256 characters).
double storedWidth(double characters)
{
    // Worked example for 70 pixels: characters = 10, pixels = int(70.5) + 5 = 75. Then 75 / 7 *
    // 256 = 2742.86, floored to 2742, and 2742 / 256 = 10.7109375, the value writesTheGridAsShown
    // expects. For 35 pixels: 40 pixels, then 1462 / 256 = 5.7109375.
    const int pixels = int(characters * 7 + 0.5) + 5;
    return std::floor(pixels / 7.0 * 256.0) / 256.0;
}

// Both col and row are 0-based: (0, 0) gives "A1" and (4, 3) gives "E4". Only a single letter is
// produced, so col must stay below 26.
QString cellRef(int col, int row) { return QString(QChar(u'A' + col)) + QString::number(row + 1); }

// The board window's issue list as a window would fill it: header, lines, the totals row.
void fillIssueGrid(StringGrid& g)
{
    // The last title is empty on purpose. The reader reports such a column as "F" plus its 1-based
    // position, e.g. "F5".
    const QStringList header{u"No"_s, u"품목코드"_s, u"품목명"_s, u"불출수량"_s, u""_s};
    // Pixel widths. The tests divide them by 7 to get the character widths passed to storedWidth.
    const QList<int> widths{35, 70, 140, 64, 50};
    g.setColCount(int(header.size()));
    // One header row plus the three lines below.
    g.setRowCount(4);
    for (int c = 0; c < header.size(); ++c) {
        g.setCells(c, 0, header[c]);
        g.setColWidth(c, widths[c]);
    }
    // Numbers with thousands separators and decimals, plain text, an empty remark, and a totals
    // row whose label holds two blanks that must survive the export.
    const QList<QStringList> lines{{u"1"_s, u"QA0001"_s, u"저항 10kΩ"_s, u"1,200"_s, u""_s},
                                   {u"2"_s, u"QA0002"_s, u"콘덴서"_s, u"0.5"_s, u"비고"_s},
                                   {u""_s, u""_s, u"합  계"_s, u"1,200.5"_s, u""_s}};
    for (int r = 0; r < lines.size(); ++r) {
        for (int c = 0; c < lines[r].size(); ++c)
            g.setCells(c, r + 1, lines[r][c]);
        // Each data row gets a check box in column 0, ticked only in the first. The export is
        // still expected to write that column's text, e.g. "1" as a number.
        g.addCheckBox(0, r + 1, r == 0);
    }
}


// What LibreOffice reads from an exported grid: per row of the first sheet, each cell's value type
// ("float", "string", "" for none), value and the text it shows (from the flat document), and the
// text of the csv export written "as shown".
struct LibreOfficeView
{
    struct Cell
    {
        QString type, value, shown, csv;
    };
    QList<QList<Cell>> rows;
    // Holds what convertWithLibreOffice reported when a conversion failed. rows stays empty in
    // that case.
    QString error;
};

// Converts the workbook twice, to a flat ODS document and to csv "as shown". It then walks the
// first table of the flat document and fills the csv text in by row and cell position. Any failed
// step returns the view as far as it got.
LibreOfficeView readWithLibreOffice(const QString& xlsx, const QString& outDir)
{
    LibreOfficeView view;
    const QString fods = test::convertWithLibreOffice(xlsx, u"fods"_s, outDir, &view.error);
    if (fods.isEmpty())
        return view;
    const QString csv = test::convertWithLibreOffice(xlsx, test::csvAsShownFilter(), outDir, &view.error);
    if (csv.isEmpty())
        return view;
    QFile f(fods);
    if (!f.open(QIODevice::ReadOnly))
        return view;
    QXmlStreamReader x(&f);
    // Counts table start elements so that only elements inside the first table are handled. The
    // loop stops as soon as a second table starts.
    int tables = 0;
    while (!x.atEnd() && tables < 2) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"table")
            ++tables;
        if (tables != 1 || !x.isStartElement())
            continue;
        if (x.name() == u"table-row") {
            view.rows.append(QList<LibreOfficeView::Cell>());
        } else if (x.name() == u"table-cell" || x.name() == u"covered-table-cell") {
            const auto a = x.attributes();
            LibreOfficeView::Cell cell{a.value("office:value-type"_L1).toString(), a.value("office:value"_L1).toString(), {}, {}};
            // ODF stores a run of identical cells once with a repeat count, often very large for
            // the empty rest of a row. The count is clamped to 1..64 so that each copy lines up
            // with a csv column without blowing up the row.
            const int repeat = std::min(64, std::max(1, a.value("table:number-columns-repeated"_L1).toInt()));
            // The shown text: paragraphs, with runs of blanks stored as <text:s text:c="n"/>.
            int paragraphs = 0;
            bool inParagraph = false;
            // Reads to this cell's own end element, collecting the text of each text:p inside it.
            // Element names are compared without prefixes, so "p" and "s" are text:p and text:s.
            while (!(x.isEndElement() && (x.name() == u"table-cell" || x.name() == u"covered-table-cell")) && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"p") {
                    // A second or later paragraph is joined with a newline, so a two-line cell
                    // reads as "first\nsecond".
                    if (paragraphs++ > 0)
                        cell.shown += u'\n';
                    inParagraph = true;
                } else if (x.isEndElement() && x.name() == u"p") {
                    inParagraph = false;
                } else if (inParagraph && x.isCharacters()) {
                    cell.shown += x.text();
                } else if (inParagraph && x.isStartElement() && x.name() == u"s") {
                    // A text:s without text:c stands for one blank. A double blank such as the one
                    // in "합  계" can arrive as one literal blank plus such an element, and is
                    // rebuilt to two blanks here.
                    cell.shown += QString(std::max(1, x.attributes().value("text:c"_L1).toInt()), u' ');
                }
            }
            for (int k = 0; k < repeat; ++k)
                view.rows.last().append(cell);
        }
    }
    // Pairs csv fields with cells by position. Extra csv rows or fields beyond what the flat
    // document gave are ignored.
    const QList<QStringList> lines = test::readCsv(csv);
    for (qsizetype r = 0; r < lines.size() && r < view.rows.size(); ++r)
        for (qsizetype k = 0; k < lines[r].size() && k < view.rows[r].size(); ++k)
            view.rows[r][k].csv = lines[r][k];
    return view;
}
} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run. initTestCase also makes it the program folder, so the save
    // dialog's initial folder is this directory.
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase();
    void cleanup();
    void writesTheGridAsShown();
    void headerAndBorderFormats();
    void emptyGridExportsOnlyItsHeader();
    void productBomLeavesOutColumn1();
    void nameRule_data();
    void nameRule();
    void dialogAndFileManager();
    void cancelWritesNothing();
    void renamedTargetAsksBeforeReplacing();
    void failedExportKeepsTheOldFile();
    void writerReportsErrors();
    void cellsAsLibreOfficeReadsThem_data();
    void cellsAsLibreOfficeReadsThem();
    void replacingSwapsTheFileInOneStep();

private:
    // The workbook exported from the cases of cellsAsLibreOfficeReadsThem, as LibreOffice and as our
    // reader read it.
    LibreOfficeView m_view;
    // The text our reader gives for column B of each record, in record order, so entry k belongs
    // to case k.
    QStringList m_ourTexts;
};

void TestGridExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    paths::setProgramDir(m_dir.path());
}

// Runs after each test function, so a title set by one test cannot leak into the dialog titles
// checked by the next.
void TestGridExport::cleanup() { setCommandLineFileArgument(QString()); }

void TestGridExport::writesTheGridAsShown()
{
    StringGrid grid;
    fillIssueGrid(grid);
    const QString out = file(u"issue.xlsx"_s);
    // Exports straight to the file, without the save dialog or the file-manager step of
    // exportGridToXlsx.
    GridToExcelThread(out, grid);

    SheetReader xl;
    xl.open(out);
    // The export writes a single worksheet.
    QCOMPARE(xl.plainSheetNames().size(), 1);
    xl.openSheet(xl.sheetNames().first());
    // An empty header cell reads back as an untitled column.
    QCOMPARE(xl.fieldNames(), (QStringList{u"No"_s, u"품목코드"_s, u"품목명"_s, u"불출수량"_s, u"F5"_s}));
    QCOMPARE(xl.recordCount(), 3);
    // Grid row r is record r - 1, since row 0 became the field names. xl.next() moves in step with
    // r.
    for (int r = 1; r < grid.rowCount(); ++r, xl.next()) {
        for (int c = 0; c < grid.colCount(); ++c) {
            // Numbers are stored as numbers: "1,200" is 1200 in a format with thousands separators.
            const QString shown = grid.cells(c, r);
            // Number cells are compared by value with the separators removed. For example, "1,200"
            // must read as 1200 and "1,200.5" as 1200.5. Text cells must match the grid text
            // exactly.
            if (xl.fields(c).cell().kind == SheetCell::Kind::Number)
                QCOMPARE(xl.number(c), QString(shown).remove(u',').toDouble());
            else
                QCOMPARE(xl.text(c), shown);
        }
    }
    // Quantity "1,200" in the first record and its "No" value are expected as numbers. The totals
    // label keeps both of its blanks.
    QCOMPARE(xl.cell(0, 3).kind, SheetCell::Kind::Number);
    QCOMPARE(xl.cell(2, 2).text, u"합  계"_s);
    QCOMPARE(xl.cell(0, 0).kind, SheetCell::Kind::Number);

    const WrittenSheet sheet(out);
    const QList<int> widths{35, 70, 140, 64, 50};
    // Each grid width in pixels becomes a character width (pixels / 7) and is compared with the
    // stored width the file format rule gives.
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(sheet.widthOf.value(c + 1), storedWidth(widths[c] / 7.0));
    QCOMPARE(sheet.widthOf.value(2), 10.7109375); // 70 pixels: width 10
    // The header row plus three lines, with the totals row included.
    QCOMPARE(sheet.rows, 4);
}

void TestGridExport::headerAndBorderFormats()
{
    StringGrid grid;
    fillIssueGrid(grid);
    const QString out = file(u"formats.xlsx"_s);
    GridToExcelThread(out, grid);
    const WrittenSheet sheet(out);
    // Thin left, right, top and bottom edges, in the order readStyles collects them.
    const QStringList thin{u"thin"_s, u"thin"_s, u"thin"_s, u"thin"_s};
    for (int c = 0; c < grid.colCount(); ++c) {
        // Row 0 holds the titles: bold, 9 points, a grey solid fill, centred and bordered,
        // including the empty fifth title.
        const CellLook h = sheet.look(cellRef(c, 0));
        QVERIFY2(h.present, qPrintable(cellRef(c, 0)));
        QVERIFY(h.bold);
        QCOMPARE(h.fontSize, 9.0);
        QCOMPARE(h.fill, u"FFD3D3D3"_s);
        QCOMPARE(h.hAlign, u"center"_s);
        QCOMPARE(h.borders, thin);
        for (int r = 1; r < grid.rowCount(); ++r) {
            // Every exported cell has its border, empty ones and the totals row included.
            const CellLook b = sheet.look(cellRef(c, r));
            QVERIFY2(b.present, qPrintable(cellRef(c, r)));
            QVERIFY(!b.bold);
            QCOMPARE(b.fontSize, 9.0);
            QCOMPARE(b.fill, QString());
            QCOMPARE(b.hAlign, QString());
            QCOMPARE(b.borders, thin);
        }
    }
    // The cells outside the export are in 9 points too, without borders.
    QVERIFY(!sheet.look(cellRef(5, 0)).present);
    QCOMPARE(sheet.columnFontSize(6), 9.0);
    QCOMPARE(sheet.columnFontSize(1), 9.0);
}

void TestGridExport::emptyGridExportsOnlyItsHeader()
{
    StringGrid grid;
    fillIssueGrid(grid);
    // Leaves only the header row, so the export has titles and no records.
    grid.setRowCount(1);
    const QString out = file(u"empty.xlsx"_s);
    GridToExcelThread(out, grid);
    const WrittenSheet sheet(out);
    QCOMPARE(sheet.rows, 1);
    // One c element per title, so five cells in all, which shows that no empty data cells are
    // written.
    QCOMPARE(sheet.cellStyle.size(), grid.colCount());
    const CellLook h = sheet.look(u"E1"_s); // the empty title cell is grey, bold, centred and bordered too
    QVERIFY(h.present && h.bold);
    QCOMPARE(h.fill, u"FFD3D3D3"_s);
    QCOMPARE(h.hAlign, u"center"_s);
    QCOMPARE(h.borders.size(), 4);
    SheetReader xl;
    xl.open(out);
    xl.openSheet(xl.sheetNames().first());
    QCOMPARE(xl.fieldNames().first(), u"No"_s);
    QCOMPARE(xl.recordCount(), 0);
}

void TestGridExport::productBomLeavesOutColumn1()
{
    StringGrid grid;
    fillIssueGrid(grid);
    const QString out = file(u"bom.xlsx"_s);
    // Column index 1 (품목코드) is dropped, so the later columns move one place left. Their widths
    // become 35, 140, 64 and 50 pixels, and the empty title becomes field F4.
    GridToExcelThread(out, grid, ExportOptions{.leaveOutColumn1 = true});
    SheetReader xl;
    xl.open(out);
    xl.openSheet(xl.sheetNames().first());
    QCOMPARE(xl.fieldNames(), (QStringList{u"No"_s, u"품목명"_s, u"불출수량"_s, u"F4"_s}));
    QCOMPARE(xl.text(1), u"저항 10kΩ"_s);
    const WrittenSheet sheet(out);
    QCOMPARE(sheet.widthOf.value(1), storedWidth(35 / 7.0));
    QCOMPARE(sheet.widthOf.value(2), storedWidth(140 / 7.0));
    QCOMPARE(sheet.widthOf.value(4), storedWidth(50 / 7.0));
    // With four columns written, column E stays empty while D4, the last cell of the totals row,
    // is still styled.
    QVERIFY(!sheet.look(u"E1"_s).present);
    QVERIFY(sheet.look(u"D4"_s).present);
}

void TestGridExport::nameRule_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    // An extension is added only when the name does not already end in ".xlsx" in any letter case.
    // So ".xls" gains a second extension, and upper- or mixed-case ".xlsx" is kept as typed.
    QTest::newRow("no extension") << u"/d/자재목록"_s << u"/d/자재목록.xlsx"_s;
    QTest::newRow(".xlsx") << u"/d/a.xlsx"_s << u"/d/a.xlsx"_s;
    QTest::newRow(".XLSX") << u"/d/a.XLSX"_s << u"/d/a.XLSX"_s;
    QTest::newRow("mixed case") << u"/d/a.XlSx"_s << u"/d/a.XlSx"_s;
    QTest::newRow(".xls") << u"/d/report.xls"_s << u"/d/report.xls.xlsx"_s;
    // Only the file name's own extension counts: letters elsewhere would leave a file without one.
    QTest::newRow("xlsx inside the name") << u"/d/xlsx-report"_s << u"/d/xlsx-report.xlsx"_s;
    // Folders containing or ending in "xlsx" do not count. Only the last path part decides.
    QTest::newRow("folder named xlsx") << u"/xlsx/report"_s << u"/xlsx/report.xlsx"_s;
    QTest::newRow("Korean folder with xlsx") << u"/d/xlsx자료/출고"_s << u"/d/xlsx자료/출고.xlsx"_s;
    QTest::newRow("folder ending .xlsx") << u"/d/old.xlsx/출고"_s << u"/d/old.xlsx/출고.xlsx"_s;
}

void TestGridExport::nameRule()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(exportFileName(chosen), saved);
}

void TestGridExport::dialogAndFileManager()
{
    test::ScriptedDialogs dialogs;
    test::RecordingDesktop desktop;
    // The argument shows up in brackets in the dialog title and as its caption, e.g. "[자재불출]-Save
    // File As".
    setCommandLineFileArgument(u"자재불출"_s);
    StringGrid grid;
    fillIssueGrid(grid);
    const QString chosen = file(u"불출요청서"_s);
    dialogs.answerSaveFile(chosen);

    const QString saved = exportGridToXlsx(nullptr, grid);

    // The chosen name has no extension, so the workbook is written under that name plus ".xlsx",
    // and nothing appears under the bare name.
    QCOMPARE(saved, chosen + u".xlsx"_s);
    QCOMPARE(dialogs.shown().size(), 1);
    const test::ShownDialog& d = dialogs.shown().first();
    QCOMPARE(d.kind, test::ShownDialog::SaveFile);
    QCOMPARE(d.text, u"[자재불출]-Save File As"_s);
    QCOMPARE(d.caption, u"자재불출"_s);
    QCOMPARE(d.initialDir, paths::programDir());
    QCOMPARE(d.filter, u"Valid Files (*.XLSX *.xlsx)"_s);
    QVERIFY(!QFileInfo::exists(chosen));
    QVERIFY(QFileInfo::exists(saved));
    // After saving, the file manager is asked once to show the saved file.
    QCOMPARE(desktop.calls.size(), 1);
    QCOMPARE(desktop.calls[0].what, u"show"_s);
    QCOMPARE(desktop.calls[0].path, saved);
    // Zero means every dialog the export opened had a scripted answer.
    QCOMPARE(dialogs.unexpected(), 0);

    // Without a command-line argument the title holds empty brackets and no name is proposed.
    setCommandLineFileArgument(QString());
    dialogs.answerSaveFile(file(u"second.XLSX"_s));
    QCOMPARE(exportGridToXlsx(nullptr, grid), file(u"second.XLSX"_s));
    QCOMPARE(dialogs.shown().last().text, u"[]-Save File As"_s);
    QCOMPARE(dialogs.shown().last().caption, QString());
    QCOMPARE(desktop.calls.last().path, file(u"second.XLSX"_s));
}

void TestGridExport::cancelWritesNothing()
{
    test::ScriptedDialogs dialogs;
    test::RecordingDesktop desktop;
    StringGrid grid;
    fillIssueGrid(grid);
    // Hidden files are included so that a leftover temporary file would also change the listing.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    // An empty answer stands for Cancel. The export then returns an empty name, writes nothing and
    // opens no file manager.
    dialogs.answerSaveFile(QString());
    QCOMPARE(exportGridToXlsx(nullptr, grid), QString());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    QVERIFY(desktop.calls.isEmpty());
    QCOMPARE(dialogs.shown().size(), 1);
}

void TestGridExport::renamedTargetAsksBeforeReplacing()
{
    test::ScriptedDialogs dialogs;
    test::RecordingDesktop desktop;
    StringGrid grid;
    fillIssueGrid(grid);
    // A 7-byte file ("keep me"). Its size shows whether the export replaced it.
    const QString existing = file(u"stock.xlsx"_s);
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // "stock" passed the dialog's overwrite check, but the workbook goes to "stock.xlsx".
    dialogs.answerSaveFile(file(u"stock"_s));
    // Refusing the replace question ends the export with an empty name. The question names the
    // existing file with native separators.
    dialogs.answerQuestion(false);
    QCOMPARE(exportGridToXlsx(nullptr, grid), QString());
    QCOMPARE(dialogs.shown().last().kind, test::ShownDialog::Question);
    QVERIFY(dialogs.shown().last().text.contains(QDir::toNativeSeparators(existing)));
    QCOMPARE(QFileInfo(existing).size(), 7);
    QVERIFY(desktop.calls.isEmpty());

    // The same choice, this time confirmed: the old bytes are replaced by a readable workbook and
    // the file manager is called once.
    dialogs.answerSaveFile(file(u"stock"_s));
    dialogs.answerQuestion(true);
    QCOMPARE(exportGridToXlsx(nullptr, grid), existing);
    SheetReader xl;
    xl.open(existing);
    QCOMPARE(xl.plainSheetNames().size(), 1);
    QCOMPARE(desktop.calls.size(), 1);
}

void TestGridExport::failedExportKeepsTheOldFile()
{
    test::ScriptedDialogs dialogs;
    test::RecordingDesktop desktop;
    const QString existing = file(u"wide.xlsx"_s);
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old workbook");
    }
    // More columns than a worksheet has: the writer fails part-way.
    StringGrid grid;
    // One column more than the 16384 a worksheet allows. The text at column index 16384 is the one
    // the writer cannot place.
    grid.setColCount(16385);
    grid.setRowCount(2);
    grid.setCells(16384, 1, u"넘침"_s);
    dialogs.answerSaveFile(existing);
    // The error reaches the caller. The existing workbook keeps its old bytes and no "…-*"
    // temporary file is left in the folder.
    QVERIFY_THROWS_EXCEPTION(Error, exportGridToXlsx(nullptr, grid));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old workbook"));
    // A failed export does not open the file manager.
    QVERIFY(desktop.calls.isEmpty());
    // No half-written file is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({u".tarn-xlsx-*"_s}, QDir::Files | QDir::Hidden), QStringList());

    // A folder that does not exist.
    dialogs.answerSaveFile(file(u"no/such/folder/x.xlsx"_s));
    // A normal grid, so that the only failure left is the missing folder. The error message must
    // name that folder in native separators.
    StringGrid small;
    fillIssueGrid(small);
    try {
        exportGridToXlsx(nullptr, small);
        QFAIL("no error");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(file(u"no/such/folder"_s))), qPrintable(e.message()));
    }
    QVERIFY(desktop.calls.isEmpty());
}

void TestGridExport::writerReportsErrors()
{
    // The writer on its own: numbers, a sheet name, and the errors it turns into messages.
    const QString out = file(u"writer.xlsx"_s);
    {
        XlsxWriter book(out);
        XlsxWriter::Sheet sheet = book.addSheet(u"단가표"_s);
        sheet.writeString(0, 0, u"금액"_s);
        sheet.writeNumber(1, 0, 1234.5);
        // Row 1048576 is one past the last of the 1,048,576 worksheet rows, and column -1 is out
        // of range. A 40000-character text is over the 32767 characters a cell may hold. Each
        // throws without stopping the workbook.
        QVERIFY_THROWS_EXCEPTION(Error, sheet.writeString(1048576, 0, u"x"_s));
        QVERIFY_THROWS_EXCEPTION(Error, sheet.writeNumber(0, -1, 1));
        QVERIFY_THROWS_EXCEPTION(Error, sheet.writeString(1, 1, QString(40000, u'가')));
        book.close();
        // A workbook can be closed once. The second close throws.
        QVERIFY_THROWS_EXCEPTION(Error, book.close());
    }
    SheetReader xl;
    xl.open(out);
    // The reader lists the sheet with a "$" appended, and that decorated name is what openSheet
    // takes.
    QCOMPARE(xl.sheetNames(), QStringList{u"단가표$"_s});
    xl.openSheet(u"단가표$"_s);
    QCOMPARE(xl.number(u"금액"_s), 1234.5);
    // Only the header "금액" made it in. The failed writes added no field.
    QCOMPARE(xl.fieldCount(), 1);

    // A workbook never closed leaves no file.
    {
        // Left without close(), the workbook is dropped when it goes out of scope. Neither the
        // target nor a temporary file remains.
        XlsxWriter book(file(u"discarded.xlsx"_s));
        book.addSheet().writeString(0, 0, u"x"_s);
    }
    QVERIFY(!QFileInfo::exists(file(u"discarded.xlsx"_s)));
    QCOMPARE(QDir(m_dir.path()).entryList({u".tarn-xlsx-*"_s}, QDir::Files | QDir::Hidden), QStringList());
}

struct NumberCase
{
    const char* tag;
    QString text; // the grid cell
    QString type; // what LibreOffice reads: "float", "string", "" for no value
    // Compared only when type is "float".
    double value;
};

const QList<NumberCase>& numberCases()
{
    // Built once, so an index from the data function names the same case in every test row. The
    // expectations: a minus only before a nonzero value, no leading zero, separators only in
    // groups of three before the point, digits on both sides of a point, and at most 15 digits for
    // a number. Anything else stays text.
    static const QList<NumberCase> cases{
        {"grouped with a decimal", u"1,234.5"_s, u"float"_s, 1234.5},
        {"fraction below one", u"0.1"_s, u"float"_s, 0.1},
        {"zero", u"0"_s, u"float"_s, 0},
        {"negative grouped", u"-1,234,567"_s, u"float"_s, -1234567},
        {"no separators", u"1234567"_s, u"float"_s, 1234567},
        {"trailing zero kept", u"12.50"_s, u"float"_s, 12.5},
        {"negative fraction", u"-0.25"_s, u"float"_s, -0.25},
        {"15 digits", u"123456789012345"_s, u"float"_s, 123456789012345.0},
        {"16 digits stay text", u"1234567890123456"_s, u"string"_s, 0},
        {"20-digit code", u"12345678901234567890"_s, u"string"_s, 0},
        {"leading zero", u"007"_s, u"string"_s, 0},
        {"plus sign", u"+1"_s, u"string"_s, 0},
        {"exponent", u"1E3"_s, u"string"_s, 0},
        {"misplaced separator", u"12,34"_s, u"string"_s, 0},
        {"separator in the fraction", u"1.234,5"_s, u"string"_s, 0},
        {"no whole part", u".5"_s, u"string"_s, 0},
        {"no fraction digits", u"1."_s, u"string"_s, 0},
        {"minus zero", u"-0"_s, u"string"_s, 0},
        {"blank inside", u"1 234"_s, u"string"_s, 0},
        {"Korean text", u"합  계"_s, u"string"_s, 0},
        {"escape look-alike", u"_x0041_"_s, u"string"_s, 0},
        {"escape look-alikes in text", u"A_x000D_B _X0042_"_s, u"string"_s, 0},
        {"empty", QString(), QString(), 0},
    };
    return cases;
}

void TestGridExport::cellsAsLibreOfficeReadsThem_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < numberCases().size(); ++i)
        QTest::newRow(numberCases()[i].tag) << i;
}

void TestGridExport::cellsAsLibreOfficeReadsThem()
{
    // A plain number is stored as a number in a format that shows the grid's text; everything else
    // stays text and reads back as typed.
    QFETCH(int, index);
    // The case whose grid text sits at grid row index + 1, column 1.
    const NumberCase& c = numberCases()[index];
    if (test::sofficePath().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    // The workbook is written and read on the first data row only. m_view and m_ourTexts persist
    // across data rows, and a stored error also stops a rebuild.
    if (m_view.rows.isEmpty() && m_view.error.isEmpty()) {
        // One workbook for all cases: case k in row k + 2, column B.
        StringGrid grid;
        // Column A holds each case's tag, so a row can be matched to its case by what LibreOffice
        // shows there.
        grid.setColCount(2);
        // One row per case plus the title row.
        grid.setRowCount(int(numberCases().size()) + 1);
        grid.setCells(0, 0, u"사례"_s);
        grid.setCells(1, 0, u"값"_s);
        for (int r = 0; r < numberCases().size(); ++r) {
            grid.setCells(0, r + 1, QString::fromLatin1(numberCases()[r].tag));
            grid.setCells(1, r + 1, numberCases()[r].text);
        }
        const QString out = file(u"numbers.xlsx"_s);
        GridToExcelThread(out, grid);
        m_view = readWithLibreOffice(out, m_dir.path());
        SheetReader xl;
        xl.open(out);
        xl.openSheet(xl.sheetNames().first());
        // Records start after the title row, so record k is case k.
        for (xl.first(); !xl.eof(); xl.next())
            m_ourTexts.append(xl.text(1));
    }
    QVERIFY2(m_view.error.isEmpty(), qPrintable(m_view.error));
    // rows[0] is the title row, so case index sits at index + 1.
    QVERIFY(index + 1 < m_view.rows.size());
    const QList<LibreOfficeView::Cell>& row = m_view.rows[index + 1];
    QVERIFY(row.size() >= 2);
    QCOMPARE(row[0].shown, QString::fromLatin1(c.tag));
    QCOMPARE(row[1].type, c.type);
    QCOMPARE(row[1].shown, c.text);
    // Both the shown text and the csv written "as shown" must equal the grid text. For example,
    // "12.50" keeps its trailing zero and "1,234.5" its separator, while the stored value is 12.5
    // or 1234.5.
    QCOMPARE(row[1].csv, c.text);
    // Only number cases have an office:value to check.
    if (c.type == u"float"_s)
        QCOMPARE(row[1].value.toDouble(), c.value);
    // Our reader decodes every escape, as Excel does; LibreOffice only some.
    if (c.type == u"string"_s)
        QCOMPARE(m_ourTexts.value(index), c.text);
}

void TestGridExport::replacingSwapsTheFileInOneStep()
{
#ifndef Q_OS_LINUX
    QSKIP("watches the folder with inotify");
#else
    // The old workbook is never removed: the new one, written into a file created once in the same
    // folder, takes its name in one rename. Someone opening the name meanwhile finds one or the other.
    QTemporaryDir dir;
    // A file name with Hangul, to cover the encodeName/decodeName path of the rename and of the
    // watch.
    const QString target = dir.filePath(u"재고.xlsx"_s);
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old workbook");
    }
    // Owner read/write and group read only. The check at the end expects the new workbook to carry
    // the same group and other bits.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Non-blocking, so read() returns -1 once the queued events are drained and the loop below
    // ends.
    const int fd = inotify_init1(IN_NONBLOCK);
    QVERIFY(fd >= 0);
    // Only creations, deletions and both halves of a rename are watched, which is enough to see
    // whether the old file was removed.
    QVERIFY(inotify_add_watch(fd, QFile::encodeName(dir.path()).constData(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) >= 0);

    StringGrid grid;
    fillIssueGrid(grid);
    GridToExcelThread(target, grid);

    QStringList events;
    // inotify records are read straight out of this buffer, so it must be aligned for
    // inotify_event.
    alignas(inotify_event) char buf[16384];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            // len is 0 for an event about the watched folder itself, which has no name.
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            // Each event watched here carries one of the four masks. Anything that is not create,
            // delete or move-from is reported as a move-to.
            const QString what = (e->mask & IN_CREATE) ? u"create"_s : (e->mask & IN_DELETE) ? u"delete"_s
                               : (e->mask & IN_MOVED_FROM) ? u"move from"_s : u"move to"_s;
            // Temporary names carry a varying suffix, so they are collapsed to "temp" to make the
            // sequence comparable.
            events.append(what + u' ' + (name.startsWith(u".tarn-xlsx-"_s) ? u"temp"_s : name));
            // Each record is the fixed header followed by len bytes of name, padding included.
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(fd);
    // One temporary file is created and then renamed onto the target. There is no delete event, so
    // the old workbook is never removed before the new one takes its name.
    QCOMPARE(events, (QStringList{u"create temp"_s, u"move from temp"_s, u"move to 재고.xlsx"_s}));
    SheetReader xl;
    xl.open(target);
    QCOMPARE(xl.plainSheetNames().size(), 1);
    // Of the group and other bits, only group read is set: the bits the old file had.
    QCOMPARE(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
             QFile::Permissions(QFile::ReadGroup));
#endif
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
