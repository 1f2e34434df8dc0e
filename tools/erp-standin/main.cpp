// erp-standin: a small HTTP server that answers the ERP open-API requests the program makes (zone, login, item
// list, stock balances) and serves an external-address page, so the tests and the demo run have an ERP to talk
// to. It listens on 127.0.0.1 only. The tests steer it at run time through /__control and read back what the
// client sent through /__requests; see usage() for the whole interface.

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include "erp/ErpFields.h"

#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Allowed values for State::fault. applyControl rejects anything else, so a wrong name sent to
// /__control or given by --fault gets a 400 reply or exit status 2 instead of being silently
// ignored.
const QStringList kFaults = {u"none"_s, u"http500"_s, u"badjson"_s, u"missingfield"_s, u"slow"_s, u"empty"_s};
// Allowed values for State::faultOn. "all" targets every endpoint; each other entry must equal an
// endpointName() result, because applyFault compares the two strings directly.
const QStringList kFaultTargets = {u"all"_s, u"zone"_s, u"login"_s, u"items"_s, u"stock"_s, u"ip"_s};
// Cap on the recorded-request log. record() drops the oldest entries first, so /__requests always
// shows the most recent 500 at most.
constexpr std::size_t kMaxRecorded = 500;

// The five routes that faults and redirects can target. The Ip value is the address page served by
// GET /.
enum class Endpoint { Zone, Login, Items, Stock, Ip };

// Maps an endpoint to the word used in faultOn. Those words are repeated in kFaultTargets, so
// renaming one here without the other makes that target unreachable.
QString endpointName(Endpoint e)
{
    switch (e) {
    case Endpoint::Zone: return u"zone"_s;
    case Endpoint::Login: return u"login"_s;
    case Endpoint::Items: return u"items"_s;
    case Endpoint::Stock: return u"stock"_s;
    case Endpoint::Ip: return u"ip"_s;
    }
    return {};
}

// The whole mutable state of the server: the served data, the accepted credentials, the issued
// sessions, the fault settings and the request log. The single instance g_state is read and
// written by handler threads under g_mutex.
struct State
{
    // Item rows, each already padded by normalisedItem, so every configured item field is present.
    QJsonArray items;
    // Balance rows, stored as given. handleStock adds the description fields when it answers.
    QJsonArray balances;

    QString comCode = u"12345"_s;
    QString userId = u"TARNAPI"_s;
    QString apiKey = u"0123456789abcdef0123456789abcdef01"_s;
    QString warehouse = u"P001"_s;

    // Every session id login has issued. Ids stay valid until clearSessions, so a fresh login
    // never invalidates an older id.
    QSet<QString> sessions;
    QString lastSessionId;
    // Counter mixed into the login hash seed, so two logins with the same credentials still get
    // different ids.
    quint64 sessionCounter = 0;

    QString fault = u"none"_s;
    QString faultOn = u"all"_s;
    int slowMs = 3000;
    QString missingField = u"UNIT"_s;
    // Row of the result that loses missingField. dropField clamps it into range, so the default 1
    // hits the second row, or the only row when there is just one.
    int missingIndex = 1;

    QString ipAddress;             // empty: the caller's own address
    std::optional<QString> ipBody; // a whole page instead of the usual one
    // HTTP status of GET /. It also decides whether the default page shows the address or an error
    // text.
    int ipStatus = 200;

    // The next `redirectTimes` answers of the endpoints faultOn names: status `redirect` (301, 302, 303, 307,
    // 308) to `redirectTo`. 0: none.
    int redirect = 0;
    QString redirectTo;
    int redirectTimes = 0;

    std::deque<QJsonObject> requests;
    qint64 requestSeq = 0;
    bool verbose = false;
};

// Guards g_state and g_stopping. The request-log getter, the state getter and the control handler
// all take it, so a reply always reflects one consistent state.
std::mutex g_mutex;
State g_state;
// Woken by /__shutdown, so a "slow" fault's sleep ends at once instead of holding the server's
// stop.
std::condition_variable g_wake;
bool g_stopping = false;

// ---------------------------------------------------------------------------------------------- helpers

QString jsonText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isUndefined())
        return {};
    // QJsonDocument holds only objects and arrays, so a scalar is wrapped in a one-element array
    // and the brackets are cut off. For example, 37.5 serialises as [37.5], and mid(1, size-2)
    // leaves 37.5.
    QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QByteArray toJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
QByteArray toJson(const QJsonArray& a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }

// Local time with milliseconds, used in every ERP reply's Timestamp field.
QString timestamp() { return QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s); }

using Pairs = QList<std::pair<QString, QString>>;

