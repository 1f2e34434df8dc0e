#pragma once

#include "stock/ScanResolver.h"

#include <QString>

#include <functional>
#include <variant>

class QWidget;

namespace tarn {

namespace requests {
class StockPage;
struct SearchPanelLink;
} // namespace requests

namespace stock {

class ScanBox;

// What a scan does on a stock worksheet: the part added to its row (see StockPage::addScanned).
std::function<std::variant<double, QString>(const PartRecord&, double, const QString&)>
stockPageTarget(requests::StockPage* page);

// Puts a scanner box on a stock worksheet ("입고작업", "출고작업"), below its toolbar: a part scanned there is added to
// the worksheet (one more, or the distributor's quantity), ticked, and booked only by the page's "체크적용". F2
// anywhere on the page reaches the box.
ScanBox* attachScanBox(requests::StockPage* page, Catalogue catalogue);

} // namespace stock
} // namespace tarn
