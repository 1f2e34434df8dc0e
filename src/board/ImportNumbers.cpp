/*
 * Turns imported text into numbers. The static helpers strip characters and parse. An instance
 * counts each non-empty cell it had to store as 0, keeps the first such cell's place and text, and
 * note() turns that into the closing message.
 */
#include "board/ImportNumbers.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn {

QString ImportNumbers::without(QString text, QStringView drop)
{
    // Every occurrence of each character is removed. "1, 200" with " ," gives "1200".
    for (QChar c : drop)
        text.remove(c);
    return text;
}

bool ImportNumbers::readWhole(const QString& text, qint64& value)
{
    bool ok = false;
    // toLongLong rejects "12.5", so whole() stores 0 for a fraction and notes it.
    const qint64 v = text.toLongLong(&ok);
    if (ok)
        value = v;
    return ok;
}

bool ImportNumbers::readDecimal(const QString& text, double& value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text such as "inf" parses but is refused here, so the value stays unchanged.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

qint64 ImportNumbers::whole(const QString& text, const QString& where)
{
    qint64 v = 0;
    const QString bare = without(text, u" ,");
    // A cell that is empty after stripping gives 0 without a note; only non-empty text that fails
    // counts.
    if (!readWhole(bare, v) && !bare.isEmpty())
        noteZero(where, text);
    return v;
}

double ImportNumbers::decimal(const QString& text, QStringView drop, const QString& where)
{
    double v = 0;
    const QString bare = without(text, drop);
    if (!readDecimal(bare, v) && !bare.isEmpty())
        noteZero(where, text);
    return v;
}

void ImportNumbers::noteZero(const QString& where, const QString& text)
{
    // The post-increment makes only the first call record the place and text.
    if (m_zeroCount++ == 0) {
        m_firstWhere = where;
        m_firstText = text;
    }
}

QString ImportNumbers::note() const
{
    if (m_zeroCount == 0)
        return {};
    return u"\r\n숫자가 아닌 값 %1개를 0으로 저장했습니다. 첫 번째: %2 \"%3\""_s.arg(m_zeroCount).arg(m_firstWhere,
                                                                                           m_firstText);
}

} // namespace tarn
