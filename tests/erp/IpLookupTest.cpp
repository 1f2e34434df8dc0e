// The external address read from the stand-in's address page, and the choice of the internal address among
// the machine's interfaces.

#include "ErpStandin.h"

#include "erp/IpLookup.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using tarn::test::ErpStandin;

// Registers std::optional<QString> as a meta-type so QTest data columns can carry it; an empty
// optional leaves m_erp serving its usual page.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestIpLookup : public QObject
{
    Q_OBJECT

    ErpStandin m_erp;

private slots:
    // Starts m_erp once for every test function in this class; if it cannot start, its error text
    // is reported.
    void initTestCase() { QVERIFY2(m_erp.start(), qPrintable(m_erp.errorText())); }

    void init()
    {
        // Before each test function: no fault, faults aimed at the ip endpoint only, and recorded
        // requests dropped, so lastRequest in page() sees only that row's request.
        QVERIFY(m_erp.control({{u"fault"_s, u"none"_s}, {u"faultOn"_s, u"ip"_s}, {u"clearRequests"_s, true}}));
        // Resets the page to an empty address, so nothing from a previous row's page carries over.
        QVERIFY(m_erp.setIpPage(QString()));
    }

    void cleanupTestCase() { m_erp.stop(); }

    void page_data()
    {
        QTest::addColumn<std::optional<QString>>("page"); // nothing: the stand-in's usual page
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        // The marker "Address Is:" is 11 characters long. The 12-character address text with a
        // leading blank is padded with 17 blanks to 29 characters, so the '<' that follows is the
        // 30th character after the marker.
        const QString pad29 = u" 203.0.113.5"_s.leftJustified(29, u' ');
        QTest::newRow("usual page") << std::optional<QString>() << 200 << u"203.0.113.5"_s;
        QTest::newRow("marker, address, <br>")
            << std::optional<QString>(u"<html><body>Current IP Address Is: 203.0.113.5<br></body></html>"_s) << 200
            << u"203.0.113.5"_s;
        QTest::newRow("blanks and line breaks around the address")
            << std::optional<QString>(u"\r\n  <p>Address Is:\r\n\t198.51.100.7 \r\n</p>\r\n"_s) << 200
            << u"198.51.100.7"_s;
        // The rows from here on expect an empty result whenever the '<' comes later than the 30th
        // character after the marker.
        QTest::newRow("more than 30 characters before <")
            << std::optional<QString>(u"Address Is: 203.0.113.5 -- and a good deal more text<br>"_s) << 200
            << QString();
        QTest::newRow("< as the 30th character") << std::optional<QString>(u"Address Is:"_s + pad29 + u"<br>"_s) << 200
                                                 << u"203.0.113.5"_s;
        // One extra blank moves the '<' to the 31st character, past the limit that the previous
        // row just meets.
        QTest::newRow("< as the 31st character")
            << std::optional<QString>(u"Address Is:"_s + pad29 + u" <br>"_s) << 200 << QString();
        QTest::newRow("no marker") << std::optional<QString>(u"<html>Your IP: 203.0.113.5<br></html>"_s) << 200
                                   << QString();
        // The marker is matched with its exact letter case; a lower-case marker counts as no
        // marker.
        QTest::newRow("marker in other case") << std::optional<QString>(u"address is: 203.0.113.5<br>"_s) << 200
                                              << QString();
        // Only the text after the first marker is read, even when a second one follows.
        QTest::newRow("first marker wins")
            << std::optional<QString>(u"Address Is: 192.0.2.1<br>Address Is: 192.0.2.2<br>"_s) << 200
            << u"192.0.2.1"_s;
        QTest::newRow("marker at the end") << std::optional<QString>(u"<b>Address Is:"_s) << 200 << QString();
        // A status other than 200 gives empty text even though the page holds a well-formed marker
        // and address.
        QTest::newRow("HTTP 404 with the marker")
            << std::optional<QString>(u"Address Is: 203.0.113.5<br>"_s) << 404 << QString();
        QTest::newRow("HTTP 500") << std::optional<QString>() << 500 << QString();
    }

    void page()
    {
        QFETCH(std::optional<QString>, page);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // The first argument is the address m_erp shows on its usual page. The optional page text
        // replaces that page, and status is the HTTP code it answers with.
        QVERIFY(m_erp.setIpPage(u"203.0.113.5"_s, page, status));
        QCOMPARE(tarn::GetMyIP(m_erp.ipPageUrl()), expected);

        // The page is fetched with a GET carrying a fixed browser-style user-agent. Header names
        // are looked up in lower case, as m_erp records them.
        const QJsonObject request = m_erp.lastRequest(u"/"_s);
        QCOMPARE(request.value(u"method"_s).toString(), u"GET"_s);
        QCOMPARE(request.value(u"headers"_s).toObject().value(u"user-agent"_s).toString(),
                 u"Mozilla/5.0 (Windows; U; Windows NT 5.1; de; rv:1.9.2.3) Gecko/20100401 Firefox/3.6.3"_s);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        // Besides empty, the url column holds three markers: "closed" for a local port held by
        // probe with nothing answering HTTP on it, "none" for an empty URL, and otherwise a URL
        // used as given. The last row's URL has a blank in the host and a port above 65535.
        QTest::addColumn<QString>("url"); // empty: the stand-in's page
        QTest::newRow("HTTP 500 fault") << u"http500"_s << QString();
        QTest::newRow("page without the marker") << u"missingfield"_s << QString();
        QTest::newRow("empty page") << u"empty"_s << QString();
        QTest::newRow("too slow") << u"slow"_s << QString();
        QTest::newRow("connection refused") << u"none"_s << u"closed"_s;
        QTest::newRow("no address configured") << u"none"_s << u"none"_s;
        QTest::newRow("not an address") << u"none"_s << u"http://exa mple.invalid:99999/"_s;
    }

    // Every failure gives empty text, never an exception, and within the time-out.
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, url);
        // slowMs 3000 delays the "slow" fault's answer far past the 400 ms time-out passed to
        // GetMyIP below.
        QVERIFY(m_erp.control({{u"fault"_s, fault}, {u"faultOn"_s, u"ip"_s}, {u"slowMs"_s, 3000}}));
        if (url.isEmpty())
            url = m_erp.ipPageUrl();
        else if (url == u"closed"_s) {
            // probe keeps listening until the end of this test function, so the port stays taken
            // while GetMyIP runs.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            url = u"http://127.0.0.1:%1/"_s.arg(probe.serverPort());
        } else if (url == u"none"_s)
            url.clear();
        QElapsedTimer clock;
        clock.start();
        // got starts non-empty, so the comparison below proves that GetMyIP itself returned empty
        // text.
        QString got = u"unset"_s;
        try {
            got = tarn::GetMyIP(url, 400);
        } catch (...) {
            QFAIL("GetMyIP threw");
        }
        QCOMPARE(got, QString());
        // The 2500 ms bound lies between the 400 ms time-out and the 3000 ms delay, so the slow
        // row passes only if the time-out ends the wait.
        QVERIFY(clock.elapsed() < 2500);
    }

    void internalAddress_data()
    {
        QTest::addColumn<QStringList>("adapters"); // "description=first IPv4 address"
        QTest::addColumn<QString>("expected");
        // Going by these rows, internalIpOf returns the last adapter with a non-empty description
        // and an address other than 0.0.0.0. If no adapter qualifies, or there are none, it
        // returns empty text.
        QTest::newRow("the last of two wins") << QStringList{u"eth0=192.168.0.10"_s, u"wlan0=10.0.0.7"_s}
                                              << u"10.0.0.7"_s;
        QTest::newRow("0.0.0.0 skipped") << QStringList{u"eth0=192.168.0.10"_s, u"wlan0=0.0.0.0"_s}
                                         << u"192.168.0.10"_s;
        QTest::newRow("unnamed skipped") << QStringList{u"eth0=192.168.0.10"_s, u"=10.0.0.7"_s} << u"192.168.0.10"_s;
        QTest::newRow("none qualifies") << QStringList{u"=10.0.0.7"_s, u"eth1=0.0.0.0"_s} << QString();
        QTest::newRow("no adapters") << QStringList() << QString();
    }

    void internalAddress()
    {
        QFETCH(QStringList, adapters);
        QFETCH(QString, expected);
        QList<tarn::NetworkAdapter> list;
        for (const QString& a : adapters)
            list.append({a.section(u'=', 0, 0), a.section(u'=', 1)});
        QCOMPARE(tarn::internalIpOf(list), expected);
    }

    // The lookup over this machine: interfaces as the system lists them, and both addresses together.
    void machine()
    {
        const QList<tarn::NetworkAdapter> adapters = tarn::networkAdapters();
        for (const tarn::NetworkAdapter& a : adapters) {
            QHostAddress ip;
            // Every adapter networkAdapters lists must carry a parseable IPv4 address and must not
            // be a loopback one.
            QVERIFY2(ip.setAddress(a.firstIPv4) && ip.protocol() == QAbstractSocket::IPv4Protocol,
                     qPrintable(a.firstIPv4));
            QVERIFY2(!ip.isLoopback(), qPrintable(a.description));
        }
        QVERIFY(m_erp.setIpPage(u"198.51.100.23"_s));
        // FindIPAddr reads the external address from the page and the internal one from this
        // machine, which must match internalIpOf over the adapters listed above.
        const tarn::IpAddresses found = tarn::FindIPAddr(m_erp.ipPageUrl());
        QCOMPARE(found.external, u"198.51.100.23"_s);
        QCOMPARE(found.internal, tarn::internalIpOf(adapters));
    }
};

QTEST_MAIN(TestIpLookup)
#include "IpLookupTest.moc"
