/*
 * Turns a scanned text into a part of one master, trying in turn the program's own label, the
 * exact part code, the item barcode and a distributor's 2D code. Each lookup is a parameterised
 * query built from selectParts and read into PartRecords by readParts. resolve normalises the text
 * once and stamps it on every result through finish. found maps a lookup to Part for one row,
 * Ambiguous for several and nullopt for none. partsByCode runs the same lookups for a list of
 * codes in batches.
 */
#include "stock/ScanResolver.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "stock/ScanCode.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarn::stock {

namespace {

// The columns of a part, in the order PartRecord reads them.
QString selectParts(Catalogue c)
{
    // Both selects give nine columns in the same order because readParts reads them by position; a
    // column a master lacks is a '' constant, so a chip has no unit or location and an item no
    // package.
    if (c == Catalogue::Chips)
        return u"SELECT pbaCode, pbaName, pbaSpec, pbaPackage, '' AS unit, pbaManufacture, '' AS location, "
               u"pbaVender2, pbaStock2 FROM PBAChip"_s;
    return u"SELECT PROD_CD, PROD_DES, SIZE_DES, '' AS package, UNIT, CONT2, CHANGGO, IN_PRICE, BAL_QTY "
           u"FROM ECOUNTItem"_s;
}

// The column that WHERE clauses compare scanned codes against.
QString codeColumn(Catalogue c)
{
    return c == Catalogue::Chips ? u"pbaCode"_s : u"PROD_CD"_s;
}

std::vector<PartRecord> readParts(Query& q)
{
    // Every row is read by field position 0 to 8; price (7) and stock (8) are read twice, once as
    // the stored text and once as a number.
    q.open();
    std::vector<PartRecord> out;
    out.reserve(size_t(q.recordCount()));
    for (int i = 0; i < q.recordCount(); ++i) {
        auto text = [&](int f) { return FieldValue(q.value(i, f)).asString(); };
        PartRecord p;
        p.code = text(0);
        p.name = text(1);
        p.spec = text(2);
        p.package = text(3);
        p.unit = text(4);
        p.vendor = text(5);
        p.location = text(6);
        p.priceText = text(7);
        p.price = FieldValue(q.value(i, 7)).asFloat();
        p.stockText = text(8);
        p.stock = FieldValue(q.value(i, 8)).asFloat();
        out.push_back(std::move(p));
    }
    q.close();
    return out;
}

// Codes bound as a list "IN (:C1, :C2, …)".
std::vector<PartRecord> partsIn(Catalogue c, const QStringList& codes)
{
    // Each code gets its own placeholder: the codes {"A", "B"} give "IN (:C1, :C2)" with C1 bound
    // to "A" and C2 to "B".
    Query q(nullptr, DataModule::instance());
    QStringList names;
    for (int i = 0; i < codes.size(); ++i)
        names << u":C"_s + QString::number(i + 1);
    q.add(selectParts(c) + u" WHERE "_s + codeColumn(c) + u" IN ("_s + names.join(u", "_s) + u")"_s);
    for (int i = 0; i < codes.size(); ++i)
        q.paramByName(u"C"_s + QString::number(i + 1)).setText(codes[i]);
    return readParts(q);
}

} // namespace

std::vector<PartRecord> ScanResolver::byCode(const QString& code) const
{
    Query q(nullptr, DataModule::instance());
    q.add(selectParts(m_catalogue) + u" WHERE "_s + codeColumn(m_catalogue) + u" = :N1"_s);
    q.paramByName(u"N1"_s).setText(code);
    return readParts(q);
}

std::vector<PartRecord> ScanResolver::byBarcode(const QString& code) const
{
    // Only the items master has BAR_CODE; for chips the empty result lets resolve go on to the
    // distributor step.
    if (m_catalogue != Catalogue::Items)
        return {};
    Query q(nullptr, DataModule::instance());
    q.add(selectParts(m_catalogue) + u" WHERE BAR_CODE = :N1"_s);
    q.paramByName(u"N1"_s).setText(code);
    return readParts(q);
}

std::vector<PartRecord> ScanResolver::longestCode(const QStringList& candidates, QString& matched) const
{
    if (candidates.isEmpty())
        return {};
    // One query fetches every candidate; the candidates are then tried in the order given, so with
    // a longest-first list the first that has a row is the longest. `matched` receives the
    // candidate as scanned, not the stored code.
    const std::vector<PartRecord> parts = partsIn(m_catalogue, candidates);
    // The server compares without regard to case; the candidate is the text as scanned.
    for (const QString& c : candidates) {
        std::vector<PartRecord> hits;
        for (const PartRecord& p : parts)
            if (p.code.compare(c, Qt::CaseInsensitive) == 0)
                hits.push_back(p);
        if (!hits.empty()) {
            matched = c;
            return hits;
        }
    }
    return {};
}

