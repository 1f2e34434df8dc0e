#pragma once

#include <QString>

namespace tarn {

// Whether a free statement only reads: one SELECT, SHOW, WITH, VALUES, DESCRIBE or EXPLAIN (not EXPLAIN
// ANALYZE), without a second statement, INTO OUTFILE/DUMPFILE or an executable comment. The panels that open a
// typed statement as a query ("SQLOpen") refuse anything else before it runs, so a change never slips past the
// guarded "ExecSQL".
bool isReadOnlyStatement(const QString& sql);

// The refusal those panels show.
extern const QString kReadOnlyRefusal;

} // namespace tarn
