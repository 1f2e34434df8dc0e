// The ERP requests against the stand-in server: what goes on the wire, what comes back, and how every kind of
// failure surfaces.

#include "ErpStandin.h"

#include "erp/ErpClient.h"
#include "erp/ErpData.h"
#include "erp/ErpSession.h"
#include "platform/Error.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using tarn::test::ErpStandin;

namespace {

// The request paths used to pick recorded requests out of the server's log.
const QString kItemPath = u"/OAPI/V2/InventoryBasic/GetBasicProductsList"_s;
const QString kStockPath = u"/OAPI/V2/InventoryBalance/GetListInventoryBalanceStatus"_s;
const QString kLoginPath = u"/OAPI/V2/OAPILogin"_s;

// The error text f throws, or nothing when it does not throw.
template <class F>
std::optional<QString> errorOf(F&& f)
{
    // Only tarn::Error is caught, and its message is returned. Any other exception propagates, and
    // nullopt means f returned normally.
    try {
        f();
    } catch (const tarn::Error& e) {
        return e.message();
    }
    return std::nullopt;
}

QByteArray bodyBytes(const QJsonObject& request)
{
    // The server records each body as base64 under "bodyBase64". Decoding gives the exact bytes
    // sent, so key order and spacing can be compared byte for byte.
    return QByteArray::fromBase64(request.value(u"bodyBase64"_s).toString().toLatin1());
}

QJsonArray sevenItems()
{
    // One item for each type code 0, 1, 3, 4 and 7, and two of type 2, in this order.
    // itemList_byType expects this order after filtering, e.g. type "2" gives B-1, B-2.
    return {ErpStandin::item(u"R-0"_s, u"칩저항 10kΩ"_s, u"0"_s), ErpStandin::item(u"P-1"_s, u"온도조절기"_s, u"1"_s),
            ErpStandin::item(u"B-1"_s, u"메인보드 PBA"_s, u"2"_s), ErpStandin::item(u"B-2"_s, u"전원보드 PBA"_s, u"2"_s),
            ErpStandin::item(u"G-3"_s, u"전원어댑터"_s, u"3"_s), ErpStandin::item(u"S-4"_s, u"방열패드"_s, u"4"_s),
            ErpStandin::item(u"X-7"_s, u"설치비"_s, u"7"_s)};
}

// A port nothing listens on.
quint16 closedPort()
{
    // This works like a free-port probe, but the probe is closed here, so a connection to the
    // returned port meets nothing listening and is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// One ErpStandin server serves every test, and init resets its state before each one.
class TestErpClient : public QObject
{
    Q_OBJECT

    ErpStandin m_erp;

    // A wrong id length only warns, so the calling test's own checks report what went wrong.
    QString login(tarn::ErpSession& session)
    {
        const QString id = session.EcountLogin();
        if (id.size() != 32)
            qWarning("unexpected session id \"%s\"", qPrintable(id));
        return id;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_erp.start(), qPrintable(m_erp.errorText()));
    }

    void init()
    {
        // Resets the server before each test: no fault, faults aimed at every endpoint, the
        // missing-field fault set to index 1 and UNIT, the accepted key, the seven items, no
        // balances, no redirect, and the request log cleared. lastRequest and requests then see
        // only the current test's traffic.
        QVERIFY2(m_erp.control({{u"fault"_s, u"none"_s}, {u"faultOn"_s, u"all"_s}, {u"missingIndex"_s, 1},
                                {u"missingField"_s, u"UNIT"_s}, {u"apiKey"_s, ErpStandin::apiCertKey()},
                                {u"items"_s, sevenItems()}, {u"balances"_s, QJsonArray()}, {u"clearRequests"_s, true},
                                {u"redirect"_s, 0}}),
                 qPrintable(m_erp.errorText()));
    }

    void cleanupTestCase() { m_erp.stop(); }

    void login_givesSessionIdWithoutQuotes()
    {
        tarn::ErpSession session(m_erp.settings());
        const QString id = session.EcountLogin();
        // The id comes back without JSON quotes and is exactly the one the server issued.
        QCOMPARE(id.size(), 32);
        QVERIFY(!id.contains(u'"'));
        QCOMPARE(id, m_erp.lastSessionId());

        QJsonObject request = m_erp.lastRequest(kLoginPath);
        QCOMPARE(request.value(u"method"_s).toString(), u"POST"_s);
        // The credentials also go in the query string. Each queryValues list holding one element
        // shows that no parameter is sent twice.
        QCOMPARE(ErpStandin::queryValues(request, u"COM_CODE"_s), QStringList{ErpStandin::comCode()});
        QCOMPARE(ErpStandin::queryValues(request, u"USER_ID"_s), QStringList{ErpStandin::userId()});
        QCOMPARE(ErpStandin::queryValues(request, u"API_CERT_KEY"_s), QStringList{ErpStandin::apiCertKey()});
        QCOMPARE(ErpStandin::queryValues(request, u"LAN_TYPE"_s), QStringList{u"ko-KR"_s});
        QCOMPARE(ErpStandin::queryValues(request, u"ZONE"_s), QStringList{u"AC"_s});
        const QJsonObject headers = request.value(u"headers"_s).toObject();
        QCOMPARE(headers.value(u"content-type"_s).toString(), u"application/json"_s);
        QCOMPARE(headers.value(u"accept"_s).toString(), u"application/json, text/plain; q=0.9, text/html;q=0.8,"_s);
        // The body starts as the five credential fields.
        const QJsonObject body = QJsonDocument::fromJson(bodyBytes(request)).object();
        QCOMPARE(body.value(u"COM_CODE"_s).toString(), ErpStandin::comCode());
        QCOMPARE(body.value(u"API_CERT_KEY"_s).toString(), ErpStandin::apiCertKey());
        // The body holds only the five credential fields.
        QCOMPARE(body.size(), 5);

        // Logging in again on the same request object replaces the parameters instead of adding them twice.
        const QString again = session.EcountLogin();
        QCOMPARE(again.size(), 32);
        QVERIFY(again != id);
        request = m_erp.lastRequest(kLoginPath);
        QCOMPARE(request.value(u"query"_s).toArray().size(), 5);
        QVERIFY(session.request().lastContent().contains(again.toLatin1()));
    }

    // Characters that mean something in a query string reach the ERP unchanged.
    void login_encodesParameters()
    {
        // Each character here (+, &, =, /, space, %, #, a Hangul syllable, ?) would change how a
        // query string is read unless it is percent-encoded. The server must receive it back as
        // one intact value.
        const QString key = u"a+b&c=d/e f%25#한?"_s;
        QVERIFY(m_erp.control({{u"apiKey"_s, key}}));
        tarn::ErpSettings settings = m_erp.settings();
        settings.apiCertKey = key;
        tarn::ErpSession session(settings);
        QCOMPARE(session.EcountLogin().size(), 32);
        QCOMPARE(ErpStandin::queryValues(m_erp.lastRequest(kLoginPath), u"API_CERT_KEY"_s), QStringList{key});
    }

    void login_refused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("wrong company code") << u"comCode"_s;
        QTest::newRow("wrong user") << u"userId"_s;
        QTest::newRow("wrong key") << u"apiCertKey"_s;
    }

