/*
 * Turns a list of boards or products with set counts into a per-part material plan. One SQL
 * statement takes the listings in as a bound derived table, explodes them over the BOM, sums the
 * need per part, and joins the part master and the open issue and purchase request totals; each
 * row is then read into a PlanLine. PlanLine computes shortage and order quantity on the client
 * from those stored figures, using epsilon-tolerant rounding so that residue from fractional
 * per-set quantities never creates a shortage or an extra MOQ step. planTables picks the table and
 * column names per host, so the board plan and the ERP-item plan share one statement shape. Two
 * smaller queries report the listings whose BOM adds no part and where a part is used.
 */
#include "requests/BuildPlan.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/Formats.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn::requests {

namespace {

// Tolerance for quantities that are whole multiples up to floating-point noise (BOM quantities of 0.1 and the
// like summed over sets).
constexpr double kEpsilon = 1e-9;

// A ceiling that ignores an overshoot of up to kEpsilon relative to the value (and at least
// kEpsilon absolute): 3.0000000000000004 becomes 3, not 4, while 3.001 still becomes 4.
double roundUpWhole(double value)
{
    return std::ceil(value - kEpsilon * std::max(1.0, std::fabs(value)));
}

// A stored number: numeric columns as they are, text columns (the ERP mirror) by the grid conventions.
double storedNumber(const QVariant& v)
{
    // A NULL, from a part missing in the master or a SUM over no open requests, counts as zero.
    if (v.isNull())
        return 0;
    // Numeric database types convert directly, and a Bool gives 0 or 1; any other type is read as
    // text by cellToFloat.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return v.toDouble();
    default:
        return cellToFloat(v.toString());
    }
}

QString storedText(const QVariant& v)
{
    // NULL yields an empty string rather than whatever FieldValue would render for it.
    return v.isNull() ? QString() : FieldValue(v).asString();
}

// The table and column names one host's plan queries read. An empty name means the host has no
// such column: the statement builders then emit a NULL in its place, or, for issueIssued, count
// the whole request quantity.
struct PlanTables
{
    QString bom, code, name, spec, maker, unit, stock, moq, price, status, substitutes, master, masterKey;
    QString issues, issueCode, issueQty, issueDone;
    QString purchases, purchaseCode, purchaseQty, purchaseDone;
    QString issueIssued;     // the quantity already handed out of an issue request (none: not kept)
    bool textNumbers;        // the master keeps price and MOQ as texts ("1,200")
};

// The brace lists fill the members in declaration order, so a field added to or moved in
// PlanTables must be changed in both lists in step. Only the board host has status, substitutes
// and issued-quantity columns and numeric master columns.
PlanTables planTables(Host host)
{
    if (host == Host::Board)
        return {u"PBABOM"_s,        u"`PartNumber`"_s,  u"pbaName"_s,   u"pbaSpec"_s,   u"pbaManufacture"_s,
                u"pbaPacking"_s,    u"pbaStock2"_s,     u"pbaMOQ"_s,    u"pbaVender2"_s, u"pbaActivity"_s,
                u"pbaSubstitutes"_s, u"PBAChip"_s,       u"pbaCode"_s,
                u"ChipBulChul"_s,   u"bulCode"_s,       u"bulQtn"_s,    u"bulComplete"_s,
                u"ChipRequest"_s,   u"buyCode"_s,       u"buyQtn"_s,    u"buyComplete"_s,
                u"bulBulChulQtn"_s, false};
    return {u"ProductBOM"_s, u"`Code`"_s,    u"PROD_DES"_s, u"SIZE_DES"_s, u"CONT2"_s,
            u"UNIT"_s,       u"BAL_QTY"_s,   u"MIN_QTY"_s,  u"IN_PRICE"_s, QString(),
            QString(),       u"ECOUNTItem"_s, u"PROD_CD"_s,
            u"ItemBulChul"_s, u"bulCode"_s,  u"bulQtn"_s,   u"bulComplete"_s,
            u"ItemRequest"_s, u"buyCode"_s,  u"buyQtn"_s,   u"buyComplete"_s,
            QString(),        true};
}

} // namespace

