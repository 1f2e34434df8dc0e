// The scanner box on the stock worksheets of both windows, against the real server: what each kind of scanned text
// (our own labels, plain codes, ERP barcodes, distributors' 2D codes with and without separators, unknown codes,
// garbage) adds to the worksheet or says, that nothing is booked before "체크적용" and that it then books exactly
// what was scanned, the location labels, F2, and 50 scans typed at a scanner's pace.
#include "../board/BoardFixture.h"
#include "../product/ProductFixture.h"

#include "requests/StockPage.h"
#include "stock/ChipScanPage.h"
#include "stock/ScanBox.h"
#include "stock/ScanCode.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace tarn;
using namespace tarn::test;
using tarn::requests::StockPage;
using tarn::stock::ScanBox;

namespace {

// The ASCII record separator, group separator and end-of-transmission characters that frame the
// fields of the EIGP-114 codes in the rows below.
const QString kGS = QString(QChar(0x1D));
const QString kRS = QString(QChar(0x1E));
const QString kEOT = QString(QChar(0x04));

// The product window's stock-in worksheet with its scanner box.
struct ProductScan
{
    // All fields stay null when the window fails to open, which is why each test checks box before
    // scanning.
    TfProducts* w = nullptr;
    StockPage* page = nullptr;
    StringGrid* g = nullptr;
    ScanBox* box = nullptr;
    // Column indexes of the worksheet grid, taken from the page by openProductScan().
    requests::StockColumns c{};

