// Picture formats, number reading and rounding as the work windows use them.

#include "platform/Formats.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Each private slot is one test case for QTest, and a slot ending in _data fills a table that
// QTest feeds to the slot of the same name, running that slot once per row and reading the row
// with QFETCH.
class FormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void formatFloat_data();
    void formatFloat();
    void formatFloatOfSingles_data();
    void formatFloatOfSingles();
    void specialValues();
    void floatToStr_data();
    void floatToStr();
    void cellToFloat_data();
    void cellToFloat();
    void cellToInt_data();
    void cellToInt();
    void strToDefaults();
    void cellToSingle();
    void rounding_data();
    void rounding();
    void roundUp_data();
    void roundUp();
    void readTypedNumber_data();
    void readTypedNumber();
};

void FormatsTest::formatFloat_data()
{
    // Each column is fetched by name and type in formatFloat(), so the names and types here must
    // match the QFETCH lines there.
    QTest::addColumn<QString>("picture");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    auto row = [](const char* pic, double v, const QString& expected) {
        // The %.17g in the row name gives enough digits to tell any two doubles apart, so values
        // that differ only far down, such as 0.1245 and its neighbours, still get distinct tags.
        QTest::addRow("%s | %.17g", pic, v) << QString::fromLatin1(pic) << v << expected;
    };

    // "#,##0.###": quantities of the board BOM
    const char* q3 = "#,##0.###";
    // Up to three decimals appear, trailing zeros are dropped, and the point goes too when no
    // decimals remain, so 0 and 12 print with no fraction.
    row(q3, 0, u"0"_s);
    row(q3, 1, u"1"_s);
    row(q3, 12, u"12"_s);
    row(q3, 999, u"999"_s);
    row(q3, 1000, u"1,000"_s);
    row(q3, 1234.5, u"1,234.5"_s);
    row(q3, 1234567.891, u"1,234,567.891"_s);
    row(q3, 0.1234, u"0.123"_s);
    row(q3, 0.0005, u"0.001"_s);              // 0.000500000000000000010… rounds up
    row(q3, 0.0004, u"0"_s);
    row(q3, 0.1245, u"0.125"_s);              // 0.12449999999999999955…: 18 digits give …4500, then up
    row(q3, 0.0195, u"0.02"_s);               // likewise, trailing zero dropped
    // Rounding can carry into the whole part: the third decimal rounds up to 1,000.000, the zeros
    // are dropped, and a group separator appears.
    row(q3, 999.9995, u"1,000"_s);            // 999.99950000000001182…
    row(q3, 999.9994, u"999.999"_s);
    row(q3, 1e15, u"1,000,000,000,000,000"_s);
    // The literal has no exact double, and the nearest double is 123456789012345680, so the
    // expected text shows that stored value and not the digits written in the source.
    row(q3, 123456789012345678.0, u"123,456,789,012,345,680"_s);
    row(q3, -1, u"-1"_s);
    row(q3, -1234.5, u"-1,234.5"_s);
    row(q3, -0.0005, u"-0.001"_s);
    row(q3, -0.0004, u"0"_s);                 // rounds to zero: no sign
    // Negative zero prints without a sign, the same as a negative value that rounds to zero.
    row(q3, -0.0, u"0"_s);
    row(q3, -1234567.8915, u"-1,234,567.891"_s);  // 1234567.89149999991…

    // "#,##0.##": prices and stock of the product BOM
    const char* q2 = "#,##0.##";
    row(q2, 0, u"0"_s);
    // 0.125 is exact in binary, so this row tests a true half, which goes away from zero to 0.13
    // and to -0.13 on the next row.
    row(q2, 0.125, u"0.13"_s);                // exact half: away from zero
    row(q2, -0.125, u"-0.13"_s);
    row(q2, 0.115, u"0.12"_s);                // 0.11500000000000000499…
    row(q2, 1.005, u"1"_s);                   // 1.00499999999999989…
    row(q2, 2.675, u"2.67"_s);                // 2.67499999999999982…
    row(q2, -2.675, u"-2.67"_s);
    row(q2, 1000.005, u"1,000.01"_s);         // 1000.00499999999999545…: 18 digits end in …5000
    row(q2, 1234.5, u"1,234.5"_s);
    row(q2, 1234.56, u"1,234.56"_s);
    row(q2, 0.001, u"0"_s);
    row(q2, -0.001, u"0"_s);
    row(q2, 1e-20, u"0"_s);
    // The carry runs through every digit: 99999.999 rounds to 100000.00, the decimals drop and a
    // new group forms.
    row(q2, 99999.999, u"100,000"_s);
    row(q2, -99999.994, u"-99,999.99"_s);

    // "#,##0.#": single-board reload, margin rates
    const char* q1 = "#,##0.#";
    row(q1, 0, u"0"_s);
    row(q1, 0.05, u"0.1"_s);
    row(q1, 0.25, u"0.3"_s);
    row(q1, -0.25, u"-0.3"_s);
    row(q1, 0.35, u"0.3"_s);                  // 0.34999999999999997…
    row(q1, 0.1234, u"0.1"_s);
    row(q1, 0.04, u"0"_s);
    row(q1, -0.04, u"0"_s);
    row(q1, 1234.5, u"1,234.5"_s);
    row(q1, 1234.44, u"1,234.4"_s);
    // 9.96 rounds to 10.0, the trailing zero drops and the point goes with it.
    row(q1, 9.96, u"10"_s);
    row(q1, 12.5, u"12.5"_s);
    row(q1, -20.0, u"-20"_s);

    // "#,##0": whole numbers and dollars
    const char* q0 = "#,##0";
    row(q0, 0, u"0"_s);
    // Whole-number pictures round halves away from zero, so 0.5, 2.5 and 3.5 give 1, 3 and 4,
    // which differs from roundToPower's half-to-even in the rounding rows below.
    row(q0, 0.5, u"1"_s);
    row(q0, 2.5, u"3"_s);
    row(q0, 3.5, u"4"_s);
    row(q0, -0.5, u"-1"_s);
    row(q0, -2.5, u"-3"_s);
    row(q0, 0.4999, u"0"_s);
    row(q0, -0.4999, u"0"_s);
    row(q0, 100, u"100"_s);
    row(q0, 999.5, u"1,000"_s);
    row(q0, 1234567, u"1,234,567"_s);
    row(q0, -1234.4, u"-1,234"_s);
    // 4503599627370495.5 is 2^52 minus one half and is stored exactly, so this is a true half at
    // the top of the range where doubles still hold halves, and it rounds up to ...496.
    row(q0, 4503599627370495.5, u"4,503,599,627,370,496"_s);

    // "#,000": margins in won, at least three digits
    const char* t0 = "#,000";
    // Each 0 in the picture is a required digit, so zero prints as three zeros and 5 as 005, while
    // larger values show all their digits.
    row(t0, 0, u"000"_s);
    row(t0, 5, u"005"_s);
    row(t0, 12, u"012"_s);
    row(t0, 12.5, u"013"_s);
    row(t0, 200, u"200"_s);
    row(t0, 250, u"250"_s);
    row(t0, 1234, u"1,234"_s);
    row(t0, 123456, u"123,456"_s);
    row(t0, 1000000, u"1,000,000"_s);
    row(t0, 0.4, u"000"_s);
    row(t0, -0.4, u"000"_s);
    // The minus sign goes before the padded digits, giving -005, but -0.4 above rounds to zero and
    // so prints no sign.
    row(t0, -5, u"-005"_s);
    row(t0, -1234, u"-1,234"_s);

    // "#0.###": quantities of the product BOM, no separators
    const char* p3 = "#0.###";
    row(p3, 0, u"0"_s);
    row(p3, 1234.5, u"1234.5"_s);
    row(p3, 1234567.25, u"1234567.25"_s);
    // Without a comma in the picture no separators appear, and 12345.6789 still rounds to three
    // decimals.
    row(p3, 12345.6789, u"12345.679"_s);
    row(p3, 1.0005, u"1"_s);                  // 1.00049999999999994…
    row(p3, 0.1245, u"0.125"_s);
    row(p3, 1e-7, u"0"_s);
    row(p3, -1e-7, u"0"_s);
    row(p3, -3.25, u"-3.25"_s);
    row(p3, 0.5, u"0.5"_s);

    // A few other forms of the notation
    row("0.00", 1, u"1.00"_s);
    row("0.00", -0.001, u"0.00"_s);
    // With only optional digits, zero gives an empty string, and the next row shows that a value
    // below one loses its leading zero.
    row("#", 0, QString());
    row("#.##", 0.5, u".5"_s);
    // The percent sign is added as text and the value is not scaled by a hundred: 12.345 prints as
    // 12.35%.
    row("0.##%", 12.345, u"12.35%"_s);
    // Text in single quotes is copied as it stands, without the quotes.
    row("'$'#,##0", 1234, u"$1,234"_s);
    // A second section after a semicolon formats negatives, and it brings its own brackets in
    // place of a minus sign.
    row("#,##0;(#,##0)", -1234, u"(1,234)"_s);
    row("#,##0;(#,##0);'zero'", 0, u"zero"_s);
    // The third section is used for zero, and -0.2 rounds to zero under #,##0, so it prints the
    // zero text and not the negative section.
    row("#,##0;(#,##0);'zero'", -0.2, u"zero"_s);
    // 1e17 still prints in fixed form with separators, while specialValues shows that 1e18
    // switches to exponent form.
    row("#,##0.00", 1e17, u"100,000,000,000,000,000.00"_s);
}

