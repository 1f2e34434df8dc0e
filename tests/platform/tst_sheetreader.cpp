// Reading worksheets as tables: fixture workbooks written by LibreOffice (tests/data/README.md) in both
// formats, small hand-made .xlsx packages for what LibreOffice never writes (inline strings, phonetic
// runs, escapes, missing references, hostile XML, extension elements) and hand-made .xls record streams
// for what LibreOffice cannot write (error constants, text formula results, chart sheets, Excel 95 files,
// encryption, damage).

#include "platform/Error.h"
#include "platform/SheetReader.h"

#include "LibreOffice.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <minizip/zip.h>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;
using tarn::SheetCell;
using tarn::SheetReader;

namespace {

// A fixture path under TARN_TEST_DATA_DIR.
QString dataFile(const QString& name) { return QStringLiteral(TARN_TEST_DATA_DIR) + u'/' + name; }

// The sheet name as sheetNames() lists it: quoted because it holds spaces, with a trailing $.
const QString kBom = u"'TARN PBA Master BOM$'"_s;
// Without spaces the listed name has no quotes, only the trailing $.
const QString kPrices = u"종합단가$"_s;

// A minimal .xlsx package; parts not given get a one-sheet default.
class XlsxBuilder
{
public:
    // Maps entry name to bytes. Tests replace or remove any part before write(), and QMap writes
    // the entries in name order.
    QMap<QString, QByteArray> parts;

    // The default package holds content types, the root relationship to xl/workbook.xml, and one
    // sheet "Sheet1" whose rId1 points at worksheets/sheet1.xml. The worksheet part itself is not
    // added here; tests supply it through sheetData or parts.
    XlsxBuilder()
    {
        parts[u"[Content_Types].xml"_s] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
        parts[u"_rels/.rels"_s] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>";
        parts[u"xl/workbook.xml"_s] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        parts[u"xl/_rels/workbook.xml.rels"_s] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
            "</Relationships>";
        // An empty shared-string table and a style part with no cell styles, so those two
        // relationship targets exist even when a test never sets them.
        strings({});
        styles({}, {});
    }

    void sheetData(const QByteArray& rows)
    {
        // Wraps the given row XML in worksheet and sheetData elements with the main namespace.
        parts[u"xl/worksheets/sheet1.xml"_s] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
            rows + "</sheetData></worksheet>";
    }
    void strings(const QList<QByteArray>& items)
    {
        QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // Each item is the raw inner XML of one <si>, and its position in the list is its
        // shared-string index, as a cell's <v>0</v> under t="s" refers to it.
        for (const QByteArray& i : items)
            x += "<si>" + i + "</si>";
        parts[u"xl/sharedStrings.xml"_s] = x + "</sst>";
    }
    // Custom formats (id → code) and the number format of each cell style in order.
    void styles(const QMap<int, QString>& custom, const QList<int>& xfFormats)
    {
        // Format codes are HTML-escaped because they may hold quotes or ampersands. For example,
        // [$-412]yyyy"년" becomes [$-412]yyyy&quot;년&quot; inside the attribute.
        QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>";
        for (auto it = custom.begin(); it != custom.end(); ++it)
            x += "<numFmt numFmtId=\"" + QByteArray::number(it.key()) + "\" formatCode=\"" + it.value().toHtmlEscaped().toUtf8() + "\"/>";
        // A cellStyleXfs entry with a date format must not count as cell style 0.
        x += "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
        // Each entry becomes one cellXfs <xf>, and its index is a cell's s attribute. styles({},
        // {0, 14}) makes s="1" use built-in format 14, while s="0" stays format 0.
        for (int f : xfFormats)
            x += "<xf numFmtId=\"" + QByteArray::number(f) + "\"/>";
        parts[u"xl/styles.xml"_s] = x + "</cellXfs></styleSheet>";
    }

    // extra: writes further entries (e.g. a large one streamed in pieces).
    QString write(const QString& path, const std::function<void(zipFile)>& extra = {}) const
    {
        // APPEND_STATUS_CREATE starts a new archive at the path. qFatal ends the run, because no
        // check can be made without the file.
        zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        if (!zip)
            qFatal("cannot create %s", qPrintable(path));
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            startEntry(zip, it.key(), Z_DEFAULT_COMPRESSION);
            // minizip takes the length as unsigned; the default parts are a few hundred bytes.
            zipWriteInFileInZip(zip, it.value().constData(), unsigned(it.value().size()));
            zipCloseFileInZip(zip);
        }
        // extra runs after every part is written and before zipClose, so it can add entries, for
        // example by streaming one in pieces.
        if (extra)
            extra(zip);
        zipClose(zip, nullptr);
        return path;
    }

    // The entry is deflated at the given level, with a zeroed zip_fileinfo (no time or attributes)
    // and no extra fields or comment.
    static void startEntry(zipFile zip, const QString& name, int level)
    {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 0) != ZIP_OK)
            qFatal("cannot add %s", qPrintable(name));
    }
};

// A BIFF8 workbook stream in a compound file, record by record.
class XlsBuilder
{
public:
    // Written into every BOF record. The refusal tests set 0x0500 to make an Excel 95 workbook.
    quint16 version = 0x0600;
    // The name of the compound-file stream that holds the records. The refusal tests use "Book"
    // and "Other" instead.
    QString streamName = u"Workbook"_s;
    QByteArray globals; // records between the workbook's BOF and the sheet list
    struct Sheet
    {
        QString name;
        quint8 kind; // 0 worksheet, 1 macro sheet, 2 chart
        QByteArray records;
    };
    QList<Sheet> sheets;

    // Little-endian, low byte first: u16(0x0809) gives the bytes 09 08.
    static QByteArray u16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
    // The low half goes first, then the high half, so the whole value is little-endian as well.
    static QByteArray u32(quint32 v) { return u16(int(v & 0xFFFF)) + u16(int(v >> 16)); }
    static QByteArray f64(double d)
    {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &d, 8); // the format is little-endian, as this machine
        return b;
    }
    // Each record is a 2-byte type, a 2-byte body length, then the body.
    static QByteArray record(int type, const QByteArray& body) { return u16(type) + u16(int(body.size())) + body; }
    // The common head of cell records: row, column and style index, all zero-based, so cell(0, 0)
    // is A1. That is why row 0 holds the titles in the tests below.
    static QByteArray cell(int row, int col, int xf = 0) { return u16(row) + u16(col) + u16(xf); }
    // XLUnicodeString in UTF-16.
    static QByteArray text(const QString& s)
    {
        // The length is in characters, not bytes, and the flag byte 1 marks UTF-16 code units.
        // text("오류") is 02 00 01 followed by four bytes.
        return u16(int(s.size())) + char(1) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    }
    static QByteArray sst(const QStringList& strings)
    {
        // The total and unique counts are both the list size. Strings take indices 0, 1, ... in
        // list order, which is how the sheet records refer to them.
        QByteArray body = u32(quint32(strings.size())) + u32(quint32(strings.size()));
        for (const QString& s : strings)
            body += text(s);
        return record(0x00FC, body);
    }

    QString write(const QString& path) const
    {
        // The workbook-globals BOF: the version, sheet type 0x0005, and twelve zero bytes.
        const QByteArray bof = record(0x0809, u16(version) + u16(0x0005) + QByteArray(12, '\0'));
        QByteArray stream = bof + globals;
        QList<qsizetype> positions;
        for (const Sheet& sh : sheets) {
            // Each sheet-list record starts with a 4-byte offset of that sheet's BOF, which is not
            // known yet. Its position, just past the 4-byte record header, is kept, and the field
            // is written as zero for now. The kind byte, the name length in characters and flag 1
            // (UTF-16 name) follow.
            positions.append(stream.size() + 4);
            stream += record(0x0085, u32(0) + char(0) + char(sh.kind) + char(sh.name.size()) + char(1) +
                                         QByteArray(reinterpret_cast<const char*>(sh.name.utf16()), sh.name.size() * 2));
        }
        // An empty record of type 0x000A closes the globals, and the same record closes each sheet
        // below.
        stream += record(0x000A, {});
        // The current stream size is where the sheet's BOF is about to go. It must be patched into
        // the sheet-list entry before the sheet's records are appended, or the offset would point
        // past the sheet's start.
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            const QByteArray at = u32(quint32(stream.size()));
            stream.replace(positions[i], 4, at);
            // A chart sheet's BOF carries type 0x0020. Worksheets and macro sheets both carry
            // 0x0010 and are told apart only by the kind byte in the sheet list.
            stream += record(0x0809, u16(version) + u16(sheets[i].kind == 2 ? 0x0020 : 0x0010) + QByteArray(12, '\0')) +
                      sheets[i].records + record(0x000A, {});
        }
        // libgsf must be initialised before any of its objects are made.
        gsf_init();
        GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
        if (!sink)
            qFatal("cannot create %s", qPrintable(path));
        GsfOutfile* ole = gsf_outfile_msole_new(sink);
        // FALSE makes the child a stream, not a storage.
        GsfOutput* child = gsf_outfile_new_child(ole, streamName.toUtf8().constData(), FALSE);
        gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
        gsf_output_close(child);
        g_object_unref(child);
        gsf_output_close(GSF_OUTPUT(ole));
        g_object_unref(ole); // closing the compound file closed the file under it
        // Drops the last reference to the stdio output, which is already closed.
        g_object_unref(sink);
        return path;
    }
};

