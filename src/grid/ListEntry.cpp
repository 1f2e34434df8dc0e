/*
 * Builds and takes apart list entries of the form "[code] name" and reads the selected or current
 * entries of a QListWidget back as codes and names. Both readers rely on listEntryCode and
 * listEntryName, which split at the first "]", so writing and reading agree.
 */
#include "grid/ListEntry.h"

#include <QKeyEvent>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace tarn {

QString listEntryText(const QString& code, const QString& name)
{
    return u"["_s + code + u"] "_s + name;
}

QString listEntryCode(const QString& entry)
{
    // "[A12] Board" has its "]" at 4, so the code is mid(1, 3) = "A12"; a text without "]" gives
    // an empty code.
    const qsizetype close = entry.indexOf(u']');
    return close < 0 ? QString() : entry.mid(1, close - 1);
}

QString listEntryName(const QString& entry)
{
    const qsizetype close = entry.indexOf(u']');
    // Without a "]" the name starts at the second character, as the original's position arithmetic gives.
    return entry.mid(close < 0 ? 1 : close + 2);
}

void readSelectedEntries(const QListWidget& list, QStringList& codes, QStringList& names)
{
    // Both lists are cleared first, so an empty selection leaves them empty and they stay
    // parallel, one code per name.
    codes.clear();
    names.clear();
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem* item = list.item(i);
        if (!item->isSelected())
            continue;
        codes << listEntryCode(item->text());
        names << listEntryName(item->text());
    }
}

bool focusedEntry(const QListWidget& list, QString& code, QString& name)
{
    const QListWidgetItem* item = list.currentItem();
    // A current item the user has deselected counts as no entry.
    if (!item || !item->isSelected())
        return false;
    code = listEntryCode(item->text());
    name = listEntryName(item->text());
    return true;
}

bool isListNavigationKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space: return true;
    // Only Ctrl+A (select all) counts; a plain A does not move the selection.
    case Qt::Key_A: return key.modifiers() & Qt::ControlModifier;
    default: return false;
    }
}

// Only one blank on each side goes: "  x " becomes " x".
QString DeletFirstEndBlack(const QString& text)
{
    QString out = text;
    if (out.startsWith(u' '))
        out.remove(0, 1);
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

} // namespace tarn