// Decodes one form-encoded token. '+' must become a space before percent-decoding, so that a
// literal plus sent as %2B survives as '+'.
QString formDecode(const std::string& s)
{
    QByteArray raw = QByteArray::fromStdString(s);
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// Splits a&b=c style text into decoded name/value pairs in order, keeping duplicates. Empty text
// yields no pairs.
Pairs parsePairs(const std::string& text)
{
    Pairs out;
    std::size_t pos = 0;
    // The empty check stops an empty string from producing a loop pass. A trailing '&' sets pos to
    // size(), and the next pass reads an empty piece, skips it and breaks.
    while (pos <= text.size() && !text.empty()) {
        std::size_t amp = text.find('&', pos);
        std::string piece = text.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        // Empty pieces, as between "&&", are skipped. A piece without '=' is kept with an empty
        // value; for example "a=1&&b" gives (a,1) and (b,"").
        if (!piece.empty()) {
            std::size_t eq = piece.find('=');
            if (eq == std::string::npos)
                out.append({formDecode(piece), QString()});
            else
                out.append({formDecode(piece.substr(0, eq)), formDecode(piece.substr(eq + 1))});
        }
        if (amp == std::string::npos)
            break;
        pos = amp + 1;
    }
    return out;
}

Pairs queryPairs(const httplib::Request& req)
{
    // The raw target is used rather than httplib's parsed params, so that the order and duplicates
    // of the query are kept exactly as sent.
    std::size_t q = req.target.find('?');
    return q == std::string::npos ? Pairs() : parsePairs(req.target.substr(q + 1));
}

Pairs formPairs(const httplib::Request& req)
{
    std::string type = req.get_header_value("Content-Type");
    // rfind with position 0 is a starts-with test, so a type carrying "; charset=..." still
    // counts. Any other body type yields no form pairs.
    if (type.rfind("application/x-www-form-urlencoded", 0) != 0)
        return {};
    return parsePairs(req.body);
}

// A request parameter as the ERP reads it: from the query string, else from a form body.
std::optional<QString> param(const httplib::Request& req, const QString& name)
{
    // The query string wins over the form body, and within each the first occurrence of a repeated
    // name wins.
    for (const auto& [k, v] : queryPairs(req))
        if (k == name)
            return v;
    for (const auto& [k, v] : formPairs(req))
        if (k == name)
            return v;
    return std::nullopt;
}

// Keeps pairs as an array of objects rather than one object, so that a test can see repeated names
// and their order.
QJsonArray pairsJson(const Pairs& pairs)
{
    QJsonArray out;
    for (const auto& [k, v] : pairs)
        out.append(QJsonObject{{u"name"_s, k}, {u"value"_s, v}});
    return out;
}

// Adds one request to the /__requests log. The entry holds the method, path, raw target, decoded
// query and form pairs, lower-cased headers, and the body both as text and as base64 for binary
// content.
void record(const httplib::Request& req)
{
    QJsonObject headers;
    for (const auto& [k, v] : req.headers)
        headers.insert(QString::fromStdString(k).toLower(), QString::fromUtf8(QByteArray::fromStdString(v)));
    QByteArray body = QByteArray::fromStdString(req.body);
    // The headers and body are converted before locking. The entry itself is built under the lock
    // because it takes the next requestSeq, which keeps counting across clears.
    std::lock_guard lock(g_mutex);
    QJsonObject r{
        {u"seq"_s, ++g_state.requestSeq},
        {u"method"_s, QString::fromStdString(req.method)},
        {u"path"_s, QString::fromUtf8(QByteArray::fromStdString(req.path))},
        {u"target"_s, QString::fromUtf8(QByteArray::fromStdString(req.target))},
        {u"query"_s, pairsJson(queryPairs(req))},
        {u"form"_s, pairsJson(formPairs(req))},
        {u"headers"_s, headers},
        {u"body"_s, QString::fromUtf8(body)},
        {u"bodyBase64"_s, QString::fromLatin1(body.toBase64())},
        {u"remoteAddr"_s, QString::fromStdString(req.remote_addr)},
    };
    g_state.requests.push_back(r);
    while (g_state.requests.size() > kMaxRecorded)
        g_state.requests.pop_front();
    if (g_state.verbose)
        std::fprintf(stderr, "erp-standin: %s %s\n", req.method.c_str(), req.path.c_str());
}

// Writes a JSON body with the given status. The ERP replies below always use 200 and put failures
// inside the body.
void sendJson(httplib::Response& res, const QByteArray& json, int status = 200)
{
    res.status = status;
    res.set_content(json.toStdString(), "application/json; charset=utf-8");
}

// The ERP's answer to a refused request: an object without "Data".
void sendErpError(httplib::Response& res, const QString& code, const QString& message)
{
    // The envelope carries Status "200" and HTTP 200 even for a refusal. A client must therefore
    // look at Error, or at the missing Data, to see the failure.
    QJsonObject error{{u"Code"_s, code}, {u"Message"_s, message}, {u"MessageDetail"_s, QString()}};
    sendJson(res, toJson(QJsonObject{{u"Status"_s, u"200"_s}, {u"Error"_s, error}, {u"Timestamp"_s, timestamp()}}));
}

void sendErpData(httplib::Response& res, const QJsonObject& data)
{
    sendJson(res, toJson(QJsonObject{{u"Data"_s, data},
                                     {u"Status"_s, u"200"_s},
                                     {u"Error"_s, QJsonValue::Null},
                                     {u"Timestamp"_s, timestamp()}}));
}

// Sleeps, but wakes at once when the server is told to stop.
void interruptibleSleep(int ms)
{
    // The predicate is checked before waiting, so a sleep that starts after shutdown returns at
    // once.
    std::unique_lock lock(g_mutex);
    g_wake.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_stopping; });
}

