#include "platform/SortOrder.h"

#include "platform/Formats.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace tarn {

namespace {

std::u16string_view units(const QString& s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())};
}

struct SortKey
{
    float number;
    QString text;   // comma-free; compared only when both numbers are 0
};

// "a before b" in ascending order. Numbers decide unless both are 0 (words count as 0), in which case the texts
// decide. This is a strict weak order, so a stable sort with it keeps equal texts in place.
bool keyLess(const SortKey& a, const SortKey& b)
{
    if (a.number != 0 || b.number != 0)
        return a.number < b.number;
    return units(a.text) < units(b.text);
}

} // namespace

std::vector<int> sortOrder(const std::vector<QString>& texts, bool ascending)
{
    const std::size_t n = texts.size();
    std::vector<SortKey> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        keys[i].text = withoutSeparators(texts[i]);
        keys[i].number = cellToSingle(keys[i].text);
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (ascending)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keyLess(keys[std::size_t(a)], keys[std::size_t(b)]); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keyLess(keys[std::size_t(b)], keys[std::size_t(a)]); });
    return order;
}

} // namespace tarn
