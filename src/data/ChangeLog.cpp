#include "data/ChangeLog.h"

#include "data/Session.h"
#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "data/Query.h"

#include <QDateTime>

namespace tarn {

QString loggingValueText(const Query& query)
{
    QString out;
    for (const Param& p : query.params()) {
        out += p.logText();
        out += QLatin1Char(',');
    }
    return out;
}

void Logging(const Query& query, const QString& remark)
{
    Query log(nullptr, query.module());
    log.add(QStringLiteral("Insert into Logging (logUserID,logQuery,logValue, logDatetime,logExtIPadd,logIntIPadd, "
                           "logRemark) values(:P1,:P2,:P3,:P4,:P5,:P6,:P7) "));
    log.paramByName(QStringLiteral("P1")).setText(session::DBID);
    log.paramByName(QStringLiteral("P2")).setText(query.sql());
    log.paramByName(QStringLiteral("P3")).setText(loggingValueText(query));
    log.paramByName(QStringLiteral("P4")).setValue(QDateTime::currentDateTime());
    log.paramByName(QStringLiteral("P5")).setText(session::ExtenalIP);
    log.paramByName(QStringLiteral("P6")).setText(session::InternalIP);
    log.paramByName(QStringLiteral("P7")).setText(remark);
    // The keys that find the row by record follow in a batch, inside the caller's transaction when there is one.
    DataModule* dm = query.module() ? query.module() : DataModule::instance();
    log.execSql();
    history::indexLoggedQuery(dm, log.lastInsertId().toLongLong(), query);
}

} // namespace tarn
