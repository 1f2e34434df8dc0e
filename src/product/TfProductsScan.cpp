// The product window's scanner boxes on the stock worksheets and "라벨 인쇄" of its item page: the stock kit's
// scanner box and labels, hosted here.
#include "product/TfProducts.h"

#include "grid/StringGrid.h"
#include "platform/Guard.h"
#include "requests/StockPage.h"
#include "stock/LabelPrint.h"
#include "stock/StockScan.h"

#include "ui_TfProducts.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn {

void TfProducts::setupScanning()
{
    Ui::TfProducts* u = m_ui.get();
    stock::attachScanBox(m_stockInPage, stock::Catalogue::Items);
    stock::attachScanBox(m_stockOutPage, stock::Catalogue::Items);
    bindLabelSettings(m_settings, m_labels);

    auto* labels = new QPushButton(u"라벨 인쇄"_s, u->btnItemListExcelSave->parentWidget());
    labels->setObjectName(u"btnLabelPrint"_s);
    labels->setToolTip(u"선택한 품목의 QR 라벨"_s);
    if (auto* box = qobject_cast<QBoxLayout*>(u->btnItemListExcelSave->parentWidget()->layout()))
        box->insertWidget(box->indexOf(u->btnItemListExcelSave) + 1, labels);
    onEvent(labels, &QPushButton::clicked, this, &TfProducts::btnLabelPrintClick);
}

void TfProducts::btnLabelPrintClick()
{
    // The item page lists ERP items (code in column 0) or products (code in column 2); products are ERP items too.
    const StringGrid* g = m_ui->astgAllItem;
    const int codeCol = g->cells(0, 0) == u"Code"_s ? 0 : 2;
    QList<int> rows;
    if (const QItemSelectionModel* sel = g->selectionModel()) {
        QSet<int> seen;
        for (const QModelIndex& i : sel->selectedIndexes())
            if (!seen.contains(i.row())) {
                seen.insert(i.row());
                rows << i.row() + 1;   // the model has no row for the header row 0
            }
    }
    if (rows.isEmpty() && g->currentRow() >= 1)
        rows << g->currentRow();
    std::sort(rows.begin(), rows.end());
    QStringList codes;
    for (int r : rows)
        if (r >= 1 && r < g->rowCount())
            codes << g->cells(codeCol, r);
    stock::printPartLabels(this, stock::Catalogue::Items, codes, m_labels);
}

} // namespace tarn
