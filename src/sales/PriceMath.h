#pragma once

#include <QString>
#include <array>
#include <optional>

// The price arithmetic of the tier sheet and the quantity calculator, apart from any window. Money is double
// everywhere except where the sheet's users compare a result computed in 32 bits (the polynomial prices and the
// calculator's interpolation): those keep their 32-bit results.
namespace tarn::sales {

inline constexpr double kWonPerDollar = 1100;
// The coefficient store of the polynomial prices, and so the most terms a polynomial may have.
inline constexpr int kMaxTerms = 10;
using Coefficients = std::array<double, kMaxTerms>;

// (p − cost) × q to the nearest multiple of 100, halves to the even multiple.
double marginWon(double price, double cost, double quantity);
// (p − cost) ÷ p × 100; none for a price of 0 (an empty tier) or a result that is not finite.
std::optional<double> marginRate(double price, double cost);
// p ÷ 1100 rounded up to a whole dollar.
double overseasPrice(double price);

// The number of polynomial terms a text or a stored value asks for, held to 0 … 10.
int clampTerms(int terms);

// The polynomial price at quantity x over the first `terms` coefficients, computed in 32 bits and rounded to
// a multiple of 1,000; none when the 32-bit value is not finite (a large quantity to a high power).
std::optional<double> polynomialPrice(const Coefficients& coef, int terms, float x);

// The quantity calculator's result for quantity q over the tier rows (quantity, target price).
struct Interpolated
{
    bool defined = true;   // false when two neighbouring tiers share a quantity (no slope)
    float price = 0;       // 0 when q is at or above the last tier
};
struct Tier
{
    float quantity = 0;
    float price = 0;
};
// Finds the first tier whose quantity exceeds q and interpolates from the tier before it (quantity 0, price 0
// before the first); in 32 bits like the sheet's users have always compared it.
Interpolated interpolatePrice(const Tier* tiers, int count, float q);

} // namespace tarn::sales
