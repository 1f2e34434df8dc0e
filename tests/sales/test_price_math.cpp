// The price arithmetic of the tier sheet and the quantity calculator: margins, rates and overseas prices with
// their rounding, the polynomial prices in 32 bits with their overflow, and the interpolation between tiers.
#include "platform/Formats.h"
#include "sales/PriceMath.h"

#include <QTest>
#include <cmath>

using namespace tarn;
using namespace tarn::sales;

// Each data-driven slot has a _data companion whose rows QTest feeds into the slot of the same
// name; rateOfAZeroPriceIsEmpty has no data rows.
class TestPriceMath : public QObject
{
    Q_OBJECT
private slots:
    void margins_data();
    void margins();
    void rateOfAZeroPriceIsEmpty();
    void polynomial_data();
    void polynomial();
    void interpolation_data();
    void interpolation();
};

void TestPriceMath::margins_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("cost");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("won");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("dollars");
    // margin in won "#,000", rate "#,##0.#", overseas "#,##0"
    QTest::newRow("250 won rounds to 200") << 1250.0 << 1000.0 << 1.0 << "200" << "20" << "2";
    // A margin of 350 shows as "400" while 250 showed as "200", so "#,000" is expected to round
    // half to even at hundreds; the rate is margin over price, 350 / 1350 = 25.93 %, shown as
    // "25.9".
    QTest::newRow("350 won rounds to 400") << 1350.0 << 1000.0 << 1.0 << "400" << "25.9" << "2";
    // A zero margin still shows "000" because the pattern forces three digits, and 900 won
    // overseas is expected as 1, not 0.
    QTest::newRow("price equals cost") << 900.0 << 900.0 << 100.0 << "000" << "0" << "1";
    // With the next row this pins the overseas step: 1,100 won is 1 and one won more is 2, so the
    // expected dollars round up, not to nearest.
    QTest::newRow("1,101 won is 2 dollars") << 1101.0 << 0.0 << 1.0 << "1,100" << "100" << "2";
    QTest::newRow("1,100 won is 1 dollar") << 1100.0 << 0.0 << 1.0 << "1,100" << "100" << "1";
    // A loss: (800 − 1000) × 20 = −4,000 won, and −200 / 800 = −25 %.
    QTest::newRow("loss") << 800.0 << 1000.0 << 20.0 << "-4,000" << "-25" << "1";
}

void TestPriceMath::margins()
{
    QFETCH(QString, won);
    QFETCH(QString, rate);
    QFETCH(QString, dollars);
    QFETCH(double, price);
    QFETCH(double, cost);
    QFETCH(double, quantity);
    QCOMPARE(formatFloat("#,000", marginWon(price, cost, quantity)), won);
    // Dereferencing the optional is valid here because every row has a nonzero price.
    QCOMPARE(formatFloat("#,##0.#", *marginRate(price, cost)), rate);
    QCOMPARE(formatFloat("#,##0", overseasPrice(price)), dollars);
}

void TestPriceMath::rateOfAZeroPriceIsEmpty()
{
    QVERIFY(!marginRate(0, 500).has_value());
    QVERIFY(!marginRate(0, 0).has_value());
    // A zero price is not the only empty case: a ratio that overflows the double range is also
    // expected to come back empty.
    QVERIFY(marginRate(1e-300, 1e300) == std::nullopt);   // -inf
}

