#pragma once

#include <QString>
#include <QStringList>

class QKeyEvent;
class QListWidget;

namespace tarn {

// The entries of the board, product and sales lists: "[" + code + "] " + name. The code is read back as the
// text between the first character and the first "]", the name as everything from two characters after that
// "]"; a code holding "]" therefore cannot be read back.
QString listEntryText(const QString& code, const QString& name);
QString listEntryCode(const QString& entry);
QString listEntryName(const QString& entry);

// Replaces `codes` and `names` with the codes and names of every selected entry of `list`, in list order.
void readSelectedEntries(const QListWidget& list, QStringList& codes, QStringList& names);

// The list's entry last clicked, as long as it is still selected: an entry the user has deselected is not the
// one a save or a delete should go to. False when there is none.
bool focusedEntry(const QListWidget& list, QString& code, QString& name);

// Keys that move the selection of a list as a click does (arrows, pages, Home/End, Space, Ctrl+A).
bool isListNavigationKey(const QKeyEvent& key);

// Drops at most one leading blank, then at most one trailing blank (pasted spreadsheet fields).
QString DeletFirstEndBlack(const QString& text);

} // namespace tarn