// Applies the fault configured for this endpoint. Returns the fault left for the endpoint's own answer
// ("none", "missingfield" or "empty"), or nothing when the response has already been written.
std::optional<QString> applyFault(Endpoint e, httplib::Response& res)
{
    // The settings are copied under the lock and the lock is released before the fault acts, so a
    // slow sleep does not block other requests or /__control.
    QString fault;
    int slowMs = 0;
    {
        std::lock_guard lock(g_mutex);
        // An endpoint outside faultOn gets no fault and no redirect either.
        if (g_state.faultOn != u"all"_s && g_state.faultOn != endpointName(e))
            return u"none"_s;
        // A redirect takes precedence over the fault, and each redirected answer uses up one of
        // redirectTimes. Once the count reaches 0 the configured fault applies again.
        if (g_state.redirect != 0 && g_state.redirectTimes > 0) {
            --g_state.redirectTimes;
            res.status = g_state.redirect;
            res.set_header("Location", g_state.redirectTo.toStdString());
            res.set_content("moved", "text/plain");
            return std::nullopt;
        }
        fault = g_state.fault;
        slowMs = g_state.slowMs;
    }
    if (fault == u"http500"_s) {
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
        return std::nullopt;
    }
    if (fault == u"badjson"_s) {
        // A deliberately truncated JSON text served with a JSON content type and status 200, so
        // that only the client's parser can notice it.
        sendJson(res, R"({"Data":{"Result":[{"PROD_CD":"BROKEN)");
        return std::nullopt;
    }
    // After the delay the request is answered normally, so "slow" only adds latency.
    if (fault == u"slow"_s) {
        interruptibleSleep(slowMs);
        return u"none"_s;
    }
    // Whatever is left here is "none", "missingfield" or "empty". Each handler gives the last two
    // its own meaning.
    return fault;
}

bool validSession(const httplib::Request& req)
{
    // The id may come from the query string or from a form body. The data endpoints send JSON, so
    // in practice it is the query string.
    std::optional<QString> id = param(req, u"SESSION_ID"_s);
    std::lock_guard lock(g_mutex);
    return id && g_state.sessions.contains(*id);
}

std::optional<QJsonObject> jsonBody(const httplib::Request& req)
{
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &err);
    // A body that parses to an array is refused as well, because the data handlers read named
    // fields.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// ---------------------------------------------------------------------------------------------- data

QJsonObject normalisedItem(QJsonObject item)
{
    // Pads a missing field with "" but leaves present values untouched, including null and
    // numbers.
    for (const QString& f : tarn::ecountItemFields())
        if (!item.contains(f))
            item.insert(f, QString());
    return item;
}

QJsonArray normalisedItems(const QJsonArray& items)
{
    QJsonArray out;
    // Entries that are not objects are dropped, so the stored list holds objects only.
    for (const QJsonValue& v : items)
        if (v.isObject())
            out.append(normalisedItem(v.toObject()));
    return out;
}

// Builds a deterministic synthetic item from its index, so runs with the same --generate count
// serve identical data.
QJsonObject generatedItem(int i)
{
    struct Kind
    {
        const char* type;
        QStringList names;
        const char* unit;
    };
    static const QList<Kind> kinds = {
        {"0", {u"칩저항"_s, u"적층세라믹콘덴서"_s, u"전해콘덴서"_s, u"쇼트키다이오드"_s, u"트랜지스터"_s,
               u"파워인덕터"_s, u"수정발진자"_s, u"마이크로컨트롤러"_s, u"전압레귤레이터"_s, u"핀헤더커넥터"_s},
         "EA"},
        {"1", {u"온도조절기"_s, u"모터드라이버"_s, u"전원공급기"_s, u"조명제어기"_s, u"센서모듈"_s}, "SET"},
        {"2", {u"메인보드 PBA"_s, u"전원보드 PBA"_s, u"표시보드 PBA"_s, u"통신보드 PBA"_s}, "EA"},
        {"3", {u"전원어댑터"_s, u"연결케이블"_s, u"리모컨"_s}, "EA"},
        {"4", {u"솔더페이스트"_s, u"방열패드"_s, u"절연테이프"_s, u"고정나사"_s, u"외함케이스"_s}, "EA"},
        {"7", {u"설치비"_s, u"수리비"_s, u"운송비"_s}, "식"},
    };
    // Six kinds are cycled through: the kind comes from i mod 6, and round = i / 6 picks the name
    // and the number after it. For i = 7 this gives kind index 1 (PROD_TYPE "1", unit SET) and its
    // second name with 2, and PROD_CD is G00008.
    const Kind& kind = kinds[i % kinds.size()];
    const int round = i / int(kinds.size());
    QJsonObject item;
    for (const QString& f : tarn::ecountItemFields())
        item.insert(f, QString());
    item[u"PROD_CD"_s] = u"G%1"_s.arg(i + 1, 5, 10, QLatin1Char('0'));
    item[u"PROD_DES"_s] = u"%1 %2호"_s.arg(kind.names[round % kind.names.size()]).arg(round + 1);
    item[u"SIZE_DES"_s] = u"규격-%1"_s.arg((i * 7) % 100);
    item[u"UNIT"_s] = QString::fromUtf8(kind.unit);
    item[u"PROD_TYPE"_s] = QString::fromLatin1(kind.type);
    item[u"SET_FLAG"_s] = u"1"_s;
    item[u"BAL_FLAG"_s] = u"1"_s;
    item[u"WH_CD"_s] = u"P001"_s;
    // Prices and quantities are simple functions of i. For i = 7: SIZE_DES 규격-49, IN_PRICE 259/10
    // = 25.9, OUT_PRICE 371/10+10 = 47.1, CLASS_CD C3, MIN_QTY 20, SAFE_QTY 35.
    item[u"IN_PRICE"_s] = QString::number(((i * 37) % 5000) / 10.0, 'f', 1);
    item[u"OUT_PRICE"_s] = QString::number(((i * 53) % 9000) / 10.0 + 10, 'f', 1);
    item[u"VAT_YN"_s] = u"N"_s;
    item[u"CLASS_CD"_s] = u"C%1"_s.arg(i % 4);
    item[u"MIN_QTY"_s] = QString::number((i % 5) * 10);
    item[u"SAFE_QTY"_s] = QString::number((i % 9) * 5);
    item[u"QC_YN"_s] = u"N"_s;
    // Every tenth item (i = 9, 19, ...) gets a null REMARKS, so clients meet a null among strings.
    if (i % 10 == 9)
        item[u"REMARKS"_s] = QJsonValue::Null;
    else
        item[u"REMARKS"_s] = u"자동 생성 품목 %1"_s.arg(i + 1);
    return item;
}

