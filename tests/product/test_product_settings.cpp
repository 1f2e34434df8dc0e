// The product window's files: its settings file "Usersetting.ini" (defaults, written on close and read by the next
// window, values that are not numbers), the two "엑셀저장" exports read back with LibreOffice, and the manual and
// stock-overview buttons, which hand a file to the desktop.
#include "LibreOffice.h"
#include "ProductFixture.h"

#include "platform/IniFile.h"

#include <QFile>
#include <QHeaderView>
#include <QSpinBox>
#include <QSplitter>

using namespace tarn;
using namespace tarn::test;

namespace {

void click(const QWidget* w, const char* name)
{
    // Finds the button by object name. On failure QVERIFY2 returns only from this helper; the test
    // is marked failed, but the caller goes on.
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The settings file sits in the program folder of the test environment, and a fresh fixture starts
// without it.
QString iniPath(const ProductFixture& f) { return f.env.programDir() + "/Usersetting.ini"; }

void seed(ProductFixture& f)
{
    f.addItem({.code = "BOLT-01", .name = "볼트", .inPrice = "1200", .stock = 1500.0});
    // CASE-01's name holds double quotes and its size holds a comma and a percent sign, so the CSV
    // read-back has to unquote them correctly.
    f.addItem({.code = "CASE-01", .name = "케이스 \"흑색\"", .size = "ABS, 100%", .inPrice = "0.5", .stock = 3.0});
    f.addProduct("P-100", "정수기 A", 10, 3, 5000);
    f.addLine("P-100", "정수기 A", "BOLT-01", 4, "앞판");
    f.addLine("P-100", "정수기 A", "CASE-01", 1.5);
}

// The queued answer makes the save dialog return a known path. Each failure returns an empty list
// after a warning, so the caller's row-count check fails with that warning in the log.
QList<QStringList> exportAndReadBack(ProductFixture& f, QWidget* window, const char* button, const QString& name)
{
    const QString file = f.env.programDir() + "/" + name;
    f.env.dialogs.answerSaveFile(file);
    click(window, button);
    if (!QFile::exists(file)) {
        qWarning() << "no file written" << f.env.dialogs.texts();
        return {};
    }
    QString error;
    // The CSV goes into a "csv" folder under the program folder, and an empty result path means
    // the conversion failed.
    const QString csv = convertWithLibreOffice(file, csvAsShownFilter(), f.env.programDir() + "/csv", &error);
    if (csv.isEmpty()) {
        qWarning() << error;
        return {};
    }
    return readCsv(csv);
}

} // namespace

class TestProductSettings : public QObject
{
    Q_OBJECT
private slots:
    void firstStartGivesTheDefaults();
    void closeWritesAndTheNextWindowReads();
    void valuesThatAreNotNumbers();
    void bomExportLeavesOutTheTypeColumn();
    void itemExportOfBothLayouts();
    void manualButton();
    void stockOverview_data();
    void stockOverview();
};

void TestProductSettings::firstStartGivesTheDefaults()
{
    ProductFixture f;
    QVERIFY(!QFile::exists(iniPath(f)));
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    // The window is maximised by the platform after it is shown; the panel width is checked once that has settled.
    QTRY_COMPARE(u->Panel23->width(), 250);
    QCOMPARE(u->aseFontSize->value(), 7);
    QCOMPARE(u->aseRowHeight->value(), 19);
    QVERIFY(bomUi(w)->edtStockExcelPath->text().isEmpty());
    // Every column of both grids starts at the default width of 100.
    for (const StringGrid* g : {bomUi(w)->astgProducts, bomUi(w)->stgBOM2})
        for (int c = 0; c < g->colCount(); ++c)
            QCOMPARE(g->colWidth(c), 100);
    QCOMPARE(bomUi(w)->stgBOM2->fontSize(), 7);
    QCOMPARE(bomUi(w)->stgBOM2->defaultRowHeight(), 19);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestProductSettings::closeWritesAndTheNextWindowReads()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    bomUi(w)->stgBOM2->horizontalHeader()->resizeSection(3, 240);
    bomUi(w)->astgProducts->setColWidth(11, 55);
    // The second pane takes whatever is left after the first 300 and the handle, so the sizes add
    // up to the splitter's width.
    u->Splitter1->setSizes({300, u->Splitter1->width() - 300 - u->Splitter1->handleWidth()});
    u->aseFontSize->setValue(10);
    u->aseRowHeight->setValue(24);
    // The path holds a space, Hangul and single quotes, and must come back verbatim.
    const QString stockBook = f.env.programDir() + "/재고 현황 '2026'.xlsx";
    bomUi(w)->edtStockExcelPath->setText(stockBook);
    w->close();
    QVERIFY(!w->isVisible());

    {
        // The scope releases the IniFile before the next window reads the same file.
        const IniFile ini(iniPath(f));
        QCOMPARE(ini.readString("ItemList", "Splitter1"), QString("300"));
        QCOMPARE(ini.readString("stgBOM2", "3"), QString("240"));
        QCOMPARE(ini.keys("stgBOM2").size(), 13);
        QCOMPARE(ini.keys("astgProducts").size(), 12);
        QCOMPARE(ini.readString("astgProducts", "11"), QString("55"));
        QCOMPARE(ini.readString("Font", "aseFontSize"), QString("10"));
        QCOMPARE(ini.readString("Font", "aseRowHeight"), QString("24"));
        QCOMPARE(ini.readString("ExcelPath", "edtStockExcelPath"), stockBook);
        for (const char* grid : {"astgSearch", "astgAllItem"})
            QVERIFY2(!ini.keys(grid).isEmpty(), grid);
    }

    TfProducts* next = f.open();
    QVERIFY(next && next != w);
    // The stored Splitter1 value of 300 comes back as Panel23's width.
    QTRY_COMPARE(next->ui()->Panel23->width(), 300);
    QCOMPARE(next->ui()->aseFontSize->value(), 10);
    QCOMPARE(next->ui()->aseRowHeight->value(), 24);
    QCOMPARE(bomUi(next)->stgBOM2->fontSize(), 10);
    QCOMPARE(bomUi(next)->astgProducts->colWidth(11), 55);
    QCOMPARE(bomUi(next)->edtStockExcelPath->text(), stockBook);
    // A loaded BOM keeps the width the user gave its column.
    selectEntries(next->ui()->lsbProductBOM, {"[P-100] 정수기 A"});
    // Header, two lines and totals. The BOM load keeps the stored width of 240 instead of
    // resetting the column.
    QCOMPARE(bomUi(next)->stgBOM2->rowCount(), 4);
    QCOMPARE(bomUi(next)->stgBOM2->colWidth(3), 240);
}

void TestProductSettings::valuesThatAreNotNumbers()
{
    ProductFixture f;
    {
        IniFile ini(iniPath(f));
        ini.writeString("ItemList", "Splitter1", "넓게");
        ini.writeString("stgBOM2", "0", "narrow");
        ini.writeString("stgBOM2", "1", "64");
        ini.writeString("Font", "aseFontSize", "big");
        // updateFile puts the values on disk before the window opens.
        QVERIFY(ini.updateFile());
    }
    TfProducts* w = f.open();
    QVERIFY(w);
    // Each unreadable value falls back to its own default (250, 100, 7), while the numeric "64" in
    // the same section is still applied.
    QTRY_COMPARE(w->ui()->Panel23->width(), 250);
    QCOMPARE(bomUi(w)->stgBOM2->colWidth(0), 100);
    QCOMPARE(bomUi(w)->stgBOM2->colWidth(1), 64);
    QCOMPARE(w->ui()->aseFontSize->value(), 7);
}

void TestProductSettings::bomExportLeavesOutTheTypeColumn()
{
    // These export tests skip rather than fail where LibreOffice is absent.
    if (sofficePath().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    selectEntries(w->ui()->lsbProductBOM, {"[P-100] 정수기 A"});
    const QList<QStringList> rows = exportAndReadBack(f, w, "btnBOMtoExcel", "BOM 정수기.xlsx");
    // Header, two lines and the totals row.
    QCOMPARE(rows.size(), 4);
    const QStringList header = rows.at(0);
    QVERIFY2(!header.contains("Type"), qPrintable(header.join('|')));
    QCOMPARE(header.mid(0, 4), (QStringList{"NO", "Code", "품목명", "규격"}));
    // Returns an empty list when no row has the code, so value() yields empty strings instead of
    // going out of range.
    const auto line = [&](const QString& code) {
        for (const QStringList& r : rows)
            if (r.value(1) == code)
                return r;
        return QStringList();
    };
    const QStringList bolt = line("BOLT-01");
    const QStringList box = line("CASE-01");
    QCOMPARE(bolt.value(6), QString("4"));
    // "1,500" matches BOLT-01's seeded stock, and "4,800" is 4 × 1,200.
    QCOMPARE(bolt.value(7), QString("1,500"));
    QCOMPARE(bolt.value(8), QString("1,200"));
    QCOMPARE(bolt.value(9), QString("4,800"));
    QCOMPARE(box.value(2), QString("케이스 \"흑색\""));
    QCOMPARE(box.value(3), QString("ABS, 100%"));
    QCOMPARE(box.value(6), QString("1.5"));
    QCOMPARE(rows.at(3).value(1), QString("재고금액"));
}

void TestProductSettings::itemExportOfBothLayouts()
{
    if (sofficePath().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);

    // The item search fills header plus two items; the CSV has the same three rows.
    click(w, "btnSearchItem");
    QCOMPARE(u->astgAllItem->rowCount(), 3);
    QList<QStringList> rows = exportAndReadBack(f, w, "btnItemListExcelSave", "품목.xlsx");
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).mid(0, 3), (QStringList{"Code", "품목명", "규격"}));
    QCOMPARE(rows.at(1).mid(0, 2), (QStringList{"BOLT-01", "볼트"}));
    QCOMPARE(rows.at(2).value(1), QString("케이스 \"흑색\""));

