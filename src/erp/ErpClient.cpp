/*
 * Sends blocking HTTP requests through Qt's network classes and turns failures into Error. Its
 * messages show the address without query, fragment or user info. blockingRequest waits in a local
 * event loop until the reply finishes or the timer aborts it, separates transport failures from
 * HTTP answers, and refuses redirects. httpGet wraps it for one GET. ErpClient builds a POST from
 * a base URL and ordered name/value parameters, keeps the last answer's body, and treats any
 * status outside 2xx as an error.
 */
#include "erp/ErpClient.h"

#include "platform/Error.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

// The reply's own error text may quote the whole address, query and credentials included.
QString scrubbed(QString text, const QUrl& url)
{
    // Replaces each textual form of the full URL with the shortened one. Empty forms are skipped,
    // since replacing an empty string would insert text everywhere.
    const QString shown = displayUrl(url);
    for (const QString& full : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
        if (!full.isEmpty())
            text.replace(full, shown);
    return text;
}

QString seconds(int ms)
{
    // 5000 gives "5", and 2500 gives "2.5".
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

[[noreturn]] void throwTransportError(const QNetworkReply& reply, const QUrl& url)
{
    const QString where = displayUrl(url);
    // Refused, unknown-host, closed and timeout errors get fixed messages. TLS and all other
    // errors also append Qt's error text, scrubbed.
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        throw Error(u"서버에 연결할 수 없습니다(연결 거부): %1"_s.arg(where));
    case QNetworkReply::HostNotFoundError:
        throw Error(u"서버를 찾을 수 없습니다: %1"_s.arg(where));
    case QNetworkReply::RemoteHostClosedError:
        throw Error(u"서버가 응답 도중 연결을 끊었습니다: %1"_s.arg(where));
    case QNetworkReply::TimeoutError:
        throw Error(u"서버 연결 시간이 초과되었습니다: %1"_s.arg(where));
    case QNetworkReply::SslHandshakeFailedError:
        throw Error(u"보안 연결(TLS)을 맺지 못했습니다: %1 (%2)"_s.arg(where, scrubbed(reply.errorString(), url)));
    default:
        throw Error(u"요청이 실패했습니다: %1 (%2)"_s.arg(where, scrubbed(reply.errorString(), url)));
    }
}

// Errors that only mirror the HTTP status of a complete answer (4xx, 5xx); anything else means the answer did
// not arrive whole.
bool isHttpStatusError(QNetworkReply::NetworkError e)
{
    // NoError is included so that 2xx and 3xx answers pass. The two ranges are Qt's content errors
    // and server errors, which Qt reports for 4xx and 5xx statuses.
    return e == QNetworkReply::NoError || (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
           || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

QString hostOf(const QUrl& url)
{
    // port() is -1 when the URL names no port, so a port is shown only when one is given.
    return url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
}

} // namespace

QString displayUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

QString normalisedHost(const QString& host)
{
    QString h = host.trimmed();
    while (h.endsWith(u'/'))
        h.chop(1);
    if (!h.isEmpty() && !h.contains(u"://"_s))
        h.prepend(u"https://"_s);
    return h;
}

HttpReply blockingRequest(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& verb,
                          const QByteArray& body, int timeoutMs)
{
    const QUrl url = request.url();
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw Error(u"요청 주소가 올바르지 않습니다: %1"_s.arg(displayUrl(url)));

    // The unique_ptr deletes the reply on every exit, including throws.
    std::unique_ptr<QNetworkReply> reply(verb == "GET"    ? manager.get(request)
                                         : verb == "POST" ? manager.post(request, body)
                                                          : manager.sendCustomRequest(request, verb, body));
    bool timedOut = false;
    // A reply that has already finished skips the wait.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Aborting makes the reply finish with an error, but timedOut is checked first, so the
        // timeout message wins.
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
            loop.quit();
        });
        // A timeout of zero or less starts no timer, so the wait has no limit.
        if (timeoutMs > 0)
            timer.start(timeoutMs);
        // User input is held back during the wait, while network and timer events still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (timedOut)
        throw Error(u"서버가 %1초 안에 응답하지 않았습니다: %2"_s.arg(seconds(timeoutMs), displayUrl(url)));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer arrived. A status combined with an error outside the status
    // errors means the answer was cut off. Both are reported as transport errors.
    if (!status.isValid() || !isHttpStatusError(reply->error()))
        throwTransportError(*reply, url);
    // A 3xx with a Location header is refused, naming the host it points to, resolved against the
    // request URL.
    if (status.toInt() >= 300 && status.toInt() < 400 && reply->hasRawHeader("Location")) {
        const QUrl target = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        throw Error(u"서버가 리다이렉트(HTTP %1)로 응답했습니다: 호스트 %2(으)로 요청을 넘기라고 합니다. 자격 증명이 "
                    u"다른 곳으로 가지 않도록 따라가지 않았습니다: %3"_s.arg(status.toInt()).arg(hostOf(target), displayUrl(url)),
                    kRedirectRefused);
    }
    // Any other status, including 4xx and 5xx, is returned for the caller to judge.
    return HttpReply{status.toInt(), reply->readAll()};
}