QJsonObject generatedBalance(int i)
{
    // Row i's balance carries the same PROD_CD as item i. i = 1 gives 37 + 0.5 = 37.5, i = 2 gives
    // 74, and i = 0 gives 0, which ZERO_FLAG "N" filters out.
    const double qty = (i * 37) % 500 + ((i % 4) == 1 ? 0.5 : 0.0);
    QJsonObject b{{u"PROD_CD"_s, u"G%1"_s.arg(i + 1, 5, 10, QLatin1Char('0'))}};
    // The ERP is not consistent about quantities: some come as text, some as numbers.
    if (i % 2 == 0)
        b[u"BAL_QTY"_s] = QString::number(qty);
    else
        b[u"BAL_QTY"_s] = qty;
    return b;
}

void generate(State& s, int n)
{
    // Appends rather than replaces, so at startup generated rows follow any rows loaded from
    // --data. applyControl clears both lists before calling it.
    for (int i = 0; i < n; ++i) {
        s.items.append(generatedItem(i));
        s.balances.append(generatedBalance(i));
    }
}

// Reads the --data file. It fills the message in *error and returns false on an open or parse
// failure.
bool loadDataFile(const QString& path, State& s, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = u"cannot open %1: %2"_s.arg(path, f.errorString());
        return false;
    }
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError) {
        *error = u"%1: %2 at offset %3"_s.arg(path, err.errorString()).arg(err.offset);
        return false;
    }
    // A bare array replaces only the items and leaves the balances as they were.
    if (doc.isArray()) {
        s.items = normalisedItems(doc.array());
        return true;
    }
    // In object form, a missing "items" or "balances" key becomes an empty list.
    s.items = normalisedItems(doc.object().value(u"items"_s).toArray());
    s.balances = doc.object().value(u"balances"_s).toArray();
    return true;
}

// Snapshot returned by /__control and /__state. The data lists, the sessions and the request log
// are reported as counts, not contents.
QJsonObject stateJson(const State& s)
{
    return QJsonObject{
        {u"fault"_s, s.fault},
        {u"faultOn"_s, s.faultOn},
        {u"slowMs"_s, s.slowMs},
        {u"missingField"_s, s.missingField},
        {u"missingIndex"_s, s.missingIndex},
        {u"ip"_s, s.ipAddress},
        {u"ipBody"_s, s.ipBody ? QJsonValue(*s.ipBody) : QJsonValue(QJsonValue::Null)},
        {u"ipStatus"_s, s.ipStatus},
        {u"redirect"_s, s.redirect},
        {u"redirectTo"_s, s.redirectTo},
        {u"redirectTimes"_s, s.redirectTimes},
        {u"items"_s, qint64(s.items.size())},
        {u"balances"_s, qint64(s.balances.size())},
        {u"sessions"_s, qint64(s.sessions.size())},
        {u"lastSessionId"_s, s.lastSessionId},
        {u"requests"_s, qint64(s.requests.size())},
        {u"warehouse"_s, s.warehouse},
        {u"comCode"_s, s.comCode},
        {u"userId"_s, s.userId},
    };
}

