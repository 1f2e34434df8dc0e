#pragma once

#include "requests/RequestPage.h"

#include <QString>
#include <QStringList>

// The statements of the stock-in and stock-out worksheets, word for word, for both windows: the product window
// books ERP items (`ECOUNTItem.BAL_QTY`), the board window chips (`PBAChip.pbaStock2`).
namespace tarn::requests {

struct StockStatements
{
    QString bomSelect;   // the summed BOM lines, up to " Where "
    QString bomCodeTerm; // "( … = :N" + i + bomNameTerm + i + " ) OR "
    QString bomNameTerm;
    QString bomGroupBy;
    QString lookup;      // N1 the typed item code (product window only)
    QString updateLine1; // P1 the resulting stock
    QString updateLine2; // N1 the item code
    QString lockStock;   // N1 the item code: the stored stock, locked until the row's transaction ends
};

StockStatements stockStatements(Host host);

// The summed BOM lines of the products or boards whose codes and names are given (parallel lists): the
// statement text with N1…Nn / P1…Pn for the codes and names. Empty when no product is given.
QString stockBomStatement(const StockStatements& s, int products);

} // namespace tarn::requests