void TestPriceMath::polynomial_data()
{
    QTest::addColumn<double>("c0");
    QTest::addColumn<double>("c1");
    QTest::addColumn<int>("terms");
    QTest::addColumn<float>("x");
    QTest::addColumn<bool>("finite");
    QTest::addColumn<double>("price");
    // The result is expected rounded to thousands: 1234 gives 1,000 and 1600 gives 2,000.
    QTest::newRow("coef[0] 1234 gives 1,000") << 1234.0 << 0.0 << 6 << 50.0f << true << 1000.0;
    QTest::newRow("coef[0] 1600 gives 2,000") << 1600.0 << 0.0 << 6 << 50.0f << true << 2000.0;
    // At x = 0 the constant term still counts, and the c1 term adds nothing.
    QTest::newRow("x^0 is 1 also at 0") << 1600.0 << 3.0 << 2 << 0.0f << true << 2000.0;
    // 1000 + 10 × 160 = 2,600, shown rounded to thousands as 3,000.
    QTest::newRow("linear") << 1000.0 << 10.0 << 2 << 160.0f << true << 3000.0;
    QTest::newRow("no terms") << 1600.0 << 3.0 << 0 << 10.0f << true << 0.0;
    // With ten terms the top power is x^9: 19,000^9 ≈ 3.2e38 stays under the float maximum ≈
    // 3.4e38, while 20,000^9 ≈ 5.1e38 exceeds it, so the next row expects no value although the
    // higher coefficients are zero.
    QTest::newRow("ten terms at 19,000 still fit") << 1234.0 << 0.0 << 10 << 19000.0f << true << 1000.0;
    QTest::newRow("ten terms at 20,000 overflow") << 1234.0 << 0.0 << 10 << 20000.0f << false << 0.0;
    // Fifteen terms at 19,000 can only succeed if the count is capped at ten, since x^14 would
    // overflow a float.
    QTest::newRow("more than ten terms count as ten") << 1234.0 << 0.0 << 15 << 19000.0f << true << 1000.0;
    QTest::newRow("negative terms count as none") << 1234.0 << 0.0 << -3 << 5.0f << true << 0.0;
}

void TestPriceMath::polynomial()
{
    QFETCH(double, c0);
    QFETCH(double, c1);
    QFETCH(int, terms);
    QFETCH(float, x);
    QFETCH(bool, finite);
    QFETCH(double, price);
    // Value-initialised, so every coefficient after the first two is zero.
    Coefficients coef{};
    coef[0] = c0;
    coef[1] = c1;
    const std::optional<double> y = polynomialPrice(coef, terms, x);
    QCOMPARE(y.has_value(), finite);
    if (y)
        QCOMPARE(*y, price);
}

void TestPriceMath::interpolation_data()
{
    QTest::addColumn<QList<float>>("tiers");   // quantity, price, quantity, price …
    QTest::addColumn<float>("q");
    QTest::addColumn<bool>("defined");
    QTest::addColumn<QString>("shown");        // rounded up, "#,##0"
    // Two tiers: quantity 1 at 1,000 and quantity 20 at 800.
    const QList<float> two = {1, 1000, 20, 800};
    // 1000 + (10 − 1) × (800 − 1000) / (20 − 1) = 905.26, rounded up to 906.
    QTest::newRow("between the tiers") << two << 10.0f << true << "906";
    // Below the first tier the line is expected to start at quantity 0, price 0: 0.5 × 1000 = 500.
    QTest::newRow("below the first tier") << two << 0.5f << true << "500";
    QTest::newRow("on a tier takes its own price") << two << 1.0f << true << "1,000";
    QTest::newRow("at the last tier") << two << 20.0f << true << "0";
    QTest::newRow("above the last tier") << two << 25.0f << true << "0";
    // Expected undefined, so the shown text of this row is never compared.
    QTest::newRow("empty first tier, negative quantity") << QList<float>{0, 0, 20, 800} << -1.0f << false << "";
    // Between 10 and 30 only the second tier at 10 is used: 800 + 5 × (700 − 800) / 20 = 775.
    QTest::newRow("equal neighbours never both qualify") << QList<float>{10, 900, 10, 800, 30, 700} << 15.0f << true
                                                         << "775";
}

void TestPriceMath::interpolation()
{
    QFETCH(float, q);
    QFETCH(bool, defined);
    QFETCH(QString, shown);
    QFETCH(QList<float>, tiers);
    QList<Tier> table;
    // Consecutive values become quantity and price pairs; the i + 1 bound would drop an odd
    // trailing value.
    for (int i = 0; i + 1 < tiers.size(); i += 2)
        table.append({tiers[i], tiers[i + 1]});
    // The table goes in as a raw pointer and count, so the QList must stay alive for the call.
    const Interpolated r = interpolatePrice(table.constData(), int(table.size()), q);
    QCOMPARE(r.defined, defined);
    if (r.defined)
        QCOMPARE(formatFloat("#,##0", roundUp(r.price)), shown);
}

QTEST_GUILESS_MAIN(TestPriceMath)
#include "test_price_math.moc"
