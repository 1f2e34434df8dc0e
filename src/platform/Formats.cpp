/*
 * Turns doubles into display text, reads typed or stored text back into numbers, and offers two
 * rounding helpers. formatFloat splits a picture on unquoted ";" with splitSections and parses the
 * chosen section into placeholders with parseSection. toDecimal18 and roundDigits prepare the
 * value's decimal digits, and render lays those digits into the placeholders; generalForm reuses
 * the same digit preparation. On the reading side, parseNumber and parseWhole hold the strict
 * grammar behind the strTo*Def functions, readTypedNumber adds the separator check and column
 * rules, and the cell* readers strip every comma first. No function keeps state between calls.
 */
#include "platform/Formats.h"

#include <QStringList>

using namespace Qt::StringLiterals;

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace tarn {

namespace {

// ---------------------------------------------------------------------------------------------------------
// Decimal digits of a value, the way the original runtime prepares them: at most 18 significant digits,
// then cut to the wanted number of decimals with an exact half rounded up in magnitude.

struct Decimal
{
    std::string digits;   // significant digits without trailing zeros; empty for zero
    int exponent = 0;     // value = 0.digits × 10^exponent (so the number of integer digits when positive)
};

// Expects a finite non-negative value: callers pass fabs and filter out NaN and infinities before
// calling. Zero is the only input that yields empty digits.
Decimal toDecimal18(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    // 18 significant digits: one before the point and 17 after in scientific form.
    std::array<char, 64> buf{};
    // Scientific form always contains an "e", so ePos below is never npos, and the buffer easily
    // holds 17 decimals of any double.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::scientific, 17);
    const std::string s(buf.data(), res.ptr);
    const auto ePos = s.find('e');
    for (std::size_t i = 0; i < ePos; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            d.digits.push_back(s[i]);
    // The exponent is one above the scientific one because digits are read as 0.ddd. For example,
    // 1234.5 is written "1.23450000000000000e+03", which gives digits "12345" and exponent 4.
    d.exponent = std::stoi(s.substr(ePos + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `keep` leading digits (keep may be <= 0), rounding an exact half and more up.
void roundDigits(Decimal& d, int keep)
{
    // Nothing is cut when the value is zero or already has no more digits than are kept.
    if (d.digits.empty() || keep >= int(d.digits.size()))
        return;
    // keep below 0 means the first significant digit lies at least two places past the last kept
    // one, so it cannot round up. For example, 0.0004 with two decimals has exponent -3, so keep
    // is -1 and the value becomes zero.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    // Only the first dropped digit decides. For 0.125 with two decimals the kept digits are "12",
    // the dropped digit is '5', and the result is "13". Digits here are of the magnitude, so going
    // up means away from zero.
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        // Carry example: 9.96 with one decimal (keep 2) cuts "996" to "99". Both nines turn to
        // zeros, a new leading "1" raises the exponent to 2, and the result is "100", later
        // trimmed to "1" × 10^2 = 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9') {
            d.digits[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    // A carry can leave trailing zeros, and these are dropped so the invariant of toDecimal18
    // holds. An empty result is a zero and gets exponent 0.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// One section of a picture, split into literal pieces and digit placeholders.
struct Section
{
    struct Item
    {
        // Items stay in picture order; a Point item occurs at most once per section.
        enum Kind { Literal, IntDigit, Point, FracDigit } kind;
        QString text;      // for literals
        bool zero = false; // '0' rather than '#'
    };
    std::vector<Item> items;
    // Set by a ',' anywhere in the section; a ',' adds no item, so where it stands makes no
    // difference.
    bool thousands = false;
    int intPlaceholders = 0;
    // Integer digits always shown, counted from the first integer '0' to the point: "#,##0" gives
    // 1 and "#,000" gives 3.
    int minIntDigits = 0;
    // Number of fraction placeholders, which is the number of decimals the value is rounded to.
    int maxDecimals = 0;
    // Position of the last '0' after the point, so "0.0#0" keeps three decimals even when they are
    // zeros.
    int minDecimals = 0;
};

Section parseSection(const QString& pic)
{
    Section sec;
    bool seenPoint = false;
    int firstIntZero = -1;
    int intIndex = 0;
    int fracIndex = 0;
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic.at(i);
        // A quoted run becomes one literal without its quotes. An unclosed quote runs to the end
        // of the section, and setting i to stop lets the loop's ++i step past the closing quote.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pic.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pic.size() : end;
            sec.items.push_back({Section::Item::Literal, pic.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (seenPoint) {
                sec.items.push_back({Section::Item::FracDigit, {}, c == u'0'});
                ++fracIndex;
                if (c == u'0')
                    sec.minDecimals = fracIndex;
            } else {
                sec.items.push_back({Section::Item::IntDigit, {}, c == u'0'});
                if (c == u'0' && firstIntZero < 0)
                    firstIntZero = intIndex;
                ++intIndex;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            sec.items.push_back({Section::Item::Point, {}});
        } else if (c == u',') {
            sec.thousands = true;
        } else {
            sec.items.push_back({Section::Item::Literal, QString(c)});
        }
    }
    sec.intPlaceholders = intIndex;
    // With no integer '0', minIntDigits is 0, so a zero whole part prints no digit at all.
    sec.minIntDigits = firstIntZero < 0 ? 0 : intIndex - firstIntZero;
    sec.maxDecimals = fracIndex;
    return sec;
}

// Quote characters stay in each part so that parseSection sees them again, and a ";" inside quotes
// does not split. The result always has at least one part; a trailing ";" yields an empty part,
// which formatFloat treats as absent.
QStringList splitSections(const QString& picture)
{
    QStringList parts;
    QString current;
    QChar quote;
    for (const QChar c : picture) {
        // Inside quotes only the same quote character closes the run, so a '"' inside '…' is plain
        // text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

QString render(const Section& sec, const Decimal& d, bool negative)
{
    // Integer and fraction digits of the rounded value.
    std::string intDigits;
    std::string fracDigits;
    // Examples: digits "12345" with exponent 4 split into "1234" and "5"; digits "5" with exponent
    // 3 give "500"; digits "13" with exponent -2 give fraction "0013".
    if (d.exponent > 0) {
        intDigits = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), std::size_t(d.exponent)));
        intDigits.resize(std::size_t(d.exponent), '0');
        if (int(d.digits.size()) > d.exponent)
            fracDigits = d.digits.substr(std::size_t(d.exponent));
    } else if (!d.digits.empty()) {
        fracDigits = std::string(std::size_t(-d.exponent), '0') + d.digits;
    }
    if (int(intDigits.size()) < sec.minIntDigits)
        intDigits.insert(0, std::size_t(sec.minIntDigits - int(intDigits.size())), '0');
    if (int(fracDigits.size()) < sec.minDecimals)
        fracDigits.resize(std::size_t(sec.minDecimals), '0');

    QString out;
    // The sign goes before every item, including leading literals.
    if (negative)
        out += u'-';
    const int intLen = int(intDigits.size());
    int placeholder = 0;   // integer placeholders seen so far
    int fracPos = 0;
    auto putIntDigit = [&](int index) {   // index into intDigits
        out += QLatin1Char(intDigits[std::size_t(index)]);
        // A comma follows a digit whenever a positive multiple of three digits remains to its
        // right.
        const int fromRight = intLen - 1 - index;
        if (sec.thousands && fromRight > 0 && fromRight % 3 == 0)
            out += u',';
    };
    // A picture without integer placeholders (".##") still shows a non-zero integer part, before the point.
    bool bareIntegerDone = sec.intPlaceholders > 0;
    auto writeBareInteger = [&] {
        if (bareIntegerDone)
            return;
        bareIntegerDone = true;
        for (char c : intDigits)
            out += QLatin1Char(c);
    };
    for (const auto& item : sec.items) {
        switch (item.kind) {
        case Section::Item::Literal:
            out += item.text;
            break;
        case Section::Item::IntDigit: {
            // Placeholder k (from the left) stands for digit intLen − intPlaceholders + k; the first one
            // also takes every digit beyond the picture's width.
            const int index = intLen - sec.intPlaceholders + placeholder;
            if (placeholder == 0) {
                for (int i = 0; i <= index; ++i)
                    putIntDigit(i);
            } else if (index >= 0) {
                putIntDigit(index);
            }
            ++placeholder;
            break;
        }
        case Section::Item::Point:
            writeBareInteger();
            // The point is printed only when fraction digits exist, so 3 with "0.##" gives "3".
            if (!fracDigits.empty())
                out += u'.';
            break;
        case Section::Item::FracDigit:
            // After rounding, fracDigits is never longer than maxDecimals; a '#' with no digit
            // left prints nothing.
            if (fracPos < int(fracDigits.size()))
                out += QLatin1Char(fracDigits[std::size_t(fracPos)]);
            ++fracPos;
            break;
        }
    }
    // With neither a point nor an integer placeholder, the whole part goes at the end.
    writeBareInteger();
    return out;
}

// FloatToStr: 15 significant digits, fixed notation while the value has at most 15 integer digits and is at
// least 0.00001 in magnitude, otherwise "d.dddE±x"; no trailing zeros.
QString generalForm(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    Decimal d = toDecimal18(magnitude);
    roundDigits(d, 15);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // The test uses the exponent after the 15-digit rounding, so a carry up to 16 integer digits
    // switches to the E form. For 0.00001, the exponent is -4 and the output is "0." + "0000" +
    // "1".
    if (d.exponent <= 15 && magnitude >= 0.00001) {
        if (d.exponent > 0) {
            std::string intPart = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), std::size_t(d.exponent)));
            intPart.resize(std::size_t(d.exponent), '0');
            out += QString::fromLatin1(intPart);
            if (int(d.digits.size()) > d.exponent)
                out += u'.' + QString::fromLatin1(d.digits.substr(std::size_t(d.exponent)));
        } else {
            out += u"0."_s + QString(-d.exponent, u'0') + QString::fromLatin1(d.digits);
        }
        return out;
    }
    // E form: the exponent is one less than d.exponent, so 1.5e-6 (digits "15", exponent -5)
    // prints "1.5E-6".
    out += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1) {
        out += u'.';
        out += QString::fromLatin1(d.digits.substr(1));
    }
    out += u'E';
    out += QString::number(d.exponent - 1);
    return out;
}

// Strict number grammar: blanks, [sign] digits [. digits] [e [sign] digits], blanks.
bool parseNumber(QStringView text, double& result)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    qsizetype i = 0;
    bool negative = false;
    // The sign is taken off the text and applied at the end, since the digits handed to from_chars
    // carry no sign.
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++mantissaDigits;
            ascii.push_back(char(c));
        } else if (c == u'.' && !point) {
            point = true;
            ascii.push_back('.');
        } else {
            break;
        }
    }
    // A lone "." or a bare sign has no digits and is refused.
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ascii.push_back(char(text[i++].unicode()));
        int expDigits = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            ascii.push_back(char(text[i].unicode()));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Any character left after the number refuses the whole text, so "10개" and "1,5" fail here.
    if (i != text.size())
        return false;

    double v = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
    // Beyond a double's range the value is decided by the position of the leading digit. For
    // "0.001e-400", lead is 1 - 4 + 1 = -2 (0.001 is 0.1 × 10^-2), and -402 gives 0. For "1e400",
    // 401 gives infinity.
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide by the decimal magnitude of the text.
        long long exp10 = 0;
        const auto ePos = ascii.find('e');
        if (ePos != std::string::npos) {
            const std::string e = ascii.substr(ePos + 1);
            // Exponent texts longer than nine characters are clamped to ±10^9, so stoll cannot
            // overflow.
            exp10 = e.size() > 9 ? (e[0] == '-' ? -1000000000LL : 1000000000LL) : std::stoll(e);
        }
        const std::string mant = ascii.substr(0, ePos);
        const auto firstNonZero = mant.find_first_not_of("0.");
        const auto dot = mant.find('.');
        const long long intDigits = dot == std::string::npos ? (long long)mant.size() : (long long)dot;
        long long lead = intDigits - (long long)firstNonZero;   // position of the leading digit
        if (firstNonZero != std::string::npos && dot != std::string::npos && firstNonZero > dot)
            lead += 1;
        v = exp10 + lead > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) {
        return false;
    }
    result = negative ? -v : v;
    return true;
}