void FormatsTest::formatFloat()
{
    QFETCH(QString, picture);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // Every row calls the same function, so the picture rules are defined by the table rows alone.
    QCOMPARE(tarn::formatFloat(picture, value), expected);
}

// The loaders hold quantities as 32-bit values and format them widened: the digits are those of the float.
void FormatsTest::formatFloatOfSingles_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.1234f ###") << u"#,##0.###"_s << 0.1234f << u"0.123"_s;
    QTest::newRow("0.1234f #") << u"#,##0.#"_s << 0.1234f << u"0.1"_s;
    QTest::newRow("1234.5f") << u"#,##0.###"_s << 1234.5f << u"1,234.5"_s;
    QTest::newRow("0.1f") << u"#,##0.###"_s << 0.1f << u"0.1"_s;
    // 16777217 cannot be held in a float, whose mantissa has 24 bits, so the stored value is
    // 16777216 and that is what prints.
    QTest::newRow("16777217f") << u"#,##0.###"_s << 16777217.0f << u"16,777,216"_s;
    QTest::newRow("0.0005f") << u"#,##0.###"_s << 0.0005f << u"0.001"_s;   // 0.000500000023748…
    QTest::newRow("2.675f") << u"#,##0.##"_s << 2.675f << u"2.67"_s;       // 2.67499995231…
}

