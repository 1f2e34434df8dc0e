#pragma once

#include "requests/BuildPlan.h"
#include "requests/RequestPage.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace tarn {

class CheckToggle;
class StringGrid;

namespace requests {

class PurchaseRequestPage;

// What the planner needs from its window.
struct BuildPlanLink
{
    // Codes and names of the window's selected list entries, in list order.
    std::function<std::vector<std::pair<QString, QString>>()> selectedEntries;
    // Where "구매의뢰 생성" puts its requests (through the page's own insert); nullptr when the window has none.
    std::function<PurchaseRequestPage*()> purchasePage;
    // Shows the purchase requests just made (the product window turns to its page); may be empty.
    std::function<void()> showPurchases;
};

// Columns of the plan grid.
namespace plan {
enum Column {
    No, Code, Name, Spec, Maker, Unit, Needed, Stock, OpenIssues, OpenPurchases, Available, Shortage, Moq, Order, Price,
    Amount, Remark, ColumnCount
};
}

// The page "소요량 계획" of the board and product windows: the boards (products) to build with their numbers of
// sets, the parts they need against stock and open requests, and the purchase requests for what is short.
// Nothing is written until "구매의뢰 생성".
class BuildPlanPage : public QWidget
{
    Q_OBJECT

public:
    BuildPlanPage(Host host, bool* windowSortFlag, BuildPlanLink link, QWidget* parent = nullptr);

    Host host() const { return m_host; }
    StringGrid* listingGrid() const { return m_listings; }
    StringGrid* planGrid() const { return m_plan; }
    QLabel* helpLabel() const { return m_help; }
    const std::vector<PlanLine>& lines() const { return m_lines; }

    // "선택 추가": the window's selected entries are appended, one set each.
    void btnPlanAddClick();
    // "선택삭제": the ticked listings leave the plan.
    void btnPlanDelClick();
    // "계산".
    void btnPlanCalcClick();
    // "구매의뢰 생성".
    void btnPlanOrderClick();
    // "엑셀저장".
    void btnPlanExcelClick();

    // The listings as typed (zero sets included).
    std::vector<PlanListing> listings() const;
    // Shows `lines` in the plan grid: short rows ticked, a totals row of the amounts.
    void showLines(std::vector<PlanLine> lines);

private:
    void guarded(const std::function<void()>& fn);
    void stgPlanBoardsCellEdited(int col, int row);
    void setupListingGrid(int rows);
    void setupPlanGrid(int rows);
    void appendListing(const QString& code, const QString& name, double sets);
    // The listings changed after "계산": the plan no longer belongs to them and is cleared until the next one.
    void clearPlan();

    Host m_host;
    bool* m_sortFlag;
    BuildPlanLink m_link;
    StringGrid* m_listings = nullptr;
    StringGrid* m_plan = nullptr;
    QLabel* m_help = nullptr;
    QLabel* m_summary = nullptr;
    CheckToggle* m_toggle = nullptr;
    std::vector<PlanLine> m_lines;
    std::vector<PlanListing> m_planned;   // the listings the shown plan was computed for
};

} // namespace requests
} // namespace tarn
