// The product window's "이력" and "BOM 비교" actions, kept apart from the window's own handlers.
#include "product/TfProducts.h"

#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "product/ProductBomPage.h"
#include "product/ProductGridFill.h"
#include "requests/BomCompare.h"
#include "tools/HistoryDialog.h"

#include "ui_TfProducts.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tarn {

void TfProducts::setupHistory()
{
    Ui::TfProducts* u = m_ui.get();
    auto* history = new QPushButton(u"이력"_s, u->btnItemListExcelSave->parentWidget());
    history->setObjectName(u"btnHistory"_s);
    history->setToolTip(u"선택한 품목이나 제품의 변경 이력"_s);
    if (auto* box = qobject_cast<QBoxLayout*>(u->btnItemListExcelSave->parentWidget()->layout()))
        box->insertWidget(box->indexOf(u->btnItemListExcelSave) + 1, history);
    onEvent(history, &QPushButton::clicked, this, &TfProducts::btnHistoryClick);

    if (auto* excel = m_bomPage->findChild<QPushButton*>(u"btnBOMtoExcel"_s)) {
        auto* bomHistory = new QPushButton(u"이력"_s, excel->parentWidget());
        bomHistory->setObjectName(u"btnBOMHistory"_s);
        bomHistory->setToolTip(u"선택한 BOM 줄(없으면 선택한 제품)의 변경 이력"_s);
        auto* compare = new QPushButton(u"BOM 비교"_s, excel->parentWidget());
        compare->setObjectName(u"btnBOMCompare"_s);
        compare->setToolTip(u"왼쪽 목록에서 선택한 두 제품의 BOM 비교"_s);
        if (auto* box = qobject_cast<QBoxLayout*>(excel->parentWidget()->layout())) {
            const int at = box->indexOf(excel) + 1;
            box->insertWidget(at, bomHistory);
            box->insertWidget(at + 1, compare);
        }
        onEvent(bomHistory, &QPushButton::clicked, this, &TfProducts::btnBOMHistoryClick);
        onEvent(compare, &QPushButton::clicked, this, &TfProducts::btnBOMCompareClick);
    }
    QListWidget* list = u->lsbProductBOM;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
        QMenu menu(list);
        QAction* act = menu.addAction(u"이력"_s);
        if (menu.exec(list->viewport()->mapToGlobal(at)) == act)
            guard(this, [this] { btnProductHistoryClick(); });
    });
}

void TfProducts::btnHistoryClick()
{
    // The item page shows ERP items (code in column 0) or products (code in column 2).
    const StringGrid* g = m_ui->astgAllItem;
    const int row = g->currentRow();
    const bool ok = row >= 1 && row < g->rowCount();
    if (ok && g->cells(0, 0) == u"Code"_s) {
        showHistory(this, erpItemRecord(g->cells(0, row)));
    } else if (ok && g->cells(2, 0) == u"Code"_s) {
        showHistory(this, productRecord(g->cells(2, row), g->cells(3, row)));
    } else {
        showHistory(this, erpItemRecord(QString()));
    }
}

void TfProducts::btnBOMHistoryClick()
{
    const StringGrid* grid = m_bomPage->bomGrid();
    QString code, name;
    const int row = grid->currentRow();
    const QString item = row >= 1 && !grid->isTotalsRow(row) ? grid->cells(product::bomCode, row).trimmed() : QString();
    if (!item.isEmpty() && focusedEntry(*m_ui->lsbProductBOM, code, name)) {
        showHistory(this, productBomLineRecord(code, name, item));
        return;
    }
    btnProductHistoryClick();
}

void TfProducts::btnProductHistoryClick()
{
    QString code, name;
    if (!focusedEntry(*m_ui->lsbProductBOM, code, name))
        code.clear(), name.clear();
    showHistory(this, productRecord(code, name));
}

void TfProducts::btnBOMCompareClick()
{
    QStringList codes, names;
    readSelectedEntries(*m_ui->lsbProductBOM, codes, names);
    if (codes.size() != 2) {
        Dialogs::message(this, u"비교할 제품 두 개를 왼쪽 목록에서 선택하세요."_s);
        return;
    }
    auto* dialog = new BomCompareDialog(storedProductBom(codes[0], names[0]), storedProductBom(codes[1], names[1]), this);
    dialog->show();
}

} // namespace tarn