    int row(const QString& code) const { return findRow(g, c.code, code); }
    double booked(const QString& code) const { return g->number(c.booked, row(code)); }
    // Grid row 0 is skipped, so a fresh worksheet counts 0. Only rows with a code count.
    int filledRows() const
    {
        int n = 0;
        for (int r = 1; r < g->rowCount(); ++r)
            n += g->cells(c.code, r).isEmpty() ? 0 : 1;
        return n;
    }
};

// Five items, with NUT-M3 at stock 0 and no location. The extra update gives BOLT-M3 the ERP
// barcode, so scanning 8801234567890 lands on BOLT-M3.
void seedItems(const ProductFixture& f)
{
    f.addItem({.code = "BOLT-M3", .name = "볼트", .size = "M3x10", .stock = 50.0, .location = "A-1"});
    f.addItem({.code = "NUT-M3", .name = "너트", .size = "M3", .stock = 0.0, .location = ""});
    f.addItem({.code = "CASE-01", .name = "케이스", .size = "ABS 흑색", .stock = 7.0, .location = "C-3"});
    f.addItem({.code = "LED-RED", .name = "LED 적색", .size = "3mm", .stock = 1000.0, .location = "D-1"});
    f.addItem({.code = "STM32F103C8T6", .name = "MCU", .size = "LQFP48", .stock = 12.0, .location = "D-2"});
    f.env.exec("UPDATE ECOUNTItem SET BAR_CODE = '8801234567890' WHERE PROD_CD = 'BOLT-M3'");
}

// stockIn picks the stock-in tab and page; false picks the stock-out ones. The scan box is looked
// up among the page's children.
ProductScan openProductScan(ProductFixture& f, bool stockIn = true)
{
    ProductScan s;
    s.w = f.open();
    if (!s.w)
        return s;
    s.w->ui()->PageControl1->setCurrentWidget(stockIn ? s.w->ui()->tabIpGo : s.w->ui()->tabCulGo);
    s.page = stockIn ? s.w->stockInPage() : s.w->stockOutPage();
    s.g = s.page->grid();
    s.box = s.page->findChild<ScanBox*>();
    s.c = s.page->columns();
    return s;
}

// Keys as a scanner types them; control characters (the separators of 2D codes) come as key events carrying them.
void typeKeys(QWidget* target, const QString& text)
{
    // Printable ASCII from 0x20 to 0x7E goes through keyClicks. Any other character, such as a
    // separator or Hangul, is sent as a press and release with Qt::Key_unknown that carries the
    // character as the event's text.
    for (QChar ch : text) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F) {
            QTest::keyClicks(target, QString(ch));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

// A scan as the scanner types it: the characters, then Enter.
void scan(ScanBox* box, const QString& text)
{
    QLineEdit* edit = box->edit();
    // Focus first, so the edit is the widget that receives the characters and the closing Enter.
    edit->setFocus();
    typeKeys(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

double itemStock(const ProductFixture& f, const QString& code)
{
    // A NULL BAL_QTY or a missing item reads as 0.
    return f.env.scalar("SELECT BAL_QTY FROM ECOUNTItem WHERE PROD_CD = ?", {code}).toDouble();
}

} // namespace

class TestScanning : public QObject
{
    Q_OBJECT
private slots:
    void labelPayloads_data();
    void labelPayloads();
    void scannedText_data();
    void scannedText();
    void scansAddUpAndApplyBooksThem();
    void locationLabelSetsTheLocation();
    void f2ReachesTheBox();
    void stockOutWorksheet();
    void boardScanPage();
    void fiftyScansAtScannerSpeed();
};

// A row with an empty code stands for a location label. The payloads show the format: "TARN:P:"
// then the code, then "|L:" and the bin if there is one. '|' and '%' in the code, and the Hangul,
// come out as percent escapes, while the space stays literal.
void TestScanning::labelPayloads_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("payload");
    QTest::newRow("part") << "RES-0001" << "" << "TARN:P:RES-0001";
    QTest::newRow("bin") << "RES-0001" << "A-01" << "TARN:P:RES-0001|L:A-01";
    QTest::newRow("korean bin") << "볼트" << "창고2" << "TARN:P:%EB%B3%BC%ED%8A%B8|L:%EC%B0%BD%EA%B3%A02";
    QTest::newRow("separator and percent in code") << "A|B%C" << "" << "TARN:P:A%7CB%25C";
    QTest::newRow("location only") << "" << "선반 1" << "TARN:L:%EC%84%A0%EB%B0%98 1";
}

void TestScanning::labelPayloads()
{
    QFETCH(QString, code);
    QFETCH(QString, location);
    QFETCH(QString, payload);
    // The payload must hold printable ASCII only and must round-trip through parseOwnLabel() to
    // the same code and location; an empty code comes back as empty.
    const QString made = code.isEmpty() ? stock::locationLabelPayload(location) : stock::partLabelPayload(code, location);
    QCOMPARE(made, payload);
    for (QChar ch : made)
        QVERIFY2(ch.unicode() >= 0x20 && ch.unicode() < 0x7F, "a scanner types printable ASCII only");
    const std::optional<stock::OwnLabel> back = stock::parseOwnLabel(made);
    QVERIFY(back);
    QCOMPARE(back->code, code);
    QCOMPARE(back->location, location);
}

void TestScanning::scannedText_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("code");       // the row it lands on; empty: a miss
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("message");    // the start of the status line on a miss

    QTest::newRow("own label") << "TARN:P:BOLT-M3" << "BOLT-M3" << 1.0 << "";
    QTest::newRow("own bin label") << "TARN:P:CASE-01|L:B-07" << "CASE-01" << 1.0 << "";
    QTest::newRow("own label, caps lock") << "tarn:p:NUT-M3" << "NUT-M3" << 1.0 << "";
    QTest::newRow("item code, no stock") << "NUT-M3" << "NUT-M3" << 1.0 << "";
    QTest::newRow("item code with blanks") << "  LED-RED " << "LED-RED" << 1.0 << "";
    QTest::newRow("ERP barcode") << "8801234567890" << "BOLT-M3" << 1.0 << "";
    QTest::newRow("EIGP-114 control characters")
        << "[)>" + kRS + "06" + kGS + "PLED-RED" + kGS + "1PLTST-C190" + kGS + "Q250" + kGS + "1TLOT42" + kGS +
               "9D2301" + kRS + kEOT
        << "LED-RED" << 250.0 << "";
    QTest::newRow("EIGP-114 {GS} stand-ins, maker's number")
        << "[)>{RS}06{GS}1PSTM32F103C8T6{GS}Q10{GS}1T123{RS}{EOT}" << "STM32F103C8T6" << 10.0 << "";
    QTest::newRow("EIGP-114 control pictures")
        << "[)>\u241E06\u241DPNUT-M3\u241DQ40\u241E\u2404" << "NUT-M3" << 40.0 << "";
    QTest::newRow("EIGP-114 run together") << "[)>06PLED-RED1PLTST-C190Q1001TLOT429D2301" << "LED-RED" << 100.0 << "";
    QTest::newRow("EIGP-114 run together, maker's number, 11Z after Q")
        << "[)>06P497-6063-ND1PSTM32F103C8T6K1K7654321Q5011ZPICK" << "STM32F103C8T6" << 50.0 << "";
    QTest::newRow("EIGP-114 without quantity") << "[)>" + kRS + "06" + kGS + "PCASE-01" + kRS + kEOT << "CASE-01"
                                               << 1.0 << "";
    QTest::newRow("unknown code") << "XYZ-999" << "" << 0.0 << "등록되지 않은 코드: XYZ-999";
    QTest::newRow("unknown own label") << "TARN:P:GONE-1" << "" << 0.0 << "등록되지 않은 코드: TARN:P:GONE-1";
    QTest::newRow("garbage") << "@@##!!%%" << "" << 0.0 << "등록되지 않은 코드: @@##!!%%";
    QTest::newRow("EIGP-114 of no part") << "[)>" + kRS + "06" + kGS + "PNOPE" + kGS + "Q5" + kRS + kEOT << ""
                                         << 0.0 << "등록되지 않은 코드: [)>\u241E06\u241DPNOPE\u241DQ5";
    QTest::newRow("EIGP-114 unreadable quantity") << "[)>" + kRS + "06" + kGS + "PNUT-M3" + kGS + "Q1.5E" + kRS + kEOT
                                                  << "" << 0.0 << "수량을 읽을 수 없는 코드: ";
    QTest::newRow("a code's prefix is no code") << "LED-RE" << "" << 0.0 << "등록되지 않은 코드: LED-RE";
}

void TestScanning::scannedText()
{
    QFETCH(QString, scanned);
    QFETCH(QString, code);
    QFETCH(double, quantity);
    QFETCH(QString, message);

    ProductFixture f;
    seedItems(f);
    ProductScan s = openProductScan(f);
    QVERIFY(s.box);
    // Snapshot of the log count, so the test can show that a scan alone books nothing.
    const int logs = f.logCount();

    scan(s.box, scanned);

    QLineEdit* edit = s.box->edit();
    QVERIFY(edit->hasFocus());
    if (code.isEmpty()) {
        QVERIFY(s.box->lastWasMiss());
        QVERIFY2(s.box->statusText().startsWith(message), qPrintable(s.box->statusText()));
        // On a miss the status line is red and the worksheet stays empty.
        QVERIFY(s.box->statusLabel()->styleSheet().contains("#C00000"));
        QCOMPARE(s.filledRows(), 0);
        // The text stays, selected: the next scan replaces it.
        QVERIFY(!edit->text().isEmpty());
        QCOMPARE(edit->selectedText(), edit->text());
    } else {
        QVERIFY2(!s.box->lastWasMiss(), qPrintable(s.box->statusText()));
        QCOMPARE(s.filledRows(), 1);
        const int r = s.row(code);
        QVERIFY(r > 0);
        QCOMPARE(s.booked(code), quantity);
        QVERIFY(s.g->getCheckBoxState(0, r));
        // The row books from the stored stock: 최종수량 = stock + quantity.
        QCOMPARE(s.g->number(s.c.result, r), itemStock(f, code) + quantity);
        const QString status = s.box->statusText();
        QVERIFY2(status.contains(code), qPrintable(status));
        QVERIFY2(status.contains(s.g->cells(s.c.name, r)), qPrintable(status));
        QVERIFY2(status.contains("재고 "), qPrintable(status));
        QVERIFY(edit->text().isEmpty());
    }
    // Nothing is booked before "체크적용".
    QCOMPARE(f.logCount(), logs);
    QCOMPARE(f.env.dialogs.shown().size(), 0);
}

void TestScanning::scansAddUpAndApplyBooksThem()
{
    ProductFixture f;
    seedItems(f);
    ProductScan s = openProductScan(f);
    QVERIFY(s.box);
    // Code, own label and ERP barcode all land on the BOLT-M3 row and add up to 3. LED-RED gets
    // 250 from the EIGP-114 code plus 1 from its plain code, which makes 251.
    scan(s.box, "BOLT-M3");
    scan(s.box, "TARN:P:BOLT-M3");
    scan(s.box, "8801234567890");
    scan(s.box, "[)>" + kRS + "06" + kGS + "PLED-RED" + kGS + "Q250" + kRS + kEOT);
    scan(s.box, "XYZ-999");   // a miss in between changes nothing
    scan(s.box, "LED-RED");
    QCOMPARE(s.filledRows(), 2);
    QCOMPARE(s.booked("BOLT-M3"), 3.0);
    QCOMPARE(s.booked("LED-RED"), 251.0);
    QCOMPARE(itemStock(f, "BOLT-M3"), 50.0);

    // Another user books 5 bolts out meanwhile: the scan's movement goes onto the stored stock.
    f.env.exec("UPDATE ECOUNTItem SET BAL_QTY = 45 WHERE PROD_CD = 'BOLT-M3'");
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(s.page->findChild<QAbstractButton*>("btnIpGoCheckApply"), Qt::LeftButton);
    // Applying adds the scanned 3 to the stored 45 rather than to the 50 the row showed: 45 + 3 =
    // 48. NUT-M3 was never scanned and stays 0.
    QCOMPARE(itemStock(f, "BOLT-M3"), 48.0);
    QCOMPARE(itemStock(f, "LED-RED"), 1251.0);
    QCOMPARE(itemStock(f, "NUT-M3"), 0.0);
}

void TestScanning::locationLabelSetsTheLocation()
{
    ProductFixture f;
    seedItems(f);
    ProductScan s = openProductScan(f);
    QVERIFY(s.box);
    scan(s.box, "NUT-M3");
    QCOMPARE(s.g->cells(s.c.location, s.row("NUT-M3")), "");
    // A location label adds no row; it only sets the box's location for the scans that follow,
    // including rescans of rows already there.
    scan(s.box, stock::locationLabelPayload("창고2-선반"));
    QVERIFY(!s.box->lastWasMiss());
    QCOMPARE(s.box->location(), "창고2-선반");
    QCOMPARE(s.filledRows(), 1);
    scan(s.box, "BOLT-M3");
    scan(s.box, "NUT-M3");
    QCOMPARE(s.g->cells(s.c.location, s.row("BOLT-M3")), "창고2-선반");
    QCOMPARE(s.g->cells(s.c.location, s.row("NUT-M3")), "창고2-선반");
    QVERIFY(s.box->statusText().contains("위치 창고2-선반"));
    // A bin label carries its own location.
    scan(s.box, stock::partLabelPayload("CASE-01", "B-07"));
    QCOMPARE(s.box->location(), "B-07");
    QCOMPARE(s.g->cells(s.c.location, s.row("CASE-01")), "B-07");
    QTest::mouseClick(s.box->findChild<QAbstractButton*>("btnScanLocationClear"), Qt::LeftButton);
    QCOMPARE(s.box->location(), "");
    // The location is shown, never written: only the stock is booked.
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(s.page->findChild<QAbstractButton*>("btnIpGoCheckApply"), Qt::LeftButton);
    // The stored location of BOLT-M3 stays A-1 after applying, while its stock goes from 50 to 51
    // for the one scan.
    QCOMPARE(f.env.scalar("SELECT CHANGGO FROM ECOUNTItem WHERE PROD_CD = 'BOLT-M3'").toString(), "A-1");
    QCOMPARE(itemStock(f, "BOLT-M3"), 51.0);
}

void TestScanning::f2ReachesTheBox()
{
    ProductFixture f;
    seedItems(f);
    ProductScan s = openProductScan(f);
    QVERIFY(s.box);
    s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.w));
    s.g->setFocus();
    QVERIFY(s.g->hasFocus());
    // F2 pressed on the grid must move the focus into the scan box.
    QTest::keyClick(s.g, Qt::Key_F2);
    QVERIFY(s.box->edit()->hasFocus());
    // A scan typed into the box as keys, control separators included, arrives whole.
    QTest::keyClicks(QApplication::focusWidget(), "[)>");
    // Ctrl+^ types the record separator and Ctrl+] the group separator, and the box shows them as
    // control pictures, as the comparison below expects.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_AsciiCircum, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "06");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "PNUT-M3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Q7");
    QCOMPARE(s.box->edit()->text(), "[)>\u241E06\u241DPNUT-M3\u241DQ7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter books the Q field, 7, on the NUT-M3 row.
    QCOMPARE(s.booked("NUT-M3"), 7.0);
}

