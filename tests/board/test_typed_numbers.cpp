// Numbers typed into the board window's save paths against the real server, one table over every path and the
// values users type: each is stored as typed (thousands separators read as such) or refused with a Korean message
// naming the cell and saying why, and nothing refused is stored as 0, as 5 for "0,5", or cut to a whole number.
// Paths: the BOM grid's "체크적용" and its Enter in 수량 (whole numbers of at least 0, alike), the purchase page's
// 발주수량 (`ChipRequest.buyQtn`, whole pieces), the stock worksheet's "세트입력" over a typed 소요수량, and the item
// list's posting grid (a price column that holds fractions).
#include "../requests/RequestFixture.h"

#include "data/QueryModel.h"
#include "requests/StockPage.h"

#include <QLineEdit>
#include <QTableView>

#include <cmath>

using namespace tarn;
using namespace tarn::test;

namespace {

enum class Path
{
    BomApply,       // "체크적용" of a typed 수량
    BomEnter,       // Enter in 수량
    Purchase,       // 발주수량 of a stored chip request, "체크 적용"
    SetEntry,       // 소요수량 typed, 4 sets booked by "세트입력"
    ItemList        // 단가 of a chip in the item list
};

// What a path makes of a text: stored as `value` (NULL when invalid and `refusal` empty), or refused with a
// message holding every word of `refusal`.
struct Outcome
{
    QVariant stored;
    QStringList messages;
};

void seed(BoardFixture& f)
{
    f.addBoard("PBA-A", "메인보드");
    f.addChip({.code = "R1", .spec = "10K", .price = 2.0, .stock = 12.0});
    f.addChip({.code = "C1", .name = "칩콘덴서", .spec = "100nF", .price = 1.0, .stock = 100.0});
    f.addLine("PBA-A", "메인보드", "R1", 3, "R1-R3");
    f.addLine("PBA-A", "메인보드", "C1", 2, "C1,C2");
    f.env.exec("INSERT INTO ChipRequest (buyCode, buyName, buyQtn, buyDate, buyComplete, buyRemark) VALUES "
               "('R1', '칩저항', 3, CURDATE(), 0, '전'), ('C1', '칩콘덴서', 7, CURDATE(), 0, '전')");
}

TfPBA* openOnBoard(BoardFixture& f)
{
    TfPBA* w = f.open();
    if (w)
        clickEntry(w->ui()->lsbProductBOM, entryRow(w->ui()->lsbProductBOM, "[PBA-A] 메인보드"));
    return w;
}

QVariant bomQuantity(const BoardFixture& f, const QString& part)
{
    return f.env.scalar("SELECT bomQtn FROM PBABOM WHERE bomCode = 'PBA-A' AND bomItemCode = ?", {part});
}

Outcome bomApply(BoardFixture& f, const QString& typed)
{
    TfPBA* w = openOnBoard(f);
    if (!w)
        return {};
    StringGrid* g = w->ui()->stgBOM2;
    const int r1 = findRow(g, 5, "R1"), c1 = findRow(g, 5, "C1");
    g->setCells(8, r1, typed);
    g->setCheckBoxState(0, r1, true);
    // Another checked row is saved whatever becomes of R1.
    g->setCells(8, c1, "7");
    g->setCheckBoxState(0, c1, true);
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);
    const QVariant c1Stored = bomQuantity(f, "C1");
    if (c1Stored.toInt() != 7)
        return {QVariant(), {"C1 was not saved"}};
    Outcome o{bomQuantity(f, "R1"), f.env.dialogs.messages()};
    if (!o.messages.isEmpty()) {
        // The refused row stays ticked with the text as typed, so that it can be corrected; C1 is unticked.
        const int again = findRow(g, 5, "R1");
        if (!g->getCheckBoxState(0, again) || g->cells(8, again) != typed || g->getCheckBoxState(0, findRow(g, 5, "C1")))
            o.messages << "refused row not kept";
    }
    return o;
}