// Sheet rows from "row:cell,cell;..." is too clever; the tests spell the XML.
QByteArray row(int r, const QByteArray& cells) { return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>"; }

// A data table of one column "file": the workbook in both formats.
void bothFormats(const QString& base)
{
    // The rows are tagged "xlsx" and "xls" and name the same workbook in each format.
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << base + u".xlsx"_s;
    QTest::newRow("xls") << base + u".xls"_s;
}

QStringList columnTexts(SheetReader& xl, const QString& field)
{
    QStringList out;
    // Walks from first() to eof(), so the reader ends at the end. forwardReading relies on this
    // when it checks recNo afterwards.
    for (xl.first(); !xl.eof(); xl.next())
        out.append(xl.text(field));
    return out;
}

} // namespace

class TestSheetReader : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so workbooks written by the builders stay until every test
    // function has run.
    QTemporaryDir m_tmp;
    QString tmpFile(const QString& name) const { return m_tmp.filePath(name); }

private slots:
    void sheetListing_data();
    void sheetListing();
    void fieldNamesAndRecords_data();
    void fieldNamesAndRecords();
    void cellValues_data();
    void cellValues();
    void textThatIsNoNumberFails();
    void forwardReading();
    void sheetNamesAsCallersWriteThem_data();
    void sheetNamesAsCallersWriteThem();
    void date1904System_data();
    void date1904System();
    void date1904FlagBesideExtensions();
    void titleRowIsSheetRow1_data();
    void titleRowIsSheetRow1();
    void valuesAsWritten_data();
    void valuesAsWritten();
    void xlsAndXlsxReadAlike_data();
    void xlsAndXlsxReadAlike();
    void readsAsLibreOfficeShows_data();
    void readsAsLibreOfficeShows();
    void xlsRecordsOfOtherWriters();
    void xlsRefusedWithClearMessages_data();
    void xlsRefusedWithClearMessages();
    void clearErrorsNamingTheFile_data();
    void clearErrorsNamingTheFile();
    void fieldLookupErrors();
    void reopenAndClose();
    void dateFormatsRecognised_data();
    void dateFormatsRecognised();
    void stringsAsExcelWritesThem();
    void missingReferencesAndOrder();
    void xmlWrittenOtherWays_data();
    void xmlWrittenOtherWays();
    void hostileWorkbooks_data();
    void hostileWorkbooks();
    void hugePartIsRefused();
    void viewerOpensAReadOnlyCopy();
};

void TestSheetReader::sheetListing_data()
{
    bothFormats(u"sheets-sample"_s);
}

void TestSheetReader::sheetListing()
{
    QFETCH(QString, file);
    SheetReader xl;
    xl.open(dataFile(file));
    QVERIFY(xl.isOpen());
    // Sheets come in workbook order, with names quoted when they hold spaces and $ appended.
    QCOMPARE(xl.sheetNames(), (QStringList{u"종합단가$"_s, u"'TARN PBA Master BOM$'"_s, u"'Empty Sheet$'"_s}));
    // The same sheets with the quotes and $ removed.
    QCOMPARE(xl.plainSheetNames(), (QStringList{u"종합단가"_s, u"TARN PBA Master BOM"_s, u"Empty Sheet"_s}));
}

void TestSheetReader::fieldNamesAndRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("records");
    const QStringList bomFields{u"No."_s, u"F2"_s, u"품목명"_s, u"수량"_s, u"F5"_s,
                                u"입고일"_s, u"합계"_s, u"비고"_s, u"F9"_s, u"F10"_s};
    const QStringList priceFields{u"구분"_s, u"품목코드"_s, u"품목명"_s, u"단가"_s, u"등록일"_s, u"기간"_s, u"코드명"_s};
    for (const QString& f : {u"sheets-sample.xlsx"_s, u"sheets-sample.xls"_s}) {
        // The file extension tags the rows, for example "xlsx BOM".
        const QByteArray tag = f.section(u'.', -1).toUtf8();
        // Blank rows between records count as records; a value in column J alone still makes F9 and F10.
        QTest::newRow((tag + " BOM").constData()) << f << kBom << bomFields << 6;
        QTest::newRow((tag + " prices").constData()) << f << kPrices << priceFields << 2;
        // A sheet without cells has no fields and no records.
        QTest::newRow((tag + " empty sheet").constData()) << f << u"'Empty Sheet$'"_s << QStringList() << 0;
    }
}

void TestSheetReader::fieldNamesAndRecords()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QStringList, fields);
    QFETCH(int, records);
    SheetReader xl;
    xl.open(dataFile(file));
    xl.openSheet(sheet);
    QCOMPARE(xl.fieldNames(), fields);
    QCOMPARE(xl.fieldCount(), fields.size());
    QCOMPARE(xl.recordCount(), records);
    // Right after openSheet the reader is on the first record, so eof() is true only when there is
    // none.
    QCOMPARE(xl.eof(), records == 0);
}

