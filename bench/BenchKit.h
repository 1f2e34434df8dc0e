// What the database benchmarks share: generating rows, timing, and the process's resident memory.
#pragma once

#include "data/Schema.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace tarn::bench {

using namespace Qt::StringLiterals;

inline long rssKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

inline void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
}

// Multi-row inserts of generated rows, 2,000 rows to a statement.
inline void insertRows(QSqlDatabase& db, const QString& head, int count, const std::function<QString(int)>& row)
{
    constexpr int perStatement = 2000;
    for (int start = 0; start < count; start += perStatement) {
        QStringList values;
        for (int i = start; i < std::min(count, start + perStatement); ++i)
            values << row(i);
        run(db, head + values.join(u','));
    }
}

// Change-log row i as the windows write it (for a Logging insert's VALUES): a stock update of `part`, or the insert
// of a BOM line using it.
inline QString changeLogRow(int i, const QString& part)
{
    if (i % 2 == 0)
        return u"('kim','Update PBAChip Set pbaStock2 =:P1 Where pbaCode = :N1 \r\n','%1,%2,','2026-01-01 00:00:00'"
               u" + INTERVAL %3 SECOND,'','10.0.0.7','')"_s.arg(i % 500).arg(part).arg(i);
    return u"('lee','Insert into PBABOM (bomCode,bomName,bomType, bomItemCode,bomQtn,bomReference,bomRemark) "
           u"values(:P1,:P2,:P3,:P4,:P5,:P6,:P7) \r\n','PBA-%1,보드 %1,SMD,%2,%3,C%4,,','2026-01-01 00:00:00'"
           u" + INTERVAL %4 SECOND,'','10.0.0.7','')"_s.arg(i % 300).arg(part).arg(1 + i % 4).arg(i);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double timeIt(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    // "shown": the grid's pending updates are sent and painted before the clock stops
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

// A root connection through the private server's socket, to `schemaName` when one is given.
inline QSqlDatabase connectRoot(const QString& connectionName, const QString& socket, const QString& schemaName = {})
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QMYSQL"_s, connectionName);
    db.setUserName(u"root"_s);
    if (!schemaName.isEmpty())
        db.setDatabaseName(schemaName);
    db.setConnectOptions(u"UNIX_SOCKET="_s + socket);
    if (!db.open())
        qFatal("cannot connect: %s", qPrintable(db.lastError().text()));
    return db;
}

// Drops and recreates the bench's schema with the program's tables, and makes it the connection's current one.
inline void recreateSchema(QSqlDatabase& admin, const QString& schemaName)
{
    run(admin, u"DROP DATABASE IF EXISTS "_s + schema::quotedName(schemaName));
    schema::ensureDatabase(admin, schemaName);
    run(admin, u"USE "_s + schema::quotedName(schemaName));
}

// Answers Yes to every question and notes every message and error shown; file dialogs are cancelled.
class YesDialogs final : public DialogHandler
{
public:
    QStringList shown;
    void message(QWidget*, const QString& text) override { shown << text; }
    bool question(QWidget*, const QString&, DialogIcon) override { return true; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
    QString openFileName(QWidget*, const OpenFileRequest&) override { return {}; }
    void error(QWidget*, const QString& text) override { shown << text; }
};

} // namespace tarn::bench
