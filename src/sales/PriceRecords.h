#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarn {
class Query;
}

// The writes that the price page and the price-sheet import share, each on the query its caller owns.
namespace tarn::sales {

// The first field of the first record of a COUNT statement, opened here; 0 when it gives none.
qint64 countOf(Query& q);

// The seven amounts of an ItemPrice statement.
void bindAmounts(Query& q, double material, double labour, double cost, double standard, double minimum,
                 double overseas, double agent);

// Updates the customer row of that item code and customer, or inserts it with the item's name; logged.
void InsertOrUpdateItemCustomerPrice2(Query& q, const QString& code, const QString& name, const QString& customer,
                                      const QStringList& prices, const QString& remark, const QDateTime& when);

} // namespace tarn::sales