// Applies one control object. Returns an error text for a value it cannot take.
QString applyControl(State& s, const QJsonObject& c)
{
    // Keys are applied in this order, and an invalid fault or faultOn returns at once. A faultOn
    // error therefore leaves a fault set earlier in the same object in place.
    if (c.contains(u"fault"_s)) {
        QString f = c.value(u"fault"_s).toString();
        if (!kFaults.contains(f))
            return u"unknown fault \"%1\" (one of %2)"_s.arg(f, kFaults.join(u", "_s));
        s.fault = f;
    }
    if (c.contains(u"faultOn"_s)) {
        QString t = c.value(u"faultOn"_s).toString();
        if (!kFaultTargets.contains(t))
            return u"unknown faultOn \"%1\" (one of %2)"_s.arg(t, kFaultTargets.join(u", "_s));
        s.faultOn = t;
    }
    if (c.contains(u"slowMs"_s))
        s.slowMs = c.value(u"slowMs"_s).toInt();
    if (c.contains(u"missingField"_s))
        s.missingField = c.value(u"missingField"_s).toString();
    if (c.contains(u"missingIndex"_s))
        s.missingIndex = c.value(u"missingIndex"_s).toInt();
    if (c.contains(u"ip"_s))
        s.ipAddress = c.value(u"ip"_s).toString();
    if (c.contains(u"ipBody"_s)) {
        QJsonValue v = c.value(u"ipBody"_s);
        // Any value that is not a string, such as null, restores the default page.
        s.ipBody = v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    }
    if (c.contains(u"ipStatus"_s))
        s.ipStatus = c.value(u"ipStatus"_s).toInt(200);
    if (c.contains(u"redirect"_s)) {
        // redirectTo and redirectTimes are read only together with redirect, and redirectTimes
        // defaults to 1. A redirect of 0 turns redirecting off.
        s.redirect = c.value(u"redirect"_s).toInt();
        s.redirectTo = c.value(u"redirectTo"_s).toString();
        s.redirectTimes = c.value(u"redirectTimes"_s).toInt(1);
    }
    if (c.contains(u"items"_s))
        s.items = normalisedItems(c.value(u"items"_s).toArray());
    if (c.contains(u"balances"_s))
        s.balances = c.value(u"balances"_s).toArray();
    // Applied after items and balances, so "generate" in the same object replaces them with
    // exactly N generated rows.
    if (c.contains(u"generate"_s)) {
        s.items = {};
        s.balances = {};
        generate(s, c.value(u"generate"_s).toInt());
    }
    if (c.contains(u"warehouse"_s))
        s.warehouse = c.value(u"warehouse"_s).toString();
    if (c.contains(u"comCode"_s))
        s.comCode = c.value(u"comCode"_s).toString();
    if (c.contains(u"userId"_s))
        s.userId = c.value(u"userId"_s).toString();
    if (c.contains(u"apiKey"_s))
        s.apiKey = c.value(u"apiKey"_s).toString();
    // toBool is false for an absent key, so these clear only when the value is true.
    if (c.value(u"clearRequests"_s).toBool())
        s.requests.clear();
    if (c.value(u"clearSessions"_s).toBool())
        s.sessions.clear();
    return {};
}

// ---------------------------------------------------------------------------------------------- handlers

void handleZone(const httplib::Request& req, httplib::Response& res)
{
    // The request is recorded before anything else, so faulted and refused calls also show in
    // /__requests.
    record(req);
    std::optional<QString> fault = applyFault(Endpoint::Zone, res);
    if (!fault)
        return;
    std::optional<QString> comCode = param(req, u"COM_CODE"_s);
    QString expected;
    {
        std::lock_guard lock(g_mutex);
        expected = g_state.comCode;
    }
    // A missing or wrong company code gets an ERP error body. Faults are applied before this
    // check, so http500 and the rest also hit requests with wrong codes.
    if (!comCode || *comCode != expected) {
        sendErpError(res, u"20"_s, u"회사코드가 올바르지 않습니다."_s);
        return;
    }
    QJsonObject data{{u"EXPIRE_DATE"_s, QString()}, {u"NOTICE"_s, QString()}};
    // missingfield leaves out ZONE and empty sends "". Otherwise ZONE is "AC", the value
    // handleLogin requires.
    if (*fault != u"missingfield"_s)
        data.insert(u"ZONE"_s, *fault == u"empty"_s ? QString() : u"AC"_s);
    data.insert(u"DOMAIN"_s, u".ecount.com"_s);
    sendErpData(res, data);
}

void handleLogin(const httplib::Request& req, httplib::Response& res)
{
    record(req);
    std::optional<QString> fault = applyFault(Endpoint::Login, res);
    if (!fault)
        return;
    QString comCode, userId, apiKey, sessionId;
    {
        std::lock_guard lock(g_mutex);
        comCode = g_state.comCode;
        userId = g_state.userId;
        apiKey = g_state.apiKey;
    }
    // Checked in this order. The first parameter that is absent gets error code 10, and the first
    // that differs gets code 20 with its name in the message.
    const std::pair<QString, QString> expected[] = {
        {u"COM_CODE"_s, comCode}, {u"USER_ID"_s, userId}, {u"API_CERT_KEY"_s, apiKey},
        {u"LAN_TYPE"_s, u"ko-KR"_s}, {u"ZONE"_s, u"AC"_s},
    };
    for (const auto& [name, value] : expected) {
        std::optional<QString> got = param(req, name);
        if (!got) {
            sendErpError(res, u"10"_s, u"필수 항목 %1이(가) 없습니다."_s.arg(name));
            return;
        }
        if (*got != value) {
            sendErpError(res, u"20"_s, u"로그인 정보가 올바르지 않습니다. (%1)"_s.arg(name));
            return;
        }
    }
    QJsonObject datas{{u"COM_CODE"_s, comCode}, {u"USER_ID"_s, userId}};
    // missingfield leaves out SESSION_ID and SET_COOKIE. empty sends both with an empty id, which
    // is never registered, so later data calls fail their session check.
    if (*fault != u"missingfield"_s) {
        if (*fault != u"empty"_s) {
            std::lock_guard lock(g_mutex);
            // The hash input includes the incremented counter, so every successful login registers
            // a new id and makes it lastSessionId.
            QByteArray seed = u"tarn-standin:%1:%2:%3"_s.arg(comCode, userId).arg(++g_state.sessionCounter).toUtf8();
            sessionId = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex());
            g_state.sessions.insert(sessionId);
            g_state.lastSessionId = sessionId;
        }
        datas.insert(u"SESSION_ID"_s, sessionId);
        datas.insert(u"SET_COOKIE"_s, u"ECOUNT_SessionId=%1; path=/"_s.arg(sessionId));
    }
    sendErpData(res, QJsonObject{{u"EXPIRE_DATE"_s, QString()},
                                 {u"NOTICE"_s, QString()},
                                 {u"Code"_s, u"00"_s},
                                 {u"Datas"_s, datas},
                                 {u"Message"_s, QString()}});
}

