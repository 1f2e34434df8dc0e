#pragma once

#include <QString>
#include <vector>

namespace tarn {

// The order a header-click sort puts texts in: each text, with every "," removed, compares as a 32-bit number
// (0 for words); when both numbers are 0 the comma-free texts compare by UTF-16 code units. The sort is stable:
// equal texts keep their order, so sorting by a second column after a first orders by both.
// Returns the positions of `texts` in their sorted order.
std::vector<int> sortOrder(const std::vector<QString>& texts, bool ascending);

} // namespace tarn
