// Password scrambling: the stored form and its limits.
#include "app/Crypto.h"
#include "platform/Error.h"

#include <QTest>

using namespace tarn;
using namespace tarn::crypto;

class TestCrypto : public QObject
{
    Q_OBJECT
private slots:
    void encrypt_data();
    void encrypt();
    void roundTripOf255Latin1();
    void tooLongIsRefused();
    void hexToValue_data();
    void hexToValue();
    void koreanKeepsItsLowByte();
};

void TestCrypto::encrypt_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored");
    // only the key's high byte takes part
    QTest::newRow("abc key 0") << "abc" << 0x0000 << "616263";
    QTest::newRow("abc key 0x01FF") << "abc" << 0x01FF << "606362";
    QTest::newRow("abc key 0xA7C3") << "abc" << 0xA7C3 << "C6C5C4";
    QTest::newRow("abc key 0xA700") << "abc" << 0xA700 << "C6C5C4";
    QTest::newRow("empty") << "" << 0xA7C3 << "";
    QTest::newRow("upper-case digits") << QString(QChar(0xFF)) << 0x0000 << "FF";
}

void TestCrypto::encrypt()
{
    QFETCH(QString, plain);
    QFETCH(int, key);
    QFETCH(QString, stored);
    // Each row is checked both ways, so Decrypt must undo Encrypt exactly.
    QCOMPARE(Encrypt(plain, quint16(key)), stored);
    QCOMPARE(Decrypt(stored, quint16(key)), plain);
}

void TestCrypto::roundTripOf255Latin1()
{
    QString p;
    for (int i = 0; i < 255; ++i)
        p += QChar(ushort(1 + i)); // every code from 1 to 255
    // 255 characters are the longest input accepted; at two digits each they give 510 hex digits.
    const QString s = Encrypt(p, 0x5A00);
    QCOMPARE(s.size(), 510);
    QCOMPARE(Decrypt(s, 0x5A00), p);
}

void TestCrypto::tooLongIsRefused()
{
    // One past each limit: 256 characters, 512 digits, and a character above 0xFF that two hex
    // digits cannot hold.
    QVERIFY_THROWS_EXCEPTION(Error, Encrypt(QString(256, QLatin1Char('x')), 0xA7C3));
    QVERIFY_THROWS_EXCEPTION(Error, Decrypt(QString(512, QLatin1Char('4')), 0xA7C3));
    QVERIFY_THROWS_EXCEPTION(Error, ValueToHex(QString(QChar(0x100))));
}

void TestCrypto::hexToValue_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("value");
    QTest::newRow("upper") << "4142" << true << "AB";
    QTest::newRow("lower") << "6a6b" << true << "jk";
    // An odd trailing digit is dropped: 414 reads as 41, one character.
    QTest::newRow("odd last digit ignored") << "414" << true << "A";
    QTest::newRow("not hex") << "4G" << false << "";
    QTest::newRow("garbage") << "hello!" << false << "";
}

void TestCrypto::hexToValue()
{
    QFETCH(QString, hex);
    QFETCH(bool, valid);
    QFETCH(QString, value);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(Error, HexToValue(hex));
        return;
    }
    QCOMPARE(HexToValue(hex), value);
}

void TestCrypto::koreanKeepsItsLowByte()
{
    const QString pw = QStringLiteral("가a"); // U+AC00: low byte 0x00
    const QString s = Encrypt(pw, 0x1200);
    // 0x00^0x12 gives 12 and 'a' 0x61^0x12 gives 73; the character's high byte is lost, so Decrypt
    // cannot give the original back.
    QCOMPARE(s, QStringLiteral("1273"));
    QCOMPARE(Encrypt(QString(QChar(0x00)) + QLatin1Char('a'), 0x1200), s); // same stored form
    QVERIFY(Decrypt(s, 0x1200) != pw);
}

QTEST_APPLESS_MAIN(TestCrypto)
#include "test_crypto.moc"