    // The product search switches the grid to the product layout: header plus P-100.
    click(w, "btnProductsSearch");
    QCOMPARE(u->astgAllItem->rowCount(), 2);
    rows = exportAndReadBack(f, w, "btnItemListExcelSave", "제품.xlsx");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(8), QString("재고합"));
    QCOMPARE(rows.at(1).value(2), QString("P-100"));
    QCOMPARE(rows.at(1).value(3), QString("정수기 A"));
    QCOMPARE(rows.at(1).value(8), QString("13"));
}

void TestProductSettings::manualButton()
{
    ProductFixture f;
    TfProducts* w = f.open();
    QVERIFY(w);
    const QString manual = f.env.programDir() + "/TARNERP_설명서.pptx";

    // Without the file, the button shows one message naming the path and opens nothing.
    click(w, "btnManual");
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY2(f.env.dialogs.messages().first().contains(manual), qPrintable(f.env.dialogs.messages().first()));
    QVERIFY(f.env.desktop.calls.isEmpty());

    // A few bytes are enough for the button to hand the file to the desktop.
    QFile file(manual);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("pptx");
    file.close();
    f.env.dialogs.clear();
    click(w, "btnManual");
    QVERIFY(f.env.dialogs.shown().isEmpty());
    QCOMPARE(f.env.desktop.calls.size(), 1);
    QCOMPARE(f.env.desktop.calls.first().what, QString("open"));
    QCOMPARE(f.env.desktop.calls.first().path, manual);
}