void TestSheetReader::cellValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    // One expected value: its sheet, its zero-based record, its field, the text it reads as, and
    // its number where one applies.
    struct Case
    {
        const char* tag;
        QString sheet;
        int record;
        QString field;
        QString text;
        double number;
    };
    // The same values in both formats.
    const QList<Case> common{
        {"whole number", kBom, 0, u"No."_s, u"1"_s, 1},
        {"code", kBom, 0, u"F2"_s, u"QA0001"_s, 0},
        {"Korean title", kPrices, 0, u"품목명"_s, u"무선 모듈"_s, 0},
        {"rich text runs joined", kBom, 0, u"품목명"_s, u"저항 10kΩ"_s, 0},
        {"number shown with separators", kBom, 0, u"수량"_s, u"1234567"_s, 1234567},
        {"text with separators", kBom, 0, u"F5"_s, u"1,200"_s, 1200},
        {"date", kBom, 0, u"입고일"_s, u"2024-03-05"_s, 45356},
        {"two-line cell", kBom, 0, u"비고"_s, u"첫 줄\n둘째 줄"_s, 0},
        {"blank row", kBom, 1, u"F2"_s, QString(), 0},
        {"fraction", kBom, 2, u"수량"_s, u"0.5"_s, 0.5},
        {"date and time", kBom, 2, u"입고일"_s, u"2024-03-05 13:45:30"_s, 45356 + (13 * 3600 + 45 * 60 + 30) / 86400.0},
        {"time of day", kBom, 2, u"비고"_s, u"10:30:00"_s, 0.4375},
        {"blanks kept", kBom, 5, u"품목명"_s, u" 공백 포함 "_s, 0},
        {"negative with decimals", kBom, 5, u"수량"_s, u"-1234.5"_s, -1234.5},
        {"untitled far column", kBom, 5, u"F10"_s, u"J열"_s, 0},
        {"empty cell inside a row", kBom, 5, u"F5"_s, QString(), 0},
        {"decimals", kPrices, 0, u"단가"_s, u"12345.5"_s, 12345.5},
        {"Korean date format", kPrices, 0, u"등록일"_s, u"2023-12-31"_s, 45291},
        {"quoted d is no date", kPrices, 0, u"기간"_s, u"30"_s, 30},
        {"negative whole", kPrices, 1, u"기간"_s, u"-7"_s, -7},
    };
    for (const Case& c : common) {
        // Each common case becomes two rows, one per format, with the format as a tag prefix.
        QTest::newRow((QByteArray("xlsx ") + c.tag).constData()) << u"sheets-sample.xlsx"_s << c.sheet << c.record << c.field << c.text << c.number;
        QTest::newRow((QByteArray("xls ") + c.tag).constData()) << u"sheets-sample.xls"_s << c.sheet << c.record << c.field << c.text << c.number;
    }
    // Formula cells keep their last computed value; LibreOffice's .xls writer stores no text result
    // for a text formula, only the number 0.
    QTest::newRow("xlsx formula") << u"sheets-sample.xlsx"_s << kBom << 0 << u"합계"_s << u"2469134"_s << 2469134.0;
    // A formula cell reads as its cached result, the same in both formats.
    QTest::newRow("xls formula") << u"sheets-sample.xls"_s << kBom << 0 << u"합계"_s << u"2469134"_s << 2469134.0;
    QTest::newRow("xlsx text formula") << u"sheets-sample.xlsx"_s << kPrices << 0 << u"코드명"_s << u"QW0001원"_s << 0.0;
    // The .xls text formula has only the number 0 stored, so it reads as "0".
    QTest::newRow("xls text formula") << u"sheets-sample.xls"_s << kPrices << 0 << u"코드명"_s << u"0"_s << 0.0;
    // Booleans: the .xls writer stores the number 1 in a TRUE/FALSE format, read as the boolean it shows.
    QTest::newRow("xlsx boolean") << u"sheets-sample.xlsx"_s << kBom << 2 << u"F5"_s << u"TRUE"_s << 1.0;
    // The .xls stores 1 under a TRUE/FALSE format, and it still reads as the text TRUE.
    QTest::newRow("xls boolean") << u"sheets-sample.xls"_s << kBom << 2 << u"F5"_s << u"TRUE"_s << 1.0;
}

void TestSheetReader::cellValues()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(int, record);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(double, number);
    SheetReader xl;
    xl.open(dataFile(file));
    xl.openSheet(sheet);
    // moveTo takes the zero-based record index.
    xl.moveTo(record);
    QCOMPARE(xl.text(field), text);
    // An empty cell reads as null, and only an empty cell has empty text.
    QCOMPARE(xl.fieldByName(field).isNull(), text.isEmpty());
    const bool isTextValue = xl.fieldByName(field).cell().kind == SheetCell::Kind::Text;
    // number() is checked for every non-text cell, and for text cells holding a comma, which
    // number() reads as a number with separators ("1,200" gives 1200). Other text cells such as
    // "QA0001" are skipped, since number() throws on them.
    if (!isTextValue || text.contains(u','))
        QVERIFY2(std::fabs(xl.number(field) - number) < 1e-6, qPrintable(QString::number(xl.number(field), 'g', 17)));
    // Reading by position gives the same.
    QCOMPARE(xl.text(xl.fieldIndex(field)), text);
}

void TestSheetReader::textThatIsNoNumberFails()
{
    for (const QString& file : {u"sheets-sample.xlsx"_s, u"sheets-sample.xls"_s}) {
        SheetReader xl;
        xl.open(dataFile(file));
        // openQuery accepts SELECT * FROM [sheet]. The following next() moves to record 1, whose
        // field 3 (단가) holds text instead of a price.
        xl.openQuery(u"SELECT * FROM [종합단가$]"_s);
        xl.next();
        QCOMPARE(xl.text(3), u"단가미정"_s);
        try {
            xl.number(3);
            QFAIL("text read as a number");
        } catch (const tarn::Error& e) {
            // The message names the value, the file, the sheet and the cell.
            QVERIFY2(e.message().contains(u"단가미정"_s) && e.message().contains(file) && e.message().contains(u"D3"_s),
                     qPrintable(e.message()));
        }
    }
}

void TestSheetReader::forwardReading()
{
    SheetReader xl;
    xl.open(dataFile(u"sheets-sample.xlsx"_s));
    // The keywords may be in any letter case, and the bracketed name may be the listed one.
    xl.openQuery(u"Select * From ["_s + kBom + u"]"_s);
    // bof() is true right after the query opens, before any move.
    QVERIFY(xl.bof());
    // Blank rows are records whose fields read as null, hence the empty texts between the codes.
    QCOMPARE(columnTexts(xl, u"F2"_s), (QStringList{u"QA0001"_s, QString(), u"QA0002"_s, QString(), QString(), u"QA0003"_s}));
    QVERIFY(xl.eof());
    // At the end recNo equals recordCount, here 6.
    QCOMPARE(xl.recNo(), 6);
    xl.next(); // stays at the end
    QCOMPARE(xl.recNo(), 6);
    // Past the last record a field reads as null instead of throwing.
    QVERIFY(xl.fieldByName(u"F2"_s).isNull());
    xl.first();
    QCOMPARE(xl.text(u"F2"_s), u"QA0001"_s);
    // Any cell without moving, as a grid shows the table.
    QCOMPARE(xl.cell(2, 1).text, u"QA0002"_s);
    // A record index beyond the table gives a null cell, not an exception.
    QVERIFY(xl.cell(99, 1).isNull());
    // cell() reads without moving: the cursor is still on record 0 after first().
    QCOMPARE(xl.recNo(), 0);
}

void TestSheetReader::sheetNamesAsCallersWriteThem_data()
{
    QTest::addColumn<QString>("query");
    // Three spellings of one sheet: as listed, bare with $, and bare. sheetName() returns the bare
    // name for each.
    QTest::newRow("listed name") << u"Select * From ['TARN PBA Master BOM$']"_s;
    QTest::newRow("name and $") << u"SELECT * FROM [TARN PBA Master BOM$]"_s;
    QTest::newRow("plain name") << u"select * from [TARN PBA Master BOM]"_s;
}

void TestSheetReader::sheetNamesAsCallersWriteThem()
{
    QFETCH(QString, query);
    SheetReader xl;
    xl.open(dataFile(u"sheets-sample.xlsx"_s));
    xl.openQuery(query);
    QCOMPARE(xl.sheetName(), u"TARN PBA Master BOM"_s);
    QCOMPARE(xl.recordCount(), 6);
}

void TestSheetReader::date1904System_data()
{
    bothFormats(u"sheets-1904"_s);
}

void TestSheetReader::date1904System()
{
    QFETCH(QString, file);
    SheetReader xl;
    xl.open(dataFile(file));
    xl.openSheet(u"입고$"_s);
    QCOMPARE(xl.text(u"입고일"_s), u"2024-03-05"_s);
    // The 1904 workbook stores 43894 for this day; adding the 1462 days between the systems gives
    // 45356.
    QCOMPARE(xl.number(u"입고일"_s), 45356.0); // the serial of the 1900 system, like every other date
    QCOMPARE(xl.text(u"시각"_s), u"08:15:00"_s);
    QCOMPARE(xl.number(u"수량"_s), 12.0);
    // A duration is no date: no day offset, and its hours go beyond 24.
    QCOMPARE(xl.text(u"작업시간"_s), u"25:30:00"_s);
    // 1.0625 days is 25.5 hours, shown as 25:30:00, not as 01:30:00 on a next day.
    QCOMPARE(xl.number(u"작업시간"_s), 1.0625);
}

