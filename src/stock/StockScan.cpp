/*
 * Links the scanner box to a stock worksheet. stockPageTarget wraps the page's addScanned in a
 * callback that copies a resolved PartRecord into the page's ScannedPart; attachScanBox creates
 * the box on the page, places it, binds its shortcut and installs that callback.
 */
#include "stock/StockScan.h"

#include "requests/StockPage.h"
#include "stock/ScanBox.h"

namespace tarn::stock {

std::function<std::variant<double, QString>(const PartRecord&, double, const QString&)>
stockPageTarget(requests::StockPage* page)
{
    return [page](const PartRecord& p, double quantity, const QString& location) -> ScanBox::Booking {
        requests::StockPage::ScannedPart part;
        part.code = p.code;
        part.name = p.name;
        part.spec = p.spec;
        part.unit = p.unit;
        part.vendor = p.vendor;
        // A location from the scan (a part label's bin or an earlier location label) wins over the
        // part's stored location.
        part.location = location.isEmpty() ? p.location : location;
        part.priceText = p.priceText;
        part.price = p.price;
        part.stockText = p.stockText;
        part.stock = p.stock;
        const std::variant<double, QString> r = page->addScanned(part, quantity);
        // The page's refusal text is passed back unchanged; otherwise its number is returned.
        if (const QString* refused = std::get_if<QString>(&r))
            return *refused;
        return std::get<double>(r);
    };
}

ScanBox* attachScanBox(requests::StockPage* page, Catalogue catalogue)
{
    auto* box = new ScanBox(catalogue, page);
    // Below the toolbar, above the worksheet.
    box->insertInto(page, 1);
    box->attachShortcut(page);
    box->setTarget(stockPageTarget(page));
    return box;
}

} // namespace tarn::stock