Outcome bomEnter(BoardFixture& f, const QString& typed, bool saved)
{
    TfPBA* w = openOnBoard(f);
    if (!w)
        return {};
    if (saved)
        f.env.dialogs.answerQuestion(true);
    StringGrid* g = w->ui()->stgBOM2;
    typeIntoCell(g, 8, findRow(g, 5, "R1"), typed);
    QStringList messages = f.env.dialogs.messages();
    // A refused quantity asks nothing: there is nothing to confirm.
    if (!saved && f.env.dialogs.shown().size() != 1)
        messages << "asked: " + f.env.dialogs.texts().join('|');
    return {bomQuantity(f, "R1"), messages + f.env.dialogs.errors()};
}

Outcome purchase(BoardFixture& f, const QString& typed)
{
    TfPBA* w = f.open();
    if (!w)
        return {};
    w->ui()->PageControl1->setCurrentWidget(w->ui()->tabGuMeaRequest);
    StringGrid* g = named<StringGrid>(w, "astgGuMaeRequest");
    const int r1 = findRow(g, 1, "R1"), c1 = findRow(g, 1, "C1");
    typeIntoCell(g, 7, r1, typed);
    typeIntoCell(g, 15, r1, "후");
    typeIntoCell(g, 15, c1, "후");
    f.env.dialogs.answerQuestion(true);
    click(w, "btnGuMeaApply");
    if (f.env.scalar("SELECT buyRemark FROM ChipRequest WHERE buyCode = 'C1'").toString() != "후")
        return {QVariant(), {"C1 was not saved"}};
    return {f.env.scalar("SELECT buyQtn FROM ChipRequest WHERE buyCode = 'R1'"), f.env.dialogs.messages()};
}

Outcome setEntry(BoardFixture& f, const QString& typed)
{
    TfPBA* w = f.open();
    if (!w)
        return {};
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->tabIpGo);
    requests::StockPage* page = w->stockInPage();
    page->show();
    StringGrid* g = named<StringGrid>(page, "astgIpGo");
    const requests::StockColumns c = page->columns();
    page->IpChulGoMultiBOMOpen({"PBA-A"}, {"메인보드"});
    const int r1 = findRow(g, c.code, "R1");
    typeIntoCell(g, c.perSet, r1, typed);
    w->findChild<QLineEdit*>("edtIpGoSetQtn")->setText("4");
    click(w, "btnIpGoSetQtn");
    if (g->cells(c.booked, findRow(g, c.code, "C1")) != "8")
        return {QVariant(), {"C1 was not booked"}};
    // What the row books: the number behind its booked cell, and the resulting stock from it.
    const double booked = g->number(c.booked, r1);
    if (g->number(c.result, r1) != 12.0 + booked)
        return {QVariant(), {"result " + g->cells(c.result, r1)}};
    const QStringList messages = f.env.dialogs.messages();
    return {messages.isEmpty() ? QVariant(booked) : QVariant(), messages};
}

Outcome itemList(BoardFixture& f, const QString& typed)
{
    TfPBA* w = f.open();
    if (!w)
        return {};
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    QTableView* grid = u->dbgAllItem;
    QueryModel* m = w->itemModel();
    int row = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 3).data().toString() == "R1")
            row = r;
    if (row < 0)
        return {QVariant(), {"R1 not listed"}};
    const int col = 11;   // "Vender12": pbaVender2
    grid->setCurrentIndex(m->index(row, col));
    grid->edit(m->index(row, col));
    QLineEdit* editor = openEditor(grid);
    if (!editor)
        return {QVariant(), {"no editor"}};
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits an editor's Enter on its next turn
    return {f.env.scalar("SELECT pbaVender2 FROM PBAChip WHERE pbaCode = 'R1'"), f.env.dialogs.errors()};
}

} // namespace

class TestTypedNumbers : public QObject
{
    Q_OBJECT
private slots:
    void typedNumbers_data();
    void typedNumbers();
};