void TestSheetReader::date1904FlagBesideExtensions()
{
    // Excel writes an extension's own <x14:workbookPr> after the workbook's; it says nothing about the
    // date system.
    XlsxBuilder b;
    b.parts[u"xl/workbook.xml"_s] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<workbookPr date1904=\"1\"/><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
        "<extLst><ext uri=\"{1}\"><x14:workbookPr defaultImageDpi=\"220\"/></ext></extLst></workbook>";
    // Custom formats 170 (date) and 171 (elapsed hours), then styles s=1 → 170, s=2 → 171 and s=3
    // → built-in 46.
    b.styles({{170, u"yyyy-mm-dd"_s}, {171, u"[h]:mm:ss"_s}}, {0, 170, 171, 46});
    b.sheetData(row(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>날짜</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>경과</t></is></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><t>경과46</t></is></c>") +
                row(2, "<c r=\"A2\" s=\"1\"><v>43894</v></c><c r=\"B2\" s=\"2\"><v>1.0625</v></c><c r=\"C2\" s=\"3\"><v>2.5</v></c>"));
    SheetReader xl;
    xl.open(b.write(tmpFile(u"x14.xlsx"_s)));
    xl.openSheet(u"Sheet1$"_s);
    QCOMPARE(xl.text(u"날짜"_s), u"2024-03-05"_s);
    QCOMPARE(xl.number(u"날짜"_s), 45356.0);
    QCOMPARE(xl.text(u"경과"_s), u"25:30:00"_s);
    QCOMPARE(xl.number(u"경과"_s), 1.0625);
    // 2.5 days under built-in 46 shows 60:00:00, so 46 is read as an elapsed-hours format.
    QCOMPARE(xl.text(u"경과46"_s), u"60:00:00"_s);
}

void TestSheetReader::titleRowIsSheetRow1_data()
{
    bothFormats(u"sheets-values"_s);
}

void TestSheetReader::titleRowIsSheetRow1()
{
    // Row 1 is empty: every field is untitled, the titles of row 2 are a record like any other.
    QFETCH(QString, file);
    SheetReader xl;
    xl.open(dataFile(file));
    // The name holds spaces, so the quoted listed form is used.
    xl.openSheet(u"'첫 줄 빈 시트$'"_s);
    QCOMPARE(xl.fieldNames(), (QStringList{u"F1"_s, u"F2"_s}));
    QCOMPARE(xl.recordCount(), 2);
    QCOMPARE(xl.text(u"F1"_s), u"품목코드"_s);
    xl.next();
    QCOMPARE(xl.text(u"F1"_s), u"QA0001"_s);
    // Record 1 is QA0001 with quantity 5.
    QCOMPARE(xl.number(u"F2"_s), 5.0);
    // Back on record 0 the F2 cell holds row 2's title text. number() throws, naming B2: field 1
    // is column B, and record 0 is sheet row 2 here.
    xl.first();
    try {
        xl.number(u"F2"_s);
        QFAIL("text read as a number");
    } catch (const tarn::Error& e) {
        QVERIFY2(e.message().contains(u"B2"_s), qPrintable(e.message())); // the cell as the sheet numbers it
    }
}

void TestSheetReader::valuesAsWritten_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name"); // the record's first field
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    struct Case
    {
        QString name;
        SheetCell::Kind kind;
        QString text;
        double number;
    };
    // "ABCDEFGHIJ" repeated 1000 times gives 10000 characters.
    const QString ascii = QString(u"ABCDEFGHIJ"_s).repeated(1000);
    // 22 characters times 1500 is 33000; left(32767) cuts it to 32767, the most a cell holds.
    const QString korean = QString(u"가나다라마바사아자차 0123456789 "_s).repeated(1500).left(32767);
    using K = SheetCell::Kind;
    const QList<Case> cases{
        {u"긴 글 10000"_s, K::Text, ascii, 0},
        {u"긴 글 32767"_s, K::Text, korean, 0},
        {u"빈 글"_s, K::Empty, QString(), 0},
        {u"수식 숫자"_s, K::Number, u"6"_s, 6},
        {u"수식 빈 글"_s, K::Empty, QString(), 0},
        {u"수식 참"_s, K::Boolean, u"TRUE"_s, 1},
        {u"수식 오류"_s, K::Error, u"#DIV/0!"_s, 0},
        {u"오류 N/A"_s, K::Error, u"#N/A"_s, 0},
        {u"참"_s, K::Boolean, u"TRUE"_s, 1},
        {u"거짓"_s, K::Boolean, u"FALSE"_s, 0},
        {u"날짜 시각"_s, K::Date, u"2024-03-05 13:45:30"_s, 45356 + (13 * 3600 + 45 * 60 + 30) / 86400.0},
        // Serials before March 1900 are shown in the 1900 system's own calendar, which counts a
        // 29 February 1900 (LibreOffice's calendar does not: it stored 1900-02-27 as 59).
        {u"이른 날짜"_s, K::Date, u"1900-02-28"_s, 59},
        {u"1월 날짜"_s, K::Date, u"1900-01-16"_s, 16},
        {u"경과 시간"_s, K::Date, u"50:05:00"_s, 50 / 24.0 + 5 / 1440.0},
        {u"여러 숫자"_s, K::Number, u"1"_s, 1},
    };
    for (const QString& file : {u"sheets-values.xlsx"_s, u"sheets-values.xls"_s})
        for (const Case& c : cases)
            QTest::newRow(qPrintable(file.section(u'.', -1) + u' ' + c.name)) << file << c.name << int(c.kind) << c.text << c.number;
}

void TestSheetReader::valuesAsWritten()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(double, number);
    SheetReader xl;
    xl.open(dataFile(file));
    xl.openSheet(u"값$"_s);
    // The 사례 column names each case, and the search stops on the matching record or at the end.
    while (!xl.eof() && xl.text(u"사례"_s) != name)
        xl.next();
    QVERIFY(!xl.eof());
    const SheetCell cell = xl.fieldByName(u"값"_s).cell();
    QCOMPARE(int(cell.kind), kind);
    QCOMPARE(xl.text(u"값"_s), text);
    // Error cells must throw on number(). Text cells are not read as numbers. Every other kind,
    // empty included, must match within 1e-9.
    if (cell.kind == SheetCell::Kind::Error)
        QVERIFY_THROWS_EXCEPTION(tarn::Error, xl.number(u"값"_s));
    else if (cell.kind != SheetCell::Kind::Text)
        QVERIFY2(std::fabs(xl.number(u"값"_s) - number) < 1e-9, qPrintable(QString::number(xl.number(u"값"_s), 'g', 17)));
}

void TestSheetReader::xlsAndXlsxReadAlike_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("sample") << u"sheets-sample"_s;
    QTest::newRow("values") << u"sheets-values"_s;
    QTest::newRow("1904") << u"sheets-1904"_s;
}

void TestSheetReader::xlsAndXlsxReadAlike()
{
    // Every cell of every sheet, except the text formulas for which LibreOffice's .xls writer keeps no
    // result (the number 0 instead).
    QFETCH(QString, base);
    // Two readers stay open at once, one per format, and walk the same sheets in step.
    SheetReader a, b;
    a.open(dataFile(base + u".xlsx"_s));
    b.open(dataFile(base + u".xls"_s));
    QCOMPARE(b.sheetNames(), a.sheetNames());
    int textFormulas = 0;
    for (const QString& sheet : a.sheetNames()) {
        a.openSheet(sheet);
        b.openSheet(sheet);
        QCOMPARE(b.fieldNames(), a.fieldNames());
        QCOMPARE(b.recordCount(), a.recordCount());
        for (int r = 0; r < a.recordCount(); ++r) {
            for (int f = 0; f < a.fieldCount(); ++f) {
                const SheetCell &x = a.cell(r, f), &y = b.cell(r, f);
                const QString where = sheet + u' ' + b.location(r, f);
                // An .xlsx text cell against an .xls number 0 is the known text-formula gap. These
                // cells are counted instead of compared.
                if (x.kind == SheetCell::Kind::Text && y.kind == SheetCell::Kind::Number && y.number == 0) {
                    ++textFormulas;
                    continue;
                }
                QVERIFY2(x.kind == y.kind, qPrintable(where));
                QVERIFY2(x.text == y.text, qPrintable(where + u": "_s + x.text.left(40) + u" / "_s + y.text.left(40)));
                QVERIFY2(std::fabs(x.number - y.number) < 1e-9, qPrintable(where));
            }
        }
    }
    // Fixes how many cells were skipped for each fixture (2, 2, 0), so a real difference cannot
    // pass as a skipped one.
    QCOMPARE(textFormulas, base == u"sheets-sample"_s ? 2 : base == u"sheets-values"_s ? 2 : 0);
}

void TestSheetReader::readsAsLibreOfficeShows_data() { bothFormats(u"sheets-values"_s); }