std::optional<ScanResult> ScanResolver::found(std::vector<PartRecord> parts, const QString& how)
{
    if (parts.empty())
        return std::nullopt;
    ScanResult r;
    r.how = how;
    r.part = parts.front();
    // Several rows under one code make the scan Ambiguous; the first row is still kept as the
    // part.
    r.kind = parts.size() == 1 ? ScanResult::Kind::Part : ScanResult::Kind::Ambiguous;
    return r;
}

ScanResult ScanResolver::resolve(const QString& scanned) const
{
    const QString text = normalizeScan(scanned);
    auto finish = [&](ScanResult r) {
        r.scanned = text;
        return r;
    };
    ScanResult unknown;
    unknown.kind = ScanResult::Kind::Unknown;
    if (text.isEmpty())
        return finish(unknown);

    // A location-only label needs no lookup. A part label whose code is not stored ends as Unknown
    // at once, without trying it as a barcode or a distributor code.
    if (const std::optional<OwnLabel> own = parseOwnLabel(text)) {
        if (own->code.isEmpty()) {
            ScanResult r;
            r.kind = ScanResult::Kind::Location;
            r.location = own->location;
            r.how = u"위치 라벨"_s;
            return finish(r);
        }
        if (std::optional<ScanResult> r = found(byCode(own->code), u"라벨"_s)) {
            r->location = own->location;
            return finish(*r);
        }
        return finish(unknown);
    }

    // The code is tried before the barcode, so a text that is both resolves as a code.
    if (std::optional<ScanResult> r = found(byCode(text), u"품목코드"_s))
        return finish(*r);
    if (std::optional<ScanResult> r = found(byBarcode(text), u"바코드"_s))
        return finish(*r);

    const std::optional<DistributorLabel> label = parseDistributorLabel(text);
    if (!label)
        return finish(unknown);
    ScanResult bad;
    bad.kind = ScanResult::Kind::BadQuantity;
    std::optional<ScanResult> hit;
    // A distributor code without a Q field books one.
    double quantity = 1;
    if (label->separated) {
        // The customer part number is ours when the distributor was given it; the maker's number otherwise.
        for (const QString& number : {label->customerPart, label->manufacturerPart}) {
            if (number.trimmed().isEmpty())
                continue;
            hit = found(byCode(number.trimmed()), u"유통사 라벨"_s);
            if (!hit)
                hit = found(byBarcode(number.trimmed()), u"유통사 라벨"_s);
            if (hit)
                break;
        }
        // A Q field that readQuantity rejects makes the whole scan BadQuantity, whether or not a
        // part was found.
        if (!label->quantityText.isEmpty()) {
            const std::optional<double> q = readQuantity(label->quantityText);
            if (!q)
                return finish(bad);
            quantity = *q;
        }
    } else {
        QString matched;
        hit = found(longestCode(runTogetherPartCandidates(label->body), matched), u"유통사 라벨"_s);
        if (hit) {
            // The quantity is looked for only after the matched part number, so a "Q" inside the
            // number is not read as the quantity. For body "PXYZ1Q25" with "XYZ1" matched, `at` is
            // 1, the search starts at 5 and finds 25. A run-together code never yields
            // BadQuantity; without a Q the quantity stays 1.
            const qsizetype at = label->body.indexOf(matched, 0, Qt::CaseInsensitive);
            if (const std::optional<double> q = runTogetherQuantity(label->body, int(at + matched.size())))
                quantity = *q;
        }
    }
    if (!hit)
        return finish(unknown);
    hit->quantity = quantity;
    return finish(*hit);
}

std::vector<PartRecord> ScanResolver::partsByCode(const QStringList& codes) const
{
    std::vector<PartRecord> stored;
    // Codes go to the server in batches of at most 500 placeholders.
    constexpr int kBatch = 500;
    for (int i = 0; i < codes.size(); i += kBatch) {
        std::vector<PartRecord> part = partsIn(m_catalogue, codes.mid(i, kBatch));
        stored.insert(stored.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < qsizetype(stored.size()); ++i)
        index.insert(stored[size_t(i)].code.toUpper(), i);
    std::vector<PartRecord> out;
    QSet<QString> seen;
    // The output follows the order of `codes`, matched without regard to case: {"a1", "A1", "zz"}
    // with only A1 stored gives one record.
    for (const QString& code : codes) {
        const QString key = code.toUpper();
        if (seen.contains(key) || !index.contains(key))
            continue;
        seen.insert(key);
        out.push_back(stored[size_t(index.value(key))]);
    }
    return out;
}

} // namespace tarn::stock
