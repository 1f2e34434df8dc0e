// The board window's stocktake page "재고실사" and its "재고 이력" buttons, kept apart from the window's own handlers.
#include "board/TfPBA.h"

#include "board/BomGridFill.h"
#include "board/SelectedBoards.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/StockMoves.h"
#include "data/QueryModel.h"
#include "grid/StringGrid.h"
#include "platform/Guard.h"
#include "stock/StockHistoryDialog.h"
#include "stock/StocktakePage.h"

#include "ui_TfPBA.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn {

void TfPBA::setupStocktake()
{
    Ui::TfPBA* u = m_ui.get();
    // The lambda hands the page the board code and name lists as they are when it is called, not
    // as they were at setup.
    m_stocktakePage = stock::addStocktakeTab(u->PageControl1, stock::StockKind::Chip,
                                             [] { return std::pair(board::CodeList, board::NameList); });

    // A chip's stock typed into the item list moves it, from the value the row shows.
    m_itemModel->setBalanceColumn(u"pbaStock2"_s, [this](int row, double before, double after) {
        // The query is read at each edit, because the item list can show a search without a
        // PartNumber column (board products); then fieldIndex is negative and no change is
        // recorded.
        const Query* q = m_itemModel->query();
        const int codeField = q->fieldIndex(u"PartNumber"_s);
        if (codeField >= 0)
            stock::recordChange(DataModule::instance(), stock::StockKind::Chip,
                                FieldValue(q->value(row, codeField)).asString(), {}, before, after,
                                stock::kReasonTyped, u"자재품목리스트"_s);
    });

    auto* history = new QPushButton(u"재고 이력"_s, u->Panel2);
    history->setObjectName(u"btnStockHistory"_s);
    history->setToolTip(u"선택한 자재의 재고 변동 이력과 그래프"_s);
    // A minimum width of 1 lets the layout shrink the button below its text width when the panel
    // is narrow.
    history->setMinimumWidth(1);
    u->layoutPanel2->addWidget(history);
    onEvent(history, &QPushButton::clicked, this, &TfPBA::btnStockHistoryClick);

    auto* bomHistory = new QPushButton(u"재고 이력"_s, u->Panel1);
    bomHistory->setObjectName(u"btnBOMStockHistory"_s);
    bomHistory->setToolTip(u"선택한 BOM 줄 부품의 재고 변동 이력과 그래프"_s);
    bomHistory->setMinimumWidth(1);
    if (auto* box = qobject_cast<QBoxLayout*>(u->Panel1->layout()))
        box->insertWidget(box->indexOf(u->btnBOMtoExcel) + 1, bomHistory);
    onEvent(bomHistory, &QPushButton::clicked, this, &TfPBA::btnBOMStockHistoryClick);
}

void TfPBA::btnStockHistoryClick()
{
    QString code, name;
    chosenChip(code, name);
    stock::showStockHistory(this, stock::StockKind::Chip, code, {}, name);
}

void TfPBA::btnBOMStockHistoryClick()
{
    const StringGrid* grid = m_ui->stgBOM2;
    const int row = grid->currentRow();
    // Row 0 is the grid's header and the totals row has no part, so for those rows (or no current
    // row) the dialog gets an empty code and name.
    const bool line = row >= 1 && row < grid->rowCount() && !grid->isTotalsRow(row);
    stock::showStockHistory(this, stock::StockKind::Chip, line ? grid->cells(board::bomPartNumber, row).trimmed() : QString(),
                            {}, line ? grid->cells(board::bomDescription, row) : QString());
}

} // namespace tarn