// Success envelope for the data endpoints. TotalCnt always equals the row count, and TRACE_ID
// changes with the millisecond clock.
QJsonObject resultData(const QJsonArray& result)
{
    return QJsonObject{
        {u"IsSuccess"_s, true},
        {u"EXPIRE_DATE"_s, QString()},
        {u"QUANTITY_INFO"_s, u"1시간 허용량 : 1/6000, 1일 허용량 : 1/10000"_s},
        {u"TRACE_ID"_s, u"standin-%1"_s.arg(QDateTime::currentMSecsSinceEpoch())},
        {u"TotalCnt"_s, qint64(result.size())},
        {u"Result"_s, result},
    };
}

void dropField(QJsonArray& result, int index, const QString& field)
{
    if (result.isEmpty())
        return;
    // The index is clamped into range. With 3 rows, index 5 hits row 2 and -1 hits row 0; an empty
    // result is left alone.
    int k = qBound(0, index, int(result.size()) - 1);
    QJsonObject o = result.at(k).toObject();
    o.remove(field);
    result[k] = o;
}

// What every data request goes through: recorded, the fault of the moment applied, the session checked, the JSON
// body read. Empty when the answer has already been sent.
std::optional<QJsonObject> openDataRequest(Endpoint endpoint, const httplib::Request& req, httplib::Response& res,
                                           std::optional<QString>& fault)
{
    record(req);
    fault = applyFault(endpoint, res);
    if (!fault)
        return std::nullopt;
    // The session is checked before the body is parsed, so a bad session wins over bad JSON.
    if (!validSession(req)) {
        sendErpError(res, u"100"_s, u"세션이 유효하지 않습니다. 다시 로그인하세요. (Please login)"_s);
        return std::nullopt;
    }
    std::optional<QJsonObject> body = jsonBody(req);
    if (!body)
        sendErpError(res, u"30"_s, u"요청 본문이 올바른 JSON이 아닙니다."_s);
    return body;
}

void handleItems(const httplib::Request& req, httplib::Response& res)
{
    std::optional<QString> fault;
    std::optional<QJsonObject> body = openDataRequest(Endpoint::Items, req, res, fault);
    if (!body)
        return;
    // An absent or empty filter matches everything. jsonText lets a numeric PROD_TYPE match its
    // text form.
    const QString type = jsonText(body->value(u"PROD_TYPE"_s));
    const QString code = jsonText(body->value(u"PROD_CD"_s));
    QJsonArray result;
    int missingIndex = 0;
    QString missingField;
    {
        // Rows are copied under the lock. The field drop happens afterwards on the local copy, so
        // the stored items are never changed.
        std::lock_guard lock(g_mutex);
        missingIndex = g_state.missingIndex;
        missingField = g_state.missingField;
        if (*fault != u"empty"_s)
            for (const QJsonValue& v : std::as_const(g_state.items)) {
                QJsonObject item = v.toObject();
                if (!type.isEmpty() && jsonText(item.value(u"PROD_TYPE"_s)) != type)
                    continue;
                if (!code.isEmpty() && jsonText(item.value(u"PROD_CD"_s)) != code)
                    continue;
                result.append(item);
            }
    }
    if (*fault == u"missingfield"_s)
        dropField(result, missingIndex, missingField);
    sendErpData(res, resultData(result));
}

void handleStock(const httplib::Request& req, httplib::Response& res)
{
    std::optional<QString> fault;
    std::optional<QJsonObject> body = openDataRequest(Endpoint::Stock, req, res, fault);
    if (!body)
        return;
    const QString warehouse = jsonText(body->value(u"WH_CD"_s));
    const QString baseDate = jsonText(body->value(u"BASE_DATE"_s));
    const QString code = jsonText(body->value(u"PROD_CD"_s));
    // Zero balances are included unless ZERO_FLAG is exactly "N", which includes the case where it
    // is absent.
    const bool zeros = jsonText(body->value(u"ZERO_FLAG"_s)) != u"N"_s;
    if (warehouse.isEmpty()) {
        sendErpError(res, u"10"_s, u"필수 항목 WH_CD가 없습니다."_s);
        return;
    }
    // The date must be exactly eight digits and a real calendar day, so a day past the end of its
    // month is refused.
    if (baseDate.size() != 8 || !QDate::fromString(baseDate, u"yyyyMMdd"_s).isValid()) {
        sendErpError(res, u"31"_s, u"BASE_DATE 형식이 올바르지 않습니다. (YYYYMMDD)"_s);
        return;
    }
    QJsonArray result;
    int missingIndex = 0;
    QString missingField;
    {
        std::lock_guard lock(g_mutex);
        missingIndex = g_state.missingIndex;
        // Only PROD_CD or BAL_QTY can be dropped from stock rows. Any other configured field falls
        // back to BAL_QTY.
        missingField = g_state.missingField == u"PROD_CD"_s ? u"PROD_CD"_s : u"BAL_QTY"_s;
        // Lookup from product code to item for filling in descriptions. If a code occurs twice,
        // the later item wins.
        QHash<QString, QJsonObject> known;
        for (const QJsonValue& v : std::as_const(g_state.items)) {
            QJsonObject item = v.toObject();
            known.insert(jsonText(item.value(u"PROD_CD"_s)), item);
        }
        // Any warehouse other than the configured one gets a successful empty result, not an
        // error.
        if (*fault != u"empty"_s && warehouse == g_state.warehouse)
            for (const QJsonValue& v : std::as_const(g_state.balances)) {
                QJsonObject b = v.toObject();
                const QString prod = jsonText(b.value(u"PROD_CD"_s));
                if (!code.isEmpty() && prod != code)
                    continue;
                // The quantity may be a number or text, and jsonText handles both. A null or
                // non-numeric quantity reads as 0 and is skipped when zeros are excluded.
                if (!zeros && jsonText(b.value(u"BAL_QTY"_s)).toDouble() == 0.0)
                    continue;
                const QJsonObject item = known.value(prod);
                // Descriptions are taken from the matching item unless the balance row already has
                // them. A balance with no known item gets "" for both.
                if (!b.contains(u"PROD_DES"_s))
                    b.insert(u"PROD_DES"_s, item.value(u"PROD_DES"_s).toString());
                if (!b.contains(u"PROD_SIZE_DES"_s))
                    b.insert(u"PROD_SIZE_DES"_s, item.value(u"SIZE_DES"_s).toString());
                result.append(b);
            }
    }
    if (*fault == u"missingfield"_s)
        dropField(result, missingIndex, missingField);
    sendErpData(res, resultData(result));
}