void FormatsTest::formatFloatOfSingles()
{
    QFETCH(QString, picture);
    QFETCH(float, value);
    QFETCH(QString, expected);
    // The float is widened to double before formatting, so rounding works on the float's stored
    // value; 2.675f is held just below the half and gives 2.67.
    QCOMPARE(tarn::formatFloat(picture, double(value)), expected);
}

void FormatsTest::specialValues()
{
    // NaN and the infinities print as fixed upper-case words, whatever the picture says.
    QCOMPARE(tarn::formatFloat(u"#,##0.###"_s, std::numeric_limits<double>::quiet_NaN()), u"NAN"_s);
    QCOMPARE(tarn::formatFloat(u"#,##0.###"_s, std::numeric_limits<double>::infinity()), u"INF"_s);
    QCOMPARE(tarn::formatFloat(u"#,##0.###"_s, -std::numeric_limits<double>::infinity()), u"-INF"_s);
    // At 1e18 and above the picture is set aside for a bare exponent form with no separators, as
    // with -2.5E20 below.
    QCOMPARE(tarn::formatFloat(u"#,##0"_s, 1e18), u"1E18"_s);
    QCOMPARE(tarn::formatFloat(u"#,##0"_s, -2.5e20), u"-2.5E20"_s);
}

void FormatsTest::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("whole") << 100.0 << u"100"_s;
    QTest::newRow("fraction") << 1234.5 << u"1234.5"_s;
    QTest::newRow("tenth") << 0.1 << u"0.1"_s;
    // Plain conversion keeps 15 significant digits: one third shows fifteen 3s, and two thirds
    // ends its fifteen digits with a rounded 7.
    QTest::newRow("third") << 1.0 / 3.0 << u"0.333333333333333"_s;
    QTest::newRow("two thirds") << 2.0 / 3.0 << u"0.666666666666667"_s;
    QTest::newRow("negative") << -2.5 << u"-2.5"_s;
    QTest::newRow("15 integer digits") << 123456789012345.0 << u"123456789012345"_s;
    // Fixed form holds up to 15 integer digits, and 1e15, with 16 digits, already goes to exponent
    // form with no plus sign or padding in the exponent.
    QTest::newRow("16 integer digits") << 1e15 << u"1E15"_s;
    QTest::newRow("large") << 1.5e20 << u"1.5E20"_s;
    QTest::newRow("smallest fixed") << 0.00001 << u"0.00001"_s;
    // 0.00001 is the smallest magnitude still shown in fixed form, and one tenth of it is shown as
    // 1E-6.
    QTest::newRow("small") << 0.000001 << u"1E-6"_s;
    QTest::newRow("small with digits") << -0.0000015 << u"-1.5E-6"_s;
    // At 15 digits the widened float shows its binary error, unlike 0.1 as a double two rows
    // above.
    QTest::newRow("float widened") << double(0.1f) << u"0.100000001490116"_s;
}

