#include "stock/ScanCode.h"

#include <QByteArray>

#include <array>

using namespace Qt::StringLiterals;

namespace tarn::stock {

namespace {

constexpr QChar kRS(0x1E);
constexpr QChar kGS(0x1D);
constexpr QChar kEOT(0x04);

const QString kPartPrefix = u"TARN:P:"_s;
const QString kLocationPrefix = u"TARN:L:"_s;
const QString kBinSeparator = u"|L:"_s;

// Each UTF-8 byte that is a control byte, non-ASCII, '%' or '|' becomes %XX in upper-case hex, so
// the payload is plain ASCII and '|' appears only in the bin separator: "A|B" encodes as "A%7CB",
// "é" as "%C3%A9".
QString encode(const QString& text)
{
    QString out;
    for (const char byte : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x20 || b >= 0x7F || b == '%' || b == '|')
            out += u'%' + QString::number(b, 16).toUpper().rightJustified(2, u'0');
        else
            out += QChar(char16_t(b));
    }
    return out;
}

QString decode(const QString& text)
{
    // toLatin1 loses nothing here because encode produces only ASCII.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toLatin1()));
}

// Field identifiers that may follow a quantity when a scanner runs the fields together, with their leading digits:
// the digits of "1T" belong to the lot, not to the quantity before it.
struct Identifier
{
    const char* digits;
    char letter;
};
// runTogetherQuantity tests every entry whose letter matches the character after the digits and
// keeps the longest matching digits, so the order of entries does not matter.
constexpr std::array kFollowers = {
    Identifier{"11", 'K'}, Identifier{"14", 'K'}, Identifier{"10", 'K'}, Identifier{"1", 'K'},
    Identifier{"11", 'Z'}, Identifier{"12", 'Z'}, Identifier{"13", 'Z'}, Identifier{"20", 'Z'},
    Identifier{"10", 'D'}, Identifier{"9", 'D'},  Identifier{"1", 'T'},  Identifier{"4", 'L'},
    Identifier{"1", 'V'},  Identifier{"30", 'P'}, Identifier{"1", 'P'},  Identifier{"1", 'Z'},
};

} // namespace

QString partLabelPayload(const QString& code, const QString& location)
{
    QString payload = kPartPrefix + encode(code);
    // The bin part is added only for a non-empty location, so an unplaced part's payload is the
    // prefix and code alone.
    if (!location.isEmpty())
        payload += kBinSeparator + encode(location);
    return payload;
}

QString locationLabelPayload(const QString& location)
{
    return kLocationPrefix + encode(location);
}

std::optional<OwnLabel> parseOwnLabel(const QString& text)
{
    // A scanner with Caps Lock on sends the prefix in small letters.
    if (text.startsWith(kLocationPrefix, Qt::CaseInsensitive)) {
        const QString location = decode(text.mid(kLocationPrefix.size()));
        // A location label that decodes to nothing is no own label, and neither is a part label
        // with an empty code.
        if (location.isEmpty())
            return std::nullopt;
        return OwnLabel{QString(), location};
    }
    if (!text.startsWith(kPartPrefix, Qt::CaseInsensitive))
        return std::nullopt;
    QString rest = text.mid(kPartPrefix.size());
    OwnLabel label;
    // Everything after the first separator is the location; an encoded code cannot contain one,
    // since encode escapes '|'.
    const qsizetype bin = rest.indexOf(kBinSeparator, 0, Qt::CaseInsensitive);
    if (bin >= 0) {
        label.location = decode(rest.mid(bin + kBinSeparator.size()));
        rest.truncate(bin);
    }
    label.code = decode(rest);
    if (label.code.isEmpty())
        return std::nullopt;
    return label;
}

QChar controlPicture(QChar c)
{
    // The pictures are the Unicode control pictures for RS, GS and EOT; any other character gives
    // a null QChar, which callers test with isNull.
    if (c == kRS)
        return QChar(0x241E);
    if (c == kGS)
        return QChar(0x241D);
    if (c == kEOT)
        return QChar(0x2404);
    return QChar();
}

QString normalizeScan(const QString& typed)
{
    QString s = typed;
    // Stand-ins a scanner may be set up to send for the separators, and the pictures our box shows for them.
    static const std::array<std::pair<QString, QChar>, 15> kStandIns = {{
        {u"{RS}"_s, kRS},   {u"{GS}"_s, kGS},   {u"{EOT}"_s, kEOT}, {u"<RS>"_s, kRS},  {u"<GS>"_s, kGS},
        {u"<EOT>"_s, kEOT}, {u"^^"_s, kRS},     {u"^]"_s, kGS},     {u"^D"_s, kEOT},   {u"\u241E"_s, kRS},
        {u"\u241D"_s, kGS}, {u"\u2404"_s, kEOT}, {u"\u001E"_s, kRS}, {u"\u001D"_s, kGS}, {u"\u0004"_s, kEOT},
    }};
    for (const auto& [from, to] : kStandIns)
        s.replace(from, QString(to), Qt::CaseInsensitive);
    // Any number of trailing EOT, CR and LF characters are chopped before trimming; an EOT inside
    // the text stays.
    while (!s.isEmpty() && (s.back() == kEOT || s.back() == u'\r' || s.back() == u'\n'))
        s.chop(1);
    return s.trimmed();
}