// Whether `value` is zero up to the noise of summing fractional quantities (0.2 × 3 − 0.6).
static bool isNoise(double value, double scale)
{
    // The tolerance is relative, kEpsilon × max(1, |scale|). For the 1.1e-16 left by 0.2 × 3 − 0.6
    // with scale 0.6, the bound is 1e-9, so the value is noise.
    return std::fabs(value) <= kEpsilon * std::max(1.0, std::fabs(scale));
}

// Up to `decimals` decimals, noise below them not counting (0.30000000000000004 is 0.3, 0.0004 is 0.001).
static double roundUpToDecimals(double value, int decimals)
{
    // Scale up, take the tolerant ceiling, scale back: 0.30000000000000004 × 1000 =
    // 300.00000000000006 gives 300, hence 0.3; 0.0004 × 1000 = 0.4 gives 1, hence 0.001.
    const double scale = std::pow(10.0, decimals);
    return roundUpWhole(value * scale) / scale;
}

double roundUpToMoq(double shortage, double moq)
{
    // The negated comparison also rejects NaN. A shortage within 1e-9 of zero orders nothing.
    if (!(shortage > 0) || isNoise(shortage, 1.0))
        return 0;
    // A MOQ that is zero, negative or NaN means no multiple applies: the shortage itself is
    // ordered, rounded up to three decimals.
    if (!(moq > 0))
        return roundUpToDecimals(shortage, kPlanDecimals);
    // 250 short with MOQ 100 gives 2.5 steps, rounded up to 3, so 300. A shortage of 0.3 with MOQ
    // 0.1 gives 2.9999999999999996 steps: the tolerant ceiling makes that 3, and the decimal
    // rounding turns 3 × 0.1 back into 0.3.
    return roundUpToDecimals(roundUpWhole(shortage / moq) * moq, kPlanDecimals);
}

bool isDiscontinuedStatus(const QString& status)
{
    // Compiled once and matched case-insensitively. The \b guards stop EOL, NRND and LTB from
    // matching inside longer words, and "discontinu" covers both discontinued and discontinuation.
    static const QRegularExpression words(
        u"단종|discontinu|obsolete|\\bEOL\\b|\\bNRND\\b|\\bLTB\\b|last\\s*time\\s*buy|not\\s+recommended\\s+for\\s+new"
        u"\\s+designs?|end\\s*of\\s*life"_s,
        QRegularExpression::CaseInsensitiveOption);
    // The column is headed "단종여부" (discontinued?): a plain "Y" answers it.
    const QString t = status.trimmed();
    // A bare Y or YES in any case, surrounding spaces ignored, answers the discontinued column.
    if (t.compare(u"Y"_s, Qt::CaseInsensitive) == 0 || t.compare(u"YES"_s, Qt::CaseInsensitive) == 0)
        return true;
    return words.match(status).hasMatch();
}

double PlanLine::shortage() const
{
    // available() is stock − open issues + open purchases.
    const double avail = available();
    const double missing = needed - avail;
    // 0.2 per set × 3 sets against a stock of 0.6 leaves 1.1e-16: nothing is missing.
    if (isNoise(missing, std::max(std::fabs(needed), std::fabs(avail))))
        return 0;
    // Negative means stock covers the need, which is reported as no shortage.
    return std::max(0.0, missing);
}

double PlanLine::orderQuantity() const
{
    // The whole-piece rounding comes after the MOQ rounding. For example, a shortage of 2.5 with
    // no MOQ stays 2.5 and then becomes 3 on a board.
    double order = roundUpToMoq(shortage(), moq);
    // Chip purchase requests hold whole pieces: a fractional shortage is ordered as the next whole piece.
    if (wholeUnits && order > 0)
        order = roundUpWhole(order);
    return order;
}

