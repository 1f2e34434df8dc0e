/*
 * Drives a floating item search panel. The constructor wires its search box, buttons and check-all
 * toggle, and every handler runs inside the owning window's guard. A search resets the data
 * module's fdqSearch and lets the variant put its statement in it. The grid is then filled either
 * straight from that statement or from the opened query, read on demand. Apply looks up the target
 * registered for the page now showing: a BOM target gets the checked rows appended through the
 * variant's copyToBom, while any other target runs its own callback. A page with no registered
 * target ignores apply.
 */
#include "board/ItemSearchPanel.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "grid/GridConventions.h"
#include "grid/PanelDrag.h"
#include "grid/StringGrid.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace tarn {

ItemSearchPanel::ItemSearchPanel(QWidget* window, const SearchPanelControls& controls, SearchPanelVariant variant)
    : QObject(window), m_window(window), m_controls(controls), m_variant(std::move(variant))
{
    const SearchPanelControls& c = m_controls;
    c.panel->hide();
    if (m_variant.initialSize.isValid())
        c.panel->resize(m_variant.initialSize);
    if (!m_variant.searchHint.isEmpty())
        c.searchText->setPlaceholderText(m_variant.searchHint);
    if (!m_variant.quantityHint.isEmpty())
        c.setQuantity->setPlaceholderText(m_variant.quantityHint);
    // Only digits, and an empty box, pass the validator, so setQuantity() reads a blank box as 0.
    c.setQuantity->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*"_s), c.setQuantity));
    c.grid->setEditable(false);

    // The panel floats over the pages and is dragged by its title strip or across its grid.
    m_drag = new PanelDrag(c.panel);
    m_drag->addTitle(c.title);
    m_drag->addBusyArea(c.grid->viewport());

    m_toggle = new CheckToggle(c.checkToggle, c.grid, m_variant.checkColumn, c.checkCounter);

    // Turns a handler into a slot that calls it through guard() on the window, so a throw in
    // search, apply or close ends in the window's guard rather than leaving the slot.
    auto run = [this](auto f) { return [this, f] { guard(m_window, [&] { f(); }); }; };
    connect(c.searchText, &QLineEdit::returnPressed, this, run([this] { search(m_controls.searchText->text()); }));
    connect(c.search, &QAbstractButton::clicked, this, run([this] { search(m_controls.searchText->text()); }));
    connect(c.apply, &QAbstractButton::clicked, this, run([this] { apply(); }));
    connect(c.close, &QAbstractButton::clicked, this, run([this] { close(); }));
}

void ItemSearchPanel::showPanel()
{
    // As wide as designed where the window has room; never wider than the window ("닫기" stays in reach).
    QWidget* panel = m_controls.panel;
    // Takes the variant's initialSize width when it is valid, else the panel's current width, and
    // keeps the current height; fitInParent then narrows it to the window.
    fitInParent(panel, {m_variant.initialSize.isValid() ? m_variant.initialSize.width() : panel->width(),
                        panel->height()});
    m_controls.panel->show();
    m_controls.panel->raise();
    m_controls.searchText->setFocus();
}

bool ItemSearchPanel::isShown() const
{
    return m_controls.panel->isVisible();
}

void ItemSearchPanel::placeAtTop(int top)
{
    m_controls.panel->move(m_controls.panel->x(), top);
}

void ItemSearchPanel::search(const QString& text)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqSearch;
    q.close();
    q.clear();
    m_variant.prepareSearch(q, text);
    // When fillGridDirect fills the grid it returns true and the query is never opened here; on
    // false the code falls through to the opened query, read on demand.
    if (m_variant.fillGridDirect && m_variant.fillGridDirect(*m_controls.grid, q))
        return;
    // The whole chip master or item list may come back: its rows go from the result into the grid one by one.
    q.setFetchOnDemand(true);
    q.open();
    m_variant.fillGrid(*m_controls.grid, q);
}

void ItemSearchPanel::apply()
{
    // Commits an open cell edit in the search grid so its ticks count before rows are read.
    m_controls.grid->finishEditing();
    QWidget* page = m_controls.pages->currentWidget();
    for (const Target& t : m_targets) {
        if (t.page != page)
            continue;
        if (t.bom) {
            t.bom->finishEditing();
            appendCheckedTo(*t.bom);
        } else if (t.take) {
            t.take();
        }
        // Only the first target registered for the showing page acts, even if more were added for
        // it.
        return;
    }
}

void ItemSearchPanel::close()
{
    if (m_variant.clearOnClose)
        m_controls.grid->clear();
    m_controls.panel->hide();
}

void ItemSearchPanel::setBomTarget(QWidget* page, StringGrid* bom)
{
    m_targets.push_back({page, bom, {}});
}

void ItemSearchPanel::setPageTarget(QWidget* page, std::function<void()> take)
{
    m_targets.push_back({page, nullptr, std::move(take)});
}

void ItemSearchPanel::addDragArea(QWidget* area)
{
    m_drag->addBusyArea(area);
}

std::vector<int> ItemSearchPanel::checkedRows() const
{
    std::vector<int> rows;
    const StringGrid& g = *m_controls.grid;
    // Row 0 holds the titles, so data rows start at 1.
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.getCheckBoxState(m_variant.checkColumn, r))
            rows.push_back(r);
    return rows;
}

int ItemSearchPanel::setQuantity() const
{
    return strToIntDef(m_controls.setQuantity->text(), 0);
}

void ItemSearchPanel::uncheckAll()
{
    GridChcekChange(*m_controls.grid, m_variant.checkColumn, false);
    m_toggle->reset();
}

int ItemSearchPanel::appendCheckedTo(StringGrid& bom) const
{
    const std::vector<int> rows = checkedRows();
    for (int r : rows) {
        // Each search row lands, ticked, on the row just appended, so the BOM keeps the panel's
        // top-to-bottom order.
        const int row = appendNumberedRow(bom, true);
        m_variant.copyToBom(bom, row, *m_controls.grid, r);
    }
    return int(rows.size());
}

} // namespace tarn
