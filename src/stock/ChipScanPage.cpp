#include "stock/ChipScanPage.h"

#include "requests/StockPage.h"
#include "stock/ScanBox.h"
#include "stock/StockScan.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn::stock {

ChipScanPage::ChipScanPage(bool* windowSortFlag, const requests::SearchPanelLink& link, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"pnlChipScan"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* direction = new QWidget(this);
    auto* row = new QHBoxLayout(direction);
    row->setContentsMargins(4, 2, 4, 2);
    m_inButton = new QRadioButton(u"입고"_s, direction);
    m_inButton->setObjectName(u"rdbScanIn"_s);
    m_outButton = new QRadioButton(u"출고"_s, direction);
    m_outButton->setObjectName(u"rdbScanOut"_s);
    // Scanning goes on with the keyboard alone: the direction is chosen with the mouse, the focus stays in the box.
    m_inButton->setFocusPolicy(Qt::NoFocus);
    m_outButton->setFocusPolicy(Qt::NoFocus);
    auto* group = new QButtonGroup(direction);
    group->addButton(m_inButton);
    group->addButton(m_outButton);
    m_inButton->setChecked(true);
    row->addWidget(m_inButton);
    row->addWidget(m_outButton);
    row->addStretch(1);
    column->addWidget(direction);

    m_box = new ScanBox(Catalogue::Chips, this);
    column->addWidget(m_box);
    m_box->attachShortcut(this);

    m_stack = new QStackedWidget(this);
    m_in = new requests::StockPage(requests::Host::Board, requests::Movement::In, windowSortFlag, link, m_stack);
    m_out = new requests::StockPage(requests::Host::Board, requests::Movement::Out, windowSortFlag, link, m_stack);
    // The board variant hides itself for the window's own tabs; here it is the page's content.
    m_in->setObjectName(u"pnlScanIpGo"_s);
    m_out->setObjectName(u"pnlScanChulGo"_s);
    // The window's own hidden worksheets keep their names to themselves: "btnIpGoCheckApply" here is
    // "btnScanIpGoCheckApply", "astgIpGo" "astgScanIpGo", the hints "Label9" / "Label4" "lbeScanIpGoHint" / ….
    for (requests::StockPage* page : {m_in, m_out}) {
        const QString tab = page == m_in ? u"IpGo"_s : u"ChulGo"_s;
        for (QObject* child : page->findChildren<QObject*>()) {
            QString name = child->objectName();
            if (name == u"Label9"_s || name == u"Label4"_s)
                name = u"lbeScan"_s + tab + u"Hint"_s;
            else if (name.contains(tab))
                name.replace(tab, u"Scan"_s + tab);
            child->setObjectName(name);
        }
    }
    m_stack->addWidget(m_in);
    m_stack->addWidget(m_out);
    m_in->show();
    m_out->show();
    m_stack->setCurrentWidget(m_in);
    column->addWidget(m_stack, 1);

    connect(m_outButton, &QRadioButton::toggled, this, [this](bool out) {
        m_stack->setCurrentWidget(out ? static_cast<QWidget*>(m_out) : m_in);
        m_box->edit()->setFocus();
    });

    // The box books into the worksheet showing.
    m_box->setTarget([this](const PartRecord& part, double quantity, const QString& location) {
        return stockPageTarget(currentPage())(part, quantity, location);
    });
}

requests::StockPage* ChipScanPage::currentPage() const
{
    return m_outButton->isChecked() ? m_out : m_in;
}

} // namespace tarn::stock
