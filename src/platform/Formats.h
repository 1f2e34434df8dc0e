#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tarn {

// Number display and reading as the work windows do it.
//
// formatFloat renders a value with a picture format in the original platform's notation:
//   "0"  digit, always shown        "#"  digit, shown when significant
//   "."  decimal point (the first)  ","  thousands separators (anywhere before the point)
//   'text' / "text"  literal        ";"  separates positive;negative;zero sections
// The value is first taken to 18 significant decimal digits, then rounded to the picture's decimals with an
// exact half going away from zero, so formatFloat("#,##0", 2.5) is "3" and formatFloat("#,##0.##", 0.125) is
// "0.13". A negative value gets a leading "-" unless it rounds to zero. "#,000" pads to three digits ("005").
// NaN and infinities print as "NAN", "INF" and "-INF"; magnitudes of 1e18 and above as floatToStr does.
// An empty picture gives floatToStr's form.
QString formatFloat(const QString& picture, double value);

// FloatToStr: at most 15 significant digits, no trailing zeros; fixed notation ("1234.5", "0.00001") unless
// the value has more than 15 integer digits or is below 0.00001 in magnitude ("1E20", "1.5E-6").
QString floatToStr(double value);

// StrToFloatDef: the text as a number, or `def` when it is not one. Accepted: optional blanks around an
// optional sign, digits with at most one ".", an optional exponent ("1.5e3"). No separators, no "inf"/"nan".
double strToFloatDef(const QString& text, double def);
// StrToIntDef: a whole number within 32 bits, or `def` ("1.0", "1e3" and out-of-range texts give `def`).
int strToIntDef(const QString& text, int def);
qint64 strToInt64Def(const QString& text, qint64 def);

// A number read back from a grid cell: every "," removed, 0 for text that is not a number.
double cellToFloat(const QString& text);
float cellToSingle(const QString& text);   // as a 32-bit value (out-of-range magnitudes become infinities)
int cellToInt(const QString& text);        // whole numbers only: "1,200" is 1200, "1.5" is 0
qint64 cellToInt64(const QString& text);

// What a column can hold, for reading a typed number.
struct NumberRule
{
    bool whole = false;         // whole numbers only ("2.5" and "1e-7" refused, "2.0" and "1e3" taken)
    bool nonNegative = false;   // no number below 0 ("-3" refused; "-0" is 0)
};
inline constexpr NumberRule kAnyNumber{};
inline constexpr NumberRule kWholeNumber{true, false};
inline constexpr NumberRule kQuantity{false, true};
inline constexpr NumberRule kWholeQuantity{true, true};

// Why a typed text was refused.
enum class NumberFault
{
    None,
    NotANumber,   // a word, "10개", "inf", "nan", "1e400"
    Separator,    // a "," that is not a thousands separator ("0,5", "1,5", "12,34")
    NotWhole,     // a fraction in a whole-number column
    Negative      // below 0 in a column that cannot be negative
};

struct TypedNumber
{
    NumberFault fault = NumberFault::None;
    std::optional<double> value;   // nothing for an empty (blank) text or a refused one
    bool ok() const { return fault == NumberFault::None; }
};

// The one reading of a number the user typed into a cell, for saving. Blanks around are allowed; a "," only as a
// thousands separator (groups of three digits before the decimal point: "1,234", "-12,345.5"); then the strict
// grammar of strToFloatDef. An empty or blank text is no fault and no value (the caller decides what empty
// means). Words, "inf", "nan", values beyond a double's range ("1e400"), "0,5" and what `rule` excludes are
// refused with the reason, so that a save can say why instead of storing 0, 5 or an infinity.
TypedNumber readTypedNumber(const QString& text, NumberRule rule = {});
// The reason after the refused text, as messages show it: "[2.5]" + numberFaultText(NotWhole).
QString numberFaultText(NumberFault fault);
// "[abc]은(는) 숫자가 아닙니다.": the refused text with its reason.
QString refusedNumberText(const QString& text, NumberFault fault);

// readTypedNumber's value, or nothing for an empty or refused text. With `whole`, only a whole number within
// 64 bits ("2.5" gives nothing, "1,200" is 1200).
std::optional<double> parseTypedNumber(const QString& text, bool whole = false);

// The text with every "," removed (what goes to the database for number columns).
QString withoutSeparators(const QString& text);

// Rounding to a multiple of 10^digits: the value times the constant 10^−digits, rounded to the nearest whole
// number with an exact half going to the even neighbour, times 10^digits. round100(250) is 200, round100(350)
// is 400.
double roundToPower(double value, int digits);
inline double round100(double value) { return roundToPower(value, 2); }
inline double round1000(double value) { return roundToPower(value, 3); }

// Rounding up to a whole number (towards +infinity).
double roundUp(double value);

} // namespace tarn
