#pragma once

#include <QList>
#include <QString>

namespace tarn {

// The browser identity the external-address page is asked with.
inline constexpr char kMyIpUserAgent[] =
    "Mozilla/5.0 (Windows; U; Windows NT 5.1; de; rv:1.9.2.3) Gecko/20100401 Firefox/3.6.3";

// The machine's address as the outside world sees it, read from the page at url (any page that prints
// "Address Is:" followed by the address and markup). Never throws: empty text for any failure, an answer other
// than HTTP 200, or a page without the address.
QString GetMyIP(const QString& url, int timeoutMs = 10000) noexcept;

// The address in the text of such a page: the 30 characters after the first "Address Is:", cut at the first
// "<" among them and trimmed; empty when there is no marker or no "<" within those 30 characters.
QString myIpFromPage(const QString& pageText);

// One network interface as the address lookup sees it.
struct NetworkAdapter
{
    QString description; // empty for an unnamed interface
    QString firstIPv4;   // "0.0.0.0" when it has no IPv4 address
};

// The machine's interfaces in the order the system lists them, loopback left out.
QList<NetworkAdapter> networkAdapters();

// The internal address: the first IPv4 address of the last named adapter whose first address is not
// "0.0.0.0"; empty when none qualifies.
QString internalIpOf(const QList<NetworkAdapter>& adapters);

// Both addresses for the change log. internal is empty when no interface qualifies: the caller then keeps the
// value it had.
struct IpAddresses
{
    QString external;
    QString internal;
};

IpAddresses FindIPAddr(const QString& myIpUrl, int timeoutMs = 10000);

} // namespace tarn