void FormatsTest::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(tarn::floatToStr(value), expected);
    // An empty picture gives the same text as floatToStr for every row.
    QCOMPARE(tarn::formatFloat(QString(), value), expected);
}

void FormatsTest::cellToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << u"12"_s << 12.0;
    QTest::newRow("separators") << u"1,234.5"_s << 1234.5;
    // Commas are removed wherever they stand and their grouping is not checked, unlike
    // readTypedNumber, which refuses 1,5.
    QTest::newRow("stray separators") << u"1,2,3"_s << 123.0;
    QTest::newRow("negative") << u"-1,200"_s << -1200.0;
    QTest::newRow("plus") << u"+5"_s << 5.0;
    QTest::newRow("blanks around") << u"  7.25 "_s << 7.25;
    QTest::newRow("leading point") << u".5"_s << 0.5;
    // A point with no digits on one side is accepted, as .5 and 5. both show.
    QTest::newRow("trailing point") << u"5."_s << 5.0;
    QTest::newRow("exponent") << u"1.5e3"_s << 1500.0;
    QTest::newRow("exponent sign") << u"25E-1"_s << 2.5;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("blank") << u"   "_s << 0.0;
    QTest::newRow("word") << u"abc"_s << 0.0;
    QTest::newRow("Korean") << u"재료비"_s << 0.0;
    // Text after the number makes the whole cell read as 0, and no leading number is taken; every
    // refused row here gives the same 0 as a real zero.
    QTest::newRow("number then word") << u"12abc"_s << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << 0.0;
    QTest::newRow("two signs") << u"--5"_s << 0.0;
    QTest::newRow("sign only") << u"-"_s << 0.0;
    QTest::newRow("point only") << u"."_s << 0.0;
    QTest::newRow("bare exponent") << u"e5"_s << 0.0;
    QTest::newRow("open exponent") << u"1e"_s << 0.0;
    QTest::newRow("inf") << u"inf"_s << 0.0;
    QTest::newRow("nan") << u"nan"_s << 0.0;
    QTest::newRow("hex") << u"0x10"_s << 0.0;
    // Blanks are trimmed only at the ends, and a blank inside the number makes the cell
    // unreadable.
    QTest::newRow("inner blank") << u"1 000"_s << 0.0;
    // Only ASCII digits count, so full-width digits read as 0.
    QTest::newRow("full-width digits") << u"１２"_s << 0.0;
    QTest::newRow("date") << u"2024-01-05"_s << 0.0;
}