bool PlanLine::discontinued() const
{
    return isDiscontinuedStatus(status);
}

QString buildPlanStatement(Host host, int listings)
{
    const PlanTables t = planTables(host);
    QString list;
    // One SELECT per listing, joined by UNION ALL so that identical listings are not merged and
    // each one adds its sets. Parameters are numbered from 1 (:N1, :P1, :S1, ...);
    // computeBuildPlan binds the same numbers.
    for (int k = 1; k <= listings; ++k) {
        const QString n = QString::number(k);
        list += (k == 1 ? u"SELECT :N"_s + n + u" AS code, :P"_s + n + u" AS name, :S"_s + n + u" AS sets"_s
                        : u" UNION ALL SELECT :N"_s + n + u", :P"_s + n + u", :S"_s + n);
    }
    // Master columns go through MAX because the LEFT JOIN can match several master rows per part
    // and the outer query groups by part. A missing column becomes a NULL with the same alias,
    // which keeps every column position fixed.
    auto maxOf = [&](const QString& col, const QString& alias) {
        return col.isEmpty() ? u"NULL AS "_s + alias : u"MAX(c."_s + col + u") AS "_s + alias;
    };
    // A number kept as text ("1,200") compared as a number, so that of two master rows the larger value wins
    // and not the larger text ("900" > "1,200").
    auto maxNumberOf = [&](const QString& col, const QString& alias) {
        if (col.isEmpty() || !t.textNumbers)
            return maxOf(col, alias);
        // Commas and surrounding spaces are removed, and an empty text becomes NULL so that MAX
        // skips it; the rest is cast to DOUBLE.
        return u"MAX(CAST(NULLIF(REPLACE(TRIM(c."_s + col + u"), ',', ''), '') AS DOUBLE)) AS "_s + alias;
    };
    // An issue request counts with what is still to be handed out: what was issued is out of the stock already.
    const QString openIssue = t.issueIssued.isEmpty()
                                  ? u"i."_s + t.issueQty
                                  : u"GREATEST(COALESCE(i."_s + t.issueQty + u", 0) - COALESCE(i."_s + t.issueIssued
                                        + u", 0), 0)"_s;
    // The column order is a contract: computeBuildPlan reads by position 0..13. The open request
    // totals are correlated subqueries, so they are not multiplied by the master join. The derived
    // table n matches BOM lines on both code and name, drops lines with a blank item code, and
    // sums quantity × sets per part. COUNT of the master key is 0 when no master row matched,
    // which becomes inMaster false.
    return u"SELECT n.code AS "_s + t.code + u", "_s + maxOf(t.name, u"`품목명`"_s) + u", "_s
           + maxOf(t.spec, u"`규격`"_s) + u", "_s + maxOf(t.maker, u"`제조사`"_s) + u", "_s
           + maxOf(t.unit, u"`단위`"_s) + u", n.needed AS `소요량`, "_s + maxOf(t.stock, u"`재고`"_s)
           + u", (SELECT SUM("_s + openIssue + u") FROM "_s + t.issues + u" i WHERE i."_s + t.issueCode
           + u" = n.code AND COALESCE(i."_s + t.issueDone + u", 0) = 0) AS `불출요청`"_s
           + u", (SELECT SUM(r."_s + t.purchaseQty + u") FROM "_s + t.purchases + u" r WHERE r."_s + t.purchaseCode
           + u" = n.code AND COALESCE(r."_s + t.purchaseDone + u", 0) = 0) AS `구매요청`, "_s
           + maxNumberOf(t.moq, u"MOQ"_s) + u", "_s + maxNumberOf(t.price, u"`단가`"_s) + u", "_s
           + maxOf(t.status, u"Status"_s) + u", "_s + maxOf(t.substitutes, u"`대체자재`"_s)
           + u", COUNT(c."_s + t.masterKey + u") AS `마스터`"_s
           + u" FROM (SELECT b.bomItemCode AS code, SUM(b.bomQtn * s.sets) AS needed FROM ("_s + list + u") s"_s
           + u" INNER JOIN "_s + t.bom + u" b ON b.bomCode = s.code AND b.bomName = s.name"_s
           + u" WHERE COALESCE(TRIM(b.bomItemCode), '') <> ''"_s
           + u" GROUP BY b.bomItemCode) n"_s
           + u" LEFT JOIN "_s + t.master + u" c ON c."_s + t.masterKey + u" = n.code"_s
           + u" GROUP BY n.code, n.needed"_s;
}

