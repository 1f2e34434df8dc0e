#pragma once

#include "data/DataModule.h"

#include <QString>

namespace tarn {

// config.ini in the program folder: what the program needs from its installation. Written with defaults on the
// first start, readable by its owner only; its secrets are never logged or shown.
struct Config
{
    enum class DbMode { Embedded, Server };

    DbMode dbMode = DbMode::Embedded;
    QString dbHost = QStringLiteral("127.0.0.1");
    int dbPort = 3306;
    QString dbSocket;
    QString dbSchema = QStringLiteral("tarn");
    QString dbUser = QStringLiteral("root");
    QString dbPassword;
    // The account "SQLOpen" reads through on a shared server (SELECT only, not user.password, no FILE); empty:
    // SQLOpen is refused there. The embedded server makes its own.
    QString dbReadOnlyUser;
    QString dbReadOnlyPassword;
    // The CA certificate of a shared server reached over TLS (a PEM file); empty: no TLS.
    QString dbTlsCa;

    QString erpZoneHost = QStringLiteral("https://oapi.ecount.com");
    QString erpHost = QStringLiteral("https://oapiAC.ecount.com");
    QString erpComCode;
    QString erpUserId;
    QString erpApiCertKey;
    int erpTimeoutMs = 30000;

    // A page that prints "Address Is:" followed by the address; empty: the change log records no external address.
    QString externalIpUrl;

    quint16 scrambleKey = 0xA7C3;
    QString adminPassword;

    // Automatic backups at the end of an embedded run: the folder (empty: "backups" in the user's data folder)
    // and how many daily and weekly copies stay there (0 daily: none made).
    QString backupFolder;
    int backupKeepDaily = 7;
    int backupKeepWeekly = 4;

    // Reads the file; missing or unreadable values take their defaults. A missing file (or missing keys) is
    // written back with the defaults; an administrator password is made up when none is set. A file that exists
    // but cannot be read, or holds no settings at all, throws Error (in Korean, naming the file) and is left
    // as it is.
    static Config load(const QString& path);
    // Writes every key (owner-only permissions).
    bool save(const QString& path) const;

    DatabaseSettings databaseSettings() const;
    // The connection of the read-only account: the database settings with its name and password.
    DatabaseSettings readOnlySettings() const;
};

// The configuration of this run.
const Config& config();
void setConfig(const Config& config);

} // namespace tarn
