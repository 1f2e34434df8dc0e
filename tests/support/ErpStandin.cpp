#include "ErpStandin.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarn::test {

QString ErpStandin::comCode() { return u"12345"_s; }
QString ErpStandin::userId() { return u"TARNAPI"_s; }
QString ErpStandin::apiCertKey() { return u"0123456789abcdef0123456789abcdef01"_s; }

ErpStandin::~ErpStandin() { stop(); }

QString ErpStandin::program()
{
    return qEnvironmentVariable("TARN_STANDIN");
}

bool ErpStandin::start(const QStringList& extraArgs)
{
    // Stopping first means a second start() never leaves the earlier process running, and m_port
    // is reset before the new port is read.
    stop();
    const QString exe = program();
    if (exe.isEmpty()) {
        m_error = u"TARN_STANDIN is not set: run the test through ctest, or set it to the erp-standin program"_s;
        return false;
    }
    m_process.setProgram(exe);
    m_process.setArguments(QStringList{u"--port"_s, u"0"_s, u"--com-code"_s, comCode(), u"--user-id"_s, userId(),
                                       u"--api-key"_s, apiCertKey()}
                           + extraArgs);
    // Only stderr is forwarded to the test's own stderr; stdout stays piped so the port line can
    // be read.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = u"cannot start %1: %2"_s.arg(exe, m_process.errorString());
        return false;
    }
    // The first line on stdout is "PORT <n>".
    QDeadlineTimer deadline(10000);
    QByteArray out;
    // Output can arrive in pieces, so reading repeats until a whole line is in, the 10 s deadline
    // passes, or the process has exited.
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            break;
        // The wait is at least 1 ms, so a remaining time of zero is never passed on as the
        // timeout.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += m_process.readAllStandardOutput();
    }
    // Example: "PORT 41873\n" trims to "PORT 41873", and mid(5) parses to 41873.
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    bool ok = false;
    if (line.startsWith("PORT "))
        m_port = quint16(line.mid(5).toUInt(&ok));
    // A line without the prefix, a non-numeric port and port 0 all fail here.
    if (!ok || m_port == 0) {
        m_error = u"erp-standin did not report its port (got \"%1\")"_s.arg(QString::fromUtf8(out));
        // The process started but gave no usable port, so it is shut down rather than left
        // running.
        stop();
        return false;
    }
    return true;
}

void ErpStandin::stop()
{
    // The server is first asked to terminate. Only if it is still alive after 3 s is it killed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // With the port back at 0, isRunning() answers false even before the process is next checked.
    m_port = 0;
}

bool ErpStandin::isRunning() const { return m_process.state() == QProcess::Running && m_port != 0; }

QString ErpStandin::url(const QString& path) const
{
    // With the default empty path this is the bare base URL, which settings() uses for both hosts.
    return u"http://127.0.0.1:%1"_s.arg(m_port) + path;
}

ErpSettings ErpStandin::settings(int timeoutMs) const
{
    ErpSettings s;
    s.zoneHost = url();
    s.host = url();
    s.comCode = comCode();
    s.userId = userId();
    s.apiCertKey = apiCertKey();
    s.timeoutMs = timeoutMs;
    return s;
}

std::optional<QByteArray> ErpStandin::call(const QByteArray& verb, const QString& path, const QByteArray& body)
{
    if (!isRunning()) {
        m_error = u"erp-standin is not running"_s;
        return std::nullopt;
    }
    // The reply's unique_ptr is declared after the manager, so the reply is destroyed first when
    // the function returns.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url(path))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, verb, body));
    QEventLoop loop;
    // The single shot ends the loop after 10 s if the reply never finishes.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply is already done, its finished signal has passed, and exec() would wait out the
    // full timeout.
    if (!reply->isFinished())
        loop.exec();
    // A reply that is still unfinished here means the timer ended the loop.
    if (!reply->isFinished()) {
        reply->abort();
        m_error = u"erp-standin did not answer %1 %2"_s.arg(QString::fromLatin1(verb), path);
        return std::nullopt;
    }
    // The body is read before the error check so that an HTTP error's body appears in m_error.
    const QByteArray answer = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        m_error = u"%1 %2: %3 %4"_s.arg(QString::fromLatin1(verb), path, reply->errorString(), QString::fromUtf8(answer));
        return std::nullopt;
    }
    return answer;
}

bool ErpStandin::control(const QJsonObject& changes, QJsonObject* state)
{
    const auto answer = call("POST", u"/__control"_s, QJsonDocument(changes).toJson(QJsonDocument::Compact));
    if (!answer)
        return false;
    // A null state pointer is allowed. An answer that is not a JSON object gives an empty object.
    if (state)
        *state = QJsonDocument::fromJson(*answer).object();
    return true;
}

bool ErpStandin::setFault(const QString& fault, const QString& on, int slowMs)
{
    QJsonObject c{{u"fault"_s, fault}, {u"faultOn"_s, on}};
    // A negative slowMs leaves the slowMs key out of the control object.
    if (slowMs >= 0)
        c.insert(u"slowMs"_s, slowMs);
    return control(c);
}

bool ErpStandin::setItems(const QJsonArray& items) { return control({{u"items"_s, items}}); }

bool ErpStandin::setBalances(const QJsonArray& balances) { return control({{u"balances"_s, balances}}); }

bool ErpStandin::generate(int count) { return control({{u"generate"_s, count}}); }

bool ErpStandin::setIpPage(const QString& address, const std::optional<QString>& body, int status)
{
    // Without a body, ipBody is sent as an explicit JSON null rather than left out.
    return control({{u"ip"_s, address},
                    {u"ipBody"_s, body ? QJsonValue(*body) : QJsonValue(QJsonValue::Null)},
                    {u"ipStatus"_s, status}});
}

QJsonObject ErpStandin::state()
{
    const auto answer = call("GET", u"/__state"_s);
    // On failure an empty object is returned, and errorText() holds the reason.
    return answer ? QJsonDocument::fromJson(*answer).object() : QJsonObject();
}

QString ErpStandin::lastSessionId() { return state().value(u"lastSessionId"_s).toString(); }

QJsonArray ErpStandin::requests()
{
    const auto answer = call("GET", u"/__requests"_s);
    return answer ? QJsonDocument::fromJson(*answer).array() : QJsonArray();
}

QJsonObject ErpStandin::lastRequest(const QString& path)
{
    const QJsonArray all = requests();
    // Requests are listed oldest first, so scanning from the end finds the newest match first.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const QJsonObject r = all.at(i).toObject();
        if (path.isEmpty() || r.value(u"path"_s).toString() == path)
            return r;
    }
    return {};
}

bool ErpStandin::clearRequests() { return call("DELETE", u"/__requests"_s).has_value(); }

QStringList ErpStandin::queryValues(const QJsonObject& request, const QString& name)
{
    QStringList out;
    // Query parameters are a list of name/value objects, so a repeated name yields every value in
    // order. A request without a query yields an empty list.
    for (const QJsonValue& v : request.value(u"query"_s).toArray())
        if (v.toObject().value(u"name"_s).toString() == name)
            out << v.toObject().value(u"value"_s).toString();
    return out;
}

QJsonObject ErpStandin::item(const QString& code, const QString& name, const QString& type)
{
    // The unit is always "EA"; other item fields are not set here.
    return QJsonObject{{u"PROD_CD"_s, code}, {u"PROD_DES"_s, name}, {u"PROD_TYPE"_s, type}, {u"UNIT"_s, u"EA"_s}};
}

} // namespace tarn::test