void FormatsTest::cellToFloat()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // A refused cell reads as 0, so this function gives no way to tell a refusal from a written
    // zero.
    QCOMPARE(tarn::cellToFloat(text), expected);
}

void FormatsTest::cellToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << u"42"_s << 42;
    QTest::newRow("separators") << u"1,200"_s << 1200;
    QTest::newRow("negative") << u"-3"_s << -3;
    QTest::newRow("plus") << u"+3"_s << 3;
    QTest::newRow("blanks") << u" 7 "_s << 7;
    QTest::newRow("leading zeros") << u"007"_s << 7;
    QTest::newRow("largest") << u"2147483647"_s << 2147483647;
    QTest::newRow("smallest") << u"-2147483648"_s << int(-2147483647 - 1);
    // One past the int maximum gives 0 and does not wrap to a negative value.
    QTest::newRow("too large") << u"2147483648"_s << 0;
    QTest::newRow("decimal point") << u"1.5"_s << 0;
    // Any point or exponent is refused, even when the value is whole, as 1.0 and 1e3 show;
    // readTypedNumber takes both as whole.
    QTest::newRow("whole with point") << u"1.0"_s << 0;
    QTest::newRow("exponent") << u"1e3"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("word") << u"abc"_s << 0;
    QTest::newRow("sign only") << u"-"_s << 0;
}

void FormatsTest::cellToInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(tarn::cellToInt(text), expected);
    // Only the too-large row differs between the two readers, since 2147483648 fits in 64 bits;
    // the other rows expect the same value from both.
    if (QByteArray(QTest::currentDataTag()) != "too large")
        QCOMPARE(tarn::cellToInt64(text), qint64(expected));
    else
        QCOMPARE(tarn::cellToInt64(text), qint64(2147483648LL));   // fits in 64 bits
}

void FormatsTest::strToDefaults()
{
    // The plain readers keep separators as errors and give the caller's default.
    QCOMPARE(tarn::strToFloatDef(u"1,200"_s, -1), -1.0);
    // Without separators the plain reader takes the number, so the -1 on the line above comes only
    // from the comma.
    QCOMPARE(tarn::strToFloatDef(u"1200"_s, -1), 1200.0);
    QCOMPARE(tarn::strToIntDef(u"x"_s, -1), -1);
    QCOMPARE(tarn::strToIntDef(u"12"_s, -1), 12);
    QCOMPARE(tarn::strToInt64Def(u"9223372036854775807"_s, 0), std::numeric_limits<qint64>::max());
    // One past the qint64 maximum gives the caller's default and does not clamp.
    QCOMPARE(tarn::strToInt64Def(u"9223372036854775808"_s, 5), qint64(5));
    QCOMPARE(tarn::withoutSeparators(u"1,234,567"_s), u"1234567"_s);
    // Out of the double range: the magnitude decides.
    QVERIFY(std::isinf(tarn::strToFloatDef(u"1e400"_s, 0)));
    // The minus sign is kept on overflow, so the result is negative infinity.
    QVERIFY(tarn::strToFloatDef(u"-1e400"_s, 0) < 0);
    // Underflow gives 0.0 and not the default 7, so a tiny exponent counts as a valid zero.
    QCOMPARE(tarn::strToFloatDef(u"1e-400"_s, 7), 0.0);
    // The mantissa's own exponent adds to the written one, 1e-7 times 1e-400, and this also
    // underflows to zero.
    QCOMPARE(tarn::strToFloatDef(u"0.0000001e-400"_s, 7), 0.0);
}

void FormatsTest::cellToSingle()
{
    // The single-precision reader removes separators the same way as cellToFloat.
    QCOMPARE(tarn::cellToSingle(u"1,200"_s), 1200.0f);
    QCOMPARE(tarn::cellToSingle(u"0.1"_s), 0.1f);
    QCOMPARE(tarn::cellToSingle(u"word"_s), 0.0f);
    // Beyond the float maximum the result is infinity, with the sign kept as the next line checks.
    QVERIFY(std::isinf(tarn::cellToSingle(u"1e39"_s)));
    QVERIFY(tarn::cellToSingle(u"-1e39"_s) < 0);
    QCOMPARE(tarn::cellToSingle(u"1e-50"_s), 0.0f);   // below the float range: counts as zero
}

