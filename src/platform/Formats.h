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

// The one reading of a number the user typed into a cell, for saving: every "," removed, blanks around allowed,
// then the strict grammar of strToFloatDef. Words, an empty text, "inf", "nan" and values beyond a double's range
// ("1e400") give nothing, so that a save can refuse them instead of storing 0 or an infinity. With `whole`, only
// a whole number within 64 bits is a number ("2.5" gives nothing, "1,200" is 1200).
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
