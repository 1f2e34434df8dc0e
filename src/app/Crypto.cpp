/*
 * Turns passwords into hex text and back, XOR-ing each character's low byte with the key's high
 * byte. Encrypt scrambles and then hex-encodes, and Decrypt reverses both steps. The two share the
 * 255-character limit, and errors are thrown as Error.
 */
#include "app/Crypto.h"

#include "platform/Error.h"

namespace tarn::crypto {

namespace {
const char HexaChar[] = "0123456789ABCDEF";
constexpr int kMaxLength = 255;

// Accepts both letter cases; -1 marks a non-hex character.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

QString ValueToHex(const QString& s)
{
    QString out;
    out.reserve(s.size() * 2);
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u > 255)
            throw Error(QStringLiteral("Character code %1 cannot be written as two hex digits").arg(u));
        out += QLatin1Char(HexaChar[u >> 4]);
        out += QLatin1Char(HexaChar[u & 15]);
    }
    return out;
}

QString HexToValue(const QString& s)
{
    // Odd-length input drops its last digit, e.g. "414" gives n = 1 and the result "A".
    const qsizetype n = s.size() / 2;
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const int hi = hexDigit(s[2 * i]);
        const int lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw Error(QStringLiteral("'%1' is not a valid hex value").arg(s.mid(2 * i, 2)));
        out += QChar(ushort(hi * 16 + lo));
    }
    return out;
}

QString Encrypt(const QString& s, quint16 key)
{
    if (s.size() > kMaxLength)
        throw Error(QStringLiteral("The password is longer than %1 characters").arg(kMaxLength));
    QString d;
    d.reserve(s.size());
    for (const QChar c : s)
        d += QChar(ushort((c.unicode() & 255) ^ (key >> 8)));
    return ValueToHex(d);
}

QString Decrypt(const QString& s, quint16 key)
{
    // The length check runs after decoding, so 300 hex pairs are decoded in full before being
    // refused.
    const QString v = HexToValue(s);
    if (v.size() > kMaxLength)
        throw Error(QStringLiteral("The stored password is longer than %1 characters").arg(kMaxLength));
    QString out;
    out.reserve(v.size());
    // The XOR undoes Encrypt's, so Decrypt(Encrypt(s)) returns s whenever every character of s is
    // 255 or below.
    for (const QChar c : v)
        out += QChar(ushort((c.unicode() & 255) ^ (key >> 8)));
    return out;
}

} // namespace tarn::crypto
