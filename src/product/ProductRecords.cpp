#include "product/ProductRecords.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "product/ProductStatements.h"

using namespace Qt::StringLiterals;

namespace tarn::product {

namespace {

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

void ProductsInput(const ProductRecord& r)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqBOM;
    if (!productExists(q, r)) {
        insertProduct(q, r);
        return;
    }
    q.close();
    q.clear();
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
}

void BOMtoProductsInput(const ProductRecord& r)
{
    Query& q = *DataModule::instance()->fdqBOM;
    if (!productExists(q, r))
        insertProduct(q, r);
}

Stocks applyProductionInput(const QString& code, const QString& name, qint64 quantity)
{
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(kProductionInput);
    q.paramByName(u"P1"_s).setValue(quantity);
    q.paramByName(u"N1"_s).setText(code);
    q.paramByName(u"N2"_s).setText(name);
    q.execSql();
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
    if (q.recordCount() > 0) {
        s.semi = q.field(0).asFloat();
        s.finished = q.field(1).asFloat();
    }
    return s;
}

} // namespace tarn::product