HttpReply httpGet(const QUrl& url, const HttpHeaders& headers, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // Uses a fresh manager for each call, destroyed when the call returns.
    return blockingRequest(manager, request, "GET", {}, timeoutMs);
}

ErpClient::ErpClient(int timeoutMs) : m_timeoutMs(timeoutMs) {}

ErpClient::~ErpClient() = default;

// Created on first use and reused by every later execute.
QNetworkAccessManager& ErpClient::manager()
{
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    return *m_manager;
}

// Replacing a value keeps the parameter in its original position. A new name is appended.
void ErpClient::addParameter(const QString& name, const QString& value)
{
    for (auto& p : m_parameters)
        if (p.first == name) {
            p.second = value;
            return;
        }
    m_parameters.append({name, value});
}

QString ErpClient::parameter(const QString& name) const
{
    for (const auto& p : m_parameters)
        if (p.first == name)
            return p.second;
    return {};
}

// Parameters are percent-encoded and joined with '&'. A base of "…/api" with A=1 and B="x y" gives
// "…/api?A=1&B=x%20y". A base that already has a '?' gets '&' before the parameters, unless it
// ends in '?' or '&'.
QUrl ErpClient::requestUrl() const
{
    QString text = m_baseUrl;
    if (!m_parameters.isEmpty()) {
        QString query;
        for (const auto& [name, value] : m_parameters) {
            if (!query.isEmpty())
                query += u'&';
            query += QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                     + QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        if (!text.contains(u'?'))
            text += u'?';
        else if (!text.endsWith(u'?') && !text.endsWith(u'&'))
            text += u'&';
        text += query;
    }
    return QUrl(text, QUrl::TolerantMode);
}

HttpReply ErpClient::execute()
{
    // Cleared first, so a failed request leaves no stale body.
    m_lastContent.clear();
    QNetworkRequest request(requestUrl());
    // No redirect is followed: the address and the body carry API_CERT_KEY, which would go to whoever the answer
    // names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
    request.setRawHeader("Accept-Charset", "utf-8, *;q=0.8");

    HttpReply reply;
    try {
        // The prefix is added while nativeCode is kept, so a caller can still recognise
        // kRedirectRefused.
        reply = blockingRequest(manager(), request, "POST", m_body, m_timeoutMs);
    } catch (const Error& e) {
        throw Error(u"ERP 요청 실패 - "_s + e.message(), e.nativeCode());
    }
    // The body is kept before the status check, so the body of a non-2xx answer remains available
    // after the throw.
    m_lastContent = reply.body;
    if (reply.status < 200 || reply.status > 299)
        throw Error(u"ERP 서버가 오류를 돌려주었습니다(HTTP %1): %2"_s.arg(reply.status).arg(displayUrl(request.url())));
    return reply;
}

} // namespace tarn
