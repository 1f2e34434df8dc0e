#pragma once

#include <QString>

namespace tarn {

// Where the ERP's open API lives and the API account every request uses; filled from config.ini.
// A host may be given with its scheme ("https://oapi.ecount.com", "http://127.0.0.1:8080") or without one,
// in which case HTTPS is used.
struct ErpSettings
{
    QString zoneHost;   // the general API host: only the zone request goes there
    QString host;       // the API host of the company's zone: login, item list, stock balances
    QString comCode;    // 5-digit company code
    QString userId;     // ERP user id of the API account
    QString apiCertKey; // API certification key
    int timeoutMs = 30000;
};

} // namespace tarn