std::optional<double> readQuantity(const QString& text)
{
    const QString t = text.trimmed();
    // Texts longer than 12 characters, with a non-ASCII digit, a sign or a point, or with a value
    // of zero are rejected: "0050" gives 50, while "0" and "1.5" give nothing.
    if (t.isEmpty() || t.size() > 12)
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 0x7F)
            return std::nullopt;
    const double q = t.toDouble();
    if (q <= 0)
        return std::nullopt;
    return q;
}

std::optional<DistributorLabel> parseDistributorLabel(const QString& text)
{
    // The header must be "[)>", then any number of RS, then format "06"; any other format returns
    // nullopt.
    if (!text.startsWith(u"[)>"_s))
        return std::nullopt;
    QString rest = text.mid(3);
    while (!rest.isEmpty() && rest.front() == kRS)
        rest.remove(0, 1);
    if (!rest.startsWith(u"06"_s))
        return std::nullopt;
    rest.remove(0, 2);
    // The trailer: the record separator before EOT (EOT itself is gone already).
    while (!rest.isEmpty() && rest.back() == kRS)
        rest.chop(1);

    DistributorLabel label;
    // Without GS the fields cannot be told apart, so such a label returns only the body,
    // separators removed, for the run-together guesses.
    label.separated = rest.contains(kGS);
    QString body = rest;
    body.remove(kGS);
    body.remove(kRS);
    label.body = body;
    if (!label.separated)
        return label;

    for (const QString& field : rest.split(kGS, Qt::SkipEmptyParts)) {
        QString f = field;
        f.remove(kRS);
        // take fills a field only from the first field that carries its identifier, and a later
        // repeat is ignored; 10D and 9D both feed dateCode, whichever comes first.
        auto take = [&](const QString& id, QString& into) {
            if (!f.startsWith(id) || !into.isEmpty())
                return false;
            into = f.mid(id.size());
            return true;
        };
        // Longer identifiers first: "1P" is not "P", "10D" is not "1…".
        take(u"1P"_s, label.manufacturerPart) || take(u"1T"_s, label.lot) || take(u"10D"_s, label.dateCode) ||
            take(u"9D"_s, label.dateCode) || take(u"P"_s, label.customerPart) || take(u"Q"_s, label.quantityText);
    }
    return label;
}

QStringList runTogetherPartCandidates(const QString& body, int maxLength)
{
    QStringList out;
    // Each 'P' in the body starts a set of candidates: every prefix of up to maxLength characters
    // after it, so body "1PAB" with maxLength 2 gives "AB" and "A".
    for (qsizetype at = body.indexOf(u'P'); at >= 0; at = body.indexOf(u'P', at + 1)) {
        const QString after = body.mid(at + 1, maxLength);
        for (qsizetype n = after.size(); n >= 1; --n)
            out << after.left(n);
    }
    out.removeDuplicates();
    // The sort is stable and puts the longest first, so among equal lengths the candidate of the
    // earlier 'P' comes first.
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return out;
}

std::optional<double> runTogetherQuantity(const QString& body, int from)
{
    // For each 'Q' from start, the ASCII digits after it are taken. When a letter follows, the
    // longest follower identifier whose digits end the run, and are shorter than it, is stripped:
    // in "Q1001TABC" the digits are "1001", T matches "1", and 100 remains.
    auto at = [&](qsizetype start) -> std::optional<double> {
        for (qsizetype q = body.indexOf(u'Q', start); q >= 0; q = body.indexOf(u'Q', q + 1)) {
            qsizetype end = q + 1;
            while (end < body.size() && body.at(end).isDigit() && body.at(end).unicode() < 0x80)
                ++end;
            QString digits = body.mid(q + 1, end - q - 1);
            if (digits.isEmpty())
                continue;
            // When the digits run to the end of the body, nothing follows them and nothing is
            // stripped.
            if (end < body.size()) {
                // The longest identifier of the next field whose digits end this run.
                const char letter = char(body.at(end).toLatin1());
                qsizetype strip = 0;
                for (const Identifier& id : kFollowers) {
                    const QString d = QString::fromLatin1(id.digits);
                    if (id.letter == letter && digits.endsWith(d) && digits.size() > d.size() && d.size() > strip)
                        strip = d.size();
                }
                digits.chop(strip);
            }
            // The first 'Q' whose digits read as a quantity wins; a 'Q' with a bad or empty run is
            // skipped.
            if (std::optional<double> q = readQuantity(digits))
                return q;
        }
        return std::nullopt;
    };
    if (std::optional<double> q = at(from))
        return q;
    // The search starts at from, and only when nothing is found there does it retry from the start
    // of the body.
    return from > 0 ? at(0) : std::nullopt;
}

} // namespace tarn::stock
