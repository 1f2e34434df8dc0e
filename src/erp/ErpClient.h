#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tarn {

// What came back from an HTTP request.
struct HttpReply
{
    int status = 0;
    QByteArray body;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The error code of a request whose answer was a redirect, which is not followed.
constexpr int kRedirectRefused = -307;

// Sends one request and waits for its answer in a local event loop that keeps user input queued, so the
// window cannot be used meanwhile but timers and repaints go on. Any HTTP answer is returned, whatever its
// status but a redirect that was not followed (the request's redirect policy says which are: the ERP requests
// follow none), which throws tarn::Error with kRedirectRefused, naming the host it pointed at. Throws tarn::Error when
// no answer arrives: refused or failed connection, unknown host, TLS failure, or no complete answer within
// timeoutMs (0 or less: wait for ever).
HttpReply blockingRequest(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& verb,
                          const QByteArray& body, int timeoutMs);

// A GET with its own short-lived network manager; throws as blockingRequest does.
HttpReply httpGet(const QUrl& url, const HttpHeaders& headers, int timeoutMs);

// An address fit for a message: scheme, host, port and path, never the query (it carries credentials).
QString displayUrl(const QUrl& url);

// One ERP request object with its client: a POST address, named request parameters and one JSON body, kept
// from one execution to the next. Parameters travel as percent-encoded query values after whatever query the
// address already has; setting a parameter that is already present replaces its value in place, so repeated
// requests never multiply them. Every request accepts JSON and sends "application/json".
class ErpClient
{
public:
    static constexpr int DefaultTimeoutMs = 30000;

    explicit ErpClient(int timeoutMs = DefaultTimeoutMs);
    ~ErpClient();
    ErpClient(const ErpClient&) = delete;
    ErpClient& operator=(const ErpClient&) = delete;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }

    // Scheme, host and path, optionally with a query ("https://h/OAPI/V2/X?SESSION_ID=...").
    void setBaseUrl(const QString& url) { m_baseUrl = url; }
    const QString& baseUrl() const { return m_baseUrl; }

    void addParameter(const QString& name, const QString& value);
    QString parameter(const QString& name) const;
    const QList<std::pair<QString, QString>>& parameters() const { return m_parameters; }

    void setBody(const QByteArray& json) { m_body = json; }
    const QByteArray& body() const { return m_body; }

    // The address the next execute() posts to: the base address with the parameters appended.
    QUrl requestUrl() const;

    // POSTs the body to requestUrl(). Returns the answer of a 2xx status; throws tarn::Error for anything else
    // (no answer, time-out, or an HTTP error status). The answer's text is kept in lastContent() either way.
    HttpReply execute();

    // The text of the last answer received (empty when the last request got none).
    const QByteArray& lastContent() const { return m_lastContent; }

private:
    QNetworkAccessManager& manager();

    int m_timeoutMs;
    QString m_baseUrl;
    QList<std::pair<QString, QString>> m_parameters;
    QByteArray m_body;
    QByteArray m_lastContent;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

// Adds the scheme to a host given without one and drops trailing slashes: "oapi.ecount.com" →
// "https://oapi.ecount.com".
QString normalisedHost(const QString& host);

} // namespace tarn
