#pragma once

#include <QString>
#include <QStringList>

// The statements of the board window, word for word, in one place. Only the sort column and the number of
// selected boards change a statement's text; every value is bound to a named parameter.
namespace tarn::board {

// --- board list and BOM loads -------------------------------------------------------------------------------

// The two orders of the board list.
inline const QString kOrderByCode = QStringLiteral("pbaCode");
inline const QString kOrderByName = QStringLiteral("pbaName");

// Board list on FDQCombo: N1 and N2 get "%" + filter + "%". `orderColumn` must be one of the two above.
QString bomListStatement(const QString& orderColumn);

// The combined BOM of `boards` boards (at least one): Nk binds the k-th code, Pk the k-th name (k from 1).
QString multiBomStatement(int boards);
// One board's BOM by its name (P1).
QString singleBomStatement();

// --- item list page ---------------------------------------------------------------------------------------

// The chip master search into dbgAllItem: P1 "%" + code-or-name + "%" when `byCodeOrName`, P2 "%" + spec + "%"
// when `bySpec`.
QString searchItemStatement(bool byCodeOrName, bool bySpec);
// The table column behind each field of the chip master search (its fields are renamed).
QStringList searchItemOrigins();
// The board products search into dbgAllItem: P1 and P2 "%" + text + "%" when `byText`.
QString productsSearchStatement(bool byText);
QStringList productsSearchOrigins();

// --- search panel ----------------------------------------------------------------------------------------

// The chip search of the floating panel on fdqSearch: P1, P2 and P3 "%" + text + "%" when `byText`.
QString chipSearchStatement(bool byText);

// --- BOM editing -----------------------------------------------------------------------------------------

// One BOM line of a board by code (N1), name (N2) and part number (N3).
extern const QString kBomLineSelect;
// P1 type, P2 quantity, P3 reference, P4 remark; N1 … N3 as kBomLineSelect.
extern const QString kBomLineUpdate;
// P1 board code, P2 board name, P3 type, P4 part number, P5 quantity, P6 reference, P7 remark.
extern const QString kBomLineInsert;
// Enter in the BOM grid: P1 the cell's text, N1 board name, N2 part number.
extern const QString kBomReferenceUpdate;
extern const QString kBomQuantityUpdate;
extern const QString kBomRemarkUpdate;
// "선택삭제": N1 board code, N2 board name, N3 part number.
extern const QString kBomLineDelete;
// "1개씩 삭제": P1 board code, P2 board name.
extern const QString kBoardDelete;
extern const QString kBoardBomDelete;

} // namespace tarn::board
