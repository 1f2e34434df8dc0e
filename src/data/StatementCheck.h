#pragma once

#include <QString>

namespace tarn {

// Whether a free statement only reads: one SELECT, SHOW, WITH, VALUES, DESCRIBE or EXPLAIN (not EXPLAIN
// ANALYZE), without a second statement, INTO OUTFILE/DUMPFILE, LOAD_FILE or an executable comment. The text is
// split as the MariaDB server splits it (its blanks, its comments, its quotes), so that what this check takes
// for a comment is a comment to the server too; text the server could read differently (control characters,
// an unclosed quote or comment) is refused. This is the first word only: the boxes that open a typed statement
// run it where the server itself refuses any change (DataModule::readOnlyModule, runReadOnly).
bool isReadOnlyStatement(const QString& sql);

// The refusal those panels show.
extern const QString kReadOnlyRefusal;

} // namespace tarn
