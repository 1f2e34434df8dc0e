// The grid export: the save dialog, the workbook written from a real StringGrid (read back with our
// reader, formats checked in the package's XML), the file name rule and the file-manager follow-up.

#include "grid/StringGrid.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/SheetReader.h"
#include "platform/XlsxWriter.h"
#include "requests/GridExport.h"

#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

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
    if (unzLocateFile(zip, part.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[65536];
        int n;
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
    bool present = false;
    bool bold = false;
    double fontSize = 0;
    QString fill;            // fgColor of a solid fill, "" for none
    QString hAlign;          // "" for general
    QStringList borders;     // styles of left, right, top, bottom
};

class WrittenSheet
{
public:
    explicit WrittenSheet(const QString& file)
    {
        readStyles(packagePart(file, u"xl/styles.xml"_s));
        readSheet(packagePart(file, u"xl/worksheets/sheet1.xml"_s));
    }

    QMap<QString, int> cellStyle;       // "A1" → cellXfs index
    QList<std::pair<int, double>> cols; // (first column 1-based, width) per <col>, single columns only
    QMap<int, double> widthOf;          // 1-based column → width
    int rows = 0;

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
    QList<Font> m_fonts;
    QStringList m_fills;
    QList<QStringList> m_borders;
    QList<Xf> m_xfs;
    QMap<int, int> m_colStyle;

    void readStyles(const QByteArray& data)
    {
        QXmlStreamReader x(data);
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const QStringView n = x.name();
                const auto a = x.attributes();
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
    const int pixels = int(characters * 7 + 0.5) + 5;
    return std::floor(pixels / 7.0 * 256.0) / 256.0;
}

QString cellRef(int col, int row) { return QString(QChar(u'A' + col)) + QString::number(row + 1); }

// The board window's issue list as a window would fill it: header, lines, the totals row.
void fillIssueGrid(StringGrid& g)
{
    const QStringList header{u"No"_s, u"품목코드"_s, u"품목명"_s, u"불출수량"_s, u""_s};
    const QList<int> widths{35, 70, 140, 64, 50};
    g.setColCount(int(header.size()));
    g.setRowCount(4);
    for (int c = 0; c < header.size(); ++c) {
        g.setCells(c, 0, header[c]);
        g.setColWidth(c, widths[c]);
    }
    const QList<QStringList> lines{{u"1"_s, u"QA0001"_s, u"저항 10kΩ"_s, u"1,200"_s, u""_s},
                                   {u"2"_s, u"QA0002"_s, u"콘덴서"_s, u"0.5"_s, u"비고"_s},
                                   {u""_s, u""_s, u"합  계"_s, u"1,200.5"_s, u""_s}};
    for (int r = 0; r < lines.size(); ++r) {
        for (int c = 0; c < lines[r].size(); ++c)
            g.setCells(c, r + 1, lines[r][c]);
        g.addCheckBox(0, r + 1, r == 0);
    }
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

private:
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
};

void TestGridExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    paths::setProgramDir(m_dir.path());
}

void TestGridExport::cleanup() { setCommandLineFileArgument(QString()); }

void TestGridExport::writesTheGridAsShown()
{
    StringGrid grid;
    fillIssueGrid(grid);
    const QString out = file(u"issue.xlsx"_s);
    GridToExcelThread(out, grid);

    SheetReader xl;
    xl.open(out);
    QCOMPARE(xl.plainSheetNames().size(), 1);
    xl.openSheet(xl.sheetNames().first());
    // An empty header cell reads back as an untitled column.
    QCOMPARE(xl.fieldNames(), (QStringList{u"No"_s, u"품목코드"_s, u"품목명"_s, u"불출수량"_s, u"F5"_s}));
    QCOMPARE(xl.recordCount(), 3);
    for (int r = 1; r < grid.rowCount(); ++r, xl.next())
        for (int c = 0; c < grid.colCount(); ++c)
            QCOMPARE(xl.text(c), grid.cells(c, r)); // texts stay texts: "1,200" is not turned into 1200
    QCOMPARE(xl.cell(2, 2).text, u"합  계"_s);
    QCOMPARE(xl.cell(0, 0).kind, SheetCell::Kind::Text);

    const WrittenSheet sheet(out);
    const QList<int> widths{35, 70, 140, 64, 50};
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(sheet.widthOf.value(c + 1), storedWidth(widths[c] / 7.0));
    QCOMPARE(sheet.widthOf.value(2), 10.7109375); // 70 pixels: width 10
    QCOMPARE(sheet.rows, 4);
}

void TestGridExport::headerAndBorderFormats()
{
    StringGrid grid;
    fillIssueGrid(grid);
    const QString out = file(u"formats.xlsx"_s);
    GridToExcelThread(out, grid);
    const WrittenSheet sheet(out);
    const QStringList thin{u"thin"_s, u"thin"_s, u"thin"_s, u"thin"_s};
    for (int c = 0; c < grid.colCount(); ++c) {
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
    grid.setRowCount(1);
    const QString out = file(u"empty.xlsx"_s);
    GridToExcelThread(out, grid);
    const WrittenSheet sheet(out);
    QCOMPARE(sheet.rows, 1);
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
    QVERIFY(!sheet.look(u"E1"_s).present);
    QVERIFY(sheet.look(u"D4"_s).present);
}

void TestGridExport::nameRule_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << u"/d/자재목록"_s << u"/d/자재목록.xlsx"_s;
    QTest::newRow(".xlsx") << u"/d/a.xlsx"_s << u"/d/a.xlsx"_s;
    QTest::newRow(".XLSX") << u"/d/a.XLSX"_s << u"/d/a.XLSX"_s;
    QTest::newRow("mixed case") << u"/d/a.XlSx"_s << u"/d/a.XlSx"_s;
    QTest::newRow(".xls") << u"/d/report.xls"_s << u"/d/report.xls.xlsx"_s;
    QTest::newRow("xlsx inside the name") << u"/d/xlsx-report"_s << u"/d/xlsx-report"_s;
    QTest::newRow("folder named xlsx") << u"/xlsx/report"_s << u"/xlsx/report"_s;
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
    setCommandLineFileArgument(u"자재불출"_s);
    StringGrid grid;
    fillIssueGrid(grid);
    const QString chosen = file(u"불출요청서"_s);
    dialogs.answerSaveFile(chosen);

    const QString saved = exportGridToXlsx(nullptr, grid);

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
    QCOMPARE(desktop.calls.size(), 1);
    QCOMPARE(desktop.calls[0].what, u"show"_s);
    QCOMPARE(desktop.calls[0].path, saved);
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
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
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
    const QString existing = file(u"stock.xlsx"_s);
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // "stock" passed the dialog's overwrite check, but the workbook goes to "stock.xlsx".
    dialogs.answerSaveFile(file(u"stock"_s));
    dialogs.answerQuestion(false);
    QCOMPARE(exportGridToXlsx(nullptr, grid), QString());
    QCOMPARE(dialogs.shown().last().kind, test::ShownDialog::Question);
    QVERIFY(dialogs.shown().last().text.contains(QDir::toNativeSeparators(existing)));
    QCOMPARE(QFileInfo(existing).size(), 7);
    QVERIFY(desktop.calls.isEmpty());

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
    grid.setColCount(16385);
    grid.setRowCount(2);
    grid.setCells(16384, 1, u"넘침"_s);
    dialogs.answerSaveFile(existing);
    QVERIFY_THROWS_EXCEPTION(Error, exportGridToXlsx(nullptr, grid));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old workbook"));
    QVERIFY(desktop.calls.isEmpty());
    // No half-written file is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({u".tarn-xlsx-*"_s}, QDir::Files | QDir::Hidden), QStringList());

    // A folder that does not exist.
    dialogs.answerSaveFile(file(u"no/such/folder/x.xlsx"_s));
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
        QVERIFY_THROWS_EXCEPTION(Error, sheet.writeString(1048576, 0, u"x"_s));
        QVERIFY_THROWS_EXCEPTION(Error, sheet.writeNumber(0, -1, 1));
        QVERIFY_THROWS_EXCEPTION(Error, sheet.writeString(1, 1, QString(40000, u'가')));
        book.close();
        QVERIFY_THROWS_EXCEPTION(Error, book.close());
    }
    SheetReader xl;
    xl.open(out);
    QCOMPARE(xl.sheetNames(), QStringList{u"단가표$"_s});
    xl.openSheet(u"단가표$"_s);
    QCOMPARE(xl.number(u"금액"_s), 1234.5);
    QCOMPARE(xl.fieldCount(), 1);

    // A workbook never closed leaves no file.
    {
        XlsxWriter book(file(u"discarded.xlsx"_s));
        book.addSheet().writeString(0, 0, u"x"_s);
    }
    QVERIFY(!QFileInfo::exists(file(u"discarded.xlsx"_s)));
    QCOMPARE(QDir(m_dir.path()).entryList({u".tarn-xlsx-*"_s}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
