// The stock ledger `StockMove` behind every writer of a stock, against the real server: a random sequence of every
// writer's operations on a few parts (stock worksheets through the product window, the chip paste through the board
// window, a chip stock typed into the board's item list, a stock typed into the product BOM grid, the ERP stock
// download, production input and typed product stocks, the stocktake, another user's bookings) keeps, for every
// part, the sum of its movements equal to its stock now minus its stock when the ledger began, and every
// movement's balance equal to the stock stored at that moment; a change made without the ledger shows in "재고
// 이력" as "기록 없는 변경" with its size, newest first with the running balance and a chart.
#include "StockFixture.h"

#include "data/QueryModel.h"
#include "erp/ErpDownload.h"
#include "product/ProductGridFill.h"
#include "product/ProductRecords.h"
#include "requests/StockPage.h"
#include "stock/StockHistoryDialog.h"

#include <QDateEdit>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>

using namespace tarn;
using namespace tarn::test;

namespace {

struct Part
{
    QString kind;
    QString code;
    QString name;   // products only
    QString table, codeColumn, stockColumn;
    double start = 0;
};

double storedStock(const TestEnv& env, const Part& p)
{
    QString sql = "SELECT COALESCE(" + p.stockColumn + ", 0) FROM " + p.table + " WHERE " + p.codeColumn + " = ?";
    QVariantList values{p.code};
    if (!p.name.isEmpty()) {
        sql += " AND proName = ?";
        values << p.name;
    }
    return env.scalar(sql, values).toDouble();
}

QList<QVariantList> movesOf(const TestEnv& env, const Part& p)
{
    return env.rows("SELECT moveQty, moveBalance, moveReason FROM StockMove WHERE moveKind = ? AND moveCode = ? AND "
                    "moveName = ? ORDER BY moveNo",
                    {p.kind, p.code, p.name.isNull() ? QString("") : p.name});
}

QByteArray stockAnswer(const QList<QPair<QString, double>>& balances)
{
    QJsonArray result;
    for (const auto& [code, qty] : balances)
        result.append(QJsonObject{{"PROD_CD", code}, {"BAL_QTY", QString::number(qty)}});
    return QJsonDocument(QJsonObject{{"Status", "200"}, {"Data", QJsonObject{{"Result", result}}}}).toJson();
}

QString chipBlock(const QString& code, double stock)
{
    QStringList titles = {"No.", "Type", "Description", "Value", "Package", "Part Number", "Manufacturer", "Mouser",
                          "Mouser", "단가변동", "Vendor", "Vendor", "단가변동", "MOQ", "Packing", "MSL", "Part Status",
                          "Substitutes", "REMARK", "TARN", "TARN", "연간생산", "연간생산", "BOM", "BOM"};
    QStringList line(25, QString("0"));
    line[1] = "SMD";
    line[2] = "칩저항";
    line[3] = "10K";
    line[4] = "0603";
    line[5] = code;
    line[6] = "YAGEO";
    line[14] = "REEL";
    line[16] = "Active";
    line[17] = "";
    line[18] = "";
    line[20] = QString::number(stock);
    return titles.join('\t') + "\n\t\t\n\t\t\n" + line.join('\t') + "\n";
}

} // namespace

class TestStockLedger : public QObject
{
    Q_OBJECT
private slots:
    void everyWriterKeepsTheLedger();
    void unrecordedChangeInTheHistory();
    void historyFromTheWindows();
    void typedChipStockOverAChangedOne();
};

