/*
 * Writes product records and their stock changes to the database, mostly through the data module's
 * shared fdqBOM query. ProductsInput opens a transaction and locks the stored row. settleStocks
 * then decides which stocks to write, the record is inserted or updated through productExists and
 * insertProduct, and the typed stocks are recorded as ledger movements before the commit.
 * applyProductionInput shifts a quantity between the two stored stocks in one statement, reads
 * them back and records both movements. Every write statement is passed to Logging.
 */
#include "product/ProductRecords.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/StockMoves.h"
#include "data/SaveConflicts.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "product/ProductStatements.h"

using namespace Qt::StringLiterals;

namespace tarn::product {

namespace {

// Closes and clears the shared query first, so whatever statement it last held is replaced.
// Returns true when at least one Products row has both this code and this name.
bool productExists(Query& q, const ProductRecord& r)
{
    q.close();
    q.clear();
    q.add(kProductSelect);
    q.paramByName(u"P1"_s).setText(r.code);
    q.paramByName(u"P2"_s).setText(r.name);
    q.open();
    return q.recordCount() > 0;
}

// Binds all twelve fields, code and name included, then passes the executed query to Logging with
// an empty text.
void insertProduct(Query& q, const ProductRecord& r)
{
    q.close();
    q.clear();
    q.add(kProductInsert);
    q.paramByName(u"P1"_s).setText(r.type);
    q.paramByName(u"P2"_s).setText(r.code);
    q.paramByName(u"P3"_s).setText(r.name);
    q.paramByName(u"P4"_s).setText(r.spec);
    q.paramByName(u"P5"_s).setValue(r.bomFlag);
    q.paramByName(u"P6"_s).setValue(r.semiStock);
    q.paramByName(u"P7"_s).setValue(r.stock);
    q.paramByName(u"P8"_s).setText(r.location);
    q.paramByName(u"P9"_s).setValue(r.material);
    q.paramByName(u"P10"_s).setValue(r.labour);
    q.paramByName(u"P11"_s).setValue(r.price);
    q.paramByName(u"P12"_s).setText(r.remark);
    q.execSql();
    Logging(q, QString());
}

} // namespace

namespace {

// The stocks stored before a save (NULL as 0), for the ledger's movements.
struct StoredStocks
{
    double semi = 0;
    double finished = 0;
};

// The stocks to write for a row that showed `shown`: the stored ones, or the typed ones while nothing changed
// them since the row was loaded. Runs inside the caller's transaction with the product row locked. Returns the
// stocks stored before, or nothing for a new product.
std::optional<StoredStocks> settleStocks(ProductRecord& r, const ShownStocks& shown)
{
    // FOR UPDATE locks the stored row until the caller's transaction ends, so no other save can
    // change its stocks between this check and the write that follows.
    Query q(nullptr, DataModule::instance());
    q.add(kProductStocksSelect + u" FOR UPDATE"_s);
    q.paramByName(u"N1"_s).setText(r.code);
    q.paramByName(u"N2"_s).setText(r.name);
    q.open();
    if (q.recordCount() == 0)
        return std::nullopt;   // a new product: the typed stocks are its first ones
    // These are the values as stored before this save; the ledger movements in recordTypedStocks
    // start from them.
    const StoredStocks before{FieldValue(q.value(0, 0)).asFloat(), FieldValue(q.value(0, 1)).asFloat()};
    const QVariantList loaded = shown.loaded.toList();
    struct Stock
    {
        double& value;
        bool typed;
        int field;
        const char* title;
    };
    // Each entry's value refers into r, so the assignment below changes the record the caller goes
    // on to write. Its field is both the column in the select (0 semi-finished, 1 finished) and
    // the index into loaded.
    const Stock stocks[] = {{r.semiStock, shown.semiTyped, 0, "반제품재고"}, {r.stock, shown.stockTyped, 1, "재고"}};
    for (const Stock& s : stocks) {
        const QVariant stored = q.value(0, s.field);
        const double storedValue = stored.isNull() ? 0.0 : stored.toDouble();
        // An untouched cell never overwrites the stored stock: the record takes the stored value,
        // so the write leaves it as it is.
        if (!s.typed) {
            s.value = storedValue;
            continue;
        }
        const QVariant was = loaded.value(s.field);
        // Only a two-element loaded list is compared, so a row never loaded (invalid loaded)
        // writes its typed stock unconditionally. Example: loaded {5, 10}, stored now {7, 10},
        // semi typed gives 5 ≠ 7, which refuses the save. A NULL loaded value against a NULL
        // stored one counts as unchanged.
        const bool changed = loaded.size() == 2 && (was.isNull() != stored.isNull()
                                                    || (!was.isNull() && was.toDouble() != storedValue));
        // Throwing leaves ProductsInput before its commit(), naming the row, the old and the new
        // stored value.
        if (changed)
            throw Error(shown.rowName + u": "_s + QString::fromUtf8(s.title) + u"가 이 행을 읽은 뒤 다른 곳에서 "_s
                        + formatFloat(u"#,##0.###"_s, was.toDouble()) + u"에서 "_s
                        + formatFloat(u"#,##0.###"_s, storedValue)
                        + u"(으)로 바뀌었습니다. 다시 읽은 뒤 입력하세요. 저장하지 않았습니다."_s);
    }
    return before;
}

// The typed stocks of a save as movements from what was stored (a new product's from nothing).
void recordTypedStocks(const ProductRecord& r, const std::optional<StoredStocks>& before)
{
    DataModule* dm = DataModule::instance();
    // A new product's movements start from 0 for both stocks; for example, stored semi 4 and typed
    // 6 records a movement from 4 to 6.
    const StoredStocks was = before.value_or(StoredStocks{});
    stock::recordChange(dm, stock::StockKind::SemiProduct, r.code, r.name, was.semi, double(r.semiStock),
                        stock::kReasonTyped);
    stock::recordChange(dm, stock::StockKind::Product, r.code, r.name, was.finished, double(r.stock),
                        stock::kReasonTyped);
}

} // namespace

ProductRecord ProductsInput(const ProductRecord& record, const ShownStocks* shown)
{
    WaitCursor wait;
    ProductRecord r = record;
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    // Without a row that showed stocks, the record's stocks are what is to be written.
    ShownStocks typed;
    // Both stocks count as typed and loaded stays invalid, so settleStocks keeps the record's own
    // stocks and never refuses.
    typed.semiTyped = typed.stockTyped = true;
    const std::optional<StoredStocks> before = settleStocks(r, shown ? *shown : typed);
    Query& q = *DataModule::instance()->fdqBOM;
    // On the insert path settleStocks returned before its loop, so the record still carries the
    // typed stocks, and their movements are recorded from 0.
    if (!productExists(q, r)) {
        insertProduct(q, r);
        recordTypedStocks(r, std::nullopt);
        tx.commit();
        return r;
    }
    q.close();
    q.clear();
    // Code and name are bound only as N1 and N2 in the Where clause, so an update never renames a
    // product.
    q.add(kProductUpdate);
    q.paramByName(u"P1"_s).setText(r.type);
    q.paramByName(u"P4"_s).setText(r.spec);
    q.paramByName(u"P5"_s).setValue(r.bomFlag);
    q.paramByName(u"P6"_s).setValue(r.semiStock);
    q.paramByName(u"P7"_s).setValue(r.stock);
    q.paramByName(u"P8"_s).setText(r.location);
    q.paramByName(u"P9"_s).setValue(r.material);
    q.paramByName(u"P10"_s).setValue(r.labour);
    q.paramByName(u"P11"_s).setValue(r.price);
    q.paramByName(u"P12"_s).setText(r.remark);
    q.paramByName(u"N1"_s).setText(r.code);
    q.paramByName(u"N2"_s).setText(r.name);
    q.execSql();
    Logging(q, QString());
    recordTypedStocks(r, before);
    tx.commit();
    return r;
}

// Runs without a transaction and records no stock movements; an existing product with that code
// and name is left untouched.
void BOMtoProductsInput(const ProductRecord& r)
{
    Query& q = *DataModule::instance()->fdqBOM;
    if (!productExists(q, r))
        insertProduct(q, r);
}

Stocks applyProductionInput(const QString& code, const QString& name, qint64 quantity)
{
    // The stocks read back are the ones this statement left, and its two movements go with it.
    Transaction tx(DataModule::instance());
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(kProductionInput);
    q.paramByName(u"P1"_s).setValue(quantity);
    q.paramByName(u"N1"_s).setText(code);
    q.paramByName(u"N2"_s).setText(name);
    q.execSql();
    // A missing product changes no row, and the error is thrown before Logging, so nothing is
    // logged for it.
    if (q.rowsAffected() == 0)
        throw Error(u"["_s + code + u"] "_s + name + u" 제품이 없습니다. 생산입력을 저장하지 않았습니다."_s);
    Logging(q, QString());

    q.close();
    q.clear();
    q.add(kProductStocksSelect);
    q.paramByName(u"N1"_s).setText(code);
    q.paramByName(u"N2"_s).setText(name);
    q.open();
    Stocks s;
    // With no row read back, both stocks stay 0.
    if (q.recordCount() > 0) {
        s.semi = q.field(0).asFloat();
        s.finished = q.field(1).asFloat();
    }
    DataModule* dm = DataModule::instance();
    const QString reference = u"["_s + code + u"] "_s + name;
    // The movements are derived from the values after the statement: quantity 3 leaving semi 7 and
    // finished 13 records semi 10 → 7 and finished 10 → 13, both referencing "[code] name".
    stock::recordChange(dm, stock::StockKind::SemiProduct, code, name, s.semi + double(quantity), s.semi,
                        stock::kReasonProduction, reference);
    stock::recordChange(dm, stock::StockKind::Product, code, name, s.finished - double(quantity), s.finished,
                        stock::kReasonProduction, reference);
    tx.commit();
    return s;
}

} // namespace tarn::product
