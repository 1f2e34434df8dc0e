// The board window's scanner page "재고 스캔" and "라벨 인쇄" of its item list: the stock kit's scanner box and
// labels, hosted here.
#include "board/TfPBA.h"

#include "board/ItemSearchPanel.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "platform/Guard.h"
#include "requests/RequestPage.h"
#include "requests/StockPage.h"
#include "stock/ChipScanPage.h"
#include "stock/LabelPrint.h"
#include "stock/ScanBox.h"

#include "ui_TfPBA.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

stock::ChipScanPage* chipScanPage(QWidget* page)
{
    return static_cast<stock::ChipScanPage*>(page);
}

} // namespace

QWidget* TfPBA::scanPage() const
{
    return m_scanPage;
}

void TfPBA::setupScanning()
{
    Ui::TfPBA* u = m_ui.get();
    auto* scan = new stock::ChipScanPage(&Grid_Sort_flg, searchPanelLink(), u->PageControl1);
    m_scanPage = scan;
    auto* tab = new QWidget(u->PageControl1);
    tab->setObjectName(u"tabScan"_s);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scan);
    u->PageControl1->addTab(tab, u"재고 스캔"_s);
    // "아이템추가" on the page and the search panel's "적용" work on the worksheet showing.
    m_search->setPageTarget(tab, [scan] { scan->currentPage()->applySearchRows(); });
    u->pnlSearch->raise();

    auto* labels = new QPushButton(u"라벨 인쇄"_s, u->Panel2);
    labels->setObjectName(u"btnLabelPrint"_s);
    labels->setToolTip(u"선택한 자재의 QR 라벨"_s);
    u->layoutPanel2->addWidget(labels);
    // Labels are printed for several chips at once: Shift and Ctrl add rows to the highlighted ones (every other
    // action of the list works on the current row, as before).
    u->dbgAllItem->setSelectionMode(QAbstractItemView::ExtendedSelection);
    onEvent(labels, &QPushButton::clicked, this, &TfPBA::btnLabelPrintClick);
}

void TfPBA::btnLabelPrintClick()
{
    // Only a chip master search lists parts; a board products search leaves no chip to label.
    const Query* q = m_itemModel->query();
    const int codeField = q->fieldIndex(u"PartNumber"_s);
    QStringList codes;
    if (codeField >= 0) {
        QList<int> rows;
        if (const QItemSelectionModel* sel = m_ui->dbgAllItem->selectionModel()) {
            QSet<int> seen;
            for (const QModelIndex& i : sel->selectedIndexes())
                if (!seen.contains(i.row())) {
                    seen.insert(i.row());
                    rows << i.row();
                }
        }
        if (rows.isEmpty() && m_ui->dbgAllItem->currentIndex().isValid())
            rows << m_ui->dbgAllItem->currentIndex().row();
        std::sort(rows.begin(), rows.end());
        for (int r : rows)
            if (r >= 0 && r < q->recordCount())
                codes << FieldValue(q->value(r, codeField)).asString();
    }
    stock::printPartLabels(this, stock::Catalogue::Chips, codes, m_labels);
}

QList<StringGrid*> TfPBA::scanGrids() const
{
    if (!m_scanPage)
        return {};
    return {chipScanPage(m_scanPage)->stockInPage()->grid(), chipScanPage(m_scanPage)->stockOutPage()->grid()};
}

} // namespace tarn