void TestSheetReader::readsAsLibreOfficeShows()
{
    // Every cell of the sheet "값" as LibreOffice shows it (its csv export "as shown"), but for the known
    // differences: the days before March 1900 (LibreOffice's calendar has no 29 February 1900) and, in
    // the .xls, the text formulas, which LibreOffice computes again and whose result its .xls writer did
    // not store, and the boolean constants (BOOLERR records), which LibreOffice shows as 1 and 0 where
    // Excel shows TRUE and FALSE, as the .xlsx does.
    QFETCH(QString, file);
    // Without soffice there is nothing to compare against, so the test is skipped instead of
    // failed.
    if (tarn::test::sofficePath().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    QTemporaryDir out;
    QString error;
    // convertWithLibreOffice returns the CSV path, or an empty string with the reason in error.
    const QString csv = tarn::test::convertWithLibreOffice(dataFile(file), tarn::test::csvAsShownFilter(), out.path(), &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    const QList<QStringList> shown = tarn::test::readCsv(csv);
    SheetReader xl;
    xl.open(dataFile(file));
    xl.openSheet(u"값$"_s);
    // The CSV holds the title line plus at least one line per record.
    QVERIFY(shown.size() >= xl.recordCount() + 1);
    for (int f = 0; f < xl.fieldCount(); ++f)
        QCOMPARE(xl.fieldNames()[f].startsWith(u'F') ? QString() : xl.fieldNames()[f], shown[0].value(f));
    QStringList different;
    for (int r = 0; r < xl.recordCount(); ++r) {
        for (int f = 0; f < xl.fieldCount(); ++f) {
            // Every differing cell is collected as the case name (CSV column 0) and its location,
            // so the failure lists them all at once.
            if (xl.cell(r, f).toText() != shown[r + 1].value(f))
                different.append(shown[r + 1].value(0) + u' ' + xl.location(r, f));
        }
    }
    // Records 12 and 13 in column 1 are the two dates before March 1900.
    QStringList expected{u"이른 날짜 "_s + xl.location(12, 1), u"1월 날짜 "_s + xl.location(13, 1)};
    if (file.endsWith(u".xls"_s))
        expected = QStringList{u"수식 글 "_s + xl.location(4, 1), u"참 "_s + xl.location(9, 1), u"거짓 "_s + xl.location(10, 1),
                               expected[0], expected[1], u"수식 행 "_s + xl.location(16, 0)};
    // The lists are compared whole and in order. An extra difference or one that no longer shows
    // up both fail.
    QVERIFY2(different == expected, qPrintable(different.join(u" / ")));
}

void TestSheetReader::xlsRecordsOfOtherWriters()
{
    // What Excel writes and LibreOffice does not: error and boolean constants, a text formula with its
    // result in the STRING record after it, plain LABEL records, RK numbers in their four forms.
    using B = XlsBuilder;
    B b;
    // Shared strings 0 and 1 are the titles; string 2 is empty.
    b.globals = B::sst({u"항목"_s, u"값"_s, QString()});
    // The low two bits of an RK value are flags. 0x02 means a signed integer in the upper 30 bits,
    // and 0x01 means divide by 100. Without 0x02 the value is the top 32 bits of a double, so
    // (1234 << 2) | 0x03 gives 1234 / 100 = 12.34.
    const quint32 rkInt = (quint32(-12) << 2) | 0x02;           // integer -12
    const quint32 rkInt100 = (quint32(1234) << 2) | 0x03;       // 12.34
    const quint32 rkDouble = 0x3FF80000u;                         // 1.5, upper bits of the double
    const quint32 rkDouble100 = 0x40590000u | 0x01;               // 100 / 100
    // Row 0 holds the titles. Rows 1 to 3 pair a label with an error constant, a boolean and a
    // text formula. Row 4 holds an empty shared string in column 0 and one multiple-RK record: row
    // 4, first column 1, four (style, RK) pairs, last column 4.
    b.sheets.append({u"표"_s, 0,
                     B::record(0x00FD, B::cell(0, 0) + B::u32(0)) + B::record(0x00FD, B::cell(0, 1) + B::u32(1)) +
                         B::record(0x0204, B::cell(1, 0) + B::text(u"오류"_s)) + B::record(0x0205, B::cell(1, 1) + char(0x2A) + char(1)) +
                         B::record(0x0204, B::cell(2, 0) + B::text(u"참"_s)) + B::record(0x0205, B::cell(2, 1) + char(1) + char(0)) +
                         B::record(0x0204, B::cell(3, 0) + B::text(u"수식 글"_s)) +
                         B::record(0x0006, B::cell(3, 1) + QByteArray("\0\0\0\0\0\0\xFF\xFF", 8) + B::u16(0) + B::u32(0) + B::u16(0)) +
                         B::record(0x0207, B::text(u"계산된 글"_s)) +
                         B::record(0x00FD, B::cell(4, 0) + B::u32(2)) + // an empty shared string
                         B::record(0x00BD, B::u16(4) + B::u16(1) + B::u16(0) + B::u32(rkInt) + B::u16(0) + B::u32(rkInt100) +
                                               B::u16(0) + B::u32(rkDouble) + B::u16(0) + B::u32(rkDouble100) + B::u16(4))});
    // Chart and macro sheets carry no records; they exist only to be left out of the sheet list.
    b.sheets.append({u"차트"_s, 2, QByteArray()});
    b.sheets.append({u"매크로"_s, 1, QByteArray()});
    SheetReader xl;
    xl.open(b.write(tmpFile(u"other.xls"_s)));
    // Only kind 0 sheets count as tables.
    QCOMPARE(xl.sheetNames(), QStringList{u"표$"_s}); // chart and macro sheets are no tables
    xl.openSheet(u"표$"_s);
    // The multiple-RK record reaches column index 4, so five fields exist, and columns C to E have
    // no titles.
    QCOMPARE(xl.fieldNames(), (QStringList{u"항목"_s, u"값"_s, u"F3"_s, u"F4"_s, u"F5"_s}));
    // Rows 1 to 4 are the records.
    QCOMPARE(xl.recordCount(), 4);
    QCOMPARE(xl.fields(1).cell().kind, SheetCell::Kind::Error);
    // The error constant 0x2A reads as #N/A.
    QCOMPARE(xl.text(1), u"#N/A"_s);
    xl.next();
    QCOMPARE(xl.text(1), u"TRUE"_s);
    QCOMPARE(xl.number(1), 1.0);
    xl.next();
    QCOMPARE(xl.text(u"값"_s), u"계산된 글"_s);
    xl.next();
    // A shared string that is empty reads as null, like a missing cell.
    QVERIFY(xl.fields(0).isNull());
    QCOMPARE(xl.number(1), -12.0);
    QCOMPARE(xl.number(2), 12.34);
    QCOMPARE(xl.number(3), 1.5);
    // The double 100 divided by 100 is 1.
    QCOMPARE(xl.number(4), 1.0);
}

void TestSheetReader::xlsRefusedWithClearMessages_data()
{
    using B = XlsBuilder;
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QByteArray>("globals");
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<bool>("onOpen"); // refused when opened, else when the sheet is opened
    QTest::addColumn<QString>("messagePart");
    // A valid number cell (the double 1 at A1), used for rows whose fault lies elsewhere.
    const QByteArray cell = B::record(0x0203, B::cell(0, 0) + B::f64(1));
    // Old-format workbooks are refused on open, whether their stream is named Book or Workbook.
    QTest::newRow("Excel 95 stream") << 0x0500 << u"Book"_s << QByteArray() << cell << true << u"오래된 형식"_s;
    QTest::newRow("Excel 95 records") << 0x0500 << u"Workbook"_s << QByteArray() << cell << true << u"오래된 형식"_s;
    // A record in the globals marks the workbook as encrypted, and it is refused on open.
    QTest::newRow("encrypted") << 0x0600 << u"Workbook"_s << B::record(0x002F, B::u16(1) + QByteArray(52, '\x11')) << cell << true << u"암호"_s;
    QTest::newRow("no workbook stream") << 0x0600 << u"Other"_s << QByteArray() << cell << true << u"아닙니다"_s;
    // The damage is inside the sheet's records, so open succeeds and openSheet must fail.
    QTest::newRow("record beyond the stream") << 0x0600 << u"Workbook"_s << QByteArray() << QByteArray("\x03\x02\xFF\x00\x01", 5) << false << u"손상"_s;
    QTest::newRow("shared string missing") << 0x0600 << u"Workbook"_s << B::sst({u"하나"_s}) << B::record(0x00FD, B::cell(0, 0) + B::u32(1)) << false << u"손상"_s;
    QTest::newRow("cell record cut short") << 0x0600 << u"Workbook"_s << QByteArray() << B::record(0x0203, B::cell(0, 0) + QByteArray(3, '\0')) << false << u"손상"_s;
    // The shared string claims 500 characters, but only three bytes follow. The globals are read
    // on open, so the refusal comes then.
    QTest::newRow("string longer than its record") << 0x0600 << u"Workbook"_s << B::record(0x00FC, B::u32(1) + B::u32(1) + B::u16(500) + char(0) + "abc") << cell << true << u"손상"_s;
}

void TestSheetReader::xlsRefusedWithClearMessages()
{
    QFETCH(int, version);
    QFETCH(QString, stream);
    QFETCH(QByteArray, globals);
    QFETCH(QByteArray, sheet);
    QFETCH(bool, onOpen);
    QFETCH(QString, messagePart);
    XlsBuilder b;
    b.version = quint16(version);
    b.streamName = stream;
    b.globals = globals;
    // The builder writes the bare name; the reader lists and opens it as "Sheet1$".
    b.sheets.append({u"Sheet1"_s, 0, sheet});
    const QString file = b.write(tmpFile(u"refused.xls"_s));
    SheetReader xl;
    try {
        xl.open(file);
        // Reaching this line with onOpen set means the refusal came too late.
        QVERIFY2(!onOpen, "opened");
        xl.openSheet(u"Sheet1$"_s);
        QFAIL("sheet opened");
    } catch (const tarn::Error& e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        // The message must name the file with native separators.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(file)), qPrintable(e.message()));
    }
}

void TestSheetReader::clearErrorsNamingTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet"); // opened after the file when not empty
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("missing file") << u"no-such-file.xlsx"_s << QString() << u"찾을 수 없습니다"_s;
    QTest::newRow("text file") << u"sheets-not-a-workbook.xlsx"_s << QString() << u"아닙니다"_s;
    QTest::newRow("other zip package") << u"sheets-ods-renamed.xlsx"_s << QString() << u"아닙니다"_s;
    QTest::newRow("truncated xlsx") << u"sheets-damaged.xlsx"_s << QString() << u"손상"_s;
    QTest::newRow("truncated xls") << u"sheets-damaged.xls"_s << QString() << u"손상"_s;
    QTest::newRow("corrupt sheet data") << u"sheets-corrupt-entry.xlsx"_s << kBom << u"손상"_s;
    QTest::newRow("missing sheet xlsx") << u"sheets-sample.xlsx"_s << u"없는시트$"_s << u"없는시트"_s;
    QTest::newRow("missing sheet xls") << u"sheets-sample.xls"_s << u"Sheet1$"_s << u"Sheet1"_s;
    // An empty name uses the data directory itself: a folder where a workbook is expected reads as
    // "not found".
    QTest::newRow("folder") << QString() << QString() << u"찾을 수 없습니다"_s;
}

void TestSheetReader::clearErrorsNamingTheFile()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, messagePart);
    SheetReader xl;
    const QString path = file.isEmpty() ? QStringLiteral(TARN_TEST_DATA_DIR) : dataFile(file);
    try {
        xl.open(path);
        if (!sheet.isEmpty())
            xl.openSheet(sheet);
        QFAIL("no error");
    } catch (const tarn::Error& e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
    // After any failure no sheet is open and recordCount is 0, whichever step threw.
    QVERIFY(!xl.isSheetOpen());
    QCOMPARE(xl.recordCount(), 0);
}

