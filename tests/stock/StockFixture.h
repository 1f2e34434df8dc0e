// Shared set-up of the stock ledger tests: the board window over chips or the product window over ERP items, the
// page "재고실사" found by its names, parts put straight into their tables, and another user's stock-out booked on a
// second connection the way this program books it (the stock moved and its movement row, in one transaction).
#pragma once

#include "../board/BoardFixture.h"
#include "../product/ProductFixture.h"

#include "data/StockMoves.h"
#include "stock/StocktakePage.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace tarn::test {

// Which window the fixture drives: Chips uses the board window over the PBAChip table, and Items
// uses the product window over the ECOUNTItem table.
enum class Side { Chips, Items };

// One StockMove row as moves() reads it. change is moveQty, balance is moveBalance (the stock
// after the movement), and reason and reference are moveReason and moveRef.
struct Movement
{
    double change;
    double balance;
    QString reason;
    QString reference;
};

// Holds exactly one of the two fixtures, chosen by Side in the constructor, and every accessor
// dispatches on which pointer is set. The helpers that reach into the window dereference m_window,
// so they need a successful open() first.
class StockSetup
{
public:
    explicit StockSetup(Side side) : m_side(side)
    {
        if (side == Side::Chips)
            m_board = std::make_unique<BoardFixture>();
        else
            m_product = std::make_unique<ProductFixture>();
    }

    // A set m_board means Chips; otherwise the constructor has set m_product.
    TestEnv& env() { return m_board ? m_board->env : m_product->env; }
    LoggedInFixture& fixture() { return m_board ? static_cast<LoggedInFixture&>(*m_board) : *m_product; }
    Side side() const { return m_side; }
    // One string names both the table and the moveKind of its StockMove rows, which is why table()
    // returns kind().
    QString kind() const { return m_side == Side::Chips ? "PBAChip" : "ECOUNTItem"; }
    QString table() const { return kind(); }
    QString codeColumn() const { return m_side == Side::Chips ? "pbaCode" : "PROD_CD"; }
    QString stockColumn() const { return m_side == Side::Chips ? "pbaStock2" : "BAL_QTY"; }

    // For items the price goes in as text, so 10 becomes "10". The stock is a QVariant so that a
    // test can store NULL.
    void addPart(const QString& code, const QVariant& stock, double price = 10)
    {
        if (m_board)
            m_board->addChip({.code = code, .price = price, .stock = stock});
        else
            m_product->addItem({.code = code, .inPrice = QString::number(price), .stock = stock});
    }

    // Opens the window through the menu and shows its page "재고실사".
    QWidget* open()
    {
        if (m_board)
            m_window = m_board->open();
        else
            m_window = m_product->open();
        // A missing window and a missing tab both give nullptr, so a test can QVERIFY the result
        // of open().
        if (!m_window)
            return nullptr;
        auto* tabs = m_window->findChild<QTabWidget*>("PageControl1");
        QWidget* tab = m_window->findChild<QWidget*>("tabStocktake");
        if (!tabs || !tab)
            return nullptr;
        tabs->setCurrentWidget(tab);
        // Lets the tab switch, and whatever it sets off, run before the test looks at the page.
        QCoreApplication::processEvents();
        return m_window;
    }
    QWidget* window() const { return m_window; }
    stock::StocktakePage* page() const { return m_window->findChild<stock::StocktakePage*>("StocktakePage"); }
    StringGrid* grid() const { return m_window->findChild<StringGrid*>("astgCount"); }
    void press(const QString& name) const
    {
        auto* b = m_window->findChild<QPushButton*>(name);
        // A missing button fails the test with the button's object name as the message.
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // "실사표 작성" over every part (scope "전체").
    void buildSheet() const
    {
        m_window->findChild<QComboBox*>("cbbCountScope")->setCurrentIndex(0);
        press("btnCountSheet");
    }
    int row(const QString& code) const { return findRow(grid(), stock::StocktakePage::colCode, code); }
    void count(const QString& code, const QString& text) const
    {
        typeIntoCell(grid(), stock::StocktakePage::colCounted, row(code), text);
    }

    double stockOf(const QString& code)
    {
        return env().scalar("SELECT " + stockColumn() + " FROM " + table() + " WHERE " + codeColumn() + " = ?", {code})
            .toDouble();
    }
    QList<Movement> moves(const QString& code)
    {
        QList<Movement> out;
        // Filtering on moveKind keeps a chip and an item with the same code apart. The rows come
        // ordered by moveNo.
        for (const QVariantList& r : env().rows("SELECT moveQty, moveBalance, moveReason, moveRef FROM StockMove "
                                                "WHERE moveKind = ? AND moveCode = ? ORDER BY moveNo",
                                                {kind(), code}))
            out.append({r[0].toDouble(), r[1].toDouble(), r[2].toString(), r[3].toString()});
        return out;
    }

    // Another user of this program books a stock movement meanwhile, on a connection of its own.
    void otherUserMoves(const QString& code, double change, const QString& reason)
    {
        QSqlDatabase db = env().db();
        // The read, the update and the movement row run in one transaction and are committed
        // together at the end.
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        // FOR UPDATE holds the part's row until commit, so this read-then-write cannot interleave
        // with another booking of the same part. COALESCE counts a NULL stock as 0, so NULL with a
        // change of -3 gives a balance of -3.
        QVERIFY(q.prepare("SELECT COALESCE(" + stockColumn() + ", 0) FROM " + table() + " WHERE " + codeColumn()
                          + " = ? FOR UPDATE"));
        q.addBindValue(code);
        QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
        // The new stock is written both to the part and as the movement's moveBalance, so
        // stockOf() and the last entry of moves() agree.
        const double after = q.value(0).toDouble() + change;
        QSqlQuery u(db);
        QVERIFY(u.prepare("UPDATE " + table() + " SET " + stockColumn() + " = ? WHERE " + codeColumn() + " = ?"));
        u.addBindValue(after);
        u.addBindValue(code);
        QVERIFY2(u.exec(), qPrintable(u.lastError().text()));
        QSqlQuery m(db);
        QVERIFY(m.prepare("INSERT INTO StockMove (moveKind, moveCode, moveQty, moveBalance, moveReason, moveUser) "
                          "VALUES (?,?,?,?,?,'lee')"));
        m.addBindValue(kind());
        m.addBindValue(code);
        m.addBindValue(change);
        m.addBindValue(after);
        m.addBindValue(reason);
        QVERIFY2(m.exec(), qPrintable(m.lastError().text()));
        QVERIFY(db.commit());
    }

private:
    Side m_side;
    std::unique_ptr<BoardFixture> m_board;
    std::unique_ptr<ProductFixture> m_product;
    QWidget* m_window = nullptr;
};

} // namespace tarn::test