void TestStockLedger::everyWriterKeepsTheLedger()
{
    ProductFixture f;
    TestEnv& env = f.env;
    QList<Part> parts;
    for (const QString& code : {"C-1", "C-2"}) {
        env.exec("INSERT INTO PBAChip (pbaCode, pbaName, pbaStock2, pbaVender2) VALUES (?, '칩', 100, 1)", {code});
        parts.append({"PBAChip", code, {}, "PBAChip", "pbaCode", "pbaStock2", 100});
    }
    for (const QString& code : {"I-1", "I-2"}) {
        f.addItem({.code = code, .stock = 50.0});
        parts.append({"ECOUNTItem", code, {}, "ECOUNTItem", "PROD_CD", "BAL_QTY", 50});
    }
    f.addProduct("P-1", "제품", 10, 5);
    f.addLine("P-1", "제품", "I-1", 1);
    f.addLine("P-1", "제품", "I-2", 2);
    parts.append({"proBanStock", "P-1", "제품", "Products", "proCode", "proBanStock", 10});
    parts.append({"proStock", "P-1", "제품", "Products", "proCode", "proStock", 5});

    TfProducts* pw = f.open();
    QVERIFY(pw);
    TfDBMasterMain* main = env.mainWindow();
    main->ui()->PBAMaster1->trigger();
    QCoreApplication::processEvents();
    auto* bw = qobject_cast<TfPBA*>(main->workWindows().last());
    QVERIFY(bw);

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator rnd(seed);
    auto pick = [&](const QStringList& list) { return list.at(int(rnd.bounded(quint32(list.size())))); };
    auto amount = [&](int max) { return int(rnd.bounded(quint32(max))) + 1; };
    QTemporaryDir dir;
    int files = 0;

    // Every writer once, in a random order, then any.
    std::vector<int> order{0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::shuffle(order.begin(), order.end(), rnd);
    for (int step = 0; step < 24; ++step) {
        const int op = step < 9 ? order[size_t(step)] : int(rnd.bounded(9u));
        QString what;
        switch (op) {
        case 0: { // stock worksheet through the product window
            const bool in = rnd.bounded(2u) == 0;
            const QString code = pick({"I-1", "I-2"});
            what = QString("worksheet %1 %2").arg(in ? "in" : "out", code);
            pw->ui()->PageControl1->setCurrentWidget(pw->findChild<QWidget*>(in ? "tabIpGo" : "tabCulGo"));
            auto* g = pw->findChild<StringGrid*>(in ? "astgIpGo" : "astgChulGo");
            typeIntoCell(g, 1, 1, code);
            typeIntoCell(g, 9, 1, QString::number(amount(9)));
            env.dialogs.answerQuestion(true);
            QTest::mouseClick(pw->findChild<QPushButton*>(in ? "btnIpGoCheckApply" : "btnChulGoCheckApply"),
                              Qt::LeftButton);
            break;
        }
        case 1: { // chip paste through the board window
            const QString code = pick({"C-1", "C-2"});
            what = "chip paste " + code;
            bw->ui()->mmoCopyPaste->setPlainText(chipBlock(code, amount(300)));
            QTest::mouseClick(bw->ui()->btnChipListInput, Qt::LeftButton);
            break;
        }
        case 2: { // a chip stock typed into the board's item list
            const QString code = pick({"C-1", "C-2"});
            what = "item list " + code;
            bw->ui()->edtSearchCode->setText(code);
            QTest::mouseClick(bw->ui()->btnSearchItem, Qt::LeftButton);
            QueryModel* m = bw->itemModel();
            const int col = m->query()->fieldIndex("화성재고수량(수직정리)");
            QVERIFY(col >= 0);
            QVERIFY(m->setData(m->index(0, col), QString::number(amount(200))));
            break;
        }
        case 3: { // the ERP stock download: one balance changed, one as it was
            what = "erp download";
            const QString changed = pick({"I-1", "I-2"});
            const QString same = changed == "I-1" ? "I-2" : "I-1";
            const double sameStock = storedStock(env, {"", same, {}, "ECOUNTItem", "PROD_CD", "BAL_QTY"});
            JSONStockResult(pw, stockAnswer({{changed, double(amount(80))}, {same, sameStock}}), nullptr);
            break;
        }
        case 4: // production input
            what = "production";
            product::applyProductionInput("P-1", "제품", amount(4));
            break;
        case 5: { // product stocks typed in the item page's row
            what = "typed product stocks";
            product::ProductRecord r;
            r.code = "P-1";
            r.name = "제품";
            r.semiStock = amount(30);
            r.stock = amount(30);
            product::ShownStocks shown;
            shown.loaded = QVariantList{storedStock(env, parts[4]), storedStock(env, parts[5])};
            shown.semiTyped = shown.stockTyped = true;
            product::ProductsInput(r, &shown);
            break;
        }
        case 6: { // the stocktake of either window
            const bool chips = rnd.bounded(2u) == 0;
            const QString code = chips ? pick({"C-1", "C-2"}) : pick({"I-1", "I-2"});
            what = "stocktake " + code;
            QWidget* w = chips ? static_cast<QWidget*>(bw) : pw;
            auto* page = w->findChild<stock::StocktakePage*>("StocktakePage");
            QVERIFY(page->setCount(code, double(amount(120))));
            env.dialogs.answerQuestion(true);
            env.dialogs.answerSaveFile(dir.filePath(QString("diff%1.xlsx").arg(++files)));
            QTest::mouseClick(w->findChild<QPushButton*>("btnCountConfirm"), Qt::LeftButton);
            break;
        }
        case 7: { // a stock typed into the product BOM grid
            const QString code = pick({"I-1", "I-2"});
            what = "bom grid " + code;
            pw->ui()->PageControl1->setCurrentIndex(0);
            clickEntry(pw->ui()->lsbProductBOM, entryRow(pw->ui()->lsbProductBOM, "[P-1] 제품"));
            StringGrid* g = bomUi(pw)->stgBOM2;
            env.dialogs.answerQuestion(true);
            typeIntoCell(g, product::bomStock, findRow(g, product::bomCode, code), QString::number(amount(70)));
            break;
        }
        default: { // another user books a stock-in on its own connection
            const Part& p = parts[int(rnd.bounded(4u))];
            what = "other user " + p.code;
            QSqlDatabase db = env.db();
            QVERIFY(db.transaction());
            const double before = storedStock(env, p);
            env.exec("UPDATE " + p.table + " SET " + p.stockColumn + " = ? WHERE " + p.codeColumn + " = ?",
                     {before + 7, p.code});
            env.exec("INSERT INTO StockMove (moveKind, moveCode, moveQty, moveBalance, moveReason) VALUES (?,?,7,?,'입고')",
                     {p.kind, p.code, before + 7});
            QVERIFY(db.commit());
            break;
        }
        }
        QVERIFY2(env.dialogs.errors().isEmpty(), qPrintable(env.dialogs.errors().join(" | ")));
        // Every part's stock now is the balance after its last movement.
        for (const Part& p : parts) {
            const QList<QVariantList> moves = movesOf(env, p);
            const double now = storedStock(env, p);
            const double last = moves.isEmpty() ? p.start : moves.last()[1].toDouble();
            QVERIFY2(qFuzzyCompare(1 + now, 1 + last),
                     qPrintable(QString("step %1 (%2): %3 %4 stock %5, ledger %6").arg(step).arg(what, p.kind, p.code)
                                    .arg(now).arg(last)));
        }
    }
    QCOMPARE(env.dialogs.unexpected(), 0);
    int total = 0;
    for (const Part& p : parts) {
        const QList<QVariantList> moves = movesOf(env, p);
        total += int(moves.size());
        double sum = 0;
        double balance = p.start;
        for (const QVariantList& m : moves) {
            QVERIFY2(qFuzzyCompare(1 + balance, 1 + m[1].toDouble() - m[0].toDouble()), qPrintable(p.code));
            sum += m[0].toDouble();
            balance = m[1].toDouble();
        }
        QVERIFY2(qFuzzyCompare(1 + sum, 1 + storedStock(env, p) - p.start), qPrintable(p.code));
    }
    QVERIFY(total > 0);
}

void TestStockLedger::unrecordedChangeInTheHistory()
{
    StockSetup s(Side::Items);
    s.addPart("H-1", 10.0);
    QVERIFY(s.open());
    stock::StocktakePage* page = s.page();
    QVERIFY(page->setCount("H-1", 12.0));
    s.env().dialogs.answerQuestion(true);
    s.env().dialogs.answerSaveFile(QDir::temp().filePath("tarn-ledger-h1.xlsx"));
    s.press("btnCountConfirm");
    // An older client sets the stock without a movement, then a stock-in through this program follows.
    s.env().exec("UPDATE ECOUNTItem SET BAL_QTY = 4 WHERE PROD_CD = 'H-1'");
    s.otherUserMoves("H-1", 6, "입고");
    // And once more without the ledger: the stock stored now tells it.
    s.env().exec("UPDATE ECOUNTItem SET BAL_QTY = 11 WHERE PROD_CD = 'H-1'");

    auto* dialog = stock::showStockHistory(s.window(), stock::StockKind::Item, "H-1", {}, "볼트");
    QVERIFY(dialog);
    StringGrid* g = dialog->grid();
    QCOMPARE(rowTexts(g, 0), (QStringList{"NO", "일시", "구분", "변동", "잔고", "참조", "사용자"}));
    QCOMPARE(g->rowCount(), 5);
    auto line = [&](int row) { return QStringList{g->cells(2, row), g->cells(3, row), g->cells(4, row)}; };
    // Newest first, each with the balance after it.
    QCOMPARE(line(1), (QStringList{"기록 없는 변경", "1", "11"}));
    QCOMPARE(g->cells(1, 1), "(현재)");
    QCOMPARE(line(2), (QStringList{"입고", "6", "10"}));
    QCOMPARE(line(3), (QStringList{"기록 없는 변경", "-8", "4"}));
    QCOMPARE(line(4), (QStringList{"실사", "2", "12"}));
    QCOMPARE(g->cells(6, 4), kUser);
    QVERIFY(dialog->findChild<QLabel*>("lbeStockHistory")->text().contains("기록 없는 변경 2건"));
    // The chart holds the balance as steps over the range.
    const QList<QPointF> points = dialog->series()->points();
    QVERIFY(points.size() >= 8);
    QCOMPARE(points.first().y(), 10.0);
    QCOMPARE(points.last().y(), 11.0);
    // A range that ends before today leaves out what came later.
    dialog->to()->setDate(QDate::currentDate().addDays(-1));
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnStockHistorySearch"), Qt::LeftButton);
    QCOMPARE(g->rowCount(), 1);
    dialog->close();
}

void TestStockLedger::historyFromTheWindows()
{
    BoardFixture f;
    f.addChip({.code = "R-7", .stock = 30.0});
    f.addBoard("QA0007", "보드");
    f.addLine("QA0007", "보드", "R-7", 2);
    f.env.exec("INSERT INTO StockMove (moveKind, moveCode, moveQty, moveBalance, moveReason) VALUES "
               "('PBAChip', 'R-7', 30, 30, '엑셀입력')");
    TfPBA* w = f.open();
    QVERIFY(w);
    clickEntry(w->ui()->lsbProductBOM, entryRow(w->ui()->lsbProductBOM, "[QA0007] 보드"));
    StringGrid* bom = w->ui()->stgBOM2;
    bom->setCurrentCell(5, findRow(bom, 5, "R-7"));
    QTest::mouseClick(w->findChild<QPushButton*>("btnBOMStockHistory"), Qt::LeftButton);
    auto* dialog = w->findChild<stock::StockHistoryDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->windowTitle().contains("[R-7]"));
    QCOMPARE(dialog->grid()->rowCount(), 2);
    QCOMPARE(dialog->grid()->cells(2, 1), "엑셀입력");
    dialog->close();
    QCoreApplication::processEvents();
    // Nothing chosen in the item list: it says what to choose.
    QTest::mouseClick(w->findChild<QPushButton*>("btnStockHistory"), Qt::LeftButton);
    QVERIFY(f.env.dialogs.messages().last().contains("선택"));
}