void TestSheetReader::fieldLookupErrors()
{
    SheetReader xl;
    xl.open(dataFile(u"sheets-sample.xlsx"_s));
    // Only SELECT queries are accepted.
    QVERIFY_THROWS_EXCEPTION(tarn::Error, xl.openQuery(u"delete from [종합단가$]"_s));
    xl.openSheet(kBom);
    QCOMPARE(xl.fieldIndex(u"f2"_s), 1); // letter case aside, as the table readers did
    // The BOM has ten fields, so F26 is no field. fieldIndex gives -1, while fieldByName throws.
    QCOMPARE(xl.fieldIndex(u"F26"_s), -1);
    QVERIFY_THROWS_EXCEPTION(tarn::Error, xl.fieldByName(u"F26"_s));
    // Index 10 is one past the last field, and -1 is below the first; both throw.
    QVERIFY_THROWS_EXCEPTION(tarn::Error, xl.fields(10));
    QVERIFY_THROWS_EXCEPTION(tarn::Error, xl.fields(-1));
}

void TestSheetReader::reopenAndClose()
{
    SheetReader xl;
    xl.open(dataFile(u"sheets-sample.xlsx"_s));
    xl.openSheet(kBom);
    // Another workbook replaces the first; a failed open leaves nothing half open.
    xl.open(dataFile(u"sheets-1904.xlsx"_s));
    QCOMPARE(xl.sheetNames(), QStringList{u"입고$"_s});
    QVERIFY(!xl.isSheetOpen());
    // A failed open after a good one leaves the reader closed, with no sheet names, so openSheet
    // throws.
    QVERIFY_THROWS_EXCEPTION(tarn::Error, xl.open(dataFile(u"sheets-damaged.xlsx"_s)));
    QVERIFY(!xl.isOpen());
    QVERIFY(xl.sheetNames().isEmpty());
    QVERIFY_THROWS_EXCEPTION(tarn::Error, xl.openSheet(u"입고$"_s));
    xl.open(dataFile(u"sheets-sample.xls"_s));
    xl.openSheet(kPrices);
    // close() ends both the sheet and the workbook: eof() is true and no fields remain.
    xl.close();
    QVERIFY(!xl.isOpen());
    QVERIFY(xl.eof());
    QVERIFY(xl.fieldNames().isEmpty());
}

void TestSheetReader::dateFormatsRecognised_data()
{
    QTest::addColumn<int>("numFmtId");
    QTest::addColumn<QString>("code"); // empty: a built-in format
    QTest::addColumn<QString>("text"); // of the value 45356.5
    const QString dt = u"2024-03-05 12:00:00"_s;
    const QString num = u"45356.5"_s;
    QTest::newRow("built-in 14") << 14 << QString() << dt;
    QTest::newRow("built-in 22") << 22 << QString() << dt;
    QTest::newRow("built-in 47") << 47 << QString() << dt;
    QTest::newRow("built-in Korean 31") << 31 << QString() << dt;
    // Formats 0, 4 and 49 are not dates, so the raw number reads as "45356.5".
    QTest::newRow("built-in 0 General") << 0 << QString() << num;
    QTest::newRow("built-in 4 #,##0.00") << 4 << QString() << num;
    QTest::newRow("built-in 49 text") << 49 << QString() << num;
    QTest::newRow("yyyy/mm/dd") << 170 << u"yyyy/mm/dd"_s << dt;
    QTest::newRow("Korean locale date") << 171 << u"[$-412]yyyy\"년\" m\"월\" d\"일\""_s << dt;
    QTest::newRow("upper case") << 172 << u"YYYY-MM-DD"_s << dt;
    // A time-only format still reads as the full date and time; the format's own layout is not
    // applied.
    QTest::newRow("time with AM/PM") << 173 << u"h:mm AM/PM"_s << dt;
    QTest::newRow("General as custom") << 174 << u"General"_s << num;
    QTest::newRow("colour only") << 175 << u"[Red]#,##0.00"_s << num;
    // Letters in quotes or behind a backslash are literal text, not d or s date tokens.
    QTest::newRow("quoted letters") << 176 << u"0\" days\""_s << num;
    QTest::newRow("escaped letters") << 177 << u"0\\d\\s"_s << num;
    // _ and * take the next character literally, so "0_s" holds no seconds.
    QTest::newRow("padding and fill") << 178 << u"#,##0_);*-0_s"_s << num;
    QTest::newRow("scientific") << 179 << u"0.00E+00"_s << num;
    // A custom code registered under id 14 replaces the built-in date meaning of 14.
    QTest::newRow("custom overrides built-in id") << 14 << u"0.0"_s << num;
}

