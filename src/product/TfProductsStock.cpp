// The product window's stocktake page "재고실사" and its "재고 이력" buttons, kept apart from the window's own
// handlers.
#include "product/TfProducts.h"

#include "grid/StringGrid.h"
#include "platform/Guard.h"
#include "product/ProductBomPage.h"
#include "product/ProductGridFill.h"
#include "product/SelectedProducts.h"
#include "stock/StockHistoryDialog.h"
#include "stock/StocktakePage.h"

#include "ui_TfProducts.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn {

// Adds the item stocktake tab, whose callback hands it product::CodeList and product::NameList,
// and adds the "재고 이력" buttons to the item page and the BOM page.
void TfProducts::setupStocktake()
{
    Ui::TfProducts* u = m_ui.get();
    m_stocktakePage = stock::addStocktakeTab(u->PageControl1, stock::StockKind::Item,
                                             [] { return std::pair(product::CodeList, product::NameList); });

    auto* history = new QPushButton(u"재고 이력"_s, u->btnItemListExcelSave->parentWidget());
    history->setObjectName(u"btnStockHistory"_s);
    history->setToolTip(u"선택한 품목이나 제품의 재고 변동 이력과 그래프"_s);
    // A minimum width of 1 lets the layout squeeze the button below its text width instead of
    // widening the button row.
    history->setMinimumWidth(1);
    if (auto* box = qobject_cast<QBoxLayout*>(u->btnItemListExcelSave->parentWidget()->layout()))
        box->insertWidget(box->indexOf(u->btnItemListExcelSave) + 1, history);
    onEvent(history, &QPushButton::clicked, this, &TfProducts::btnStockHistoryClick);

    // The BOM page button exists only if that page has a child named btnBOMtoExcel.
    if (auto* excel = m_bomPage->findChild<QPushButton*>(u"btnBOMtoExcel"_s)) {
        auto* bomHistory = new QPushButton(u"재고 이력"_s, excel->parentWidget());
        bomHistory->setObjectName(u"btnBOMStockHistory"_s);
        bomHistory->setToolTip(u"선택한 BOM 줄 품목의 재고 변동 이력과 그래프"_s);
        bomHistory->setMinimumWidth(1);
        if (auto* box = qobject_cast<QBoxLayout*>(excel->parentWidget()->layout()))
            box->insertWidget(box->indexOf(excel) + 1, bomHistory);
        onEvent(bomHistory, &QPushButton::clicked, this, &TfProducts::btnBOMStockHistoryClick);
    }
}

// ERP items show the item's stock under its name. Products show their finished-goods stock, titled
// with the name plus " (완제품재고)". Without a valid row and a recognized header, item history is
// opened with an empty code.
void TfProducts::btnStockHistoryClick()
{
    // The item page shows ERP items (code in column 0) or products (code in column 2: their finished stock).
    const StringGrid* g = m_ui->astgAllItem;
    const int row = g->currentRow();
    const bool ok = row >= 1 && row < g->rowCount();
    if (ok && g->cells(0, 0) == u"Code"_s)
        stock::showStockHistory(this, stock::StockKind::Item, g->cells(0, row), {}, g->cells(1, row));
    else if (ok && g->cells(product::ipCode, 0) == u"Code"_s)
        stock::showStockHistory(this, stock::StockKind::Product, g->cells(product::ipCode, row),
                                g->cells(product::ipName, row), g->cells(product::ipName, row) + u" (완제품재고)"_s);
    else
        stock::showStockHistory(this, stock::StockKind::Item, QString(), {}, QString());
}

// Only a real BOM line counts: the header, the totals row and out-of-range rows give an empty code
// and name.
void TfProducts::btnBOMStockHistoryClick()
{
    const StringGrid* grid = m_bomPage->bomGrid();
    const int row = grid->currentRow();
    const bool line = row >= 1 && row < grid->rowCount() && !grid->isTotalsRow(row);
    stock::showStockHistory(this, stock::StockKind::Item, line ? grid->cells(product::bomCode, row).trimmed() : QString(),
                            {}, line ? grid->cells(product::bomItemName, row) : QString());
}

} // namespace tarn
