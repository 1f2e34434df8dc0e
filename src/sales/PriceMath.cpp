/*
 * Implements the price arithmetic declared alongside it as free functions with no shared state.
 * Each takes plain numbers and returns either a rounded amount or none, when a division by zero or
 * a 32-bit sum gives no finite value.
 */
#include "sales/PriceMath.h"

#include "platform/Formats.h"

#include <algorithm>
#include <cmath>

namespace tarn::sales {

double marginWon(double price, double cost, double quantity)
{
    // Example: price 1234, cost 1000 and quantity 2 give 468, which rounds to 500.
    return round100((price - cost) * quantity);
}

std::optional<double> marginRate(double price, double cost)
{
    if (price == 0)
        return std::nullopt;
    const double rate = (price - cost) / price * 100;
    if (!std::isfinite(rate))
        return std::nullopt;
    return rate;
}

double overseasPrice(double price)
{
    // Example: 50,000 won ÷ 1100 ≈ 45.45, which rounds up to 46.
    return roundUp(price / kWonPerDollar);
}

int clampTerms(int terms)
{
    return std::clamp(terms, 0, kMaxTerms);
}

std::optional<double> polynomialPrice(const Coefficients& coef, int terms, float x)
{
    terms = clampTerms(terms);
    float y = 0;
    float power = 1;   // x^0 = 1, also for x = 0
    for (int i = 0; i < terms; ++i) {
        // Each stored double coefficient is narrowed to float before it is added, so the whole sum
        // stays 32-bit.
        y += float(coef[size_t(i)]) * power;
        power *= x;
    }
    if (!std::isfinite(y))
        return std::nullopt;
    return double(float(round1000(y)));
}

Interpolated interpolatePrice(const Tier* tiers, int count, float q)
{
    for (int r = 0; r < count; ++r) {
        if (!(tiers[r].quantity > q))
            continue;
        const Tier low = r == 0 ? Tier{} : tiers[r - 1];
        const Tier high = tiers[r];
        if (high.quantity == low.quantity)
            return {false, 0};
        const float slope = (high.price - low.price) / (high.quantity - low.quantity);
        // Example: with tiers (100, 50,000) and (500, 40,000) and q = 300, the second tier is the
        // first above q. The slope is −10,000 ÷ 400 = −25, so the price is 200 × −25 + 50,000 =
        // 45,000.
        return {true, (q - low.quantity) * slope + low.price};
    }
    // Also reached when count is 0.
    return {true, 0};
}

} // namespace tarn::sales
