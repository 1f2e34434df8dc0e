#pragma once

#include "sales/PriceMath.h"

#include <QString>

namespace tarn {
class StringGrid;
} // namespace tarn

// The named price presets: a customer grid, a tier sheet, the number of polynomial terms and the coefficients,
// each in a file "<name>.ini" in the program folder.
namespace tarn::sales {

// Why a typed preset name cannot be a file of its own in the program folder (empty when it can): a path
// separator, "..", a character a file name cannot hold, a device name, or the name of one of the program's own
// settings files would let the preset escape the folder or overwrite those files.
QString presetNameProblem(const QString& name);
// The message shown for a refused name.
QString presetNameMessage(const QString& name, const QString& problem);
// Program folder + name + ".ini" (the name must have passed presetNameProblem).
QString presetPath(const QString& name);

// ProductsInIMaker: writes both grids cell by cell ("c,r"), the customer grid's widths, the terms and the first
// `terms` coefficients (at most the ten the store holds).
void writePreset(const QString& path, const StringGrid& company, const StringGrid& tiers, const QString& termsText,
                 const Coefficients& coef);

struct PresetValues
{
    QString termsText;   // as the file holds it
    int terms = 0;       // held to 0 … 10
    Coefficients coef{};
    QString coefText;    // "C0:1234  C1:0  …" for the coefficient box
};
// ProductsInIOpen: both grids set to 11 rows and filled from the file (the customer grid from column 1 and row 1
// on, keeping its captions), the terms and the coefficients. A coefficient that is not a number reads as 0; one
// written with a decimal comma is read as the number it means.
PresetValues readPreset(const QString& path, StringGrid& company, StringGrid& tiers);

// A coefficient text from a preset file: "1234.5", also "1234,5" as written where the comma is the decimal
// separator; anything else gives `def`.
double presetNumber(const QString& text, double def);

} // namespace tarn::sales