void handleIpPage(const httplib::Request& req, httplib::Response& res)
{
    record(req);
    std::optional<QString> fault = applyFault(Endpoint::Ip, res);
    if (!fault)
        return;
    QString address, body;
    int status = 200;
    bool custom = false;
    {
        std::lock_guard lock(g_mutex);
        // An empty configured address means the page shows the caller's own address.
        address = g_state.ipAddress.isEmpty() ? QString::fromStdString(req.remote_addr) : g_state.ipAddress;
        status = g_state.ipStatus;
        if (g_state.ipBody) {
            body = *g_state.ipBody;
            custom = true;
        }
    }
    // empty wins over everything, then missingfield, then a custom body, then the default page.
    // ipStatus is used as the status in every case.
    if (*fault == u"empty"_s)
        body.clear();
    else if (*fault == u"missingfield"_s)
        body = u"<html><body>Your IP Address: %1</body></html>\r\n"_s.arg(address);
    else if (!custom)
        body = status == 200
                   ? u"<html><head><title>Current IP Check</title></head>\r\n<body>Your IP Address Is: %1<br>"
                     "<small>erp-standin</small></body></html>\r\n"_s.arg(address)
                   : u"<html><body>Error %1</body></html>\r\n"_s.arg(status);
    res.status = status;
    res.set_content(body.toStdString(), "text/html; charset=utf-8");
}

// Not recorded and not subject to faults, so tests can always reconfigure the server.
void handleControl(const httplib::Request& req, httplib::Response& res)
{
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        sendJson(res, toJson(QJsonObject{{u"error"_s, u"control body must be a JSON object"_s}}), 400);
        return;
    }
    // The lock is held across apply and snapshot, so the reply shows exactly the state this
    // request produced.
    std::lock_guard lock(g_mutex);
    QString error = applyControl(g_state, doc.object());
    if (!error.isEmpty()) {
        sendJson(res, toJson(QJsonObject{{u"error"_s, error}}), 400);
        return;
    }
    sendJson(res, toJson(stateJson(g_state)));
}

// ---------------------------------------------------------------------------------------------- main