void TestScanning::stockOutWorksheet()
{
    ProductFixture f;
    seedItems(f);
    ProductScan s = openProductScan(f, false);
    QVERIFY(s.box);
    scan(s.box, "CASE-01");
    scan(s.box, "CASE-01");
    const int r = s.row("CASE-01");
    QCOMPARE(s.booked("CASE-01"), 2.0);
    // On the stock-out worksheet the result subtracts: 7 - 2 = 5, and applying stores that 5.
    QCOMPARE(s.g->number(s.c.result, r), 5.0);
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(s.page->findChild<QAbstractButton*>("btnChulGoCheckApply"), Qt::LeftButton);
    QCOMPARE(itemStock(f, "CASE-01"), 5.0);
    // A booked quantity the user overwrote with a word is not added to: the row is named, nothing changes.
    scan(s.box, "BOLT-M3");
    typeIntoCell(s.g, s.c.booked, s.row("BOLT-M3"), "many");
    scan(s.box, "BOLT-M3");
    QVERIFY(s.box->lastWasMiss());
    QVERIFY2(s.box->statusText().contains("숫자가 아닙니다"), qPrintable(s.box->statusText()));
    QCOMPARE(s.g->cells(s.c.booked, s.row("BOLT-M3")), "many");
}

void TestScanning::boardScanPage()
{
    BoardFixture f;
    f.addChip({.code = "RES-0001", .name = "칩저항", .spec = "10K", .price = 1.5, .stock = 100.0});
    f.addChip({.code = "LM358DR", .name = "OP-AMP", .spec = "SOIC-8", .price = 80.0, .stock = 0.0});
    TfPBA* w = f.open();
    QVERIFY(w);
    QWidget* tab = w->findChild<QWidget*>("tabScan");
    QVERIFY(tab);
    // The chip window's scan tab has its own grids and button names, so the window's own stock-in
    // controls keep unique names and stay hidden.
    QCOMPARE(w->ui()->PageControl1->tabText(w->ui()->PageControl1->indexOf(tab)), "재고 스캔");
    w->ui()->PageControl1->setCurrentWidget(tab);
    auto* page = qobject_cast<stock::ChipScanPage*>(w->scanPage());
    QVERIFY(page);
    // The window's own stock tabs stay as they were: hidden content, and the names of their controls are theirs.
    QVERIFY(!w->stockInPage()->isVisible());
    QCOMPARE(w->findChildren<QAbstractButton*>("btnIpGoCheckApply").size(), 1);
    QCOMPARE(w->findChildren<StringGrid*>("astgIpGo").size(), 1);
    QVERIFY(page->stockInPage()->findChild<StringGrid*>("astgScanIpGo"));
    QVERIFY(page->stockInPage()->isVisible());

    ScanBox* box = page->scanBox();
    scan(box, "RES-0001");
    scan(box, "[)>" + kRS + "06" + kGS + "1PLM358DR" + kGS + "Q2500" + kRS + kEOT);
    // RES-0001 gets 1 from its plain code plus 4 from the run-together EIGP-114 code, making 5.
    // LM358DR is found through its 1P field with Q2500.
    scan(box, "[)>06PRES-0001Q49D2301");
    StringGrid* in = page->stockInPage()->grid();
    const requests::StockColumns c = page->stockInPage()->columns();
    QCOMPARE(in->number(c.booked, findRow(in, c.code, "RES-0001")), 5.0);
    QCOMPARE(in->number(c.booked, findRow(in, c.code, "LM358DR")), 2500.0);
    // ERP barcodes are items' only: a chip code is looked up among chips.
    scan(box, "8801234567890");
    QVERIFY(box->lastWasMiss());

    QTest::mouseClick(page->findChild<QRadioButton*>("rdbScanOut"), Qt::LeftButton);
    QVERIFY(page->stockOutPage()->isVisible());
    scan(box, "TARN:P:RES-0001");
    StringGrid* out = page->stockOutPage()->grid();
    QCOMPARE(out->number(c.booked, findRow(out, c.code, "RES-0001")), 1.0);
    // Switching the radio to stock-out leaves the stock-in rows in place.
    QCOMPARE(findRow(in, c.code, "RES-0001") > 0, true);

    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(page->stockOutPage()->findChild<QAbstractButton*>("btnScanChulGoCheckApply"), Qt::LeftButton);
    // Stock-out books 100 - 1 = 99. Stock-in then adds the 5 to make 104, and LM358DR goes from 0
    // to 2500.
    QCOMPARE(f.env.scalar("SELECT pbaStock2 FROM PBAChip WHERE pbaCode = 'RES-0001'").toDouble(), 99.0);
    QTest::mouseClick(page->findChild<QRadioButton*>("rdbScanIn"), Qt::LeftButton);
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(page->stockInPage()->findChild<QAbstractButton*>("btnScanIpGoCheckApply"), Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT pbaStock2 FROM PBAChip WHERE pbaCode = 'RES-0001'").toDouble(), 104.0);
    QCOMPARE(f.env.scalar("SELECT pbaStock2 FROM PBAChip WHERE pbaCode = 'LM358DR'").toDouble(), 2500.0);
}

void TestScanning::fiftyScansAtScannerSpeed()
{
    ProductFixture f;
    seedItems(f);
    ProductScan s = openProductScan(f);
    QVERIFY(s.box);
    s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.w));
    s.box->edit()->setFocus();

    // A scanner's keys, queued into whichever widget has the focus, 2 ms apart, while each Enter is worked on.
    const QStringList codes = {"BOLT-M3", "TARN:P:NUT-M3", "8801234567890", "LED-RED", "TARN:P:CASE-01|L:B-07"};
    // Fifty scans cycle through the five codes, 10 each. The code and the barcode both land on
    // BOLT-M3, giving 20, and the bin label lands on CASE-01.
    QString keys;
    for (int i = 0; i < 50; ++i)
        keys += codes[i % codes.size()] + u'\r';
    int at = 0;
    QTimer typist;
    connect(&typist, &QTimer::timeout, this, [&] {
        if (at >= keys.size()) {
            typist.stop();
            return;
        }
        // With no focus widget this tick posts nothing and does not advance at, so the character
        // is retried on the next tick.
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        const QChar ch = keys.at(at++);
        // A letter's key is its uppercase code point, which equals its Qt::Key value, and '\r'
        // becomes Return.
        const int key = ch == u'\r' ? int(Qt::Key_Return) : int(ch.toUpper().unicode());
        const QString text = ch == u'\r' ? QString("\r") : QString(ch);
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    });
    typist.start(2);
    // First wait until every key has been posted, then until the last Enter has cleared the edit.
    QTRY_VERIFY_WITH_TIMEOUT(at >= keys.size(), 20000);
    QTRY_VERIFY(s.box->edit()->text().isEmpty());
    QCOMPARE(s.booked("BOLT-M3"), 20.0);   // its code and its barcode
    QCOMPARE(s.booked("NUT-M3"), 10.0);
    QCOMPARE(s.booked("LED-RED"), 10.0);
    QCOMPARE(s.booked("CASE-01"), 10.0);
    QVERIFY(!s.box->lastWasMiss());

    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(s.page->findChild<QAbstractButton*>("btnIpGoCheckApply"), Qt::LeftButton);
    const double total = itemStock(f, "BOLT-M3") + itemStock(f, "NUT-M3") + itemStock(f, "LED-RED") +
                         itemStock(f, "CASE-01");
    // The stored stocks 50 + 0 + 1000 + 7 plus the 50 scanned units.
    QCOMPARE(total, 50.0 + 0 + 1000 + 7 + 50);
}

QTEST_MAIN(TestScanning)
#include "test_scanning.moc"