void TestSheetReader::dateFormatsRecognised()
{
    QFETCH(int, numFmtId);
    QFETCH(QString, code);
    QFETCH(QString, text);
    XlsxBuilder b;
    QMap<int, QString> custom;
    if (!code.isEmpty())
        custom.insert(numFmtId, code);
    // Style s="1" uses the format under test, and s="0" uses General.
    b.styles(custom, {0, numFmtId});
    b.sheetData(row(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>값</t></is></c>") +
                row(2, "<c r=\"A2\" s=\"1\"><v>45356.5</v></c>"));
    SheetReader xl;
    xl.open(b.write(tmpFile(u"fmt.xlsx"_s)));
    xl.openSheet(u"Sheet1$"_s);
    QCOMPARE(xl.text(u"값"_s), text);
    // number() returns the stored serial whatever the format.
    QCOMPARE(xl.number(u"값"_s), 45356.5);
}

void TestSheetReader::stringsAsExcelWritesThem()
{
    XlsxBuilder b;
    // Shared string 0 is plain; 1 is two rich runs plus a phonetic run; 2 holds _xHHHH_ escapes.
    b.strings({"<t>품목</t>",
               // Phonetic guides are no part of the text.
               "<r><t>東京</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> 지사</t></r><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/>",
               "<t>줄_x000D__x000A_바꿈 _x005F_x0041_</t>"});
    // Row 1 gives the titles: shared string 0, an inline string, and two inline runs joined as
    // "서식". D1 is missing, so the fourth field is F4.
    b.sheetData(row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>인라인</t></is></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><r><t>서</t></r><r><rPr><i/></rPr><t>식</t></r></is></c>") +
                row(2, "<c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>2</v></c><c r=\"C2\" t=\"e\"><v>#DIV/0!</v></c>"
                       "<c r=\"D2\" t=\"str\"><f>A2&amp;\"\"</f><v>계산된 글</v></c>") +
                row(3, "<c r=\"A3\" t=\"d\"><v>2024-03-05T06:00:00</v></c><c r=\"B3\" t=\"b\"><v>0</v></c>"
                       "<c r=\"C3\"><f>1/0</f></c><c r=\"D3\" t=\"inlineStr\"><is><t/></is></c>"));
    SheetReader xl;
    xl.open(b.write(tmpFile(u"strings.xlsx"_s)));
    // The name without $ also opens the sheet.
    xl.openSheet(u"Sheet1"_s);
    QCOMPARE(xl.fieldNames(), (QStringList{u"품목"_s, u"인라인"_s, u"서식"_s, u"F4"_s}));
    QCOMPARE(xl.text(0), u"東京 지사"_s);
    // _x000D__x000A_ decodes to CR LF, while _x005F_ stands for an underscore, so _x005F_x0041_
    // reads literally as "_x0041_".
    QCOMPARE(xl.text(1), u"줄\r\n바꿈 _x0041_"_s);
    QCOMPARE(xl.fields(2).cell().kind, SheetCell::Kind::Error);
    QCOMPARE(xl.text(2), u"#DIV/0!"_s);
    QVERIFY_THROWS_EXCEPTION(tarn::Error, xl.number(2));
    QCOMPARE(xl.text(3), u"계산된 글"_s);
    xl.next();
    QCOMPARE(xl.text(0), u"2024-03-05 06:00:00"_s);
    // 06:00 is a quarter of a day, so the serial is 45356.25.
    QCOMPARE(xl.number(0), 45356.25);
    QCOMPARE(xl.text(1), u"FALSE"_s);
    QCOMPARE(xl.number(1), 0.0);
    QVERIFY(xl.fields(2).isNull()); // a formula never computed has no value
    QVERIFY(xl.fields(3).isNull());
}

void TestSheetReader::missingReferencesAndOrder()
{
    XlsxBuilder b;
    // Rows and cells without references follow the one before; rows listed out of order land where
    // their numbers say; a repeated cell keeps its last value.
    b.sheetData("<row><c><v>1</v></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"
                "<row r=\"4\"><c r=\"B4\"><v>42</v></c></row>"
                "<row r=\"2\"><c r=\"C2\"><v>7</v></c><c r=\"A2\"><v>8</v></c><c r=\"C2\"><v>9</v></c></row>"
                "<row><c r=\"B\"><v>3</v></c></row>"
                "<row r=\"9\"/><row r=\"10\"><c r=\"A10\" s=\"0\"/></row>");
    SheetReader xl;
    xl.open(b.write(tmpFile(u"refs.xlsx"_s)));
    xl.openSheet(u"Sheet1"_s);
    // Row 1 has no r, so it is row 1, and its cells without r take A, B, then F after the explicit
    // E1. In row 2 the second C2 replaces the first. The row after row 2 has no r, so it is row 3,
    // and r="B" there means B3.
    QCOMPARE(xl.fieldNames(), (QStringList{u"1"_s, u"2"_s, u"F3"_s, u"F4"_s, u"5"_s, u"6"_s}));
    // Row 10's cell has a style but no value, so it does not make a record.
    QCOMPARE(xl.recordCount(), 3); // rows 2 to 4; the empty rows 9 and 10 are no records
    QCOMPARE(xl.text(0), u"8"_s);
    QCOMPARE(xl.text(2), u"9"_s);
    xl.next();
    QVERIFY(xl.fields(0).isNull());
    QCOMPARE(xl.text(1), u"3"_s);
    xl.next();
    QCOMPARE(xl.text(1), u"42"_s);
}

void TestSheetReader::xmlWrittenOtherWays_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<bool>("utf16");
    // The same table each time: A1..E1 titles, then one record.
    const QByteArray rows =
        "<!-- written by hand --><?some-tool hint?>"
        "<x:row r='1'><x:c r='A1' t='inlineStr'><x:is><x:t>접두사</x:t></x:is></x:c>"
        "<x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t><![CDATA[<꺾쇠> & 그림]]></x:t></x:is></x:c>"
        "<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t>A&amp;B &#44032;&#xAC01; &lt;x&gt;</x:t></x:is></x:c>"
        "<x:c r=\"D1\" t=\"inlineStr\"><x:is><x:t>줄1\r\n줄2\r끝</x:t></x:is></x:c>"
        "<x:c r = \"E1\" t=\"inlineStr\" ><x:is><x:t xml:space=\"preserve\"> 앞<!-- 주석 -->뒤 </x:t></x:is></x:c></x:row>"
        "<x:row r=\"2\"><x:c r=\"A2\"><x:v> 5 </x:v></x:c><x:c r=\"B2\" t=\"s\"><x:v>0</x:v></x:c></x:row>";
    const QByteArray doc = "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>" + rows +
                           "</x:sheetData></x:worksheet>";
    QTest::newRow("prefixed, UTF-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doc) << false;
    // A BOM and no encoding declaration still read as UTF-8.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>" + doc) << false;
    QTest::newRow("UTF-16") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + doc) << true;
}

