#pragma once

#include <QString>

namespace tarn {

class Query;

// Records a statement that changed data: one `Logging` row with the user, the statement text, its parameter
// values, the time and the machine's addresses. Called right after the statement ran, with the very query
// object; a failure to write the row propagates to the caller (the statement itself has taken effect).
void Logging(const Query& query, const QString& remark);

// The value text of a statement: each parameter's value in order of first occurrence, each followed by ",".
QString loggingValueText(const Query& query);

} // namespace tarn