void usage()
{
    std::fputs(
        "usage: erp-standin [options]\n"
        "  --port N            port on 127.0.0.1 (0, the default: a free one); the first stdout line is \"PORT n\"\n"
        "  --data FILE         items and balances: {\"items\":[...],\"balances\":[{\"PROD_CD\",\"BAL_QTY\"}...]}\n"
        "                      or a bare array of items; item fields not given are served as \"\"\n"
        "  --generate N        add N generated items (and a balance for each)\n"
        "  --com-code X  --user-id X  --api-key X   credentials the login accepts\n"
        "  --warehouse X       the warehouse whose balances are served (P001)\n"
        "  --fault MODE        none | http500 | badjson | missingfield | slow | empty\n"
        "  --fault-on WHAT     all | zone | login | items | stock | ip (the address page: missingfield serves\n"
        "                      a page without the marker, empty an empty page)\n"
        "  --slow-ms N         delay of the slow fault (3000)\n"
        "  --missing-field F   field left out by the missingfield fault (UNIT; stock: BAL_QTY or PROD_CD)\n"
        "  --missing-index N   item that loses it (1)\n"
        "  --ip ADDR           address shown by GET / (default: the caller's)\n"
        "  --ip-body TEXT      whole page served by GET / instead\n"
        "  --ip-status N       HTTP status of GET /\n"
        "  --verbose           one line per request on stderr\n"
        "control at run time:\n"
        "  POST /__control {json}   any of: fault, faultOn, slowMs, missingField, missingIndex, ip, ipBody (null:\n"
        "                           normal page), ipStatus, items, balances, generate, warehouse, comCode,\n"
        "                           userId, apiKey, clearRequests, clearSessions; answers the state\n"
        "                           redirect (status, 0: none) with redirectTo (the Location) and\n"
        "                           redirectTimes (1): the next answers of the faultOn endpoints redirect\n"
        "  GET /__state             the state\n"
        "  GET /__requests          the last requests received (method, path, target, query, form, headers,\n"
        "                           body, bodyBase64); DELETE /__requests clears them\n"
        "  POST /__shutdown         stops the server\n"
        "  (every POST needs a Content-Length, even for an empty body: curl -d '' ...)\n",
        stderr);
}

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // Most options write straight into g_state. --fault and --fault-on go through startControl so
    // that applyControl checks their values.
    State& s = g_state;
    QString dataFile;
    int generateCount = 0;
    QJsonObject startControl;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the following argument by advancing i. Exits with status 2 when the option is
        // the last one.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "erp-standin: %s needs a value\n", qPrintable(a));
                std::exit(2);
            }
            return args[++i];
        };
        auto number = [&]() -> int {
            QString v = value();
            bool ok = false;
            // Non-numeric text such as "abc" fails toInt's ok flag and exits with status 2.
            int n = v.toInt(&ok);
            if (!ok) {
                std::fprintf(stderr, "erp-standin: %s needs a number, not %s\n", qPrintable(a), qPrintable(v));
                std::exit(2);
            }
            return n;
        };
        if (a == u"--port"_s)
            port = number();
        else if (a == u"--data"_s)
            dataFile = value();
        else if (a == u"--generate"_s)
            generateCount = number();
        else if (a == u"--com-code"_s)
            s.comCode = value();
        else if (a == u"--user-id"_s)
            s.userId = value();
        else if (a == u"--api-key"_s)
            s.apiKey = value();
        else if (a == u"--warehouse"_s)
            s.warehouse = value();
        else if (a == u"--fault"_s)
            startControl[u"fault"_s] = value();
        else if (a == u"--fault-on"_s)
            startControl[u"faultOn"_s] = value();
        else if (a == u"--slow-ms"_s)
            s.slowMs = number();
        else if (a == u"--missing-field"_s)
            s.missingField = value();
        else if (a == u"--missing-index"_s)
            s.missingIndex = number();
        else if (a == u"--ip"_s)
            s.ipAddress = value();
        else if (a == u"--ip-body"_s)
            s.ipBody = value();
        else if (a == u"--ip-status"_s)
            s.ipStatus = number();
        else if (a == u"--verbose"_s)
            s.verbose = true;
        else if (a == u"--help"_s || a == u"-h"_s) {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "erp-standin: unknown option %s\n", qPrintable(a));
            usage();
            return 2;
        }
    }
    // Bad fault names exit with status 2, the usage-error status. A data-file failure below exits
    // with 1.
    if (QString err = applyControl(s, startControl); !err.isEmpty()) {
        std::fprintf(stderr, "erp-standin: %s\n", qPrintable(err));
        return 2;
    }
    if (!dataFile.isEmpty()) {
        QString err;
        if (!loadDataFile(dataFile, s, &err)) {
            std::fprintf(stderr, "erp-standin: %s\n", qPrintable(err));
            return 1;
        }
    }
    // Runs after the data file, so generated rows are appended to loaded ones. With 0 it adds
    // nothing.
    generate(s, generateCount);

    httplib::Server svr;
    // Without it every small answer waits for the peer's delayed ACK (~40 ms).
    svr.set_tcp_nodelay(true);

    // These paths are fixed routes the client calls. The handlers depend on the shared state and
    // on the fault settings applied on each call.
    svr.Post("/OAPI/V2/Zone", handleZone);
    svr.Post("/OAPI/V2/OAPILogin", handleLogin);
    svr.Post("/OAPI/V2/InventoryBasic/GetBasicProductsList", handleItems);
    svr.Post("/OAPI/V2/InventoryBalance/GetListInventoryBalanceStatus", handleStock);
    svr.Get("/", handleIpPage);
    svr.Post("/__control", handleControl);
    svr.Get("/__state", [](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(g_mutex);
        sendJson(res, toJson(stateJson(g_state)));
    });
    svr.Get("/__requests", [](const httplib::Request&, httplib::Response& res) {
        QJsonArray out;
        {
            std::lock_guard lock(g_mutex);
            for (const QJsonObject& r : g_state.requests)
                out.append(r);
        }
        sendJson(res, toJson(out));
    });
    svr.Delete("/__requests", [](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(g_mutex);
        g_state.requests.clear();
        sendJson(res, "[]");
    });
    // g_stopping is set under the lock before notifying, so a sleeper that checks its predicate
    // cannot miss the wake-up. stop() makes listen_after_bind return.
    svr.Post("/__shutdown", [&svr](const httplib::Request&, httplib::Response& res) {
        {
            std::lock_guard lock(g_mutex);
            g_stopping = true;
        }
        g_wake.notify_all();
        res.set_content("bye", "text/plain");
        svr.stop();
    });
    // Any other POST is recorded too, so a test sees a request sent to a wrong path; then 404.
    svr.Post(".*", [](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.status = 404;
        res.set_content("Not Found", "text/plain");
    });

    const char* host = "127.0.0.1";
    // For port 0, bind_to_any_port returns the chosen port, or -1 on failure. A fixed port is kept
    // as is on success.
    int bound = port == 0 ? svr.bind_to_any_port(host) : (svr.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "erp-standin: cannot listen on %s:%d\n", host, port);
        return 1;
    }
    // The parent reads this line to learn the port, so stdout is flushed before listening blocks.
    std::printf("PORT %d\n", bound);
    std::fflush(stdout);
    if (s.verbose)
        std::fprintf(stderr, "erp-standin: %lld items, %lld balances on http://%s:%d\n",
                     static_cast<long long>(s.items.size()), static_cast<long long>(s.balances.size()), host, bound);
    // Blocks serving requests until /__shutdown calls stop().
    return svr.listen_after_bind() ? 0 : 1;
}
