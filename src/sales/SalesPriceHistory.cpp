// The price page's "이력": the change-log rows of the item price row, of the item's tiers and of its customer
// prices, kept apart from the page's own handlers.
#include "sales/SalesPricePage.h"

#include "grid/StringGrid.h"
#include "platform/Guard.h"
#include "sales/PriceGrids.h"
#include "tools/HistoryDialog.h"

#include "ui_TfSales.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tarn {

void SalesPricePage::setupHistory()
{
    Ui::TfSales* u = m_ui;
    struct Entry
    {
        QBoxLayout* strip;     // the button strip of the grid
        QPushButton* after;    // the save button the new one follows
        StringGrid* grid;      // the grid whose context menu offers it too
        const char* name;
        QString toolTip;
        void (SalesPricePage::*handler)();
    };
    const Entry entries[] = {
        {u->layoutPriceButtons, u->Button12, u->astgItemPrice, "btnItemPriceHistory", u"위 품목 가격 줄의 변경 이력"_s,
         &SalesPricePage::btnItemPriceHistoryClick},
        {u->layoutPriceButtons, u->btnCustomerPriceSave, u->astgCompanyPrice, "btnCustomerPriceHistory",
         u"아래 업체별 가격의 변경 이력"_s, &SalesPricePage::btnCustomerPriceHistoryClick},
        {u->layoutMOQButtons, u->btnMOQPriceSave, u->asgPoly, "btnMOQPriceHistory", u"아래 MOQ 가격의 변경 이력"_s,
         &SalesPricePage::btnMOQPriceHistoryClick},
    };
    for (const Entry& e : entries) {
        auto* history = new QPushButton(u"이력"_s, e.after->parentWidget());
        history->setObjectName(QString::fromLatin1(e.name));
        history->setToolTip(e.toolTip);
        // The button strips are full already: the new buttons may shrink rather than widen the page.
        history->setMinimumWidth(1);
        e.strip->insertWidget(e.strip->indexOf(e.after) + 1, history);
        onEvent(history, &QPushButton::clicked, this, e.handler);

        StringGrid* grid = e.grid;
        const auto handler = e.handler;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, handler](const QPoint& at) {
            QMenu menu(grid);
            QAction* act = menu.addAction(u"이력"_s);
            if (menu.exec(grid->viewport()->mapToGlobal(at)) == act)
                guard(this, [this, handler] { (this->*handler)(); });
        });
    }
}

void SalesPricePage::btnItemPriceHistoryClick()
{
    // The record the row shows, as its own code and name cells name it.
    const StringGrid* g = m_ui->astgItemPrice;
    showHistory(this, itemPriceRecord(g->cells(sales::ipCode, 1), g->cells(sales::ipName, 1)));
}

void SalesPricePage::btnMOQPriceHistoryClick()
{
    showHistory(this, moqPriceRecord(m_itemCode, m_itemName));
}

void SalesPricePage::btnCustomerPriceHistoryClick()
{
    showHistory(this, customerPriceRecord(m_itemCode, m_itemName));
}

} // namespace tarn
