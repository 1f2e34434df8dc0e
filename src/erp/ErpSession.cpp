/*
 * Builds and sends the ERP's zone, login, item-list and stock-balance requests, each by pointing a
 * held request object at a host plus path and executing it. The login answer is then parsed down
 * to its session id. ErpSession reuses one request object, whose body and parameters carry over
 * between calls, so the order of calls changes what is sent. ErpStockRequest keeps its own object
 * and takes "now" from a clock that can be replaced.
 */
#include "erp/ErpSession.h"

#include "erp/ErpData.h"
#include "platform/Error.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

QString encodedId(const QString& sessionId)
{
    // The session id is appended straight onto the URL, so reserved characters must be
    // percent-encoded. The encoded bytes are plain ASCII, which is why Latin-1 decoding is enough.
    return QString::fromLatin1(QUrl::toPercentEncoding(sessionId));
}

} // namespace

ErpSession::ErpSession(const ErpSettings& settings) : m_settings(settings), m_request(settings.timeoutMs)
{
    // Set once as the compact JSON body; EcountLogin later sends the same values again as
    // parameters on this same object.
    const QJsonObject credentials{
        {u"COM_CODE"_s, settings.comCode},   {u"USER_ID"_s, settings.userId}, {u"API_CERT_KEY"_s, settings.apiCertKey},
        {u"LAN_TYPE"_s, u"ko-KR"_s},         {u"ZONE"_s, u"AC"_s},
    };
    m_request.setBody(QJsonDocument(credentials).toJson(QJsonDocument::Compact));
}

QByteArray ErpSession::ECOUNTZone()
{
    m_request.setBaseUrl(normalisedHost(m_settings.zoneHost) + erp_path::Zone);
    m_request.addParameter(u"COM_CODE"_s, m_settings.comCode);
    return m_request.execute().body;
}

QString ErpSession::EcountLogin()
{
    m_request.setBaseUrl(normalisedHost(m_settings.host) + erp_path::Login);
    m_request.addParameter(u"COM_CODE"_s, m_settings.comCode);
    m_request.addParameter(u"USER_ID"_s, m_settings.userId);
    m_request.addParameter(u"API_CERT_KEY"_s, m_settings.apiCertKey);
    m_request.addParameter(u"LAN_TYPE"_s, u"ko-KR"_s);
    m_request.addParameter(u"ZONE"_s, u"AC"_s);
    return SESSIONID(m_request.execute().body);
}

QString ErpSession::SESSIONID(const QByteArray& response)
{
    // Each level is looked up in turn, and a missing Data or Datas makes the helper throw, with
    // root passed along.
    const QJsonObject root = erpResponseObject(response);
    const QJsonObject data = erpMemberObject(root, u"Data"_s, root);
    const QJsonObject datas = erpMemberObject(data, u"Datas"_s, root);
    const QJsonValue id = datas.value(u"SESSION_ID"_s);
    if (id.isUndefined())
        throw Error(u"ERP 로그인 응답에 \"SESSION_ID\" 항목이 없습니다."_s);
    // remove drops double quotes anywhere in the text, not only at its ends.
    return erpValueText(id).remove(u'"');
}

QByteArray ErpSession::EcountItemDown(const QString& sessionId, const QString& type)
{
    m_request.setBaseUrl(normalisedHost(m_settings.host) + erp_path::ItemList + encodedId(sessionId));
    m_request.setBody(itemListRequestBody(type));
    return m_request.execute().body;
}

ErpStockRequest::ErpStockRequest(const ErpSettings& settings, Clock clock)
    : m_settings(settings), m_clock(std::move(clock)), m_request(settings.timeoutMs)
{
}

QByteArray ErpStockRequest::EcountItemStockDown(const QString& sessionId)
{
    // A set clock fixes the date the request body is built from; without one the local current
    // time is used.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    m_request.setBaseUrl(normalisedHost(m_settings.host) + erp_path::StockList + encodedId(sessionId));
    m_request.setBody(stockRequestBody(now));
    return m_request.execute().body;
}

} // namespace tarn
