// Scanner and label figures, run by hand (Release build) against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   scan_bench SOCKET [schema]
// Generates 20,000 chips and 20,000 ERP items (each with a barcode) in a fresh schema (default "scan_bench") and
// times, on the stock-in worksheets with their scanner boxes:
//   a scan resolved and shown, from Enter, for each kind of code (chip code, own label, a distributor's code with
//   and without separators, ERP barcode), the median of 30 scans each          goal < 100 ms (the slowest kind)
//   50 scans typed at a scanner's pace (2 ms per character, queued into the focused widget while each Enter is
//   worked on), then "체크적용": characters lost and booked pieces − 50           goal 0 and 0
//   1,000 chip labels on A4 sheets to a PDF file                                goal < 5 s
#include "BenchKit.h"
#include "Figure.h"
#include "data/DataModule.h"
#include "data/Session.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "requests/StockPage.h"
#include "stock/Labels.h"
#include "stock/ScanBox.h"
#include "stock/ScanCode.h"
#include "stock/StockScan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

using namespace tarn;
using namespace tarn::bench;
using namespace Qt::StringLiterals;

namespace {

// Number of chips and of ERP items generated; every scan and label index is taken modulo this, so
// each looked-up code exists.
constexpr int kParts = 20000;
// Scans per kind of code; each kind reports the median of these.
constexpr int kScans = 30;
constexpr int kLabels = 1000;

// Zero-padded to five digits, e.g. chipCode(42) gives "MPN-00042-X", so every code up to 19999 has
// the same width.
QString chipCode(int i)
{
    return u"MPN-%1-X"_s.arg(i, 5, 10, QLatin1Char('0'));
}
QString itemCode(int i)
{
    return u"ITEM-%1"_s.arg(i, 5, 10, QLatin1Char('0'));
}
// Thirteen characters: "880" and the index padded to ten digits, e.g. barcode(42) gives
// "8800000000042".
QString barcode(int i)
{
    return u"880%1"_s.arg(i, 10, 10, QLatin1Char('0'));
}

// Both inserts run inside one transaction and are committed together at the end.
void generate(QSqlDatabase& db)
{
    run(db, u"START TRANSACTION"_s);
    // Chip rows are derived from the index, e.g. i = 5000 gives spec "300K", vender2 1 and stock
    // 2000.
    insertRows(db,
               u"INSERT INTO PBAChip (pbaType,pbaName,pbaSpec,pbaPackage,pbaCode,pbaManufacture,pbaVender2,pbaStock2) "
               u"VALUES "_s,
               kParts, [](int i) {
                   return u"('SMD','칩저항','%1K','0603','%2','YAGEO',%3,%4)"_s.arg(i % 470)
                       .arg(chipCode(i))
                       .arg(1 + i % 50)
                       .arg(i % 3000);
               });
    // Each ERP item carries barcode(i), which the ERP-barcode scans later resolve against.
    insertRows(db,
               u"INSERT INTO ECOUNTItem (PROD_CD,PROD_DES,SIZE_DES,CONT2,UNIT,IN_PRICE,BAL_QTY,CHANGGO,BAR_CODE) "
               u"VALUES "_s,
               kParts, [](int i) {
                   return u"('%1','부품 %2','규격 %3','거래처','EA','100',%4,'A-%5','%6')"_s.arg(itemCode(i))
                       .arg(i)
                       .arg(i % 97)
                       .arg(i % 5000)
                       .arg(i % 40)
                       .arg(barcode(i));
               });
    run(db, u"COMMIT"_s);
}

// One scan as the box receives it: the text, then Enter; timed until the worksheet is shown.
double timedScan(stock::ScanBox* box, const QString& text)
{
    // The text is set before the timer starts, so only resolution and showing are timed, not
    // typing.
    box->edit()->setText(text);
    return timeIt([&] { box->scanEntered(); });
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"scan_bench"_s;
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    // From here on dialogs go to the bench's own handler, which is set before any page is built so
    // that none of them waits on a user.
    bench::YesDialogs dialogs;
    Dialogs::setHandler(&dialogs);
    {
        QSqlDatabase admin = connectRoot(u"bench-admin"_s, socket);
        // A fresh schema on each run, so the stock sums below start from the generated values.
        recreateSchema(admin, schemaName);
        generate(admin);
        run(admin, u"ANALYZE TABLE PBAChip, ECOUNTItem"_s);
    }
    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;
    session::ExtenalIP = u"198.51.100.7"_s;
    session::InternalIP = u"10.0.0.7"_s;

    QWidget window;
    window.resize(1400, 800);
    auto* column = new QVBoxLayout(&window);
    // Both pages receive the address of the same flag.
    bool sortFlag = false;
    auto* chips = new requests::StockPage(requests::Host::Board, requests::Movement::In, &sortFlag, {}, &window);
    chips->show();
    auto* items = new requests::StockPage(requests::Host::Product, requests::Movement::In, &sortFlag, {}, &window);
    column->addWidget(chips);
    column->addWidget(items);
    // The chip page's box resolves against the chip catalogue and the product page's box against
    // the ERP items.
    stock::ScanBox* chipBox = stock::attachScanBox(chips, stock::Catalogue::Chips);
    stock::ScanBox* itemBox = stock::attachScanBox(items, stock::Catalogue::Items);
    window.show();
    window.activateWindow();
    // Lets layout and the first showing finish before any scan is timed.
    QCoreApplication::processEvents();

    // 1. one scan, resolved and shown, by kind of code
    struct Kind
    {
        const char* what;
        stock::ScanBox* box;
        std::function<QString(int)> text;
    };
    // Group separator, record separator and end-of-transmission characters used to build the
    // separated EIGP-114 payloads.
    const QString gs = QString(QChar(0x1D)), rs = QString(QChar(0x1E)), eot = QString(QChar(0x04));
    // The multipliers spread the 30 scans over the table, e.g. i = 2 picks chip 1222 rather than
    // chip 2; the unknown code times the miss path.
    const std::vector<Kind> kinds = {
        {"chip code", chipBox, [](int i) { return chipCode(i * 611 % kParts); }},
        {"own label", chipBox, [](int i) { return stock::partLabelPayload(chipCode(i * 379 % kParts), u"A-01"_s); }},
        {"EIGP-114 with separators", chipBox,
         [&](int i) {
             return u"[)>"_s + rs + u"06"_s + gs + u"PXX"_s + QString::number(i) + gs + u"1P"_s +
                    chipCode(i * 457 % kParts) + gs + u"Q100"_s + gs + u"1TLOT1"_s + rs + eot;
         }},
        {"EIGP-114 run together", chipBox,
         [](int i) { return u"[)>06P"_s + chipCode(i * 733 % kParts) + u"1PABCQ2501T77"_s; }},
        {"ERP barcode (20,000 items)", itemBox, [](int i) { return barcode(i * 811 % kParts); }},
        {"unknown code", chipBox, [](int i) { return u"NOPE-"_s + QString::number(i); }},
    };
    // Holds the largest median over all kinds, so the 100 ms goal applies to the worst kind,
    // unknown codes included.
    double slowest = 0;
    for (const Kind& k : kinds) {
        std::vector<double> times;
        for (int i = 0; i < kScans; ++i)
            times.push_back(timedScan(k.box, k.text(i)));
        const double m = median(times);
        slowest = std::max(slowest, m);
        std::printf("scan, %-28s median %6.1f ms, max %6.1f ms  (goal < 100)\n", k.what, m,
                    *std::max_element(times.begin(), times.end()));
    }
    figure("scan resolved and shown, 20,000 chips (slowest kind)", slowest, "ms", "<", 100);

    // 2. 50 scans at a scanner's pace into an empty worksheet, then "체크적용"
    chips->btnAllClearClick();
    // Uses its own named connection "bench-check", which the later sum reopens by name.
    const double stockBefore = [&] {
        QSqlDatabase db = connectRoot(u"bench-check"_s, socket, schemaName);
        QSqlQuery q(db);
        q.exec(u"SELECT SUM(pbaStock2) FROM PBAChip"_s);
        q.next();
        return q.value(0).toDouble();
    }();
    QString keys;
    QStringList scanned;
    for (int i = 0; i < 50; ++i) {
        // Odd scans send an own-label payload and even scans a bare chip code, e.g. i = 1 gives
        // the label of chip 97 and i = 2 gives chip 262.
        const QString code = i % 2 ? stock::partLabelPayload(chipCode(i * 97 % kParts)) : chipCode(i * 131 % kParts);
        scanned << code;
        // The carriage return ends each scan; the typist turns it into a Return key.
        keys += code + u'\r';
    }
    chipBox->edit()->setFocus();
    QCoreApplication::processEvents();
    int at = 0;
    int misrouted = 0;
    // Every 2 ms tick posts one character's press and release to whichever widget has focus; focus
    // elsewhere is counted as misrouted but still receives the key, and the edit is used only when
    // nothing has focus.
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (at >= keys.size()) {
            typist.stop();
            return;
        }
        QWidget* target = QApplication::focusWidget();
        if (target != chipBox->edit())
            ++misrouted;
        if (!target)
            target = chipBox->edit();
        const QChar ch = keys.at(at++);
        // Letters go out as upper-case key codes while the event text keeps the character as
        // typed.
        const int key = ch == u'\r' ? int(Qt::Key_Return) : int(ch.toUpper().unicode());
        const QString text = ch == u'\r' ? u"\r"_s : QString(ch);
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    });
    QElapsedTimer typing;
    typing.start();
    typist.start(2);
    // Short event-loop passes, capped at 60 s overall, let the timer keep queuing characters while
    // an Enter is being worked on.
    while (typist.isActive() && typing.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Delivers the events posted by the last tick.
    QCoreApplication::processEvents();
    StringGrid* g = chips->grid();
    const requests::StockColumns c = chips->columns();
    double booked = 0;
    int rows = 0;
    // Row 0 is the header; rows with an empty code cell are not counted.
    for (int r = 1; r < g->rowCount(); ++r)
        if (!g->cells(c.code, r).isEmpty()) {
            booked += g->number(c.booked, r);
            ++rows;
        }
    chips->btnCheckApplyClick();
    const double stockAfter = [&] {
        QSqlDatabase db = QSqlDatabase::database(u"bench-check"_s);
        QSqlQuery q(db);
        q.exec(u"SELECT SUM(pbaStock2) FROM PBAChip"_s);
        q.next();
        return q.value(0).toDouble();
    }();
    // Characters lost are the keys that went to another widget plus any text left unentered in the
    // box.
    const int lostCharacters = misrouted + (chipBox->edit()->text().isEmpty() ? 0 : int(chipBox->edit()->text().size()));
    std::printf("50 scans at 2 ms a key (%lld keys in %.1f s): %d rows, %g pieces on the worksheet, %g booked, "
                "status \"%s\"\n",
                qint64(keys.size()), typing.elapsed() / 1000.0, rows, booked, stockAfter - stockBefore,
                qPrintable(chipBox->statusText()));
    figure("50 scans at scanner speed: characters lost", lostCharacters, "keys", "<=", 0);
    // The summed stock must have risen by exactly 50, one piece per scan; any difference either
    // way fails.
    figure("50 scans at scanner speed: |booked - 50|", std::abs(stockAfter - stockBefore - 50), "pieces", "<=", 0);

    // 3. 1,000 labels to PDF, from the codes to the file
    QStringList codes;
    // Since 17 × 999 < 20000, the modulo never wraps, so the 1,000 codes are distinct: 0, 17, …
    // 16983.
    for (int i = 0; i < kLabels; ++i)
        codes << chipCode(i * 17 % kParts);
    const QString pdf = home.filePath(u"labels.pdf"_s);
    std::vector<double> label;
    // Each run resolves the codes and writes the file, so the median covers both lookup and
    // rendering.
    for (int run = 0; run < 3; ++run)
        label.push_back(timeIt([&] {
            const std::vector<stock::PartRecord> parts = stock::ScanResolver(stock::Catalogue::Chips).partsByCode(codes);
            // A failed write aborts the bench instead of reporting a time.
            if (!stock::writeLabelsPdf(pdf, stock::partLabels(parts, true), LabelSettings()))
                qFatal("cannot write %s", qPrintable(pdf));
        }));
    std::printf("%d labels to PDF (A4 sheets): median %.0f ms, %lld KB  (goal < 5000)\n", kLabels, median(label),
                QFileInfo(pdf).size() / 1024);
    // Converted to seconds to match the 5 s goal.
    figure("1,000 labels to PDF", median(label) / 1000.0, "s", "<", 5);
    return 0;
}