void TestSheetReader::xmlWrittenOtherWays()
{
    QFETCH(QByteArray, sheet);
    QFETCH(bool, utf16);
    XlsxBuilder b;
    b.strings({"<t>공유</t>"});
    if (utf16) {
        // The document says UTF-16 but was built as UTF-8 text, so it is re-encoded as UTF-16LE
        // behind an FF FE byte order mark.
        const QString text = QString::fromUtf8(sheet);
        sheet = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    b.parts[u"xl/worksheets/sheet1.xml"_s] = sheet;
    SheetReader xl;
    xl.open(b.write(tmpFile(u"forms.xlsx"_s)));
    xl.openSheet(u"Sheet1"_s);
    // Each title shows one rule: prefixed names, CDATA, references, line-end normalisation, and
    // blanks kept under xml:space.
    QCOMPARE(xl.fieldNames(), (QStringList{u"접두사"_s, u"<꺾쇠> & 그림"_s, u"A&B 가각 <x>"_s, u"줄1\n줄2\n끝"_s, u" 앞뒤 "_s}));
    QCOMPARE(xl.recordCount(), 1);
    // " 5 " is read as the number 5, blanks around it ignored.
    QCOMPARE(xl.number(0), 5.0);
    QCOMPARE(xl.text(1), u"공유"_s);
}

void TestSheetReader::hostileWorkbooks_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("outcome"); // where it fails: 0 on open, 1 when the sheet is opened; 2 not at all
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // Entity a is 10 characters, and each next entity is ten references to the one before. So &j;
    // would expand to 10^10 characters; the part must be refused on open instead.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY " + QByteArray(1, char('a' + i)) + " \"" + QByteArray("&" + QByteArray(1, char('a' + i - 1)) + ";").repeated(10) + "\">";
    laughs += "]><sst " + ns + "><si><t>&j;</t></si></sst>";
    QTest::newRow("entity expansion") << u"xl/sharedStrings.xml"_s << laughs << 0;
    // The external entity must be refused on open.
    QTest::newRow("external entity") << u"xl/sharedStrings.xml"_s
                                     << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><sst " + ns +
                                                   "><si><t>&x;</t></si></sst>")
                                     << 0;
    // The default shared-string table is empty, so index 7 refers to nothing.
    QTest::newRow("string index out of range") << u"xl/worksheets/sheet1.xml"_s
                                               << QByteArray("<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row></sheetData></worksheet>")
                                               << 1;
    // Row 1048577 is one past the last sheet row, 1048576.
    QTest::newRow("row beyond the sheet") << u"xl/worksheets/sheet1.xml"_s
                                          << QByteArray("<worksheet " + ns + "><sheetData><row r=\"1048577\"><c><v>1</v></c></row></sheetData></worksheet>")
                                          << 1;
    // Column XFE is one past the last column, XFD.
    QTest::newRow("column beyond the sheet") << u"xl/worksheets/sheet1.xml"_s
                                             << QByteArray("<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData></worksheet>")
                                             << 1;
    QTest::newRow("unclosed elements") << u"xl/worksheets/sheet1.xml"_s
                                       << QByteArray("<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1")
                                       << 1;
    QTest::newRow("unknown entity") << u"xl/worksheets/sheet1.xml"_s
                                    << QByteArray("<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row></sheetData></worksheet>")
                                    << 1;
    QTest::newRow("mismatched tags") << u"xl/worksheets/sheet1.xml"_s
                                     << QByteArray("<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</c></v></row></sheetData></worksheet>")
                                     << 1;
    QTest::newRow("DTD in a sheet") << u"xl/worksheets/sheet1.xml"_s
                                    << QByteArray("<!DOCTYPE worksheet [<!ENTITY e \"x\">]><worksheet " + ns + "><sheetData/></worksheet>")
                                    << 1;
    QTest::newRow("other encoding") << u"xl/worksheets/sheet1.xml"_s
                                    << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-KR\"?><worksheet " + ns + "><sheetData/></worksheet>")
                                    << 1;
    // 200000 nested elements must be refused without deep recursion and within the time bound
    // below.
    QTest::newRow("deep nesting") << u"xl/worksheets/sheet1.xml"_s
                                  << QByteArray("<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\">" + QByteArray("<x>").repeated(200000) +
                                                QByteArray("</x>").repeated(200000) + "</c></row></sheetData></worksheet>")
                                  << 1;
    // The worksheet relationship points at the workbook part itself. Both steps succeed, and that
    // part has no sheetData, so the sheet has no records.
    QTest::newRow("relationship to itself") << u"xl/_rels/workbook.xml.rels"_s
                                            << QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"../xl/workbook.xml\"/>"
                                                          "</Relationships>")
                                            << 2;
    // The root relationship points outside the package, so no workbook is found on open.
    QTest::newRow("no workbook part") << u"_rels/.rels"_s
                                      << QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"../../nowhere.xml\"/>"
                                                    "</Relationships>")
                                      << 0;
}

void TestSheetReader::hostileWorkbooks()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, content);
    QFETCH(int, outcome);
    XlsxBuilder b;
    // A valid one-cell sheet, so each row changes only the part it names.
    b.sheetData(row(1, "<c r=\"A1\"><v>1</v></c>"));
    b.parts[part] = content;
    const QString file = b.write(tmpFile(u"hostile.xlsx"_s));
    SheetReader xl;
    QElapsedTimer timer;
    timer.start();
    try {
        xl.open(file);
        // outcome says how far the steps may go: past open only when it is 1 or more, past
        // openSheet only when it is 2.
        QVERIFY2(outcome > 0, "opened");
        xl.openSheet(u"Sheet1$"_s);
        QVERIFY2(outcome > 1, "sheet opened");
        QCOMPARE(xl.recordCount(), 0);
    } catch (const tarn::Error& e) {
        QVERIFY2(outcome < 2, qPrintable(e.message()));
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(file)), qPrintable(e.message()));
    }
    // Every case, refused or read, must finish within ten seconds.
    QVERIFY(timer.elapsed() < 10000);
}

void TestSheetReader::hugePartIsRefused()
{
    // A sheet that inflates beyond the part limit (a "zip bomb") is refused instead of filling memory.
    const QString path = tmpFile(u"huge.xlsx"_s);
    XlsxBuilder b;
    // Ensures parts holds no sheet1 entry, so write() adds that part only through the streamed
    // callback.
    b.parts.remove(u"xl/worksheets/sheet1.xml"_s);
    b.write(path, [](zipFile zip) {
        // Level 1 is enough: runs of spaces deflate to a small fraction.
        XlsxBuilder::startEntry(zip, u"xl/worksheets/sheet1.xml"_s, 1);
        const QByteArray head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        zipWriteInFileInZip(zip, head.constData(), unsigned(head.size()));
        const QByteArray blanks(1 << 20, ' ');
        // Writes 1 MiB pieces until their sum exceeds maxPartBytes; the loop ends only once
        // written is greater than the limit.
        for (qint64 written = 0; written <= tarn::sheetlimits::maxPartBytes; written += blanks.size())
            zipWriteInFileInZip(zip, blanks.constData(), unsigned(blanks.size()));
        zipCloseFileInZip(zip);
    });
    // The archive stays under 2 MiB, so the refusal must come from the inflated size, not from the
    // file size.
    QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
    SheetReader xl;
    // open succeeds because the sheet part is inflated only when the sheet is opened.
    xl.open(path);
    try {
        xl.openSheet(u"Sheet1$"_s);
        QFAIL("no error");
    } catch (const tarn::Error& e) {
        QVERIFY2(e.message().contains(u"너무 커서"_s), qPrintable(e.message()));
    }
}

void TestSheetReader::viewerOpensAReadOnlyCopy()
{
    // desktop.calls records each request made to the desktop, with what was asked and the path.
    tarn::test::RecordingDesktop desktop;
    const QString original = dataFile(u"sheets-sample.xlsx"_s);
    // openWorkbookReadOnly returns the path of the copy it asked the desktop to open.
    const QString copy = tarn::openWorkbookReadOnly(original);
    QCOMPARE(desktop.calls.size(), 1);
    QCOMPARE(desktop.calls[0].what, u"open"_s);
    QCOMPARE(desktop.calls[0].path, copy);
    QVERIFY(copy != original);
    // The copy keeps the workbook's file name but lives at another path.
    QCOMPARE(QFileInfo(copy).fileName(), u"sheets-sample.xlsx"_s);
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    QVERIFY(!(QFileInfo(copy).permissions() & writable));
    QFile a(original), c(copy);
    QVERIFY(a.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), a.readAll());
    // Opening it again gives a copy of its own: the first may still be open in the viewer.
    const QString second = tarn::openWorkbookReadOnly(original);
    QVERIFY(second != copy);
    // A missing workbook throws and makes no desktop call, so the count stays 2.
    QVERIFY_THROWS_EXCEPTION(tarn::Error, tarn::openWorkbookReadOnly(dataFile(u"no-such.xlsx"_s)));
    QCOMPARE(desktop.calls.size(), 2);
    for (const QString& p : {copy, second}) {
        // Write permission goes back to the owner before the folder holding each copy is removed.
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
        QDir(QFileInfo(p).absolutePath()).removeRecursively();
    }
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
