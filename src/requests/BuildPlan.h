#pragma once

#include "requests/RequestPage.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tarn::requests {

// One listing of the plan: a board (or product) and how many sets of it are to be built. A board listed twice
// counts twice, once per listing.
struct PlanListing
{
    QString code;
    QString name;
    double sets = 0;
};

// One part of the plan, every figure a double computed from the stored values (never from display texts).
struct PlanLine
{
    QString code, name, spec, maker, unit;
    double needed = 0;          // Σ quantity per set × sets over the listings
    double stock = 0;           // pbaStock2 / BAL_QTY
    double openIssues = 0;      // issue requests not completed
    double openPurchases = 0;   // purchase requests not completed
    double moq = 0;             // 0: none (pbaMOQ / MIN_QTY)
    double price = 0;           // pbaVender2 / IN_PRICE
    QString status;             // pbaActivity as stored
    QString substitutes;        // pbaSubstitutes as stored
    bool inMaster = true;       // false: the BOM names a part the master does not hold
    bool wholeUnits = false;    // orders in whole pieces (chip purchase requests hold whole numbers)

    double available() const { return stock - openIssues + openPurchases; }
    double shortage() const;
    double orderQuantity() const;
    double amount() const { return orderQuantity() * price; }
    bool discontinued() const;
};

// The decimals the plan shows its quantities with ("#,##0.###"): an order quantity is stored as shown.
inline constexpr int kPlanDecimals = 3;

// The order quantity for a shortage: rounded up to a whole multiple of the MOQ (none or 0: the shortage itself),
// then up to kPlanDecimals decimals, so that what is ordered is the number the plan shows (3 × 0.1 is 0.3, not
// 0.30000000000000004). A shortage that is a multiple up to floating-point noise (0.3 / 0.1) is 3 steps, not 4.
double roundUpToMoq(double shortage, double moq);

// Whether a status text marks a part as no longer made ("단종", "EOL", "Discontinued", "Obsolete", "NRND",
// "Not Recommended for New Designs", "Last Time Buy", "End of Life", or "Y" in the 단종여부 column).
bool isDiscontinuedStatus(const QString& status);

// The plan statement for `listings` listings: the listings as a derived table (:Nk code, :Pk name, :Sk sets,
// k from 1), exploded over the BOM lines, summed per part, with the part's master fields and its open issue and
// purchase requests. Parts missing from the master are kept (empty master fields).
QString buildPlanStatement(Host host, int listings);

// Runs the plan in the database and returns one line per part, short parts first, then by part number.
// Listings with zero sets are left out; with none left the result is empty and no statement runs.
std::vector<PlanLine> computeBuildPlan(Host host, const std::vector<PlanListing>& listings);

// The listings whose BOM holds no line with a part number (they add nothing to the plan), once each.
QString listingsWithoutLinesStatement(Host host, int listings);
std::vector<PlanListing> listingsWithoutLines(Host host, const std::vector<PlanListing>& listings);

// Where a part (or ERP item) is used: boards whose BOM holds it, products whose BOM holds it, and products whose
// BOM holds a board that holds it (the board's code as the product line's item code). :P1 binds the code.
QString whereUsedStatement();

struct WhereUsedLine
{
    QString kind;       // "PBA", "제품"
    QString code, name;
    double perSet = 0;  // quantity of the part in one set
    QString via;        // the board a product uses it through; empty when used directly
};
std::vector<WhereUsedLine> whereUsed(const QString& code);

} // namespace tarn::requests