bool parseWhole(QStringView text, qint64& result)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    std::string ascii;
    qsizetype i = 0;
    // A "+" is dropped rather than copied, because only "-" goes into the text given to
    // from_chars.
    if (text[0] == u'+' || text[0] == u'-') {
        if (text[0] == u'-')
            ascii.push_back('-');
        ++i;
    }
    // A sign with nothing after it is refused.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        ascii.push_back(char(c));
    }
    qint64 v = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, 10);
    // Values beyond qint64 make from_chars fail, so they are refused rather than wrapped.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return false;
    result = v;
    return true;
}

} // namespace

QString formatFloat(const QString& picture, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (std::fabs(value) >= 1e18 || picture.isEmpty())
        return generalForm(value);

    const QStringList sections = splitSections(picture);
    // -0.0 counts as non-negative, so it never gets a sign or the negative section.
    const bool negative = std::signbit(value) && value != 0;
    int use = 0;
    bool sign = negative;
    // The negative section prints no "-" of its own; only its literals show the sign. An empty
    // second section falls back to the first section with a "-".
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        use = 1;
        sign = false;
    }
    Section sec = parseSection(sections[use]);
    Decimal d = toDecimal18(std::fabs(value));
    // keep is the count of integer digits plus the picture's decimals. For 2.5 with "#,##0" the
    // exponent is 1 and keep is 1, so "25" rounds to "3".
    roundDigits(d, d.exponent + sec.maxDecimals);
    // The value was already rounded with the section chosen by sign, so switching sections here
    // only changes the layout of a zero.
    if (d.digits.empty()) {
        // Zero, or rounded to zero: no sign, and the zero section when the picture has one.
        sign = false;
        if (sections.size() >= 3 && !sections[2].isEmpty())
            sec = parseSection(sections[2]);
        else if (use == 1)
            sec = parseSection(sections[0]);
    }
    return render(sec, d, sign);
}

