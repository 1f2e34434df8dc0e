#pragma once

#include "erp/ErpSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::test {

// The ERP stand-in server (tools/erp-standin) run for one test program: started on a free loopback port,
// steered through its control endpoint, stopped with the object.
//
//   ErpStandin erp;
//   QVERIFY2(erp.start(), qPrintable(erp.errorText()));
//   QVERIFY(erp.setItems({ErpStandin::item(u"A-1"_s, u"저항"_s, u"0"_s)}));
//   ErpSession session(erp.settings());
//   ... erp.lastRequest(u"/OAPI/V2/OAPILogin"_s).value(u"body"_s) ...
//
// Controls return false (and errorText() says why) when the server did not take them; wrap them in QVERIFY.
class ErpStandin
{
public:
    // Credentials the stand-in accepts unless told otherwise.
    static QString comCode();
    static QString userId();
    static QString apiCertKey();

    ErpStandin() = default;
    ~ErpStandin();
    ErpStandin(const ErpStandin&) = delete;
    ErpStandin& operator=(const ErpStandin&) = delete;

    // The stand-in program: $TARN_STANDIN, set by CTest.
    static QString program();

    // Starts the server with extra command-line options (see erp-standin --help). False when it does not
    // come up within a few seconds.
    bool start(const QStringList& extraArgs = {});
    // Stops the server (also done by the destructor).
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString& path = {}) const;
    // The external-address page.
    QString ipPageUrl() const { return url(QStringLiteral("/")); }
    // Settings pointing both ERP hosts at the stand-in, with the credentials it accepts.
    ErpSettings settings(int timeoutMs = 30000) const;

    // Sends any control object (keys: see erp-standin --help); on success state receives the server's state.
    bool control(const QJsonObject& changes, QJsonObject* state = nullptr);
    // fault: none | http500 | badjson | missingfield | slow | empty; on: all | zone | login | items | stock.
    bool setFault(const QString& fault, const QString& on = QStringLiteral("all"), int slowMs = -1);
    bool clearFault() { return setFault(QStringLiteral("none")); }
    // Items served by the item list (fields not given are served as ""), balances served by the stock list.
    bool setItems(const QJsonArray& items);
    bool setBalances(const QJsonArray& balances);
    bool generate(int count);
    // The external-address page: an address, a whole page of its own (nullopt: the usual page), a status.
    bool setIpPage(const QString& address, const std::optional<QString>& body = std::nullopt, int status = 200);

    QJsonObject state();
    QString lastSessionId();
    // Requests received, oldest first: objects with method, path, target, query and form (lists of
    // {name, value}), headers (lower-case names), body, bodyBase64.
    QJsonArray requests();
    // The newest request whose path is path (any request when path is empty); empty object when none.
    QJsonObject lastRequest(const QString& path = {});
    bool clearRequests();

    // Values of the named query parameter in a recorded request, in order.
    static QStringList queryValues(const QJsonObject& request, const QString& name);

    // A stand-in item with the given code, name and type.
    static QJsonObject item(const QString& code, const QString& name, const QString& type);

    QString errorText() const { return m_error; }

private:
    std::optional<QByteArray> call(const QByteArray& verb, const QString& path, const QByteArray& body = {});

    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace tarn::test
