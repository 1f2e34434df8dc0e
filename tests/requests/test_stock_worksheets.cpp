// The stock-in and stock-out worksheets " 입고작업" / "출고작업" against the real server: rows from the summed BOMs,
// from the search panel and from typed codes, the in/out arithmetic, set entry, clearing, removing ticked rows,
// writing the stock with its change-log rows (computed from the stored stock, also when another connection booked
// meanwhile), bad input, values behind the shown texts through a sort, and the export read back.
#include "RequestFixture.h"

#include "LibreOffice.h"
#include "grid/GridConventions.h"
#include "platform/Formats.h"
#include "requests/StockPage.h"

#include "data/DataModule.h"
#include "data/Query.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace tarn;
using namespace tarn::test;
using tarn::requests::Movement;
using tarn::requests::StockPage;

namespace {

// One worksheet page of an open window, with the names of its controls.
struct Sheet
{
    // Fixture the sheet was opened on. The helper methods below do not use it.
    BoardFixture* f = nullptr;
    QWidget* w = nullptr;
    StockPage* page = nullptr;
    StringGrid* g = nullptr;
    // Chooses which set of controls is used: the button and set-box prefix, the check-all button,
    // and the grid name in boardSheet.
    Movement movement = Movement::In;
    // Column indexes taken from the page once it is open. row(), cell() and book() go through
    // them, so they are only meaningful after boardSheet has filled them.
    requests::StockColumns c{};

