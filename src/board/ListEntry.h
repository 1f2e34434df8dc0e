#pragma once

#include <QString>

namespace tarn {

// The entries of the board, product and sales lists: "[" + code + "] " + name. The code is read back as the
// text between the first character and the first "]", the name as everything from two characters after that
// "]"; a code holding "]" therefore cannot be read back.
QString listEntryText(const QString& code, const QString& name);
QString listEntryCode(const QString& entry);
QString listEntryName(const QString& entry);

// Drops at most one leading blank, then at most one trailing blank (pasted spreadsheet fields).
QString DeletFirstEndBlack(const QString& text);

} // namespace tarn