void FormatsTest::rounding_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // round100: half to even
    QTest::newRow("250") << 2 << 250.0 << 200.0;
    QTest::newRow("350") << 2 << 350.0 << 400.0;
    QTest::newRow("150") << 2 << 150.0 << 200.0;
    QTest::newRow("50") << 2 << 50.0 << 0.0;
    QTest::newRow("149.99") << 2 << 149.99 << 100.0;
    // Only an exact half goes to even, so 250.01 is past the half and rounds up to 300.
    QTest::newRow("250.01") << 2 << 250.01 << 300.0;
    QTest::newRow("-250") << 2 << -250.0 << -200.0;
    QTest::newRow("-350") << 2 << -350.0 << -400.0;
    QTest::newRow("1234.5") << 2 << 1234.5 << 1200.0;
    QTest::newRow("0") << 2 << 0.0 << 0.0;
    // Digits below the hundreds are dropped and the rest kept: 12345678 gives 12345700.
    QTest::newRow("12345678") << 2 << 12345678.0 << 12345700.0;
    // round1000
    QTest::newRow("1234") << 3 << 1234.0 << 1000.0;
    QTest::newRow("1600") << 3 << 1600.0 << 2000.0;
    QTest::newRow("1500") << 3 << 1500.0 << 2000.0;
    QTest::newRow("2500") << 3 << 2500.0 << 2000.0;
    QTest::newRow("500") << 3 << 500.0 << 0.0;
    QTest::newRow("499.9") << 3 << 499.9 << 0.0;
    // Just past the half, 1500.0001 goes up even though 2500 goes down two rows below.
    QTest::newRow("1500.0001") << 3 << 1500.0001 << 2000.0;
    QTest::newRow("-2500") << 3 << -2500.0 << -2000.0;
    // other powers
    QTest::newRow("d0 2.5") << 0 << 2.5 << 2.0;
    QTest::newRow("d0 3.5") << 0 << 3.5 << 4.0;
    QTest::newRow("d1 25") << 1 << 25.0 << 20.0;
}

void FormatsTest::rounding()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(double, expected);
    // roundToPower takes the digit count, and round100 and round1000 are checked against the same
    // rows for 2 and 3.
    QCOMPARE(tarn::roundToPower(value, digits), expected);
    if (digits == 2)
        QCOMPARE(tarn::round100(value), expected);
    if (digits == 3)
        QCOMPARE(tarn::round1000(value), expected);
}

void FormatsTest::roundUp_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // roundUp lifts any fraction to the next whole number: 905.26 gives 906.
    QTest::newRow("fraction") << 905.26 << 906.0;
    QTest::newRow("whole") << 1000.0 << 1000.0;
    QTest::newRow("tiny above") << 1.0000001 << 2.0;
    // 2200/1100 is exactly 2.0 as a double, so no fraction is left to lift, while 2201/1100 goes
    // to 3.
    QTest::newRow("dollars exact") << 2200.0 / 1100.0 << 2.0;
    QTest::newRow("dollars above") << 2201.0 / 1100.0 << 3.0;
    // Rounding is toward positive infinity and not away from zero: -1.5 gives -1.
    QTest::newRow("negative") << -1.5 << -1.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void FormatsTest::roundUp()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(tarn::roundUp(value), expected);
}