QString floatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return generalForm(value);
}

double strToFloatDef(const QString& text, double def)
{
    double v = 0;
    return parseNumber(text, v) ? v : def;
}

qint64 strToInt64Def(const QString& text, qint64 def)
{
    qint64 v = 0;
    return parseWhole(text, v) ? v : def;
}

int strToIntDef(const QString& text, int def)
{
    qint64 v = 0;
    // Parsing to 64 bits first lets a value outside the int range fall back to def instead of
    // being cut.
    if (!parseWhole(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return def;
    return int(v);
}

QString withoutSeparators(const QString& text)
{
    if (!text.contains(u','))
        return text;
    QString s = text;
    s.remove(u',');
    return s;
}

namespace {

// A "," is taken only between groups of three digits of the whole part: "1,234,567.5" but not "0,5" (a decimal
// comma), "1,5", "12,34" or "1234,567", which would otherwise lose their comma and become another number.
bool separatorsAreThousands(QStringView text)
{
    // Traces: "1,234,567.5" has its first comma at 1, commas at 1 and 5, and length 9, so (9 - 1)
    // % 4 is 0 and it is accepted. "12,34" has (5 - 2) % 4 = 3 and is refused.
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    if (point >= 0 && text.mid(point).contains(u','))
        return false;
    qsizetype start = 0;
    if (!whole.isEmpty() && (whole[0] == u'+' || whole[0] == u'-'))
        start = 1;
    const QStringView digits = whole.mid(start);
    const qsizetype first = digits.indexOf(u',');
    // The first comma must follow one to three digits after any sign; ",123" and "1234,567" fail
    // here.
    if (first < 1 || first > 3)
        return false;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const bool comma = digits[i] == u',';
        // Commas must stand exactly at every fourth position from the first, and every other
        // character must be a digit.
        const bool shouldBe = i >= first && (i - first) % 4 == 0;
        if (comma != shouldBe)
            return false;
        if (!comma && (digits[i] < u'0' || digits[i] > u'9'))
            return false;
    }
    return (digits.size() - first) % 4 == 0;
}

} // namespace

TypedNumber readTypedNumber(const QString& text, NumberRule rule)
{
    const QStringView trimmed = QStringView(text).trimmed();
    // A blank text gives fault None and no value, so ok() is true even though there is nothing to
    // store.
    if (trimmed.isEmpty())
        return {};
    // The separator check runs before the commas are stripped, so "0,5" is reported as Separator
    // instead of being read as 5.
    if (trimmed.contains(u',') && !separatorsAreThousands(trimmed))
        return {NumberFault::Separator, std::nullopt};
    double v = 0;
    // isfinite refuses "1e400", which parseNumber reads as infinity; an underflow such as "1e-400"
    // reads as 0 and passes.
    if (!parseNumber(withoutSeparators(trimmed.toString()), v) || !std::isfinite(v))
        return {NumberFault::NotANumber, std::nullopt};
    if (v == 0)
        v = 0;   // "-0" is stored as 0
    if (rule.nonNegative && v < 0)
        return {NumberFault::Negative, std::nullopt};
    // The 9.2e18 bound keeps a whole value within the range of qint64.
    if (rule.whole && (std::trunc(v) != v || std::fabs(v) >= 9.2e18))
        return {NumberFault::NotWhole, std::nullopt};
    return {NumberFault::None, v};
}

QString numberFaultText(NumberFault fault)
{
    switch (fault) {
    case NumberFault::None: return QString();
    case NumberFault::NotANumber: return QStringLiteral("은(는) 숫자가 아닙니다.");
    case NumberFault::Separator:
        return QStringLiteral("은(는) 숫자가 아닙니다. 쉼표는 천 단위 구분(1,234)에만 쓰고 소수점은 \".\"으로 입력하세요.");
    case NumberFault::NotWhole: return QStringLiteral("은(는) 정수가 아닙니다. 이 열에는 정수만 입력할 수 있습니다.");
    case NumberFault::Negative: return QStringLiteral("은(는) 음수입니다. 이 열에는 0 이상의 수만 입력할 수 있습니다.");
    }
    return QString();
}

QString refusedNumberText(const QString& text, NumberFault fault)
{
    return QLatin1Char('[') + text + QLatin1Char(']') + numberFaultText(fault);
}

std::optional<double> parseTypedNumber(const QString& text, bool whole)
{
    // No sign rule is applied; negative numbers pass.
    return readTypedNumber(text, {whole, false}).value;
}

double cellToFloat(const QString& text)
{
    // Every comma is removed without checking where it stands, so "0,5" reads as 5, and a refused
    // text reads as 0.
    return strToFloatDef(withoutSeparators(text), 0.0);
}

float cellToSingle(const QString& text)
{
    const double v = cellToFloat(text);
    // Magnitudes beyond the largest float become signed infinities; smaller values are converted
    // directly.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return float(v);
}

int cellToInt(const QString& text)
{
    // Texts that are not whole, and values outside the int range, both read as 0.
    return strToIntDef(withoutSeparators(text), 0);
}

qint64 cellToInt64(const QString& text)
{
    return strToInt64Def(withoutSeparators(text), 0);
}

double roundToPower(double value, int digits)
{
    // The constants as the compiler writes them (10^-2 is the double nearest 0.01, not 1/100 exactly):
    // the product is rounded to double before the half-to-even step, which is what makes 250 go to 200.
    static constexpr double down[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10,
                                      1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};
    static constexpr double up[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    if (!std::isfinite(value))
        return value;
    const int n = std::abs(digits);
    // The tables cover 10^0 through 10^18; a larger |digits| returns the value unchanged.
    if (n > 18)
        return value;
    const double scale = digits >= 0 ? down[n] : up[n];
    const double back = digits >= 0 ? up[n] : down[n];
    // volatile forces the product to be stored as a double before rounding, so it is not kept at a
    // wider precision or fused with the next step.
    const volatile double scaled = value * scale;   // keep the product in double precision
    // nearbyint uses the current rounding mode, which by default is half to even.
    return std::nearbyint(scaled) * back;
}

double roundUp(double value)
{
    // Rounds toward +infinity, so -1.5 becomes -1.
    return std::ceil(value);
}

} // namespace tarn