    // The worksheet's buttons and set box are named "btn" or "edt", then this prefix, then a
    // suffix. For example, "CheckApply" gives "btnIpGoCheckApply" on the in-tab and
    // "btnChulGoCheckApply" on the out-tab.
    QString prefix() const { return movement == Movement::In ? "IpGo" : "ChulGo"; }
    void press(const QString& what) const
    {
        // A missing button records a failure that names the suffix, and returns before any click.
        auto* b = w->findChild<QAbstractButton*>("btn" + prefix() + what);
        QVERIFY2(b, qPrintable(what));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QLineEdit* setEdit() const { return w->findChild<QLineEdit*>("edt" + prefix() + "SetQtn"); }
    QAbstractButton* toggle() const
    {
        // The check-all button has different names on the two tabs; they are used as they stand.
        return w->findChild<QAbstractButton*>(movement == Movement::In ? "btnIpGoUnCheck" : "btnChulGoCheck");
    }
    // Looks the row up by its text in the code column. cell() and book() build on this, so the
    // code must already be on the sheet.
    int row(const QString& code) const { return findRow(g, c.code, code); }
    QString cell(int col, const QString& code) const { return g->cells(col, row(code)); }
    // Types into the booked-quantity cell as a user would, so the page's own entry handling runs:
    // the result, the amount and the tick in column 0 all follow from it.
    void book(const QString& code, const QString& quantity) const { typeIntoCell(g, c.booked, row(code), quantity); }
};

// The board window's worksheet. Its page is kept hidden in the window; the tests show it to drive it as a user
// would if it were visible.
Sheet boardSheet(BoardFixture& f, Movement movement)
{
    // A sheet left with null w and g means the window did not open. Every test checks s.g before
    // going on.
    Sheet s;
    s.f = &f;
    s.movement = movement;
    TfPBA* w = f.open();
    if (!w)
        return s;
    s.w = w;
    Ui::TfPBA* u = w->ui();
    // The tab is selected first, so the page and grid fetched below belong to the visible tab.
    u->PageControl1->setCurrentWidget(movement == Movement::In ? u->tabIpGo : u->tabCulGo);
    s.page = movement == Movement::In ? w->stockInPage() : w->stockOutPage();
    s.page->show();
    s.g = named<StringGrid>(s.page, movement == Movement::In ? "astgIpGo" : "astgChulGo");
    // Column indexes are read from the page after it is shown. Every later lookup through s.c uses
    // them.
    s.c = s.page->columns();
    return s;
}

double boardStock(const BoardFixture& f, const QString& code)
{
    return f.env.scalar("SELECT pbaStock2 FROM PBAChip WHERE pbaCode = ?", {code}).toDouble();
}

// Rows from the board window's search panel: a search for each code, its row ticked, "적용".
void addFromSearch(const Sheet& s, const QStringList& codes)
{
    // s.w was set from a TfPBA in boardSheet, so the cast goes back to that type.
    auto* w = static_cast<TfPBA*>(s.w);
    Ui::TfPBA* u = w->ui();
    for (const QString& code : codes) {
        u->edtSearchItem->setText(code);
        QTest::mouseClick(u->btnSearch, Qt::LeftButton);
        // The search panel shows the code in its column 5. Requiring r > 0 skips the header row 0,
        // so a code the search did not find fails here.
        const int r = findRow(u->astgSearch, 5, code);
        QVERIFY2(r > 0, qPrintable(code));
        // One tick and one "적용" per code, so each item lands in the next free worksheet row in the
        // order given.
        u->astgSearch->setCheckBoxState(0, r, true);
        QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    }
}

void addStockChip(const BoardFixture& f, const QString& code, double price, QVariant stock)
{
    // The backslashes in the name and spec do not appear on the sheet: the tests below read the
    // kind as "칩저항" and the spec as "10K".
    f.addChip({.code = code,
               .name = "칩\\저항",
               .spec = "10K\\",
               .price = price,
               .stock = std::move(stock),
               .manufacturer = "YAGEO"});
}

// Another user's program: its own connection, in a thread of its own so that it can commit while the test's
// thread waits inside "체크적용" for the row. It runs `statement` in a transaction, holds it, and commits
// `commitAfterMs` after go().
class OtherUser
{
public:
    // The worker thread starts at once. It opens its connection, runs the statement inside an open
    // transaction, then blocks until go() or join() releases it.
    OtherUser(const QString& socket, const QString& schema, const QString& statement, int commitAfterMs)
    {
        // The go-future is taken here, before the thread exists, and moved into the lambda. The
        // promise itself stays in the object for go() and join().
        std::future<void> go = m_go.get_future();
        m_thread = std::thread([this, socket, schema, statement, commitAfterMs, go = std::move(go)]() mutable {
            // A fixed connection name, so only one OtherUser at a time can have its connection
            // registered.
            const QString name = QStringLiteral("other-user");
            {
                // The inner scope ends this QSqlDatabase handle before removeDatabase runs below.
                // A handle still alive at that point would keep the connection in use.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                db.setHostName(QStringLiteral("localhost"));
                db.setUserName(QStringLiteral("root"));
                db.setDatabaseName(schema);
                db.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1").arg(socket));
                // ok turns false if the open or the transaction fails, and the statement is then
                // skipped. holding() reports this value.
                bool ok = db.open() && db.transaction();
                {
                    QSqlQuery q(db);
                    ok = ok && q.exec(statement);
                }
                // Signalled only after the statement has run. The changed row stays locked in the
                // open transaction until the commit below.
                m_ready.set_value(ok);
                go.wait();
                // The sleep starts when go() is called, so the test can begin "체크적용" and wait on
                // the locked row before this commit lands.
                std::this_thread::sleep_for(std::chrono::milliseconds(commitAfterMs));
                m_committed = ok && db.commit();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    // Joining in the destructor releases and finishes the thread even when a test check fails
    // before go() was called.
    ~OtherUser() { join(); }
    // Blocks until the statement has run. A promise hands out its future only once, so holding()
    // may be called only once per object.
    bool holding() { return m_ready.get_future().get(); }
    // A second set_value on the same promise throws std::future_error.
    void go() { m_go.set_value(); }
    void join()
    {
        if (m_thread.joinable()) {
            // go() does not set m_went, so after go() this set_value throws std::future_error.
            // That exception is swallowed, and the thread is then joined.
            if (!m_went) {
                m_went = true;
                try {
                    m_go.set_value();
                } catch (const std::future_error&) {
                }
            }
            m_thread.join();
        }
    }
    bool committed() const { return m_committed; }

private:
    std::thread m_thread;
    std::promise<bool> m_ready;
    std::promise<void> m_go;
    bool m_went = false;
    // Written on the worker thread and read by the test thread.
    std::atomic<bool> m_committed{false};
};

// The exact statement text that a board stock write records in its change-log row, including the
// \r\n line ends and trailing spaces. The tests compare it character for character.
const QString kBoardUpdate = "Update PBAChip Set pbaStock2 = :P1\r\n Where pbaCode = :N1 \r\n";

} // namespace

// Each slot builds its own BoardFixture. Some slots create triggers or open transactions of their
// own, and do so after the items are added.
class TestStockWorksheets : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void bomLoadSumsSharedItems();
    void booking_data();
    void booking();
    void setEntry_data();
    void setEntry();
    void clearBookedQuantities();
    void searchRowsWithCheckAllKeepTheirStock();
    void bookingMadeMeanwhileOnAnotherConnection();
    void bookingCommittedWhileApplyWaits();
    void itemHeldByAnotherUser();
    void valueBehindTheTextSurvivesSorting();
    void wordsAreRefusedPerRow();
    void applyWithNothingTicked();
    void failingUpdateInTheMiddle();
    void changeLogRefusedAtTheCommit();
    void removeTickedRows();
    void exportReadBack();
};

void TestStockWorksheets::layout_data()
{
    QTest::addColumn<Movement>("movement");
    QTest::addColumn<QStringList>("headers");
    // The two tabs differ only in column 8 (입고수량/출고수량) and column 10 (입고금액/출고금액). The rest of the
    // layout is shared.
    QTest::newRow("board in") << Movement::In << QStringList{"No",       "품목코드", "종류",     "규격",     "소요수량",
                                                             "거래처",   "입고가",   "현재고량", "입고수량", "최종수량",
                                                             "입고금액", "보유금액", "자재위치"};
    QTest::newRow("board out") << Movement::Out
                               << QStringList{"No",       "품목코드", "종류",     "규격",     "소요수량",
                                              "거래처",   "입고가",   "현재고량", "출고수량", "최종수량",
                                              "출고금액", "보유금액", "자재위치"};
}

void TestStockWorksheets::layout()
{
    QFETCH(Movement, movement);
    QFETCH(QStringList, headers);
    BoardFixture f;
    Sheet s = boardSheet(f, movement);
    QVERIFY(s.g);
    QCOMPARE(rowTexts(s.g, 0), headers);
    // 30 rows is the header plus 29 blank rows, numbered 1 to 29 in column 0, each with an
    // unticked check box.
    QCOMPARE(s.g->rowCount(), 30);
    for (int r = 1; r < 30; ++r) {
        QCOMPARE(s.g->cells(0, r), QString::number(r));
        QVERIFY(s.g->hasCheckBox(0, r));
        QVERIFY(!s.g->getCheckBoxState(0, r));
    }
    const QList<QPair<QString, QString>> captions = {{"CheckDel", "선택삭제"},   {"SetQtn", "세트입력"},
                                                     {"CheckApply", "체크적용"}, {"QtnClear", "입력수량삭제"},
                                                     {"ItemAdd", "아이템추가"},  {"AllClear", "전체내용삭제"},
                                                     {"ExcelSave", "엑셀저장"}};
    // The buttons' names are built from the tab's prefix and a suffix, e.g. "btnChulGoExcelSave"
    // on the out-tab, and each caption must match.
    for (const auto& [name, caption] : captions)
        QCOMPARE(s.w->findChild<QAbstractButton*>("btn" + s.prefix() + name)->text(), caption);
    QCOMPARE(s.setEdit()->placeholderText(), QString("셋트수량"));
    QCOMPARE(s.toggle()->toolTip(), QString("Check Or Uncheck"));
    // The hint is the same on both tabs.
    const auto* hint = s.w->findChild<QLabel*>(movement == Movement::In ? "Label9" : "Label4");
    QVERIFY(hint);
    QVERIFY(hint->text().startsWith("    품목코드나 품목명을 입력한 후 엔터키를"));

    // "전체내용삭제" empties the list to 29 numbered rows again.
    addStockChip(f, "RES-1", 1.5, 10.0);
    addFromSearch(s, {"RES-1"});
    QCOMPARE(s.g->cells(s.c.code, 1), QString("RES-1"));
    s.press("AllClear");
    QCOMPARE(s.g->rowCount(), 30);
    QCOMPARE(s.g->cells(s.c.code, 1), QString());
}

void TestStockWorksheets::bomLoadSumsSharedItems()
{
    BoardFixture f;
    // IC-1 has NULL stock. RES-1 sits on both boards, with 2 per set on B-1 and 3 on B-2.
    addStockChip(f, "RES-1", 2.5, 100.0);
    addStockChip(f, "CAP-1", 10.0, 1200.0);
    addStockChip(f, "IC-1", 350.0, QVariant()); // no stock recorded
    f.addBoard("B-1", "보드1");
    f.addBoard("B-2", "보드2");
    f.addLine("B-1", "보드1", "RES-1", 2);
    f.addLine("B-1", "보드1", "CAP-1", 1);
    f.addLine("B-2", "보드2", "RES-1", 3);
    f.addLine("B-2", "보드2", "IC-1", 4);
    Sheet s = boardSheet(f, Movement::Out);
    QVERIFY(s.g);
    // Loading both boards moves the progress bar one step per board, so maximum and value both end
    // at 2.
    s.page->IpChulGoMultiBOMOpen({"B-1", "B-2"}, {"보드1", "보드2"});

    // The header plus three distinct items: the shared RES-1 appears once, not once per board.
    QCOMPARE(s.g->rowCount(), 4);
    // The RES-1 row traced: per set 2 + 3 = 5, stock 100, booked 0, result 100, amount 0, value
    // 100 × 2.5 = 250, location blank.
    QCOMPARE(rowTexts(s.g, s.row("RES-1")), (QStringList{QString::number(s.row("RES-1")), "RES-1", "칩저항", "10K", "5",
                                                         "YAGEO", "2.5", "100", "0", "100", "0", "250", ""}));
    QCOMPARE(s.cell(s.c.perSet, "CAP-1"), QString("1"));
    // CAP-1's value is 1200 × 10 = 12,000, shown with a thousands separator.
    QCOMPARE(s.cell(s.c.value, "CAP-1"), QString("12,000"));
    // A NULL stock leaves both the stock and the result cells blank rather than showing 0.
    QCOMPARE(s.cell(s.c.stock, "IC-1"), QString());
    QCOMPARE(s.cell(s.c.result, "IC-1"), QString());
    QCOMPARE(s.w->findChild<QProgressBar*>("advProgressBar")->maximum(), 2);
    QCOMPARE(s.w->findChild<QProgressBar*>("advProgressBar")->value(), 2);
    // A BOM load runs without any dialog.
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestStockWorksheets::booking_data()
{
    QTest::addColumn<Movement>("movement");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("logValue");
    // Price 2.5 throughout.
    QTest::newRow("out 5 of 12") << Movement::Out << 12.0 << "5"
                                 << "7"
                                 << "12.5" << 7.0 << "7,RES-1,";
    QTest::newRow("in 5 on 12") << Movement::In << 12.0 << "5"
                                << "17"
                                << "12.5" << 17.0 << "17,RES-1,";
    // The case traced: 12 − 0.75 = 11.25 is shown as "11.3" with one decimal, and 0.75 × 2.5 =
    // 1.875 is shown as "1.9". The stock and the log row still carry 11.25.
    QTest::newRow("out 0.75 of 12 is written, not the 11.3 shown") << Movement::Out << 12.0 << "0.75"
                                                                   << "11.3"
                                                                   << "1.9" << 11.25 << "11.25,RES-1,";
    // "1,000" is read with its separator: 1200 + 1000 = 2200, shown "2,200". The amount is 1000 ×
    // 2.5 = 2,500, and the log value has no separator.
    QTest::newRow("in with separators") << Movement::In << 1200.0 << "1,000"
                                        << "2,200"
                                        << "2,500" << 2200.0 << "2200,RES-1,";
    // Booking out more than the stock, 3 − 5, stores −2 as it is.
    QTest::newRow("out below zero") << Movement::Out << 3.0 << "5"
                                    << "-2"
                                    << "12.5" << -2.0 << "-2,RES-1,";
}

void TestStockWorksheets::booking()
{
    QFETCH(Movement, movement);
    QFETCH(double, stock);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, amount);
    QFETCH(double, stored);
    QFETCH(QString, logValue);
    BoardFixture f;
    addStockChip(f, "RES-1", 2.5, stock);
    addStockChip(f, "CAP-1", 1.0, 50.0);
    Sheet s = boardSheet(f, movement);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1", "CAP-1"});
    // Rows from the panel arrive unticked; typing a booked quantity is what ticks the row.
    QVERIFY(!s.g->getCheckBoxState(0, s.row("RES-1")));

    s.book("RES-1", typed);
    QCOMPARE(s.cell(s.c.result, "RES-1"), result);
    QCOMPARE(s.cell(s.c.amount, "RES-1"), amount);
    QVERIFY(s.g->getCheckBoxState(0, s.row("RES-1")));
    QVERIFY(!s.g->getCheckBoxState(0, s.row("CAP-1")));

    // The queued answer is consumed by the confirmation question that "체크적용" asks.
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    // The question is the only dialog, so a plain booking raises no further message.
    QCOMPARE(f.env.dialogs.texts(), QStringList{" 체크된 목록을 화면과 같이 조정하겠습니까?\r\n"});
    QCOMPARE(boardStock(f, "RES-1"), stored);
    QCOMPARE(boardStock(f, "CAP-1"), 50.0); // not ticked, never written
    // Each log entry pairs the statement text with its value, "new stock,code,". There is one
    // entry for the one ticked row.
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].first, kBoardUpdate);
    QCOMPARE(logs[0].second, logValue);
    // The row shows the stored stock with nothing left to book.
    const QString shown = formatFloat("#,##0.###", stored);
    QCOMPARE(s.cell(s.c.stock, "RES-1"), shown);
    QCOMPARE(s.cell(s.c.result, "RES-1"), shown);
    QCOMPARE(s.cell(s.c.booked, "RES-1"), QString("0"));
    QCOMPARE(s.cell(s.c.amount, "RES-1"), QString("0"));