void FormatsTest::readTypedNumber_data()
{
    using tarn::NumberFault;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rule");        // 0 any, 1 whole, 2 not negative, 3 whole and not negative
    QTest::addColumn<int>("fault");       // NumberFault
    QTest::addColumn<QVariant>("value");  // invalid: none

    // The faults are stored as ints because the table columns are int; the test casts the result
    // back the same way before comparing.
    const int ok = int(NumberFault::None), word = int(NumberFault::NotANumber), comma = int(NumberFault::Separator),
              frac = int(NumberFault::NotWhole), neg = int(NumberFault::Negative);
    struct Case
    {
        const char* text;
        // The four faults follow the rule numbers 0 to 3, so the faults array below indexes them
        // by rule.
        int any, whole, positive, count;   // faults per rule
        QVariant value;                    // when taken
    };
    // Commas must form proper groups of three: 1,234 and 12,345 pass, but 1,5, 12,34, 1234,567, a
    // leading comma and a comma after the point are refused under every rule; blank text gives no
    // fault and no value, and nan, inf and 1e400 count as not a number.
    const QList<Case> cases = {
        {"0.0625", ok, frac, ok, frac, 0.0625},
        {"0.04", ok, frac, ok, frac, 0.04},
        {"1234.567", ok, frac, ok, frac, 1234.567},
        {"1e-7", ok, frac, ok, frac, 1e-7},
        {"-3", ok, ok, neg, neg, -3.0},
        {"-0.5", ok, frac, neg, neg, -0.5},
        {"-0", ok, ok, ok, ok, 0.0},
        {"열개", word, word, word, word, {}},
        {"10개", word, word, word, word, {}},
        {"", ok, ok, ok, ok, {}},
        {"   ", ok, ok, ok, ok, {}},
        {"0,5", comma, comma, comma, comma, {}},
        {"1,5", comma, comma, comma, comma, {}},
        {"12,34", comma, comma, comma, comma, {}},
        {"1234,567", comma, comma, comma, comma, {}},
        {",123", comma, comma, comma, comma, {}},
        {"1,234.5,6", comma, comma, comma, comma, {}},
        {"1,234", ok, ok, ok, ok, 1234.0},
        {" -1,234,567.25 ", ok, frac, neg, neg, -1234567.25},
        {"+12,345", ok, ok, ok, ok, 12345.0},
        {"2.5", ok, frac, ok, frac, 2.5},
        {"2.0", ok, ok, ok, ok, 2.0},
        {"1e3", ok, ok, ok, ok, 1000.0},
        {"nan", word, word, word, word, {}},
        {"inf", word, word, word, word, {}},
        {"-inf", word, word, word, word, {}},
        {"1e400", word, word, word, word, {}},
    };
    for (const Case& c : cases) {
        // The same order as the Case fields puts each rule's fault at the index equal to its rule
        // number.
        const int faults[] = {c.any, c.whole, c.positive, c.count};
        // Each case gives four rows, one per rule, and putting the quoted text and rule in the tag
        // keeps every tag unique; the expected value is kept only when that rule gives no fault.
        for (int rule = 0; rule < 4; ++rule)
            QTest::newRow(qPrintable(u"\""_s + QString::fromUtf8(c.text) + u"\" rule "_s + QString::number(rule)))
                << QString::fromUtf8(c.text) << rule << faults[rule]
                << (faults[rule] == ok ? c.value : QVariant());
    }
}

void FormatsTest::readTypedNumber()
{
    QFETCH(QString, text);
    QFETCH(int, rule);
    QFETCH(int, fault);
    QFETCH(QVariant, value);
    // Bit 0 of the rule sets the first field and bit 1 the second, so rule 3 asks for a whole,
    // non-negative number.
    const tarn::NumberRule r{(rule & 1) != 0, (rule & 2) != 0};
    const tarn::TypedNumber n = tarn::readTypedNumber(text, r);
    QCOMPARE(int(n.fault), fault);
    // A value is present exactly when the row expects one: 2.5 under rule 1 gives NotWhole and no
    // value, and blank text gives no fault but also no value.
    QCOMPARE(n.value.has_value(), value.isValid());
    if (n.value) {
        QCOMPARE(*n.value, value.toDouble());
        QVERIFY(!std::signbit(*n.value) || *n.value != 0);   // "-0" is stored as 0
    }
    // The one-argument form agrees: a value exactly when the reading took one.
    if (rule <= 1)
        QCOMPARE(tarn::parseTypedNumber(text, rule == 1).has_value(), value.isValid());
    // The message names the reason after the text.
    if (fault != int(tarn::NumberFault::None))
        QVERIFY(tarn::refusedNumberText(text, n.fault).startsWith(u"["_s + text + u"]은(는) "_s));
}

// The tests need no application object, and the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_APPLESS_MAIN(FormatsTest)
#include "FormatsTest.moc"
