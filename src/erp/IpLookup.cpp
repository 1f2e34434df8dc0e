/*
 * Finds the machine's external address by fetching a page and cutting out the text after a marker.
 * It finds the internal address by choosing an IPv4 address among the non-loopback interfaces, and
 * FindIPAddr returns both. The external path turns every failure into empty text instead of an
 * exception.
 */
#include "erp/IpLookup.h"

#include "erp/ErpClient.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

// Trims as the page reader always did: every character up to the space counts as blank, nothing else does.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

} // namespace

QString myIpFromPage(const QString& pageText)
{
    static const QString marker = u"Address Is:"_s;
    const qsizetype p = pageText.indexOf(marker);
    if (p < 0)
        return {};
    const QString piece = pageText.mid(p + marker.size(), 30);
    const qsizetype lt = piece.indexOf(u'<');
    if (lt < 0)
        return {};
    return trimBlanks(piece.left(lt));
}

QString GetMyIP(const QString& url, int timeoutMs) noexcept
{
    try {
        const QUrl u(url.trimmed(), QUrl::StrictMode);
        // A blank or unparsable URL ends the lookup before any request is made.
        if (url.trimmed().isEmpty() || !u.isValid())
            return {};
        const HttpReply reply = httpGet(u, {{QByteArrayLiteral("User-Agent"), QByteArray(kMyIpUserAgent)}}, timeoutMs);
        // A reply other than 200 becomes empty text, which myIpFromPage then turns into an empty
        // result.
        const QString text = reply.status == 200 ? trimBlanks(QString::fromUtf8(reply.body)) : QString();
        return myIpFromPage(text);
    } catch (...) {
        return {};
    }
}

QList<NetworkAdapter> networkAdapters()
{
    QList<NetworkAdapter> out;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        // The adapter list the lookup was designed around never contained the loopback interface.
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        NetworkAdapter a{iface.humanReadableName(), u"0.0.0.0"_s};
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                a.firstIPv4 = entry.ip().toString();
                break;
            }
        out.append(a);
    }
    return out;
}

QString internalIpOf(const QList<NetworkAdapter>& adapters)
{
    QString ip;
    for (const NetworkAdapter& a : adapters)
        if (!a.description.isEmpty() && a.firstIPv4 != u"0.0.0.0"_s)
            ip = a.firstIPv4;
    return ip;
}

IpAddresses FindIPAddr(const QString& myIpUrl, int timeoutMs)
{
    return IpAddresses{GetMyIP(myIpUrl, timeoutMs), internalIpOf(networkAdapters())};
}

} // namespace tarn
