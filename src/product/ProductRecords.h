#pragma once

#include <QString>

namespace tarn::product {

// One product record as the header row, the item page and the BOM paste import save it. Money in double.
struct ProductRecord
{
    QString code;
    QString name;
    QString type;
    QString spec;
    QString location;
    QString remark;
    qint64 semiStock = 0;     // proBanStock
    qint64 stock = 0;         // proStock
    double price = 0;         // proOutPrice
    double material = 0;      // proJaeRyoBi
    double labour = 0;        // proInGunBi
    bool bomFlag = true;
};

// Updates the product with that code and name, or inserts it; logged. On the data module's fdqBOM.
void ProductsInput(const ProductRecord& record);
// Inserts the product only when none has that code and name (an existing one is left as it is); logged.
void BOMtoProductsInput(const ProductRecord& record);

// Production input: `quantity` moves from the stored semi-finished stock to the stored finished stock in one
// statement, whatever the screen showed; logged. Returns the stored stocks afterwards. Throws Error when the
// product no longer exists.
struct Stocks
{
    double semi = 0;
    double finished = 0;
};
Stocks applyProductionInput(const QString& code, const QString& name, qint64 quantity);

} // namespace tarn::product