std::vector<PlanLine> computeBuildPlan(Host host, const std::vector<PlanListing>& listings)
{
    // Listings with zero or negative sets are dropped before the statement is built, so the
    // parameter count equals used.size().
    std::vector<PlanListing> used;
    for (const PlanListing& l : listings)
        if (l.sets > 0)
            used.push_back(l);
    std::vector<PlanLine> lines;
    if (used.empty())
        return lines;

    Query q(nullptr, DataModule::instance());
    q.add(buildPlanStatement(host, int(used.size())));
    // The parameter names use k + 1 to match the numbering of buildPlanStatement.
    for (size_t k = 0; k < used.size(); ++k) {
        const QString n = QString::number(k + 1);
        q.paramByName(u"N"_s + n).setText(used[k].code);
        q.paramByName(u"P"_s + n).setText(used[k].name);
        q.paramByName(u"S"_s + n).setValue(used[k].sets);
    }
    q.open();
    const int count = q.recordCount();
    lines.reserve(size_t(count));
    // Every value is read by column position and must follow the select list of
    // buildPlanStatement.
    for (int i = 0; i < count; ++i) {
        PlanLine l;
        l.code = storedText(q.value(i, 0));
        l.name = storedText(q.value(i, 1));
        l.spec = storedText(q.value(i, 2));
        l.maker = storedText(q.value(i, 3));
        l.unit = storedText(q.value(i, 4));
        l.needed = storedNumber(q.value(i, 5));
        l.stock = storedNumber(q.value(i, 6));
        l.openIssues = storedNumber(q.value(i, 7));
        l.openPurchases = storedNumber(q.value(i, 8));
        l.moq = storedNumber(q.value(i, 9));
        l.price = storedNumber(q.value(i, 10));
        l.status = storedText(q.value(i, 11));
        l.substitutes = storedText(q.value(i, 12)).trimmed();
        l.inMaster = storedNumber(q.value(i, 13)) > 0;
        l.wholeUnits = host == Host::Board;
        lines.push_back(std::move(l));
    }
    q.close();
    // Short lines come first, then lines ordered by part code in QString order. shortage() is
    // recomputed on every comparison.
    std::stable_sort(lines.begin(), lines.end(), [](const PlanLine& a, const PlanLine& b) {
        const bool shortA = a.shortage() > 0, shortB = b.shortage() > 0;
        if (shortA != shortB)
            return shortA;
        return a.code < b.code;
    });
    return lines;
}

QString listingsWithoutLinesStatement(Host host, int listings)
{
    const PlanTables t = planTables(host);
    QString list;
    for (int k = 1; k <= listings; ++k) {
        const QString n = QString::number(k);
        // The listing's number comes back, not the bound texts: a column of bare parameters has no type the
        // driver can fetch.
        list += (k == 1 ? u"SELECT "_s + n + u" AS k, :N"_s + n + u" AS code, :P"_s + n + u" AS name"_s
                        : u" UNION ALL SELECT "_s + n + u", :N"_s + n + u", :P"_s + n);
    }
    // NOT EXISTS keeps only listings with no BOM line carrying a non-blank item code, the same
    // filter the plan statement applies.
    return u"SELECT s.k FROM ("_s + list + u") s WHERE NOT EXISTS (SELECT 1 FROM "_s + t.bom
           + u" b WHERE b.bomCode = s.code AND b.bomName = s.name AND COALESCE(TRIM(b.bomItemCode), '') <> '')"_s;
}

