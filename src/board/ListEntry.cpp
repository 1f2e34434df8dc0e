#include "board/ListEntry.h"

using namespace Qt::StringLiterals;

namespace tarn {

QString listEntryText(const QString& code, const QString& name)
{
    return u"["_s + code + u"] "_s + name;
}

QString listEntryCode(const QString& entry)
{
    const qsizetype close = entry.indexOf(u']');
    return close < 0 ? QString() : entry.mid(1, close - 1);
}

QString listEntryName(const QString& entry)
{
    const qsizetype close = entry.indexOf(u']');
    // Without a "]" the name starts at the second character, as the original's position arithmetic gives.
    return entry.mid(close < 0 ? 1 : close + 2);
}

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