    // Booking again reads the shown stock back in full, separators and all.
    s.book("RES-1", "1");
    // For example, 2200 + 1 = 2201, shown "2,201". This proves "2,200" is read back whole rather
    // than stopping at the separator.
    const double again = stored + (movement == Movement::In ? 1 : -1);
    QCOMPARE(s.cell(s.c.result, "RES-1"), formatFloat("#,##0.#", again));
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(boardStock(f, "RES-1"), again);
    // Two presses, each writing one row, give two log rows.
    QCOMPARE(f.logCount(), 2);
}

void TestStockWorksheets::setEntry_data()
{
    QTest::addColumn<Movement>("movement");
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QStringList>("booked"); // RES-1 (2 per set, stock 12), CAP-1 (1 per set, stock 1,500)
    QTest::addColumn<QStringList>("results");
    QTest::newRow("out 3 sets") << Movement::Out << "3" << QStringList{"6", "3"} << QStringList{"6", "1,497"};
    QTest::newRow("in 3 sets") << Movement::In << "3" << QStringList{"6", "3"} << QStringList{"18", "1,503"};
    // An empty set box books 0 and leaves each result at its stock. The loop below still expects
    // both BOM rows ticked.
    QTest::newRow("empty box books nothing")
        << Movement::Out << "" << QStringList{"0", "0"} << QStringList{"12", "1,500"};
}

void TestStockWorksheets::setEntry()
{
    QFETCH(Movement, movement);
    QFETCH(QString, sets);
    QFETCH(QStringList, booked);
    QFETCH(QStringList, results);
    BoardFixture f;
    addStockChip(f, "RES-1", 2.5, 12.0);
    addStockChip(f, "CAP-1", 1.0, 1500.0);
    addStockChip(f, "IC-1", 1.0, 7.0);
    f.addBoard("B-1", "보드1");
    f.addLine("B-1", "보드1", "RES-1", 2);
    f.addLine("B-1", "보드1", "CAP-1", 1);
    Sheet s = boardSheet(f, movement);
    QVERIFY(s.g);
    s.page->IpChulGoMultiBOMOpen({"B-1"}, {"보드1"});
    // A row from the search panel below a blank row: the board's set entry stops at the blank row.
    addFromSearch(s, {"IC-1"});
    // The blank row inserted at 3 pushes IC-1 down to row 4. numberRow refills that row's number
    // cell.
    s.g->insertRow(3);
    numberRow(*s.g, 3);
    QCOMPARE(s.row("IC-1"), 4);

    // Traced for "out 3 sets": RES-1 gets 2 × 3 = 6 and 12 − 6 = 6; CAP-1 gets 1 × 3 = 3 and 1500
    // − 3 = 1,497.
    s.setEdit()->setText(sets);
    s.press("SetQtn");
    const QStringList codes = {"RES-1", "CAP-1"};
    for (int i = 0; i < codes.size(); ++i) {
        QCOMPARE(s.cell(s.c.booked, codes[i]), booked[i]);
        QCOMPARE(s.cell(s.c.result, codes[i]), results[i]);
        QVERIFY(s.g->getCheckBoxState(0, s.row(codes[i])));
    }
    // IC-1 sits below the blank row, so set entry gives it no booking and leaves it unticked.
    QCOMPARE(s.cell(s.c.booked, "IC-1"), QString("0"));
    QVERIFY(!s.g->getCheckBoxState(0, s.row("IC-1")));

    // Enter in the booked-quantity cell afterwards keeps the same result: the column holds the magnitude.
    typeIntoCell(s.g, s.c.booked, s.row("RES-1"), s.cell(s.c.booked, "RES-1"));
    QCOMPARE(s.cell(s.c.result, "RES-1"), results[0]);

    // Enter in the set box applies it as the button does.
    s.setEdit()->setText("1");
    // A set of 1 books RES-1 at 2 × 1 = 2 and CAP-1 at 1.
    QTest::keyClick(s.setEdit(), Qt::Key_Return);
    QCOMPARE(s.cell(s.c.booked, "RES-1"), QString("2"));
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    // RES-1 ends at 12 ± 2 and CAP-1 at 1500 ± 1. IC-1 is untouched, so only two log rows are
    // written.
    QCOMPARE(boardStock(f, "RES-1"), movement == Movement::In ? 14.0 : 10.0);
    QCOMPARE(boardStock(f, "CAP-1"), movement == Movement::In ? 1501.0 : 1499.0);
    QCOMPARE(boardStock(f, "IC-1"), 7.0);
    QCOMPARE(f.logCount(), 2);
}

void TestStockWorksheets::clearBookedQuantities()
{
    BoardFixture f;
    addStockChip(f, "RES-1", 2.5, 1200.0);
    addStockChip(f, "CAP-1", 1.0, 30.0);
    Sheet s = boardSheet(f, Movement::In);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1", "CAP-1"});
    // RES-1 gets 1200 + 300 = 1500. The value column follows the result: 1500 × 2.5 = 3,750.
    s.book("RES-1", "300");
    s.book("CAP-1", "0.5");
    QCOMPARE(s.cell(s.c.value, "RES-1"), QString("3,750"));
    // Clearing resets booked and amount to 0, brings the result back to the stored stock and
    // unticks the row. The value falls back to 1200 × 2.5 = 3,000.
    s.press("QtnClear");
    for (const QString& code : {QString("RES-1"), QString("CAP-1")}) {
        QCOMPARE(s.cell(s.c.booked, code), QString("0"));
        QCOMPARE(s.cell(s.c.amount, code), QString("0"));
        QCOMPARE(s.cell(s.c.result, code), formatFloat("#,##0.#", boardStock(f, code)));
        QVERIFY(!s.g->getCheckBoxState(0, s.row(code)));
    }
    QCOMPARE(s.cell(s.c.value, "RES-1"), QString("3,000"));
    // Rows without an item stay blank for the next entries.
    QCOMPARE(rowTexts(s.g, 3).mid(1), QStringList(s.g->colCount() - 1, QString()));
    // The next panel item fills row 3, the first free row, even though RES-1 is already on row 1.
    addFromSearch(s, {"RES-1"});
    QCOMPARE(s.g->cells(s.c.code, 3), QString("RES-1"));
}

void TestStockWorksheets::searchRowsWithCheckAllKeepTheirStock()
{
    BoardFixture f;
    addStockChip(f, "RES-1", 2.5, 40.0);
    addStockChip(f, "CAP-1", 1.0, 1500.0);
    Sheet s = boardSheet(f, Movement::Out);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1", "CAP-1"});
    // A row from the panel computes like a looked-up one.
    QCOMPARE(rowTexts(s.g, 1).mid(1),
             (QStringList{"RES-1", "칩저항", "10K", "", "YAGEO", "2.5", "40", "0", "40", "0", "100", ""}));

    // The toggle ticks every row below the header, the blank ones included.
    QTest::mouseClick(s.toggle(), Qt::LeftButton);
    QCOMPARE(s.g->checkedCount(0), s.g->rowCount() - 1);
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    // Only the two rows with an item are written, each with its stored stock and no movement.
    QCOMPARE(boardStock(f, "RES-1"), 40.0);
    QCOMPARE(boardStock(f, "CAP-1"), 1500.0);
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 2);
    // Each log value is the stored stock unchanged, e.g. "1500,CAP-1,".
    QCOMPARE(logs[1].second, QString("1500,CAP-1,"));
    QCOMPARE(s.cell(s.c.stock, "CAP-1"), QString("1,500"));
}

void TestStockWorksheets::bookingMadeMeanwhileOnAnotherConnection()
{
    BoardFixture f;
    addStockChip(f, "RES-1", 2.5, 100.0);
    addStockChip(f, "CAP-1", 1.0, 20.0);
    Sheet s = boardSheet(f, Movement::Out);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1", "CAP-1"});
    s.book("RES-1", "10");
    s.book("CAP-1", "5");
    QCOMPARE(s.cell(s.c.result, "RES-1"), QString("90"));

    // Another user books 30 in on the item meanwhile, on a connection of its own.
    QSqlQuery other(f.env.db());
    // This adds 30, so the stored stock becomes 130 while the sheet still shows 100 and a result
    // of 90.
    QVERIFY2(other.exec("UPDATE PBAChip SET pbaStock2 = pbaStock2 + 30 WHERE pbaCode = 'RES-1'"),
             qPrintable(other.lastError().text()));

    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(boardStock(f, "RES-1"), 120.0); // 100 + 30 − 10: the other booking is kept
    QCOMPARE(boardStock(f, "CAP-1"), 15.0);
    QCOMPARE(s.cell(s.c.stock, "RES-1"), QString("120"));
    QCOMPARE(s.cell(s.c.result, "RES-1"), QString("120"));
    const QStringList messages = f.env.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    // The message names the item with the stored 130 it found and the 120 it wrote.
    QVERIFY2(messages[0].contains("RES-1") && messages[0].contains("130") && messages[0].contains("120"),
             qPrintable(messages[0]));
    // CAP-1's stored stock still matched what the sheet showed, so the message leaves it out.
    QVERIFY(!messages[0].contains("CAP-1"));
    // The log row carries the value computed from the stored stock.
    QCOMPARE(f.logsAfter(0).at(0).second, QString("120,RES-1,"));
}

// Another user has booked 30 in on the item but not yet committed when "체크적용" is pressed; the commit comes
// while the write waits for the row. The stored stock holds both bookings.
void TestStockWorksheets::bookingCommittedWhileApplyWaits()
{
    BoardFixture f;
    addStockChip(f, "RES-1", 2.5, 100.0);
    Sheet s = boardSheet(f, Movement::Out);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1"});
    s.book("RES-1", "10");
    QCOMPARE(s.cell(s.c.result, "RES-1"), QString("90"));

    // The +30 stays uncommitted on the other connection until 700 ms after go().
    OtherUser other(f.env.config().dbSocket, f.env.schema(),
                    "UPDATE PBAChip SET pbaStock2 = pbaStock2 + 30 WHERE pbaCode = 'RES-1'", 700);
    // True only if the open, the transaction and the statement all succeeded.
    QVERIFY(other.holding());
    f.env.dialogs.answerQuestion(true);
    QElapsedTimer clock;
    clock.start();
    // go() comes before the press, so the 700 ms sleep runs while "체크적용" waits on the locked row.
    other.go();
    s.press("CheckApply");
    const qint64 waited = clock.elapsed();
    other.join();
    QVERIFY(other.committed());
    // The threshold of 500 ms leaves a margin below the 700 ms sleep.
    QVERIFY2(waited >= 500, qPrintable(QString::number(waited))); // the write waited for the other's commit
    QCOMPARE(f.env.dialogs.errors(), QStringList());
    QCOMPARE(boardStock(f, "RES-1"), 120.0); // 100 + 30 − 10
    QCOMPARE(s.cell(s.c.stock, "RES-1"), QString("120"));
    const QStringList messages = f.env.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    // The same message as in the committed case: the stored 130 and the written 120.
    QVERIFY2(messages[0].contains("130") && messages[0].contains("120"), qPrintable(messages[0]));
}

// Another user's connection holds an item and does not let go: the row waits a few seconds, not the server's 50,
// and the message says in Korean what happened. Rows saved before stay saved, the rest keep their bookings, and
// the session's own lock wait is back afterwards.
void TestStockWorksheets::itemHeldByAnotherUser()
{
    BoardFixture f;
    for (const QString code : {"RES-1", "HELD-2", "CAP-3"})
        addStockChip(f, code, 1.0, 10.0);
    Sheet s = boardSheet(f, Movement::In);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1", "HELD-2", "CAP-3"});
    for (const QString code : {"RES-1", "HELD-2", "CAP-3"})
        s.book(code, "1");
    // Read before the press and compared afterwards, to show the program's lock wait is restored.
    const int lockWait = f.env.programLockWait();

    QSqlDatabase db = f.env.db();
    // The test's own connection opens a transaction and changes HELD-2's remark. The row stays
    // locked until the rollback below.
    QVERIFY(db.transaction());
    {
        QSqlQuery hold(db);
        QVERIFY2(hold.exec("UPDATE PBAChip SET pbaRemark = '다른 사용자' WHERE pbaCode = 'HELD-2'"),
                 qPrintable(hold.lastError().text()));
    }
    f.env.dialogs.answerQuestion(true);
    QElapsedTimer clock;
    clock.start();
    // The rows go in sheet order: RES-1 is written, then the press waits on HELD-2 until the
    // program gives up.
    s.press("CheckApply");
    const qint64 waited = clock.elapsed();
    // Rolling back after the press releases the row, so the second press below can save it.
    QVERIFY(db.rollback());

    QVERIFY2(waited < 10000, qPrintable(QString::number(waited)));
    const QStringList errors = f.env.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    // The error names the item, explains in Korean that another user is saving it, and counts the
    // one row already saved. It does not pass on the server's raw "Lock wait timeout" text.
    QVERIFY2(errors[0].contains("HELD-2") && errors[0].contains("다른 사용자가 같은 품목을 저장하고 있습니다") &&
                 errors[0].contains("앞의 1개 행은 저장") && !errors[0].contains("Lock wait timeout"),
             qPrintable(errors[0]));
    // Only RES-1 moved, 10 + 1 = 11, with one log row. CAP-3 after the held row was not written.
    QCOMPARE(boardStock(f, "RES-1"), 11.0);
    QCOMPARE(boardStock(f, "HELD-2"), 10.0);
    QCOMPARE(boardStock(f, "CAP-3"), 10.0);
    QCOMPARE(f.logCount(), 1);
    // The saved row's booking is cleared; the other two keep "1" for another try.
    QCOMPARE(s.cell(s.c.booked, "RES-1"), QString("0"));
    QCOMPARE(s.cell(s.c.booked, "HELD-2"), QString("1"));
    QCOMPARE(s.cell(s.c.booked, "CAP-3"), QString("1"));
    QCOMPARE(f.env.programLockWait(), lockWait);

    // Once the other user is done, the same press saves the rest.
    f.env.dialogs.clear();
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(f.env.dialogs.errors(), QStringList());
    QCOMPARE(boardStock(f, "HELD-2"), 11.0);
    QCOMPARE(boardStock(f, "CAP-3"), 11.0);
}

void TestStockWorksheets::valueBehindTheTextSurvivesSorting()
{
    BoardFixture f;
    addStockChip(f, "B-CHIP", 1.0, 12.0);
    addStockChip(f, "A-CHIP", 1.0, 5.0);
    Sheet s = boardSheet(f, Movement::Out);
    QVERIFY(s.g);
    addFromSearch(s, {"B-CHIP", "A-CHIP"});
    // Keeping only the header and the two items means the sort moves just these two rows.
    s.g->setRowCount(3); // no blank rows to sort among
    s.book("B-CHIP", "0.75");
    // 12 − 0.75 = 11.25 is shown as "11.3".
    QCOMPARE(s.cell(s.c.result, "B-CHIP"), QString("11.3"));
    QCOMPARE(s.row("B-CHIP"), 1);

    // Ascending by code moves A-CHIP to row 1 and B-CHIP to row 2. The tick moves with B-CHIP's
    // row.
    emit s.g->headerClicked(s.c.code); // ascending by code
    QCOMPARE(s.row("B-CHIP"), 2);
    QVERIFY(s.g->getCheckBoxState(0, 2));
    QVERIFY(!s.g->getCheckBoxState(0, 1));

    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    // 11.25 is written, not the 11.3 shown: the value behind the text travelled with the row
    // through the sort.
    QCOMPARE(boardStock(f, "B-CHIP"), 11.25);
    QCOMPARE(boardStock(f, "A-CHIP"), 5.0);
    QCOMPARE(f.logCount(), 1);
}

void TestStockWorksheets::wordsAreRefusedPerRow()
{
    BoardFixture f;
    addStockChip(f, "RES-1", 1.0, 10.0);
    addStockChip(f, "CAP-1", 1.0, 20.0);
    f.addBoard("B-1", "보드1");
    f.addLine("B-1", "보드1", "RES-1", 2);
    f.addLine("B-1", "보드1", "CAP-1", 1);
    Sheet s = boardSheet(f, Movement::Out);
    QVERIFY(s.g);
    s.page->IpChulGoMultiBOMOpen({"B-1"}, {"보드1"});

    // A word in the booked quantity: said so, nothing computed or ticked.
    s.book("RES-1", "다섯");
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY(f.env.dialogs.lastText().contains("출고수량"));
    QVERIFY(f.env.dialogs.lastText().contains("다섯"));
    // The result stays at the stock of 10.
    QCOMPARE(s.cell(s.c.result, "RES-1"), QString("10"));
    QVERIFY(!s.g->getCheckBoxState(0, s.row("RES-1")));

    // Ticked anyway with the word still there, the row is refused on "체크적용"; the other row is written.
    s.g->setCheckBoxState(0, s.row("RES-1"), true);
    s.book("CAP-1", "4");
    f.env.dialogs.clear();
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(boardStock(f, "RES-1"), 10.0);
    QCOMPARE(boardStock(f, "CAP-1"), 16.0);
    QCOMPARE(f.logCount(), 1);
    // After "체크적용" there is one message naming the refused row's code and its word. CAP-1 is
    // written, 20 − 4 = 16, with one log row.
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY(f.env.dialogs.messages()[0].contains("RES-1"));
    QVERIFY(f.env.dialogs.messages()[0].contains("다섯"));

    // A word in the quantity per set: that row gets no booking, the others do.
    typeIntoCell(s.g, s.c.perSet, s.row("CAP-1"), "한개");
    s.g->setCells(s.c.booked, s.row("RES-1"), "0");
    f.env.dialogs.clear();
    s.setEdit()->setText("2");
    // Two sets give RES-1 2 × 2 = 4. CAP-1 stays at 0, with one message naming its word.
    s.press("SetQtn");
    QCOMPARE(s.cell(s.c.booked, "RES-1"), QString("4"));
    QCOMPARE(s.cell(s.c.booked, "CAP-1"), QString("0"));
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY(f.env.dialogs.messages()[0].contains("한개"));
}

void TestStockWorksheets::applyWithNothingTicked()
{
    BoardFixture f;
    addStockChip(f, "RES-1", 1.0, 10.0);
    Sheet s = boardSheet(f, Movement::In);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1"});
    // With nothing ticked, only the message appears; no question is asked.
    s.press("CheckApply");
    QCOMPARE(f.env.dialogs.texts(), QStringList{"체크된 항목이 없습니다."});
    // Ticked rows without an item count as nothing either.
    s.g->setCheckBoxState(0, 5, true);
    s.press("CheckApply");
    // The same message a second time. No question was asked, no log written and no stock moved.
    QCOMPARE(f.env.dialogs.texts().size(), 2);
    QCOMPARE(f.logCount(), 0);
    QCOMPARE(boardStock(f, "RES-1"), 10.0);

    // "No" to the question writes nothing.
    s.book("RES-1", "3");
    // Answering "No" to the question leaves the stock at 10 and writes no log row.
    f.env.dialogs.answerQuestion(false);
    s.press("CheckApply");
    QCOMPARE(boardStock(f, "RES-1"), 10.0);
    QCOMPARE(f.logCount(), 0);
}

void TestStockWorksheets::failingUpdateInTheMiddle()
{
    BoardFixture f;
    for (const QString code : {"RES-1", "BAD-2", "CAP-3"})
        addStockChip(f, code, 1.0, 10.0);
    // The trigger refuses any update of the BAD-2 row with the server message "locked item".
    f.env.exec(
        "CREATE TRIGGER refuse_bad BEFORE UPDATE ON PBAChip FOR EACH ROW "
        "BEGIN IF NEW.pbaCode = 'BAD-2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'locked item'; END IF; END");
    Sheet s = boardSheet(f, Movement::In);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1", "BAD-2", "CAP-3"});
    for (const QString code : {"RES-1", "BAD-2", "CAP-3"})
        s.book(code, "1");
    f.env.dialogs.answerQuestion(true);
    // The rows go in sheet order: RES-1, BAD-2, CAP-3.
    s.press("CheckApply");
    // RES-1 is saved, the failure at BAD-2 stops the run, and CAP-3 is not written.
    QCOMPARE(boardStock(f, "RES-1"), 11.0);
    QCOMPARE(boardStock(f, "BAD-2"), 10.0);
    QCOMPARE(boardStock(f, "CAP-3"), 10.0);
    QCOMPARE(f.logCount(), 1);
    const QStringList errors = f.env.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    // The error carries the item, the server's message and the count of rows already saved.
    QVERIFY2(errors[0].contains("BAD-2") && errors[0].contains("locked item") &&
                 errors[0].contains("앞의 1개 행은 저장"),
             qPrintable(errors[0]));
    // The saved row shows its new stock; the others still show their bookings, ready for another try.
    QCOMPARE(s.cell(s.c.booked, "RES-1"), QString("0"));
    // BAD-2 and CAP-3 still show 10 + 1 = 11.
    QCOMPARE(s.cell(s.c.result, "BAD-2"), QString("11"));
    QCOMPARE(s.cell(s.c.result, "CAP-3"), QString("11"));
}

// The rows of one "체크적용" are one transaction with their change-log rows: when those cannot be written, no stock
// moves, the rows keep their bookings, and the error says nothing was saved.
void TestStockWorksheets::changeLogRefusedAtTheCommit()
{
    BoardFixture f;
    for (const QString code : {"RES-1", "CAP-2", "IC-3"})
        addStockChip(f, code, 1.0, 10.0);
    Sheet s = boardSheet(f, Movement::In);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1", "CAP-2", "IC-3"});
    for (const QString code : {"RES-1", "CAP-2", "IC-3"})
        s.book(code, "2");
    // The trigger refuses only a log value ending "IC-3,", the last of the three. By then the
    // first two rows' stock and log rows have been issued.
    f.env.exec("CREATE TRIGGER refuse_log BEFORE INSERT ON Logging FOR EACH ROW BEGIN IF NEW.logValue LIKE '%IC-3,' "
               "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'log refused'; END IF; END");
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    const QStringList errors = f.env.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains("아무 행도 저장되지 않았습니다") && errors[0].contains("log refused"),
             qPrintable(errors[0]));
    // All three stocks are back at 10, with their bookings kept and no log row.
    for (const QString code : {"RES-1", "CAP-2", "IC-3"}) {
        QCOMPARE(boardStock(f, code), 10.0);
        QCOMPARE(s.cell(s.c.booked, code), QString("2"));
    }
    QCOMPARE(f.logCount(), 0);