std::vector<PlanListing> listingsWithoutLines(Host host, const std::vector<PlanListing>& listings)
{
    std::vector<PlanListing> out;
    // With nothing to check, no statement runs.
    if (listings.empty())
        return out;
    Query q(nullptr, DataModule::instance());
    q.add(listingsWithoutLinesStatement(host, int(listings.size())));
    // Only code and name are bound; this statement has no sets parameters.
    for (size_t k = 0; k < listings.size(); ++k) {
        const QString n = QString::number(k + 1);
        q.paramByName(u"N"_s + n).setText(listings[k].code);
        q.paramByName(u"P"_s + n).setText(listings[k].name);
    }
    q.open();
    QList<int> seen;
    for (int i = 0; i < q.recordCount(); ++i) {
        // Converts back to a 0-based index. Numbers outside the range are skipped.
        const int k = int(storedNumber(q.value(i, 0))) - 1;
        if (k < 0 || k >= int(listings.size()))
            continue;
        // A board listed twice is named once.
        bool again = false;
        // Every index returned is kept in seen, so a third copy of a listing is compared with the
        // first as well as the second.
        for (int j : seen)
            again = again || (listings[size_t(j)].code == listings[size_t(k)].code
                              && listings[size_t(j)].name == listings[size_t(k)].name);
        seen << k;
        if (!again)
            out.push_back({listings[size_t(k)].code, listings[size_t(k)].name, 0});
    }
    q.close();
    return out;
}

QString whereUsedStatement()
{
    // Three branches: boards using the part directly, products using it directly, and products
    // using it through a board, where the product line's item code is the board's code and the
    // per-set quantities multiply. Only one level of board inside product is followed. ORDER BY 1,
    // 2, 3, 5 sorts by kind, code, name, then via.
    return u"SELECT 'PBA' AS `구분`, b.bomCode AS `Code`, b.bomName AS `이름`, SUM(b.bomQtn) AS `세트당수량`, "
           u"'' AS `경유` FROM PBABOM b WHERE b.bomItemCode = :P1 GROUP BY b.bomCode, b.bomName"
           u" UNION ALL "
           u"SELECT '제품', p.bomCode, p.bomName, SUM(p.bomQtn), '' FROM ProductBOM p WHERE p.bomItemCode = :P1 "
           u"GROUP BY p.bomCode, p.bomName"
           u" UNION ALL "
           u"SELECT '제품', p.bomCode, p.bomName, SUM(p.bomQtn * b.bomQtn), CONCAT('[', b.bomCode, '] ', b.bomName) "
           u"FROM PBABOM b INNER JOIN ProductBOM p ON p.bomItemCode = b.bomCode WHERE b.bomItemCode = :P1 "
           u"GROUP BY p.bomCode, p.bomName, b.bomCode, b.bomName"
           u" ORDER BY 1, 2, 3, 5"_s;
}

std::vector<WhereUsedLine> whereUsed(const QString& code)
{
    Query q(nullptr, DataModule::instance());
    q.add(whereUsedStatement());
    q.paramByName(u"P1"_s).setText(code);
    q.open();
    std::vector<WhereUsedLine> out;
    out.reserve(size_t(q.recordCount()));
    // The columns map to kind, code, name, per-set quantity and via, in that order.
    for (int i = 0; i < q.recordCount(); ++i)
        out.push_back({storedText(q.value(i, 0)), storedText(q.value(i, 1)), storedText(q.value(i, 2)),
                       storedNumber(q.value(i, 3)), storedText(q.value(i, 4))});
    q.close();
    return out;
}

} // namespace tarn::requests