    // The ERP's refusal is an object without "Data": the login fails with the ERP's own message and no id.
    void login_refused()
    {
        // The row names one credential to spoil while the other two stay valid.
        QFETCH(QString, field);
        tarn::ErpSettings settings = m_erp.settings();
        if (field == u"comCode"_s)
            settings.comCode = u"99999"_s;
        else if (field == u"userId"_s)
            settings.userId = u"NOBODY"_s;
        else
            settings.apiCertKey = u"ffffffffffffffffffffffffffffffffff"_s;
        // The session count must not change, which shows a refused login opens no session on the
        // server.
        const int sessionsBefore = m_erp.state().value(u"sessions"_s).toInt();
        tarn::ErpSession session(settings);
        const auto error = errorOf([&] { session.EcountLogin(); });
        QVERIFY(error);
        // The error quotes the missing "Data" key and the ERP's own message, and must not contain
        // the key that was sent.
        QVERIFY2(error->contains(u"\"Data\""_s), qPrintable(*error));
        QVERIFY2(error->contains(u"로그인 정보가 올바르지 않습니다"_s), qPrintable(*error));
        QVERIFY(!error->contains(settings.apiCertKey));
        QCOMPARE(m_erp.state().value(u"sessions"_s).toInt(), sessionsBefore);
    }