void TestStockLedger::typedChipStockOverAChangedOne()
{
    BoardFixture f;
    f.addChip({.code = "T-1", .stock = 40.0});
    TfPBA* w = f.open();
    QVERIFY(w);
    w->ui()->edtSearchCode->setText("T-1");
    QTest::mouseClick(w->ui()->btnSearchItem, Qt::LeftButton);
    QueryModel* m = w->itemModel();
    const int col = m->query()->fieldIndex("화성재고수량(수직정리)");
    QVERIFY(col >= 0);
    QString refused;
    connect(m, &QueryModel::editRefused, this, [&](const QString& text) { refused = text; });
    // Another user books 5 out after the list was read: the typed 30 is not written over it.
    f.env.exec("UPDATE PBAChip SET pbaStock2 = 35 WHERE pbaCode = 'T-1'");
    QVERIFY(!m->setData(m->index(0, col), "30"));
    QVERIFY2(refused.contains("재고가 바뀌었습니다"), qPrintable(refused));
    QCOMPARE(f.env.scalar("SELECT pbaStock2 FROM PBAChip WHERE pbaCode = 'T-1'").toDouble(), 35.0);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM StockMove").toInt(), 0);
    // Read again, the typed stock moves it from what is stored, with its movement and change-log row.
    QTest::mouseClick(w->ui()->btnSearchItem, Qt::LeftButton);
    const int logs = f.logCount();
    QVERIFY(m->setData(m->index(0, col), "30"));
    QCOMPARE(f.env.rows("SELECT moveQty, moveBalance, moveReason FROM StockMove"),
             (QList<QVariantList>{{-5.0, 30.0, "직접입력"}}));
    QCOMPARE(f.logCount(), logs + 1);
}

QTEST_MAIN(TestStockLedger)
#include "test_stock_ledger.moc"
