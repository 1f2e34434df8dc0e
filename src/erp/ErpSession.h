#pragma once

#include "erp/ErpClient.h"
#include "erp/ErpSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace tarn {

// The ERP session requests and the item list, over one request object that lives as long as this object: its
// body starts as the five credential fields, the login adds them as request parameters, and the item list
// replaces the body and keeps the parameters (so a later login sends the item-list body, as before).
// Nothing here touches session state: the caller stores what the calls return.
class ErpSession
{
public:
    explicit ErpSession(const ErpSettings& settings);

    const ErpSettings& settings() const { return m_settings; }
    // The shared request object; request().lastContent() is the text of the last answer.
    ErpClient& request() { return m_request; }

    // POST /OAPI/V2/Zone on the general host with COM_CODE. Returns the answer's text, which nothing reads.
    QByteArray ECOUNTZone();

    // POST /OAPI/V2/OAPILogin on the zone host with the five credential fields; returns the session id of the
    // answer, empty when the ERP gave an empty one. Throws tarn::Error when the request fails or the answer
    // lacks Data/Datas/SESSION_ID (the ERP's refusal is an object without "Data"). A caller keeping the id
    // clears its copy before the call, so a failed login leaves it empty.
    QString EcountLogin();

    // The session id in a login answer: Data → Datas → SESSION_ID, its JSON text without double quotes.
    static QString SESSIONID(const QByteArray& response);

    // POST of the item list for one type code ("" for all types) with the given session id. Returns the
    // answer's text, for erpResultArray(); throws tarn::Error when the request fails.
    QByteArray EcountItemDown(const QString& sessionId, const QString& type);

private:
    ErpSettings m_settings;
    ErpClient m_request;
};

// The stock-balance request: its own request object, separate from the session's.
class ErpStockRequest
{
public:
    using Clock = std::function<QDateTime()>;

    // clock gives "now" for BASE_DATE; the local time when empty.
    explicit ErpStockRequest(const ErpSettings& settings, Clock clock = {});

    void setClock(Clock clock) { m_clock = std::move(clock); }
    ErpClient& request() { return m_request; }

    // POST of the stock list of warehouse P001 for tomorrow with the given session id. Returns the answer's
    // text, for erpResultArray(); throws tarn::Error when the request fails.
    QByteArray EcountItemStockDown(const QString& sessionId);

private:
    ErpSettings m_settings;
    Clock m_clock;
    ErpClient m_request;
};

} // namespace tarn