    // Without the refusal the same press moves every stock, each with its change-log row.
    f.env.exec("DROP TRIGGER refuse_log");
    f.env.dialogs.clear();
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(f.env.dialogs.errors(), QStringList());
    for (const QString code : {"RES-1", "CAP-2", "IC-3"}) {
        QCOMPARE(boardStock(f, code), 12.0);
        QCOMPARE(s.cell(s.c.booked, code), QString("0"));
    }
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 3);
    // The third log row is IC-3's: 10 + 2 = 12.
    QCOMPARE(logs[2].second, QString("12,IC-3,"));
}

void TestStockWorksheets::removeTickedRows()
{
    BoardFixture f;
    for (const QString code : {"RES-1", "CAP-2", "IC-3"})
        addStockChip(f, code, 1.0, 10.0);
    Sheet s = boardSheet(f, Movement::In);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1", "CAP-2", "IC-3"});
    // Ticks rows 2 and 3, which hold CAP-2 and IC-3.
    s.g->setCheckBoxState(0, 2, true);
    s.g->setCheckBoxState(0, 3, true);

    f.env.dialogs.answerQuestion(true);
    // The queued answers are consumed in order: yes to the question, then "wrong" to the password
    // prompt.
    f.env.dialogs.answerInput(QString("wrong"));
    s.press("CheckDel");
    QCOMPARE(f.env.dialogs.lastText(), QString("패스워드가 맞지 않습니다."));
    // The dialogs come in order: the question at index 0, then the masked password prompt, then
    // the refusal message.
    const ShownDialog prompt = f.env.dialogs.shown().at(1);
    QCOMPARE(prompt.caption, QString(" 패스워드입력"));
    QCOMPARE(prompt.text, QString("password"));
    QVERIFY(prompt.masked);
    QCOMPARE(f.env.dialogs.shown().at(0).text, QString("체크된 항목을 삭제 하겠습니까? "));
    // A wrong password removes nothing.
    QCOMPARE(codesOf(s.g, s.c.code).mid(0, 3), (QStringList{"RES-1", "CAP-2", "IC-3"}));

    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    // With kPassword, rows 2 and 3 are removed and RES-1 stays on row 1.
    s.press("CheckDel");
    QCOMPARE(codesOf(s.g, s.c.code).mid(0, 1), QStringList{"RES-1"});
    // The numbers are not renumbered; nothing is written.
    QCOMPARE(s.g->cells(0, 2), QString("4"));
    QCOMPARE(f.logCount(), 0);
}

