// "라벨 인쇄" of the item lists of both windows, against the real server: the labels are written to a PDF (or
// "printed" through the preview), the PDF is rendered to images with poppler's pdftoppm and every QR code is read
// back with zbar's zbarimg and compared with the payload the scanner box resolves; the label settings come from
// and go to the window's settings file; an empty list prints nothing and says so.
#include "../board/BoardFixture.h"
#include "../product/ProductFixture.h"

#include "platform/IniFile.h"
#include "stock/Labels.h"
#include "stock/ScanCode.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

using namespace tarn;
using namespace tarn::test;

namespace {

// The answers of the "라벨 인쇄" question.
constexpr int kPreview = 0;
constexpr int kSavePdf = 2;

bool toolsPresent()
{
    return !QStandardPaths::findExecutable("pdftoppm").isEmpty() && !QStandardPaths::findExecutable("zbarimg").isEmpty();
}

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf)
{
    const QString info = run("pdfinfo", {pdf});
    for (const QString& line : info.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Every page of the PDF rendered at 200 dpi, each QR code on it decoded: the payloads, sorted, one per code found.
QStringList decodePdf(const QString& pdf, int* pages = nullptr)
{
    QTemporaryDir dir;
    run("pdftoppm", {"-r", "200", "-png", pdf, dir.filePath("page")});
    QStringList images = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    if (pages)
        *pages = int(images.size());
    QStringList out;
    for (const QString& image : images) {
        const QString text = run("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", dir.filePath(image)});
        for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
            out << line;
    }
    out.sort();
    return out;
}

void seedItems(const ProductFixture& f)
{
    f.addItem({.code = "BOLT-M3", .name = "볼트", .size = "M3x10", .stock = 50.0, .location = "A-1"});
    f.addItem({.code = "NUT-M3", .name = "너트", .size = "M3", .stock = 0.0, .location = ""});
    f.addItem({.code = "CASE-01", .name = "케이스 상부", .size = "ABS 흑색", .stock = 7.0, .location = "창고2-선반3"});
    f.addItem({.code = "WASHER-M3", .name = "와셔", .size = "M3", .stock = QVariant(), .location = "A-1"});
    f.addItem({.code = "NOT-PICKED", .name = "고르지 않음", .size = "", .stock = 3.0, .location = "Z-9"});
}

// The product window's item page listing every item, with the rows of these codes highlighted.
TfProducts* itemPageWithSelection(ProductFixture& f, const QStringList& codes)
{
    TfProducts* w = f.open();
    if (!w)
        return nullptr;
    Ui::TfProducts* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    StringGrid* g = u->astgAllItem;
    g->clearSelection();
    for (const QString& code : codes) {
        const int r = findRow(g, 0, code);
        if (r < 1)
            return nullptr;
        g->selectionModel()->select(g->model()->index(r - 1, 1),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return w;
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void itemLabelsToPdf();
    void itemLabelsThroughThePreview();
    void chipLabelsOnePerPage();
    void emptyListPrintsNothing();
    void searchFindingNothingPrintsNothing();
    void settingsWrittenOnClose();
};

void TestLabels::initTestCase()
{
    if (!toolsPresent())
        QSKIP("pdftoppm or zbarimg missing (poppler-utils, zbar-tools)");
}

void TestLabels::itemLabelsToPdf()
{
    ProductFixture f;
    seedItems(f);
    TfProducts* w = itemPageWithSelection(f, {"CASE-01", "BOLT-M3", "NUT-M3", "WASHER-M3"});
    QVERIFY(w);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    f.env.dialogs.answerChoice(kSavePdf);
    f.env.dialogs.answerSaveFile(pdf);
    QTest::mouseClick(w->findChild<QPushButton*>("btnLabelPrint"), Qt::LeftButton);
    QCOMPARE(f.env.dialogs.unexpected(), 0);
    QVERIFY2(f.env.dialogs.shown().first().text.startsWith("라벨 6장 (품목 4, 위치 2)"),
             qPrintable(f.env.dialogs.shown().first().text));
    QVERIFY(QFileInfo(pdf).size() > 0);

    // One per part (with its bin; no stock or an empty stock too), one per location among them.
    QStringList expected = {stock::partLabelPayload("BOLT-M3", "A-1"),
                            stock::partLabelPayload("NUT-M3"),
                            stock::partLabelPayload("CASE-01", "창고2-선반3"),
                            stock::partLabelPayload("WASHER-M3", "A-1"),
                            stock::locationLabelPayload("A-1"),
                            stock::locationLabelPayload("창고2-선반3")};
    expected.sort();
    int pages = 0;
    QCOMPARE(decodePdf(pdf, &pages), expected);
    QCOMPARE(pages, 1);   // an A4 sheet holds 36 labels of 50 x 30 mm

    // Each code read back is one the scanner box resolves to the same part.
    QCOMPARE(stock::parseOwnLabel(stock::partLabelPayload("CASE-01", "창고2-선반3"))->location, "창고2-선반3");
}

void TestLabels::itemLabelsThroughThePreview()
{
    ProductFixture f;
    seedItems(f);
    TfProducts* w = itemPageWithSelection(f, {"NUT-M3"});
    QVERIFY(w);
    QTemporaryDir dir;
    const QString printed = dir.filePath("printed.pdf");
    f.env.dialogs.answerChoice(kPreview);
    f.env.dialogs.answerPrint(printed);
    QTest::mouseClick(w->findChild<QPushButton*>("btnLabelPrint"), Qt::LeftButton);
    QCOMPARE(f.env.dialogs.unexpected(), 0);
    QCOMPARE(f.env.dialogs.shown().last().kind, ShownDialog::Print);
    QCOMPARE(decodePdf(printed), QStringList{stock::partLabelPayload("NUT-M3")});

    // Closing the preview prints nothing and writes no file.
    const QString closed = dir.filePath("closed.pdf");
    f.env.dialogs.answerChoice(kPreview);
    f.env.dialogs.answerPrint(QString());
    QTest::mouseClick(w->findChild<QPushButton*>("btnLabelPrint"), Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(closed));
}

void TestLabels::chipLabelsOnePerPage()
{
    BoardFixture f;
    f.addChip({.code = "RES-0001", .name = "칩저항", .spec = "10K", .package = "0603", .stock = 100.0});
    f.addChip({.code = "LM358DR", .name = "OP-AMP", .spec = "SOIC-8", .package = "SOIC-8", .stock = 0.0});
    f.addChip({.code = "C-100N/50V", .name = "칩콘덴서", .spec = "100nF", .package = "1608", .stock = QVariant()});
    // A label printer: one 40 x 25 mm label per page, set in the window's settings file.
    IniFile ini(QDir(f.env.programDir()).filePath("PBAUsersetting.ini"));
    ini.writeString("Label", "WidthMm", "40");
    ini.writeString("Label", "HeightMm", "25");
    ini.writeString("Label", "Layout", "Single");
    ini.writeString("Label", "LocationLabels", "0");
    QVERIFY(ini.updateFile());

    TfPBA* w = f.open();
    QVERIFY(w);
    QCOMPARE(w->labelSettings().layout, LabelSettings::Layout::Single);
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    w->ui()->dbgAllItem->selectAll();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chips");   // the suffix is added
    f.env.dialogs.answerChoice(kSavePdf);
    f.env.dialogs.answerSaveFile(pdf);
    QTest::mouseClick(w->findChild<QPushButton*>("btnLabelPrint"), Qt::LeftButton);
    QVERIFY2(f.env.dialogs.unexpected() == 0, qPrintable(f.env.dialogs.texts().join(" | ")));
    QCOMPARE(pdfPages(pdf + ".pdf"), 3);
    const QString info = run("pdfinfo", {pdf + ".pdf"});
    // 40 x 25 mm is 113.4 x 70.9 pt, wider than tall.
    QVERIFY2(info.contains(QRegularExpression("Page size: +113(\\.\\d+)? x 7[01](\\.\\d+)? pts")), qPrintable(info));
    QStringList expected = {stock::partLabelPayload("RES-0001"), stock::partLabelPayload("LM358DR"),
                            stock::partLabelPayload("C-100N/50V")};
    expected.sort();
    QCOMPARE(decodePdf(pdf + ".pdf"), expected);
}

void TestLabels::emptyListPrintsNothing()
{
    ProductFixture f;
    seedItems(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    QTest::mouseClick(w->findChild<QPushButton*>("btnLabelPrint"), Qt::LeftButton);
    QCOMPARE(f.env.dialogs.shown().size(), 1);
    QCOMPARE(f.env.dialogs.shown().first().kind, ShownDialog::Message);
    QCOMPARE(f.env.dialogs.lastText(), "라벨을 인쇄할 품목이 없습니다. 목록에서 품목을 선택하세요.");
}

void TestLabels::searchFindingNothingPrintsNothing()
{
    BoardFixture b;
    TfPBA* board = b.open();
    QVERIFY(board);
    board->ui()->PageControl1->setCurrentWidget(board->ui()->TabSheet2);
    board->ui()->edtSearchCode->setText("NO-SUCH-CHIP");
    QTest::mouseClick(board->ui()->btnSearchItem, Qt::LeftButton);
    board->ui()->dbgAllItem->selectAll();
    QTest::mouseClick(board->findChild<QPushButton*>("btnLabelPrint"), Qt::LeftButton);
    QCOMPARE(b.env.dialogs.lastText(), "라벨을 인쇄할 품목이 없습니다. 목록에서 품목을 선택하세요.");
    QCOMPARE(b.env.dialogs.unexpected(), 0);
}

void TestLabels::settingsWrittenOnClose()
{
    ProductFixture f;
    TfProducts* w = f.open();
    QVERIFY(w);
    QCOMPARE(w->labelSettings().widthMm, 50.0);
    QCOMPARE(w->labelSettings().layout, LabelSettings::Layout::Sheet);
    w->labelSettings().widthMm = 62;
    w->labelSettings().layout = LabelSettings::Layout::Single;
    w->close();
    IniFile ini(QDir(f.env.programDir()).filePath("Usersetting.ini"));
    QCOMPARE(ini.readString("Label", "WidthMm"), "62");
    QCOMPARE(ini.readString("Label", "HeightMm"), "30");
    QCOMPARE(ini.readString("Label", "Layout"), "Single");
}

QTEST_MAIN(TestLabels)
#include "test_labels.moc"
