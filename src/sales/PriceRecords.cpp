/*
 * Holds the statements the price page and the sheet import both run, each on a Query the caller
 * passes in. Every function closes and clears that query before loading its own statement. The
 * caller must not expect an earlier statement or its parameters to survive a call.
 * InsertOrUpdateItemCustomerPrice2 uses countOf to choose between update and insert.
 */
#include "sales/PriceRecords.h"

#include "data/ChangeLog.h"
#include "data/Query.h"
#include "sales/PriceGrids.h"
#include "sales/SalesStatements.h"

using namespace Qt::StringLiterals;

namespace tarn::sales {

qint64 countOf(Query& q)
{
    q.open();
    // The query is left open; the next user closes it.
    return q.recordCount() > 0 ? FieldValue(q.value(0, 0)).asInteger() : 0;
}

void bindAmounts(Query& q, double material, double labour, double cost, double standard, double minimum,
                 double overseas, double agent)
{
    q.paramByName(u"ItemJaeRyoBi"_s).setValue(material);
    q.paramByName(u"ItemInGunBi"_s).setValue(labour);
    q.paramByName(u"ItemWonGa"_s).setValue(cost);
    q.paramByName(u"ItemPyoJunPanGa"_s).setValue(standard);
    q.paramByName(u"ItemMinPanGa"_s).setValue(minimum);
    q.paramByName(u"ItemDollarPanGa"_s).setValue(overseas);
    q.paramByName(u"ItemDollarAgent"_s).setValue(agent);
}

void InsertOrUpdateItemCustomerPrice2(Query& q, const QString& code, const QString& name, const QString& customer,
                                      const QStringList& prices, const QString& remark, const QDateTime& when)
{
    q.close();
    q.clear();
    q.add(kCustomerCount);
    q.paramByName(u"proCode"_s).setText(code);
    q.paramByName(u"Customer"_s).setText(customer);
    // The query is closed and cleared again so the same object can carry the chosen update or
    // insert.
    const bool exists = countOf(q) > 0;
    q.close();
    q.clear();
    q.add(exists ? kCustomerUpdate : kCustomerInsert);
    q.paramByName(u"proCode"_s).setText(code);
    // Only the insert statement has a name parameter, so an existing row keeps its stored name.
    if (!exists)
        q.paramByName(u"proName"_s).setText(name);
    q.paramByName(u"Customer"_s).setText(customer);
    for (int n = 1; n <= kCustomerPrices; ++n)
        q.paramByName(u"cusPrice"_s + QString::number(n)).setText(prices.value(n - 1));
    q.paramByName(u"Date"_s).setValue(when);
    q.paramByName(u"Remark"_s).setText(remark);
    q.execSql();
    // The change log is written from the same query right after it executes.
    Logging(q, QString());
}

} // namespace tarn::sales