void TestStockWorksheets::exportReadBack()
{
    // The export is checked by converting it back to CSV with LibreOffice, so the test skips
    // without it.
    if (sofficePath().isEmpty())
        QSKIP("LibreOffice is not installed");
    BoardFixture f;
    addStockChip(f, "RES-1", 2.5, 1200.0);
    Sheet s = boardSheet(f, Movement::Out);
    QVERIFY(s.g);
    addFromSearch(s, {"RES-1"});
    s.book("RES-1", "0.75");
    const QString file = f.env.programDir() + "/출고.xlsx";
    // The queued file name answers the save-file dialog that "엑셀저장" opens.
    f.env.dialogs.answerSaveFile(file);
    s.press("ExcelSave");
    QVERIFY(QFile::exists(file));
    QString error;
    // The file is converted to CSV as shown, so the cells keep their displayed texts and
    // separators.
    const QString csv = convertWithLibreOffice(file, csvAsShownFilter(), f.env.programDir(), &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    QFile in(csv);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops only fully empty lines. Blank worksheet rows still export as lines of
    // commas.
    const QStringList lines = QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0).trimmed(),
             QString("No,품목코드,종류,규격,소요수량,거래처,입고가,현재고량,출고수량,최종수량,"
                     "출고금액,보유금액,자재위치"));
    // Traced: 1200 − 0.75 = 1199.25 is shown "1,199.3" and quoted because of its comma. The amount
    // is 0.75 × 2.5 = 1.875, shown "1.9", and the value is 1199.25 × 2.5 = 2998.125, shown
    // "2,998.1". The per-set cell is blank for a panel row.
    QCOMPARE(lines.value(1).trimmed(), QString("1,RES-1,칩저항,10K,,YAGEO,2.5,1200,0.75,\"1,199.3\",1.9,\"2,998.1\","));
    // 30 lines is the header plus all 29 rows, the blank ones included.
    QCOMPARE(lines.size(), 30);
}

// QTEST_MAIN creates the application object that the widgets need, then runs every private slot in
// declaration order.
QTEST_MAIN(TestStockWorksheets)
#include "test_stock_worksheets.moc"