void TestTypedNumbers::typedNumbers_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");     // what the database holds afterwards (the set entry: what it books)
    QTest::addColumn<QString>("refusal");     // words of the one message; empty: none

    const QString notWhole = "정수만", negative = "0 이상", comma = "쉼표", word = "숫자가 아닙니다";
    const QString empty = "비어 있습니다";
    struct Value
    {
        const char* typed;
        // per path: BOM (both), purchase, set entry (4 sets), item list; "" as refusal means stored
        QVariant bom;
        QString bomWhy;
        QVariant purchase;
        QString purchaseWhy;
        QVariant sets;
        QString setsWhy;
        QVariant item;
        QString itemWhy;
    };
    const QVariant none;
    const QList<Value> values = {
        {"7", 7, "", 7, "", 28.0, "", 7.0, ""},
        {"0", 0, "", 0, "", 0.0, "", 0.0, ""},
        {"0.0625", 3, notWhole, 3, notWhole, 0.25, "", 0.0625, ""},
        {"0.04", 3, notWhole, 3, notWhole, 4 * 0.04, "", 0.04, ""},
        {"1234.567", 3, notWhole, 3, notWhole, 4 * 1234.567, "", 1234.567, ""},
        {"1e-7", 3, notWhole, 3, notWhole, 4 * 1e-7, "", 1e-7, ""},
        {"-3", 3, negative, 3, negative, none, negative, -3.0, ""},
        {"열개", 3, word, 3, word, none, word, 2.0, word},
        {"", 3, empty, none, "", 0.0, "", none, ""},
        {"0,5", 3, comma, 3, comma, none, comma, 2.0, comma},
        {"1,5", 3, comma, 3, comma, none, comma, 2.0, comma},
        {"1,234", 1234, "", 1234, "", 4936.0, "", 1234.0, ""},
        {"2.5", 3, notWhole, 3, notWhole, 10.0, "", 2.5, ""},
        {"10개", 3, word, 3, word, none, word, 2.0, word},
        {"nan", 3, word, 3, word, none, word, 2.0, word},
        {"inf", 3, word, 3, word, none, word, 2.0, word},
        {"-inf", 3, word, 3, word, none, word, 2.0, word},
    };
    for (const Value& v : values) {
        const QString t = QString::fromUtf8(v.typed);
        const QByteArray name = QByteArray("\"") + v.typed + "\"";
        QTest::newRow(QByteArray("BOM 체크적용 " + name).constData()) << int(Path::BomApply) << t << v.bom << v.bomWhy;
        QTest::newRow(QByteArray("BOM Enter " + name).constData()) << int(Path::BomEnter) << t << v.bom << v.bomWhy;
        QTest::newRow(QByteArray("발주수량 " + name).constData()) << int(Path::Purchase) << t << v.purchase << v.purchaseWhy;
        QTest::newRow(QByteArray("세트입력 " + name).constData()) << int(Path::SetEntry) << t << v.sets << v.setsWhy;
        QTest::newRow(QByteArray("품목 단가 " + name).constData()) << int(Path::ItemList) << t << v.item << v.itemWhy;
    }
}

void TestTypedNumbers::typedNumbers()
{
    QFETCH(int, path);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, refusal);
    BoardFixture f;
    seed(f);
    Outcome o;
    switch (Path(path)) {
    case Path::BomApply: o = bomApply(f, typed); break;
    case Path::BomEnter: o = bomEnter(f, typed, refusal.isEmpty()); break;
    case Path::Purchase: o = purchase(f, typed); break;
    case Path::SetEntry: o = setEntry(f, typed); break;
    case Path::ItemList: o = itemList(f, typed); break;
    }
    if (refusal.isEmpty()) {
        QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages.join('|')));
    } else {
        QVERIFY2(o.messages.size() == 1, qPrintable(o.messages.join('|')));
        const QString said = o.messages.first();
        QVERIFY2(said.contains(refusal), qPrintable(said));
        // The cell is named by its column and row, with the text as typed.
        if (Path(path) != Path::ItemList)
            QVERIFY2(said.contains("행"), qPrintable(said));
        if (!typed.isEmpty())
            QVERIFY2(said.contains(typed), qPrintable(said));
    }
    if (!stored.isValid()) {
        QVERIFY2(o.stored.isNull() || !o.stored.isValid(), qPrintable(o.stored.toString()));
    } else {
        QVERIFY2(!o.stored.isNull(), "NULL");
        QCOMPARE(o.stored.toDouble(), stored.toDouble());
    }
    QCOMPARE(f.env.dialogs.unexpected(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestTypedNumbers)
#include "test_typed_numbers.moc"
