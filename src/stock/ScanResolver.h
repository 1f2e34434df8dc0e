#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarn::stock {

// Which master a window books and labels: chips (`PBAChip`, board window) or ERP items (`ECOUNTItem`, product
// window).
enum class Catalogue { Chips, Items };

// One part as a stock worksheet row and a label show it, read from its master.
struct PartRecord
{
    QString code;
    QString name;       // chips: 종류 (pbaName); items: 품목명
    QString spec;
    QString package;    // chips only
    QString unit;       // items only
    QString vendor;     // chips: the maker; items: 거래처
    QString location;   // items only (CHANGGO)
    QString priceText;  // as stored
    double price = 0;
    QString stockText;  // as stored
    double stock = 0;
};

// What a scan was found to be.
struct ScanResult
{
    enum class Kind {
        Part,        // a part, with the quantity to book
        Location,    // one of our location labels: sets the location of the scans that follow
        Unknown,     // nothing we know: "등록되지 않은 코드: …"
        Ambiguous,   // the code names more than one part of the master
        BadQuantity, // a distributor's code whose quantity cannot be read
    };
    Kind kind = Kind::Unknown;
    PartRecord part;
    double quantity = 1;
    QString location;   // a location label, or the bin of a part label
    QString how;        // how it was found, for the status line: "라벨", "품목코드", "바코드", "유통사 라벨"
    QString scanned;    // the text as it was scanned
};

// Resolves scanned texts against one master, in this order: our own label payload; the part or item code;
// `ECOUNTItem.BAR_CODE` (items); a distributor's 2D code (EIGP-114), matched by its part numbers, with its quantity.
class ScanResolver
{
public:
    explicit ScanResolver(Catalogue catalogue) : m_catalogue(catalogue) {}
    Catalogue catalogue() const { return m_catalogue; }

    ScanResult resolve(const QString& scanned) const;

    // The parts with these codes, in the order given (codes not found are left out, a code stored twice is
    // listed once).
    std::vector<PartRecord> partsByCode(const QStringList& codes) const;

private:
    // Every part stored under `code`.
    std::vector<PartRecord> byCode(const QString& code) const;
    std::vector<PartRecord> byBarcode(const QString& code) const;
    // The longest of the candidates that is a part code, with its parts.
    std::vector<PartRecord> longestCode(const QStringList& candidates, QString& matched) const;
    // A lookup result as a ScanResult of kind Part, Ambiguous or (none found) nullopt.
    static std::optional<ScanResult> found(std::vector<PartRecord> parts, const QString& how);

    Catalogue m_catalogue;
};

} // namespace tarn::stock