void TestProductSettings::stockOverview_data()
{
    QTest::addColumn<QString>("path");   // relative to the program folder; "-" leaves the box empty
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty box") << "-" << false << "파일 위치를 지정하세요.";
    QTest::newRow("missing file") << "없는 재고.xlsx" << false << "파일이 없습니다.";
    // "." names the program folder itself: it exists but is a folder, and it gets the same message
    // as a missing file.
    QTest::newRow("a folder") << "." << false << "파일이 없습니다.";
    QTest::newRow("opened") << "재고 현황.xlsx" << true << "";
}

void TestProductSettings::stockOverview()
{
    QFETCH(QString, path);
    QFETCH(bool, create);
    QFETCH(QString, message);
    ProductFixture f;
    TfProducts* w = f.open();
    QVERIFY(w);
    // "-" leaves full empty, so the box is cleared.
    const QString full = path == "-" ? QString() : f.env.programDir() + "/" + path;
    if (create) {
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    bomUi(w)->edtStockExcelPath->setText(full);
    click(w, "btnExcelStockOpen");
    if (message.isEmpty()) {
        QVERIFY(f.env.dialogs.shown().isEmpty());
        QCOMPARE(f.env.desktop.calls.size(), 1);
        QCOMPARE(f.env.desktop.calls.first().path, full);
        // The workbook itself is left as it was.
        QFile file(full);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("x"));
    } else {
        QCOMPARE(f.env.dialogs.messages(), QStringList{message});
        QVERIFY(f.env.desktop.calls.isEmpty());
    }
    // On every path, no override cursor may remain after the click.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestProductSettings)
#include "test_product_settings.moc"

