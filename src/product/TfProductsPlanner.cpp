// The product window's build planner page "소요량 계획" and its "사용처" actions, kept apart from the window's own
// handlers: the planner and the where-used dialog are the request subsystem's, the window only hosts them.
#include "product/TfProducts.h"

#include "board/ItemSearchPanel.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Guard.h"
#include "requests/BuildPlanPage.h"
#include "requests/PurchaseRequestPage.h"
#include "requests/WhereUsedDialog.h"

#include "ui_TfProducts.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tarn {

// Creates the "소요량 계획" tab, a BuildPlanPage that reaches the window only through the callbacks in
// link. It also adds the "사용처" buttons and right-click menus on the item and search grids.
void TfProducts::setupPlanner()
{
    Ui::TfProducts* u = m_ui.get();
    requests::BuildPlanLink link;
    // Pairs the codes and names highlighted in the product list by index; this requires
    // readSelectedEntries to fill names at least as long as codes.
    link.selectedEntries = [this] {
        QStringList codes, names;
        readSelectedEntries(*m_ui->lsbProductBOM, codes, names);
        std::vector<std::pair<QString, QString>> out;
        for (int i = 0; i < codes.size(); ++i)
            out.emplace_back(codes[i], names[i]);
        return out;
    };
    // "구매의뢰 생성" saves through the page hosted on the tab "구매의뢰서".
    link.purchasePage = [this] { return purchasePage(); };
    // After purchase requests are created, the planner can switch the window to the 구매의뢰서 tab
    // through this callback.
    link.showPurchases = [this] { m_ui->PageControl1->setCurrentWidget(m_ui->tabGuMeaRequest); };
    // The sort flag is passed by address, so the page and the window read and write the same
    // variable.
    m_planPage = new requests::BuildPlanPage(requests::Host::Product, &Grid_Sort_flg, link, u->PageControl1);
    u->PageControl1->addTab(m_planPage, u"소요량 계획"_s);
    addFontGrid(m_planPage->listingGrid());
    addFontGrid(m_planPage->planGrid());
    // Raising the search panel after the new tab is added keeps it above its siblings in stacking
    // order.
    u->pnlSearch->raise();

    auto* where = new QPushButton(u"사용처"_s, u->btnItemListExcelSave->parentWidget());
    where->setObjectName(u"btnWhereUsed"_s);
    where->setToolTip(u"선택한 품목을 사용하는 제품과 PBA"_s);
    if (auto* box = qobject_cast<QBoxLayout*>(u->btnItemListExcelSave->parentWidget()->layout()))
        box->insertWidget(box->indexOf(u->btnItemListExcelSave) + 1, where);
    onEvent(where, &QPushButton::clicked, this, &TfProducts::btnWhereUsedClick);
    // This button goes before the search panel's close button, not after it.
    auto* searchWhere = new QPushButton(u"사용처"_s, u->btnSearchClose->parentWidget());
    searchWhere->setObjectName(u"btnSearchWhereUsed"_s);
    searchWhere->setToolTip(u"선택한 품목을 사용하는 제품과 PBA"_s);
    if (auto* box = qobject_cast<QBoxLayout*>(u->btnSearchClose->parentWidget()->layout()))
        box->insertWidget(box->indexOf(u->btnSearchClose), searchWhere);
    onEvent(searchWhere, &QPushButton::clicked, this, &TfProducts::btnSearchWhereUsedClick);
    // Right-clicking first moves the current cell to the clicked one, so the handler reads the row
    // under the mouse. A click on empty space leaves the current row as it was.
    auto addMenu = [this](StringGrid* view, void (TfProducts::*fn)()) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view, fn](const QPoint& at) {
            const QModelIndex index = view->indexAt(at);
            if (index.isValid())
                view->setCurrentIndex(index);
            QMenu menu(view);
            QAction* act = menu.addAction(u"사용처"_s);
            if (menu.exec(view->viewport()->mapToGlobal(at)) == act)
                guard(this, [this, fn] { (this->*fn)(); });
        });
    };
    addMenu(u->astgAllItem, &TfProducts::btnWhereUsedClick);
    addMenu(u->astgSearch, &TfProducts::btnSearchWhereUsedClick);
}

// Picks the code and name columns from the header row, and passes empty strings when the header is
// unknown or the current row is outside 1 to rowCount-1.
void TfProducts::btnWhereUsedClick()
{
    // The item page shows ERP items (code in column 0) or products (code in column 2); products are ERP items too.
    const StringGrid* g = m_ui->astgAllItem;
    const int row = g->currentRow();
    int codeCol = -1, nameCol = -1;
    if (g->cells(0, 0) == u"Code"_s) {
        codeCol = 0;
        nameCol = 1;
    } else if (g->cells(2, 0) == u"Code"_s) {
        codeCol = 2;
        nameCol = 3;
    }
    const bool ok = codeCol >= 0 && row >= 1 && row < g->rowCount();
    requests::showWhereUsed(this, ok ? g->cells(codeCol, row) : QString(), ok ? g->cells(nameCol, row) : QString());
}

// Uses the current search row, or the first checked row when the current one is the header or out
// of range. Columns 3 and 4 are passed as code and name; when no row is found, both are empty.
void TfProducts::btnSearchWhereUsedClick()
{
    const StringGrid* s = m_ui->astgSearch;
    int row = s->currentRow();
    if (row < 1 || row >= s->rowCount()) {
        const std::vector<int> checked = m_search->checkedRows();
        row = checked.empty() ? -1 : checked.front();
    }
    requests::showWhereUsed(this, row > 0 ? s->cells(3, row) : QString(), row > 0 ? s->cells(4, row) : QString());
}

} // namespace tarn
