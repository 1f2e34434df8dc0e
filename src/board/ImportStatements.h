#pragma once

#include <QString>
#include <QStringList>

// The statements of the board window's imports, word for word. Only the paste import of chips builds its column
// list, and only from the fixed name list below.
namespace tarn::board {

// --- chip master from a sheet (fdqUpdate) --------------------------------------------------------------------

// P1 the part number.
extern const QString kSheetChipSelect;
// P1 … P23 as listed in the statement; the update finds the chip by N1 (the part number).
extern const QString kSheetChipInsert;
extern const QString kSheetChipUpdate;

// --- board BOMs from a sheet (fdqUpdate) ---------------------------------------------------------------------

// N1 the board name.
extern const QString kSheetBomDelete;
extern const QString kSheetBoardSelect;
// P1 code, P2 name, P3 type, P4 spec, P5 BOM flag, P6 stock, P7 location, P8 price, P9 remark.
extern const QString kSheetBoardInsert;
// P1 board code, P2 board name, P3 type, P4 part number, P5 quantity, P6 reference, P7 remark.
extern const QString kImportBomLineInsert;

// --- chip master from a pasted block (fdqBOM) ----------------------------------------------------------------

// P1 the part number.
extern const QString kPasteChipSelect;
// The chip table's columns by their place in a pasted line + 1 ("No" first, then pbaNo … pbaBindo2), and the
// titles of the workbook's columns B to Z in the same order, with one empty text.
const QStringList& chipFieldNames();
const QStringList& chipExcelTitles();
// Update of the chip N1 / insert of a new chip; `columns` come from chipFieldNames(), column k is bound to
// parameter P<params[k]>.
QString pasteChipUpdate(const QStringList& columns, const QList<int>& params);
QString pasteChipInsert(const QStringList& columns, const QList<int>& params);

// --- one board's BOM from a pasted block (fdqBOM) ------------------------------------------------------------

// N1 the board name.
extern const QString kPasteBomDelete;
extern const QString kPasteBoardDelete;
// P1 type, P2 code, P3 name, P4 spec, P5 BOM flag, P6 stock, P7 location, P8 price, P9 remark.
extern const QString kPasteBoardInsert;

} // namespace tarn::board
