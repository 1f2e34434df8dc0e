#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarn {

class Query;

// The text a stored number reads as: QString::number(v, 'g', 15), as FieldValue::asString writes it.
QString storedNumberText(double v);

// Runs the statement `query` holds (its text and bound parameters; the query itself is not opened) and hands
// every row to `take` as the texts FieldValue::asString gives for its fields, straight from the client
// library's result: no value is converted twice and no row is kept. `begin(fieldNames, total)` comes before the
// first row. Made for results of hundreds of thousands of rows (a search of the whole chip master).
// Returns false, having read nothing, when a field is of a kind this reading does not write the same way
// (dates, decimals, bits, geometry): the caller opens the query as usual then. Errors are thrown as
// Query::open throws them.
bool readRowTexts(const Query& query, const std::function<void(const QStringList& fieldNames, int total)>& begin,
                  const std::function<void(int row, const QString* texts)>& take);

} // namespace tarn
