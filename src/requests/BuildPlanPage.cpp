/*
 * A tab page where the user collects boards or products with set counts, computes the material
 * plan for them, and turns the checked short parts into purchase requests. In the upper grid, each
 * row's key carries code, name and sets and is what gets computed; the cells only display it. In
 * the lower grid, each row's key is an index into m_lines. Any change to the listings clears the
 * computed plan, so a stale plan cannot be ordered, while m_planned keeps the listings last
 * computed so that the plan can be rebuilt after requests are created. BuildPlanLink callbacks
 * supply the side list's selection, the purchase request page and the switch to it.
 */
#include "requests/BuildPlanPage.h"

#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "requests/GridExport.h"
#include "requests/PurchaseRequestPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarn::requests {

namespace {

// Shows up to three decimals, matching kPlanDecimals, so a displayed order quantity is the
// quantity that gets ordered.
const QString kPicture = u"#,##0.###"_s;
// Written into the Code column of the last plan row. The grid treats that row as the totals row,
// and btnPlanOrderClick skips it through isTotalsRow.
const QString kTotalsMarker = u"합계"_s;
const QString kPlanRemark = u"소요량 계획"_s;

// LCount is the listing grid's column count, not a column.
enum ListingColumn { LNo, LCode, LName, LSets, LCount };

QString kindWord(Host host)
{
    return host == Host::Board ? u"PBA"_s : u"제품"_s;
}

QString helpText(Host host)
{
    const QString listed =
        host == Host::Board
            ? u"같은 PBA를 두 번 넣으면 넣은 만큼 각각 합산됩니다."_s
            : u"같은 제품을 두 번 넣거나, 한 제품의 BOM에 목록의 다른 품목이 들어 있어도 목록마다 한 번씩 "
              u"합산됩니다 (하위 BOM은 펼치지 않습니다)."_s;
    return u"왼쪽 목록에서 "_s + kindWord(host) + u"를 선택하고 \"선택 추가\", 세트 수를 입력한 뒤 \"계산\"을 "
           u"누르세요. "_s + listed + u" 세트 수 0은 계산에서 빠집니다. 가용 = 재고 − 미완료 불출요청 + 미완료 "
           u"구매요청, 부족 = 소요 − 가용, 발주수량 = 부족수량을 MOQ의 배수로 올림. \"구매의뢰 생성\" 전에는 아무것도 "
           u"저장하지 않습니다."_s;
}

// A sets cell: the number it holds (commas allowed), or nothing when it is a word, negative or not finite.
std::optional<double> parseSets(const QString& text)
{
    const QString t = withoutSeparators(text).trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

} // namespace

BuildPlanPage::BuildPlanPage(Host host, bool* windowSortFlag, BuildPlanLink link, QWidget* parent)
    : QWidget(parent), m_host(host), m_sortFlag(windowSortFlag), m_link(std::move(link))
{
    setObjectName(u"tabBuildPlan"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* bar = new QWidget(this);
    bar->setObjectName(u"pnlPlanToolbar"_s);
    // An ignored horizontal policy keeps the button row's width from setting a minimum width for
    // the page.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(4);
    // Creates one toolbar button; the tooltip is set only when a hint is given.
    auto button = [&](const QString& name, const QString& text, const QString& hint = {}) {
        auto* b = new QPushButton(text, bar);
        b->setObjectName(name);
        if (!hint.isEmpty())
            b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    QPushButton* add = button(u"btnPlanAdd"_s, u"선택 추가"_s, u"왼쪽 목록에서 선택한 "_s + kindWord(host) + u"를 계획에 추가"_s);
    QPushButton* del = button(u"btnPlanDel"_s, u"선택삭제"_s, u"체크된 "_s + kindWord(host) + u"를 계획에서 삭제"_s);
    QPushButton* calc = button(u"btnPlanCalc"_s, u"계산"_s);
    auto* toggle = new QToolButton(bar);
    toggle->setObjectName(u"btnPlanCheck"_s);
    toggle->setToolTip(u"Check Or Uncheck"_s);
    toggle->setAutoRaise(true);
    toggle->setIconSize(QSize(18, 18));
    tools->addWidget(toggle);
    QPushButton* order = button(u"btnPlanOrder"_s, u"구매의뢰 생성"_s, u"체크된 부족 품목을 발주수량으로 구매의뢰"_s);
    QPushButton* excel = button(u"btnPlanExcel"_s, u"엑셀저장"_s);
    tools->addStretch(1);
    column->addWidget(bar);

    m_help = new QLabel(helpText(host), this);
    m_help->setObjectName(u"lbePlanHelp"_s);
    m_help->setWordWrap(true);
    column->addWidget(m_help);

    auto* split = new QSplitter(Qt::Vertical, this);
    m_listings = new StringGrid(split);
    m_listings->setObjectName(u"stgPlanBoards"_s);
    m_listings->setEditable(true);
    m_plan = new StringGrid(split);
    m_plan->setObjectName(u"stgPlan"_s);
    // The totals row is recognized by the marker in the Code column and drawn bold.
    m_plan->setTotalsMarker(plan::Code, kTotalsMarker);
    m_plan->setBoldTotals(true);
    split->addWidget(m_listings);
    split->addWidget(m_plan);
    // The listings take a quarter of the splitter's height and the plan three quarters.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    column->addWidget(split, 1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(u"lbePlanSummary"_s);
    column->addWidget(m_summary);

    // One row is just the header; in both grids data rows start at row 1.
    setupListingGrid(1);
    setupPlanGrid(1);
    enableHeaderSort(*m_plan, *m_sortFlag);
    // The check toggle works on column 0 of the plan grid, the column numberRow ticks.
    m_toggle = new CheckToggle(toggle, m_plan, 0);

    // Every button handler and the cell-edit handler run through guarded, by pointer to member.
    auto on = [this](QPushButton* b, void (BuildPlanPage::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    on(add, &BuildPlanPage::btnPlanAddClick);
    on(del, &BuildPlanPage::btnPlanDelClick);
    on(calc, &BuildPlanPage::btnPlanCalcClick);
    on(order, &BuildPlanPage::btnPlanOrderClick);
    on(excel, &BuildPlanPage::btnPlanExcelClick);
    connect(m_listings, &StringGrid::cellEdited, this,
            [this](int col, int row) { guarded([&] { stgPlanBoardsCellEdited(col, row); }); });
}

void BuildPlanPage::guarded(const std::function<void()>& fn)
{
    guard(window(), fn);
}

void BuildPlanPage::setupListingGrid(int rows)
{
    StringGrid* g = m_listings;
    g->finishEditing();
    g->clear();
    g->setColCount(LCount);
    g->setRowCount(rows);
    const QStringList headers = {u"NO"_s, u"Code"_s, m_host == Host::Board ? u"PBA명"_s : u"제품명"_s, u"세트수"_s};
    // The headers and widths lists are indexed by column and must have LCount entries.
    const QList<int> widths = {40, 150, 300, 80};
    for (int c = 0; c < LCount; ++c) {
        g->setCells(c, 0, headers[c]);
        g->setColWidth(c, widths[c]);
    }
}

void BuildPlanPage::setupPlanGrid(int rows)
{
    StringGrid* g = m_plan;
    g->finishEditing();
    g->clear();
    g->setColCount(plan::ColumnCount);
    g->setRowCount(rows);
    const bool board = m_host == Host::Board;
    const QStringList headers = {u"NO"_s,       board ? u"Part Number"_s : u"Code"_s,
                                 u"품목명"_s,   u"규격"_s,
                                 board ? u"제조사"_s : u"거래처"_s, u"단위"_s,
                                 u"소요량"_s,
                                 u"재고"_s,     u"불출요청"_s,
                                 u"구매요청"_s, u"가용재고"_s,
                                 u"부족수량"_s, u"MOQ"_s,
                                 u"발주수량"_s, u"단가"_s,
                                 u"금액"_s,     u"비고"_s};
    // Indexed by column number, so both lists must follow the order of the plan:: columns and hold
    // plan::ColumnCount entries.
    const QList<int> widths = {40, 150, 120, 160, 100, 50, 70, 70, 70, 70, 70, 70, 60, 70, 70, 90, 220};
    for (int c = 0; c < plan::ColumnCount; ++c) {
        g->setCells(c, 0, headers[c]);
        g->setColWidth(c, widths[c]);
    }
}

void BuildPlanPage::appendListing(const QString& code, const QString& name, double sets)
{
    StringGrid* g = m_listings;
    const int row = g->addRow();
    // New listings start unticked.
    numberRow(*g, row, false);
    g->setCells(LCode, row, code);
    g->setCells(LName, row, name);
    g->setNumber(LSets, row, sets, kPicture);
    g->setAlignment(LSets, row, Qt::AlignRight);
    // The row key is what listings() and stgPlanBoardsCellEdited read; the cells are only its
    // display.
    g->setRowKey(row, QVariantList{code, name, sets});
}

void BuildPlanPage::btnPlanAddClick()
{
    std::vector<std::pair<QString, QString>> entries;
    if (m_link.selectedEntries)
        entries = m_link.selectedEntries();
    if (entries.empty()) {
        Dialogs::message(window(), u"왼쪽 목록에서 선택된 "_s + kindWord(m_host) + u"가 없습니다."_s);
        return;
    }
    m_listings->finishEditing();
    // Each selected entry is added with 1 set, even if it is already listed, since a repeated
    // listing counts again.
    for (const auto& [code, name] : entries)
        appendListing(code, name, 1);
    clearPlan();
}

void BuildPlanPage::btnPlanDelClick()
{
    m_listings->finishEditing();
    // Removes the rows ticked in column 0, then renumbers the remaining data rows. The plan is
    // cleared only if something was removed.
    const int removed = m_listings->removeCheckedRows(0);
    for (int r = 1; r < m_listings->rowCount(); ++r)
        numberRow(*m_listings, r, false);
    if (removed > 0)
        clearPlan();
}

void BuildPlanPage::clearPlan()
{
    // Without a computed plan there is nothing to clear, and the summary and grid are left as they
    // are.
    if (m_planned.empty() && m_lines.empty())
        return;
    m_lines.clear();
    m_planned.clear();
    setupPlanGrid(1);
    m_toggle->reset();
    m_summary->setText(u"목록이 바뀌었습니다. \"계산\"을 다시 누르세요."_s);
}

void BuildPlanPage::stgPlanBoardsCellEdited(int col, int row)
{
    StringGrid* g = m_listings;
    const QVariantList key = g->rowKey(row).toList();
    // Rows without a three-item key, such as the header, are not listings and are ignored.
    if (key.size() != 3)
        return;
    if (col == LCode || col == LName) {
        // The listing is the entry that was added; its code and name are not typed over.
        g->setCells(col, row, key[col == LCode ? 0 : 1].toString());
        return;
    }
    if (col != LSets)
        return;
    const QString typed = g->cells(LSets, row);
    // A valid number is reformatted and stored in the key; "1,200" becomes 1200 and a blank
    // becomes 0. The plan is cleared only when the value actually changed.
    if (const std::optional<double> sets = parseSets(typed)) {
        g->setNumber(LSets, row, *sets, kPicture);
        g->setRowKey(row, QVariantList{key[0], key[1], *sets});
        if (*sets != key[2].toDouble())
            clearPlan();
        return;
    }
    // Invalid input restores the previous sets from the key. The grid row number in the message
    // equals the listing's number because row 0 is the header.
    g->setNumber(LSets, row, key[2].toDouble(), kPicture);
    Dialogs::message(window(), u"세트 수는 0 이상의 숫자로 입력하세요 ("_s + QString::number(row) + u"행, \""_s + typed
                                   + u"\"). 이전 값 "_s + formatFloat(kPicture, key[2].toDouble())
                                   + u"(으)로 되돌렸습니다."_s);
}

std::vector<PlanListing> BuildPlanPage::listings() const
{
    std::vector<PlanListing> out;
    // Reads the row keys, not the cells, so the listings are exactly what appendListing and the
    // sets edits stored.
    for (int r = 1; r < m_listings->rowCount(); ++r) {
        const QVariantList key = m_listings->rowKey(r).toList();
        if (key.size() == 3)
            out.push_back({key[0].toString(), key[1].toString(), key[2].toDouble()});
    }
    return out;
}

void BuildPlanPage::btnPlanCalcClick()
{
    m_listings->finishEditing();
    std::vector<PlanListing> wanted;
    // Listings with 0 sets are dropped here so that an empty remainder can be reported;
    // computeBuildPlan filters them again.
    for (const PlanListing& l : listings())
        if (l.sets > 0)
            wanted.push_back(l);
    if (wanted.empty()) {
        Dialogs::message(window(), u"계산할 "_s + kindWord(m_host)
                                       + u"가 없습니다. 목록에서 선택해 \"선택 추가\"를 누르고 세트 수를 입력하세요."_s);
        return;
    }
    WaitCursor wait;
    showLines(computeBuildPlan(m_host, wanted));
    // Set after showLines, which starts the summary afresh; btnPlanOrderClick recomputes from
    // these listings.
    m_planned = wanted;
    // A listing whose BOM holds no part adds nothing; say so rather than leave the user to wonder.
    const std::vector<PlanListing> empty = listingsWithoutLines(m_host, wanted);
    if (!empty.empty()) {
        QStringList names;
        for (const PlanListing& l : empty)
            names << u"["_s + l.code + u"] "_s + l.name;
        // Appended after a newline. btnPlanOrderClick carries everything after the first newline
        // over when it recomputes.
        m_summary->setText(m_summary->text() + u"\n부품이 없어 계산에 들어가지 않은 "_s + kindWord(m_host) + u": "_s
                           + names.join(u", "_s));
    }
}

void BuildPlanPage::showLines(std::vector<PlanLine> lines)
{
    m_lines = std::move(lines);
    const int n = int(m_lines.size());
    // The header, one row per line, and the totals row.
    setupPlanGrid(n + 2);
    m_toggle->reset();
    StringGrid* g = m_plan;
    const bool board = m_host == Host::Board;
    double total = 0;
    int shortCount = 0;
    for (int i = 0; i < n; ++i) {
        const PlanLine& l = m_lines[size_t(i)];
        const int row = i + 1;
        // A row counts as short when it would order something, which also sets the summary's
        // shortage count.
        const bool isShort = l.orderQuantity() > 0;
        shortCount += isShort ? 1 : 0;
        // A part the master does not hold cannot be ordered (the request lists join the master): not ticked.
        numberRow(*g, row, isShort && l.inMaster);
        // The row key is the index into m_lines, so header sorting keeps each row tied to its
        // line.
        g->setRowKey(row, i);
        g->setCells(plan::Code, row, l.code);
        g->setCells(plan::Name, row, l.name);
        g->setCells(plan::Spec, row, l.spec);
        g->setCells(plan::Maker, row, l.maker);
        g->setCells(plan::Unit, row, l.unit);
        g->setNumber(plan::Needed, row, l.needed, kPicture);
        g->setNumber(plan::Stock, row, l.stock, kPicture);
        g->setNumber(plan::OpenIssues, row, l.openIssues, kPicture);
        g->setNumber(plan::OpenPurchases, row, l.openPurchases, kPicture);
        g->setNumber(plan::Available, row, l.available(), kPicture);
        g->setNumber(plan::Shortage, row, l.shortage(), kPicture);
        // ERP items show their minimum order quantity only where the ERP gives one.
        if (board || l.moq > 0)
            g->setNumber(plan::Moq, row, l.moq, kPicture);
        g->setNumber(plan::Order, row, l.orderQuantity(), kPicture);
        g->setNumber(plan::Price, row, l.price, kPicture);
        g->setNumber(plan::Amount, row, l.amount(), kPicture);
        // Right-aligns every column from Needed through Amount, which assumes they are numbered
        // consecutively.
        for (int c = plan::Needed; c <= plan::Amount; ++c)
            g->setAlignment(c, row, Qt::AlignRight);
        QStringList flags;
        if (!l.inMaster)
            flags << (board ? u"⚠ 칩 마스터에 없음"_s : u"⚠ ERP 품목에 없음"_s);
        if (l.discontinued())
            flags << u"⚠ 단종 ("_s + l.status + u")"_s;
        if (!l.substitutes.isEmpty())
            flags << u"대체자재: "_s + l.substitutes;
        g->setCells(plan::Remark, row, flags.join(u"; "_s));
        // The total covers every line's amount, including unticked lines and lines not in the
        // master.
        total += l.amount();
    }
    // The totals row is the last row, n + 1.
    const int totals = n + 1;
    g->setCells(plan::Code, totals, kTotalsMarker);
    g->setNumber(plan::Amount, totals, total, kPicture);
    g->setAlignment(plan::Amount, totals, Qt::AlignRight);
    m_summary->setText(u"품목 "_s + QString::number(n) + u"개, 부족 "_s + QString::number(shortCount)
                       + u"개, 발주금액 합계 "_s + formatFloat(kPicture, total));
}

void BuildPlanPage::btnPlanOrderClick()
{
    m_plan->finishEditing();
    std::vector<PlannedRequest> requests;
    QStringList notInMaster;
    for (int r = 1; r < m_plan->rowCount(); ++r) {
        // Skips the totals row and unticked rows. The row key is validated before it is used as an
        // index into m_lines.
        if (m_plan->isTotalsRow(r) || !m_plan->getCheckBoxState(0, r))
            continue;
        bool ok = false;
        const int index = m_plan->rowKey(r).toInt(&ok);
        if (!ok || index < 0 || index >= int(m_lines.size()))
            continue;
        const PlanLine& l = m_lines[size_t(index)];
        // A ticked line with nothing to order is passed over silently.
        if (!(l.orderQuantity() > 0))
            continue;
        // Lines missing from the master are only reported in the message below and never
        // requested.
        if (!l.inMaster)
            notInMaster << l.code;
        else
            requests.push_back({l.code, l.name, l.spec, l.maker, l.unit, l.price, l.orderQuantity(), kPlanRemark});
    }
    if (!notInMaster.isEmpty())
        Dialogs::message(window(), (m_host == Host::Board ? u"칩 마스터"_s : u"ERP 품목"_s)
                                       + u"에 없는 품목은 구매의뢰할 수 없습니다 (구매의뢰서 목록에 나타나지 않습니다): "_s
                                       + notInMaster.join(u", "_s));
    if (requests.empty()) {
        Dialogs::message(window(), u"구매의뢰할 품목이 없습니다. 발주수량이 있는 행을 체크하세요."_s);
        return;
    }
    PurchaseRequestPage* purchases = m_link.purchasePage ? m_link.purchasePage() : nullptr;
    // Raised as an Error that leaves through guarded.
    if (!purchases)
        throw Error(u"이 창에는 구매의뢰서 페이지가 없어 구매의뢰를 만들 수 없습니다."_s);
    if (!Dialogs::question(window(), u"체크된 "_s + QString::number(requests.size())
                                         + u"개 품목을 발주수량으로 구매의뢰 하겠습니까? "_s,
                           DialogIcon::Warning))
        return;
    // saved is the count that addPlannedRequests reports, which is also the count in the closing
    // message.
    const int saved = purchases->addPlannedRequests(requests);
    // The new requests are open purchases now: the plan is computed again so that they cover what they were
    // made for, and a second press cannot order the same parts twice.
    if (saved > 0 && !m_planned.empty()) {
        // note keeps the summary's second and later lines (the listings without parts), since
        // showLines rewrites the summary.
        const std::vector<PlanListing> planned = m_planned;
        const QString note = m_summary->text().section(u'\n', 1);
        showLines(computeBuildPlan(m_host, planned));
        m_planned = planned;
        if (!note.isEmpty())
            m_summary->setText(m_summary->text() + u"\n"_s + note);
    }
    Dialogs::message(window(), u"구매의뢰 "_s + QString::number(saved) + u"건을 생성했습니다."_s);
    // Switching to the purchase requests happens after the closing message, and only when the link
    // provides it.
    if (m_link.showPurchases)
        m_link.showPurchases();
}

void BuildPlanPage::btnPlanExcelClick()
{
    // Exports the plan grid as shown, totals row included.
    exportGridToXlsx(window(), *m_plan);
}

} // namespace tarn::requests
