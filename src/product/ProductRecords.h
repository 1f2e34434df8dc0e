#pragma once

#include <QString>
#include <QVariant>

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
    // Stocks are whole numbers when typed, but a stored one may hold a fraction (older data, other clients); it
    // is carried as it is, never cut.
    double semiStock = 0;     // proBanStock
    double stock = 0;         // proStock
    double price = 0;         // proOutPrice
    double material = 0;      // proJaeRyoBi
    double labour = 0;        // proInGunBi
    bool bomFlag = true;
};

// What a product row showed of the stocks: the stored values when the row was loaded (a list of the two, as the
// row key holds them) and whether the user typed new ones since. A row is never a source of stock: an untouched
// stock cell keeps what is stored now; a typed one is written only while the stored stock is still the one the
// row was loaded with, and otherwise the save is refused naming `rowName`.
struct ShownStocks
{
    QVariant loaded;          // QVariantList{semi-finished, finished} as loaded; invalid for a row not loaded
    bool semiTyped = false;
    bool stockTyped = false;
    QString rowName;          // how a refusal names the row
};

// Updates the product with that code and name, or inserts it; logged. On the data module's fdqBOM. With `shown`
// the stocks follow ShownStocks, read and written in one transaction with the stored row locked. Returns the
// record as written.
ProductRecord ProductsInput(const ProductRecord& record, const ShownStocks* shown = nullptr);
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