    void login_faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("errorPart"); // empty: no error, an empty id
        QTest::newRow("HTTP 500") << u"http500"_s << u"HTTP 500"_s;
        QTest::newRow("malformed JSON") << u"badjson"_s << u"JSON"_s;
        QTest::newRow("no SESSION_ID") << u"missingfield"_s << u"SESSION_ID"_s;
        QTest::newRow("too slow") << u"slow"_s << u"응답하지 않았습니다"_s;
        QTest::newRow("empty id") << u"empty"_s << QString();
    }

    void login_faults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, errorPart);
        // The fault is set for login only. With the slow fault the reply is held back longer than
        // the client waits, so the elapsed check under 2500 ms shows the client's time-out ended
        // the wait.
        QVERIFY(m_erp.setFault(fault, u"login"_s, 3000));
        tarn::ErpSession session(m_erp.settings(400));
        // The id starts as a marker so a throw can be seen to leave it untouched. For the empty
        // fault, the call instead returns an empty id without throwing.
        QString id = u"unchanged"_s;
        QElapsedTimer clock;
        clock.start();
        const auto error = errorOf([&] { id = session.EcountLogin(); });
        QVERIFY2(clock.elapsed() < 2500, "the time-out must end the wait");
        if (errorPart.isEmpty()) {
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
            QCOMPARE(id, QString());
            return;
        }
        QVERIFY(error);
        QVERIFY2(error->contains(errorPart), qPrintable(*error));
        QCOMPARE(id, u"unchanged"_s);
        // Messages are shown to the user: the credentials sent in the address must not appear in them.
        QVERIFY(!error->contains(ErpStandin::apiCertKey()));
        QVERIFY(!error->contains(u"API_CERT_KEY"_s));
    }

    void login_redirectToAnotherHost_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("otherName"); // true: the same server under another name; false: another port
        // Five redirect codes, each aimed at two targets.
        for (int status : {307, 308, 301, 302, 303}) {
            QTest::addRow("%d to another host name", status) << status << true;
            QTest::addRow("%d to another port", status) << status << false;
        }
    }

    // The login body and the address carry API_CERT_KEY: an answer that sends them elsewhere is not followed, and
    // the error names the host it pointed at.
    void login_redirectToAnotherHost()
    {
        QFETCH(int, status);
        QFETCH(bool, otherName);
        const quint16 port = otherName ? m_erp.port() : closedPort();
        const QString host = otherName ? u"localhost:%1"_s.arg(port) : u"127.0.0.1:%1"_s.arg(port);
        QVERIFY(m_erp.control({{u"redirect"_s, status}, {u"redirectTo"_s, u"http://%1%2"_s.arg(host, kLoginPath)},
                               {u"redirectTimes"_s, 5}, {u"faultOn"_s, u"login"_s}}));
        tarn::ErpSession session(m_erp.settings());
        QString id = u"unchanged"_s;
        int code = 0;
        std::optional<QString> error;
        try {
            id = session.EcountLogin();
        } catch (const tarn::Error& e) {
            error = e.message();
            // The native code tells a refused redirect apart from other failures, independent of
            // the message text.
            code = e.nativeCode();
        }
        QVERIFY(error);
        QCOMPARE(code, tarn::kRedirectRefused);
        QVERIFY2(error->contains(u"호스트 "_s + host), qPrintable(*error));
        QVERIFY2(error->contains(u"리다이렉트(HTTP %1)"_s.arg(status)), qPrintable(*error));
        QVERIFY(!error->contains(ErpStandin::apiCertKey()));
        QCOMPARE(id, u"unchanged"_s);
        // Only the one request to the configured host: nothing went on.
        QCOMPARE(m_erp.requests().size(), 1);
    }

    void login_redirectOnTheSameHostIsNotFollowedEither()
    {
        QVERIFY(m_erp.control({{u"redirect"_s, 307}, {u"redirectTo"_s, m_erp.url(u"/moved"_s + kLoginPath)},
                               {u"redirectTimes"_s, 1}, {u"faultOn"_s, u"login"_s}}));
        tarn::ErpSession session(m_erp.settings());
        const auto error = errorOf([&] { session.EcountLogin(); });
        QVERIFY(error);
        QVERIFY2(error->contains(u"호스트 127.0.0.1:%1"_s.arg(m_erp.port())), qPrintable(*error));
        QCOMPARE(m_erp.requests().size(), 1);
        // the next answer is an ordinary one again
        QCOMPARE(session.EcountLogin().size(), 32);
    }

    void connectionRefused()
    {
        tarn::ErpSettings settings = m_erp.settings();
        settings.host = u"http://127.0.0.1:%1"_s.arg(closedPort());
        tarn::ErpSession session(settings);
        const auto error = errorOf([&] { session.EcountLogin(); });
        QVERIFY(error);
        QVERIFY2(error->contains(u"연결 거부"_s), qPrintable(*error));
        QVERIFY2(error->contains(u"/OAPI/V2/OAPILogin"_s), qPrintable(*error));
        QVERIFY(!error->contains(ErpStandin::apiCertKey()));
        // No reply arrived, so the session keeps no last content.
        QVERIFY(session.request().lastContent().isEmpty());
    }

    void zone_sendsCompanyCode()
    {
        tarn::ErpSession session(m_erp.settings());
        // ECOUNTZone returns the raw reply bytes. The zone query carries only COM_CODE.
        const QJsonObject answer = QJsonDocument::fromJson(session.ECOUNTZone()).object();
        QCOMPARE(answer.value(u"Data"_s).toObject().value(u"ZONE"_s).toString(), u"AC"_s);
        const QJsonObject request = m_erp.lastRequest(u"/OAPI/V2/Zone"_s);
        QCOMPARE(ErpStandin::queryValues(request, u"COM_CODE"_s), QStringList{ErpStandin::comCode()});
        QCOMPARE(request.value(u"query"_s).toArray().size(), 1);
    }

    void itemList_byType_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("codes");
        // An entry is the text of a type choice, "code : name". sent says whether erpItemTypeCode
        // accepts it. "A" means all types and becomes an empty PROD_TYPE, while "9", a lower-case
        // "a" and empty text are rejected and send nothing.
        QTest::newRow("all types") << u"A : 전체"_s << true << QByteArray(R"({"PROD_CD":"","PROD_TYPE":""})")
                                   << QStringList{u"R-0"_s, u"P-1"_s, u"B-1"_s, u"B-2"_s, u"G-3"_s, u"S-4"_s, u"X-7"_s};
        QTest::newRow("semi-finished") << u"2 : 반제품"_s << true << QByteArray(R"({"PROD_CD":"","PROD_TYPE":"2"})")
                                       << QStringList{u"B-1"_s, u"B-2"_s};
        QTest::newRow("raw material") << u"0 : 원재료"_s << true << QByteArray(R"({"PROD_CD":"","PROD_TYPE":"0"})")
                                      << QStringList{u"R-0"_s};
        QTest::newRow("intangible") << u"7 : 무형상품"_s << true << QByteArray(R"({"PROD_CD":"","PROD_TYPE":"7"})")
                                    << QStringList{u"X-7"_s};
        QTest::newRow("typed by hand: 9") << u"9 : 기타"_s << false << QByteArray() << QStringList();
        QTest::newRow("lower-case a") << u"a : 전체"_s << false << QByteArray() << QStringList();
        QTest::newRow("empty text") << QString() << false << QByteArray() << QStringList();
    }

    void itemList_byType()
    {
        QFETCH(QString, entry);
        QFETCH(bool, sent);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, codes);

        // A rejected entry ends the row before any login or request.
        const std::optional<QString> type = tarn::erpItemTypeCode(entry);
        QCOMPARE(type.has_value(), sent);
        if (!sent)
            return;

        tarn::ErpSession session(m_erp.settings());
        const QString id = login(session);
        const QJsonArray result = tarn::erpResultArray(session.EcountItemDown(id, *type));

        const QJsonObject request = m_erp.lastRequest(kItemPath);
        QCOMPARE(bodyBytes(request), body);
        QCOMPARE(ErpStandin::queryValues(request, u"SESSION_ID"_s), QStringList{id});
        // SESSION_ID comes first in the query, directly after the path.
        QVERIFY(request.value(u"target"_s).toString().startsWith(kItemPath + u"?SESSION_ID="_s + id));
        // The shared request object still carries the login parameters.
        QCOMPARE(ErpStandin::queryValues(request, u"API_CERT_KEY"_s), QStringList{ErpStandin::apiCertKey()});

        QStringList got;
        for (qsizetype k = 0; k < result.size(); ++k)
            got << tarn::erpItemValues(result.at(k), k).first();
        QCOMPARE(got, codes);

        // A later login on the same object sends the item-list body and still gets a session.
        QCOMPARE(session.EcountLogin().size(), 32);
        // The login now sends the item-list body left on the shared object, and the server still
        // issues a session.
        QCOMPARE(bodyBytes(m_erp.lastRequest(kLoginPath)), body);
    }

    void itemList_values()
    {
        // This item mixes a quote, a tab, a backslash, a JSON null, a fraction, an integer, a
        // boolean and a numeric string, with CLASS_CD left out.
        const QJsonObject item{
            {u"PROD_CD"_s, u"K-1"_s},
            {u"PROD_DES"_s, u"27\" 모니터\t탭 \\ 역슬래시"_s},
            {u"PROD_TYPE"_s, u"3"_s},
            {u"REMARKS"_s, QJsonValue::Null},
            {u"IN_PRICE"_s, 12.5},
            {u"MIN_QTY"_s, 100},
            {u"VAT_YN"_s, true},
            {u"SAFE_QTY"_s, u"3"_s},
        };
        QVERIFY(m_erp.setItems({item}));
        tarn::ErpSession session(m_erp.settings());
        // An empty type asks for every type, as the "A : 전체" row shows.
        const QJsonArray result = tarn::erpResultArray(session.EcountItemDown(login(session), QString()));
        QCOMPARE(result.size(), 1);
        // erpItemValues returns one string per field, in ecountItemFields order. Escapes come back
        // unescaped, null becomes the text "null", numbers and booleans become their JSON text,
        // and an absent field becomes an empty string.
        const QStringList values = tarn::erpItemValues(result.at(0), 0);
        const QStringList& fields = tarn::ecountItemFields();
        QCOMPARE(fields.size(), 82);
        QCOMPARE(values.size(), 82);
        QCOMPARE(fields.first(), u"PROD_CD"_s);
        QCOMPARE(fields.last(), u"SAFE_QTY"_s);
        auto value = [&](const QString& f) { return values.at(fields.indexOf(f)); };
        QCOMPARE(value(u"PROD_CD"_s), u"K-1"_s);
        QCOMPARE(value(u"PROD_DES"_s), u"27\" 모니터\t탭 \\ 역슬래시"_s);
        QCOMPARE(value(u"REMARKS"_s), u"null"_s);
        QCOMPARE(value(u"IN_PRICE"_s), u"12.5"_s);
        QCOMPARE(value(u"MIN_QTY"_s), u"100"_s);
        QCOMPARE(value(u"VAT_YN"_s), u"true"_s);
        QCOMPARE(value(u"SAFE_QTY"_s), u"3"_s);
        QCOMPARE(value(u"CLASS_CD"_s), QString());
    }

    void itemList_faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("rows");         // items read before the run ends
        QTest::addColumn<QString>("errorPart"); // empty: the run ends without an error
        QTest::newRow("no fault") << u"none"_s << 7 << QString();
        QTest::newRow("HTTP 500") << u"http500"_s << 0 << u"HTTP 500"_s;
        QTest::newRow("malformed JSON") << u"badjson"_s << 0 << u"JSON"_s;
        QTest::newRow("too slow") << u"slow"_s << 0 << u"응답하지 않았습니다"_s;
        QTest::newRow("empty result") << u"empty"_s << 0 << QString();
        // Under init's missing-field setting (index 1, UNIT), the first item is read and the
        // second throws. The message gives its position counted from 1, its code P-1 and the
        // missing field.
        QTest::newRow("second item lacks UNIT") << u"missingfield"_s << 1 << u"2번째 (PROD_CD P-1)에 \"UNIT\""_s;
    }

    // The item run as the download performs it: request, result array, then item by item until one fails.
    void itemList_faults()
    {
        QFETCH(QString, fault);
        QFETCH(int, rows);
        QFETCH(QString, errorPart);
        tarn::ErpSession session(m_erp.settings(400));
        // The login happens before the fault is set, and the fault targets items only, so only the
        // item request fails.
        const QString id = login(session);
        QVERIFY(m_erp.setFault(fault, u"items"_s, 3000));
        int read = 0;
        // This mirrors the download. erpResultArray throws on a bad reply, and erpItemValues
        // throws on the first bad item, so read counts the items handled before it.
        const auto error = errorOf([&] {
            const QJsonArray result = tarn::erpResultArray(session.EcountItemDown(id, QString()));
            for (qsizetype k = 0; k < result.size(); ++k) {
                QCOMPARE(tarn::erpItemValues(result.at(k), k).size(), 82);
                ++read;
            }
        });
        QCOMPARE(read, rows);
        if (errorPart.isEmpty()) {
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
        } else {
            QVERIFY(error);
            QVERIFY2(error->contains(errorPart), qPrintable(*error));
            QVERIFY(!error->contains(ErpStandin::apiCertKey()));
        }
    }

    void itemList_unknownSession()
    {
        tarn::ErpSession session(m_erp.settings());
        // An unknown id does not make EcountItemDown throw. It returns the ERP's refusal, and only
        // erpResultArray rejects it for lacking "Data".
        const QByteArray answer = session.EcountItemDown(QString(32, u'0'), QString());
        const auto error = errorOf([&] { tarn::erpResultArray(answer); });
        QVERIFY(error);
        QVERIFY2(error->contains(u"\"Data\""_s) && error->contains(u"세션이 유효하지 않습니다"_s), qPrintable(*error));
    }

    void stock_baseDate_data()
    {
        // The base date is the calendar day after now, formatted yyyyMMdd. The time of day never
        // matters, as 23:59:59 shows, and the rows cross a year end and a month end with and
        // without a leap day.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("baseDate");
        QTest::newRow("31 December") << QDateTime(QDate(2024, 12, 31), QTime(10, 0)) << u"20250101"_s;
        QTest::newRow("31 December, just before midnight") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))
                                                           << u"20260101"_s;
        QTest::newRow("leap day follows") << QDateTime(QDate(2024, 2, 28), QTime(0, 0)) << u"20240229"_s;
        QTest::newRow("no leap day") << QDateTime(QDate(2023, 2, 28), QTime(12, 0)) << u"20230301"_s;
        QTest::newRow("mid-month") << QDateTime(QDate(2025, 6, 15), QTime(8, 30)) << u"20250616"_s;
    }

    void stock_baseDate()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, baseDate);
        QCOMPARE(tarn::stockBaseDate(now), baseDate);
    }

    // The stock request on 31 December as the ERP receives it, from its own request object.
    void stock_request()
    {
        QVERIFY(m_erp.setBalances({QJsonObject{{u"PROD_CD"_s, u"B-1"_s}, {u"BAL_QTY"_s, u"4"_s}}}));
        tarn::ErpSession session(m_erp.settings());
        const QString id = login(session);
        // The stock request has its own request object and clock. The fixed clock gives 31
        // December, so BASE_DATE becomes 20250101. It only borrows the session's id.
        tarn::ErpStockRequest stock(m_erp.settings(), [] { return QDateTime(QDate(2024, 12, 31), QTime(16, 45)); });
        const QJsonArray result = tarn::erpResultArray(stock.EcountItemStockDown(id));

        const QJsonObject request = m_erp.lastRequest(kStockPath);
        // The exact body: an empty PROD_CD, warehouse P001, three flags and the base date, in this
        // key order.
        QCOMPARE(bodyBytes(request),
                 QByteArray(R"({"PROD_CD":"","WH_CD":"P001","ZERO_FLAG":"Y","BAL_FLAG":"Y","DEL_GUBUN":"N","BASE_DATE":"20250101"})"));
        // The target is the path plus SESSION_ID and nothing else, because this object never
        // carried the login parameters.
        QCOMPARE(request.value(u"target"_s).toString(), kStockPath + u"?SESSION_ID="_s + id);
        QCOMPARE(request.value(u"headers"_s).toObject().value(u"content-type"_s).toString(), u"application/json"_s);

        QCOMPARE(result.size(), 1);
        const tarn::ErpStockBalance b = tarn::erpStockBalance(result.at(0), 0);
        QCOMPARE(b.code, u"B-1"_s);
        QCOMPARE(b.qty, 4.0);
    }

    void stock_quantities_data()
    {
        // Text is read as a plain decimal, and a JSON number is taken as it is. A comma,
        // non-numeric text, empty text, null or "inf" gives 0 without an error.
        QTest::addColumn<QJsonValue>("qty");
        QTest::addColumn<double>("expected");
        QTest::newRow("text 12.5") << QJsonValue(u"12.5"_s) << 12.5;
        QTest::newRow("number 12.5") << QJsonValue(12.5) << 12.5;
        QTest::newRow("whole number") << QJsonValue(7) << 7.0;
        QTest::newRow("negative text") << QJsonValue(u"-3.25"_s) << -3.25;
        QTest::newRow("thousands separator") << QJsonValue(u"1,234"_s) << 0.0;
        QTest::newRow("decimal comma") << QJsonValue(u"12,5"_s) << 0.0;
        QTest::newRow("not a number") << QJsonValue(u"abc"_s) << 0.0;
        QTest::newRow("empty text") << QJsonValue(u""_s) << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
        QTest::newRow("infinity text") << QJsonValue(u"inf"_s) << 0.0;
    }

    void stock_quantities()
    {
        QFETCH(QJsonValue, qty);
        QFETCH(double, expected);
        QVERIFY(m_erp.setBalances({QJsonObject{{u"PROD_CD"_s, u"Q-1"_s}, {u"BAL_QTY"_s, qty}}}));
        tarn::ErpSession session(m_erp.settings());
        tarn::ErpStockRequest stock(m_erp.settings());
        const QJsonArray result = tarn::erpResultArray(stock.EcountItemStockDown(login(session)));
        QCOMPARE(result.size(), 1);
        const tarn::ErpStockBalance b = tarn::erpStockBalance(result.at(0), 0);
        QCOMPARE(b.code, u"Q-1"_s);
        QCOMPARE(b.qty, expected);
    }

    void stock_faults_data()
    {
        QTest::addColumn<QString>("fault");
        // missingField chooses which field the second balance lacks. Without PROD_CD the message
        // can give only the position, with no code.
        QTest::addColumn<QString>("missingField");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("no fault") << u"none"_s << QString() << 3 << QString();
        QTest::newRow("HTTP 500") << u"http500"_s << QString() << 0 << u"HTTP 500"_s;
        QTest::newRow("malformed JSON") << u"badjson"_s << QString() << 0 << u"JSON"_s;
        QTest::newRow("too slow") << u"slow"_s << QString() << 0 << u"응답하지 않았습니다"_s;
        QTest::newRow("empty result") << u"empty"_s << QString() << 0 << QString();
        QTest::newRow("second lacks BAL_QTY") << u"missingfield"_s << u"BAL_QTY"_s << 1 << u"2번째 (PROD_CD B-2)에 \"BAL_QTY\""_s;
        QTest::newRow("second lacks PROD_CD") << u"missingfield"_s << u"PROD_CD"_s << 1 << u"2번째에 \"PROD_CD\""_s;
    }

    void stock_faults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, missingField);
        QFETCH(int, rows);
        QFETCH(QString, errorPart);
        // Three balances that mix text and numeric quantities. ZZ-9 is a code the items do not
        // have.
        QVERIFY(m_erp.setBalances({QJsonObject{{u"PROD_CD"_s, u"B-1"_s}, {u"BAL_QTY"_s, u"1"_s}},
                                   QJsonObject{{u"PROD_CD"_s, u"B-2"_s}, {u"BAL_QTY"_s, 2}},
                                   QJsonObject{{u"PROD_CD"_s, u"ZZ-9"_s}, {u"BAL_QTY"_s, u"3.5"_s}}}));
        tarn::ErpSession session(m_erp.settings());
        const QString id = login(session);
        // The fault is set after the login and only for stock. BAL_QTY is passed when the row
        // names no field, which matters only for the missing-field fault.
        QVERIFY(m_erp.control({{u"fault"_s, fault}, {u"faultOn"_s, u"stock"_s}, {u"slowMs"_s, 3000},
                               {u"missingField"_s, missingField.isEmpty() ? u"BAL_QTY"_s : missingField}}));
        tarn::ErpStockRequest stock(m_erp.settings(400));
        int read = 0;
        const auto error = errorOf([&] {
            const QJsonArray result = tarn::erpResultArray(stock.EcountItemStockDown(id));
            for (qsizetype k = 0; k < result.size(); ++k) {
                // erpStockBalance throws on the first bad balance, so read counts the balances
                // before it.
                tarn::erpStockBalance(result.at(k), k);
                ++read;
            }
        });
        QCOMPARE(read, rows);
        if (errorPart.isEmpty()) {
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
        } else {
            QVERIFY(error);
            QVERIFY2(error->contains(errorPart), qPrintable(*error));
        }
    }

    // The demo's data file: what ./run serves a newcomer.
    void demoData()
    {
        ErpStandin demo;
        // A second server is started from the demo data file, separate from m_erp and its test
        // settings.
        QVERIFY2(demo.start({u"--data"_s, QStringLiteral(TARN_SOURCE_DIR) + u"/tools/erp-standin/demo-items.json"_s}),
                 qPrintable(demo.errorText()));
        tarn::ErpSession session(demo.settings());
        const QString id = login(session);
        const QJsonArray items = tarn::erpResultArray(session.EcountItemDown(id, QString()));
        // The demo must hold between 50 and 80 items.
        QVERIFY2(items.size() >= 50 && items.size() <= 80, qPrintable(QString::number(items.size())));
        QSet<QString> types, codes;
        int nulls = 0, hangul = 0;
        const QStringList& fields = tarn::ecountItemFields();
        // The range covers the precomposed Hangul syllables.
        static const QRegularExpression hangulText(u"[\\x{AC00}-\\x{D7A3}]"_s);
        for (qsizetype k = 0; k < items.size(); ++k) {
            const QStringList values = tarn::erpItemValues(items.at(k), k);
            types << values.at(fields.indexOf(u"PROD_TYPE"_s));
            codes << values.first();
            // This counts "null" values across all fields, so the demo must contain JSON nulls
            // somewhere.
            nulls += int(values.count(u"null"_s));
            hangul += values.at(fields.indexOf(u"PROD_DES"_s)).contains(hangulText) ? 1 : 0;
        }
        // Every type code from sevenItems appears in the demo, and no other.
        QCOMPARE(types, (QSet<QString>{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"7"_s}));
        // A set as large as the item list means every item code is distinct.
        QCOMPARE(codes.size(), items.size());
        QVERIFY(nulls > 0);
        QCOMPARE(hangul, int(items.size()));

        tarn::ErpStockRequest stock(demo.settings());
        const QJsonArray balances = tarn::erpResultArray(stock.EcountItemStockDown(id));
        QVERIFY(!balances.isEmpty());
        bool textQty = false, numberQty = false, unknownCode = false;
        for (qsizetype k = 0; k < balances.size(); ++k) {
            const QJsonObject b = balances.at(k).toObject();
            textQty |= b.value(u"BAL_QTY"_s).isString();
            numberQty |= b.value(u"BAL_QTY"_s).isDouble();
            unknownCode |= !codes.contains(tarn::erpStockBalance(b, k).code);
        }
        // The balances must include both text and numeric quantities and at least one code missing
        // from the item list, which erpStockBalance still accepts.
        QVERIFY(textQty && numberQty && unknownCode);
    }
};

QTEST_MAIN(TestErpClient)
#include "ErpClientTest.moc"
