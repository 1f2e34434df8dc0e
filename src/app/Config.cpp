/*
 * Loads config.ini into a Config, checks value ranges, writes missing keys back into the file, and
 * holds the configuration of this run in a file-level global. Config::load reads everything
 * through one IniFile. When any key is absent or the administrator password is empty, it opens the
 * file again and adds only the absent keys, so existing text is kept. Config::save instead writes
 * every key. config() and setConfig share g_config, which holds the defaults until setConfig is
 * called.
 */
#include "app/Config.h"

#include "platform/Error.h"
#include "platform/IniFile.h"

#include <QDir>

#include <QFile>
#include <QRandomGenerator>

namespace tarn {

namespace {
// Default-constructed until setConfig runs; config() hands out a reference, so a later setConfig
// changes what earlier holders of that reference see.
Config g_config;

const QString kDb = QStringLiteral("Database");
const QString kErp = QStringLiteral("ERP");
const QString kNet = QStringLiteral("Network");
const QString kSec = QStringLiteral("Security");
const QString kBackup = QStringLiteral("Backup");

// %1 is the file's path with native separators, %2 the reason given by IniFile or the empty-file
// check.
const QString kUnreadableConfig = QStringLiteral(
    "설정 파일을 읽을 수 없습니다: %1\n(%2)\n\n"
    "기본 설정으로 시작하면 공유 서버 대신 빈 내장 데이터베이스에 연결되므로 프로그램을 시작하지 않았습니다. "
    "파일을 고치거나 백업에서 되살린 뒤 다시 시작하세요. 파일을 지우면 기본 설정으로 새로 만듭니다.");

// Eight characters from an alphabet without look-alikes (no I, O, l, o, 0 or 1): 56 letters and
// digits. sizeof minus one leaves out the terminating NUL, so bounded(56) only picks indexes 0 to
// 55.
QString randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < 8; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}
} // namespace

const Config& config() { return g_config; }
void setConfig(const Config& c) { g_config = c; }

Config Config::load(const QString& path)
{
    Config c;
    IniFile ini(path);
    // A file that is there but cannot be read (no access, a folder, emptied by a crash) must not quietly become
    // the defaults: a client of a shared server would start on an empty private database, and a new
    // administrator password would be written over the old file.
    QString problem = ini.loadError();
    // A missing file has exists() false and goes on to the defaults. A file that exists but has no
    // sections (emptied) is treated like an unreadable one.
    if (problem.isEmpty() && ini.exists() && ini.sectionCount() == 0)
        problem = QStringLiteral("설정이 하나도 없습니다(빈 파일)");
    if (!problem.isEmpty())
        throw Error(kUnreadableConfig.arg(QDir::toNativeSeparators(path), problem));
    const QString mode = ini.readString(kDb, QStringLiteral("Mode"), QStringLiteral("embedded")).trimmed();
    // Only "server", in any case, selects Server; any other text, including a misspelling, gives
    // Embedded.
    c.dbMode = mode.compare(QLatin1String("server"), Qt::CaseInsensitive) == 0 ? DbMode::Server : DbMode::Embedded;
    c.dbHost = ini.readString(kDb, QStringLiteral("Host"), c.dbHost).trimmed();
    const int port = ini.readInteger(kDb, QStringLiteral("Port"), c.dbPort);
    // Out-of-range ports fall back, e.g. Port=70000 or Port=0 gives 3306.
    c.dbPort = (port > 0 && port < 65536) ? port : 3306;
    c.dbSocket = ini.readString(kDb, QStringLiteral("Socket"), c.dbSocket).trimmed();
    c.dbSchema = ini.readString(kDb, QStringLiteral("Schema"), c.dbSchema).trimmed();
    // A blank Schema= would otherwise leave the connection with no schema name.
    if (c.dbSchema.isEmpty())
        c.dbSchema = QStringLiteral("tarn");
    // User and the passwords are not trimmed, so leading or trailing spaces stay part of the
    // value.
    c.dbUser = ini.readString(kDb, QStringLiteral("User"), c.dbUser);
    c.dbPassword = ini.readString(kDb, QStringLiteral("Password"), c.dbPassword);
    c.dbReadOnlyUser = ini.readString(kDb, QStringLiteral("ReadOnlyUser"), c.dbReadOnlyUser).trimmed();
    c.dbReadOnlyPassword = ini.readString(kDb, QStringLiteral("ReadOnlyPassword"), c.dbReadOnlyPassword);
    c.dbTlsCa = ini.readString(kDb, QStringLiteral("TlsCa"), c.dbTlsCa).trimmed();

    c.erpZoneHost = ini.readString(kErp, QStringLiteral("ZoneHost"), c.erpZoneHost).trimmed();
    c.erpHost = ini.readString(kErp, QStringLiteral("Host"), c.erpHost).trimmed();
    c.erpComCode = ini.readString(kErp, QStringLiteral("COM_CODE"), c.erpComCode).trimmed();
    c.erpUserId = ini.readString(kErp, QStringLiteral("USER_ID"), c.erpUserId).trimmed();
    c.erpApiCertKey = ini.readString(kErp, QStringLiteral("API_CERT_KEY"), c.erpApiCertKey).trimmed();
    const int timeout = ini.readInteger(kErp, QStringLiteral("TimeoutMs"), c.erpTimeoutMs);
    // Zero or negative TimeoutMs becomes 30000.
    c.erpTimeoutMs = timeout > 0 ? timeout : 30000;

    c.externalIpUrl = ini.readString(kNet, QStringLiteral("ExternalIPUrl"), c.externalIpUrl).trimmed();

    const int key = ini.readInteger(kSec, QStringLiteral("ScrambleKey"), c.scrambleKey);
    // The key must fit in 16 bits; -1 or 0x10000 takes the default of a fresh Config.
    c.scrambleKey = (key >= 0 && key <= 0xFFFF) ? quint16(key) : Config().scrambleKey;
    // No default here: an empty result is what triggers a generated password below.
    c.adminPassword = ini.readString(kSec, QStringLiteral("AdminPassword"));

    c.backupFolder = ini.readString(kBackup, QStringLiteral("Folder"), c.backupFolder).trimmed();
    const int daily = ini.readInteger(kBackup, QStringLiteral("KeepDaily"), c.backupKeepDaily);
    // Each keep count must be 0 to 1000; KeepDaily=-1 becomes 7, KeepWeekly=5000 becomes 4.
    c.backupKeepDaily = (daily >= 0 && daily <= 1000) ? daily : Config().backupKeepDaily;
    const int weekly = ini.readInteger(kBackup, QStringLiteral("KeepWeekly"), c.backupKeepWeekly);
    c.backupKeepWeekly = (weekly >= 0 && weekly <= 1000) ? weekly : Config().backupKeepWeekly;

    // Missing keys are added with the values now in use, so the file always documents itself.
    static const QList<QPair<QString, QStringList>> keys = {
        {kDb, {QStringLiteral("Mode"), QStringLiteral("Host"), QStringLiteral("Port"), QStringLiteral("Socket"),
               QStringLiteral("Schema"), QStringLiteral("User"), QStringLiteral("Password"),
               QStringLiteral("ReadOnlyUser"), QStringLiteral("ReadOnlyPassword"), QStringLiteral("TlsCa")}},
        {kErp, {QStringLiteral("ZoneHost"), QStringLiteral("Host"), QStringLiteral("COM_CODE"),
                QStringLiteral("USER_ID"), QStringLiteral("API_CERT_KEY"), QStringLiteral("TimeoutMs")}},
        {kNet, {QStringLiteral("ExternalIPUrl")}},
        {kSec, {QStringLiteral("ScrambleKey"), QStringLiteral("AdminPassword")}},
        {kBackup, {QStringLiteral("Folder"), QStringLiteral("KeepDaily"), QStringLiteral("KeepWeekly")}}};
    // Complete only with a non-empty administrator password and every listed key present; one
    // missing key is enough to rewrite.
    bool complete = c.adminPassword.size() > 0;
    for (const auto& [section, names] : keys)
        for (const QString& k : names)
            complete = complete && ini.valueExists(section, k);
    // An empty password always makes complete false, so the generated one is also written to the
    // file in the branch below.
    if (c.adminPassword.isEmpty())
        c.adminPassword = randomPassword();
    if (!complete) {
        // Keep whatever the file already says; only add what is missing.
        IniFile out(path);
        auto put = [&](const QString& s, const QString& k, const QString& v) {
            if (!out.valueExists(s, k))
                out.writeString(s, k, v);
        };
        put(kDb, QStringLiteral("Mode"), c.dbMode == DbMode::Server ? QStringLiteral("server") : QStringLiteral("embedded"));
        put(kDb, QStringLiteral("Host"), c.dbHost);
        put(kDb, QStringLiteral("Port"), QString::number(c.dbPort));
        put(kDb, QStringLiteral("Socket"), c.dbSocket);
        put(kDb, QStringLiteral("Schema"), c.dbSchema);
        put(kDb, QStringLiteral("User"), c.dbUser);
        put(kDb, QStringLiteral("Password"), c.dbPassword);
        put(kDb, QStringLiteral("ReadOnlyUser"), c.dbReadOnlyUser);
        put(kDb, QStringLiteral("ReadOnlyPassword"), c.dbReadOnlyPassword);
        put(kDb, QStringLiteral("TlsCa"), c.dbTlsCa);
        put(kErp, QStringLiteral("ZoneHost"), c.erpZoneHost);
        put(kErp, QStringLiteral("Host"), c.erpHost);
        put(kErp, QStringLiteral("COM_CODE"), c.erpComCode);
        put(kErp, QStringLiteral("USER_ID"), c.erpUserId);
        put(kErp, QStringLiteral("API_CERT_KEY"), c.erpApiCertKey);
        put(kErp, QStringLiteral("TimeoutMs"), QString::number(c.erpTimeoutMs));
        put(kNet, QStringLiteral("ExternalIPUrl"), c.externalIpUrl);
        // Written as "0x" and upper-case hex, e.g. key 0x12AB gives "0x12AB".
        put(kSec, QStringLiteral("ScrambleKey"), QStringLiteral("0x") + QString::number(c.scrambleKey, 16).toUpper());
        put(kBackup, QStringLiteral("Folder"), c.backupFolder);
        put(kBackup, QStringLiteral("KeepDaily"), QString::number(c.backupKeepDaily));
        put(kBackup, QStringLiteral("KeepWeekly"), QString::number(c.backupKeepWeekly));
        // Checked by empty value, not by key presence, so an existing blank AdminPassword= also
        // receives the generated password.
        if (out.readString(kSec, QStringLiteral("AdminPassword")).isEmpty())
            out.writeString(kSec, QStringLiteral("AdminPassword"), c.adminPassword);
        out.setOwnerOnly(true);
        out.updateFile();
    }
    return c;
}

// Unlike load, every key is overwritten, including AdminPassword. The result is updateFile's
// success.
bool Config::save(const QString& path) const
{
    IniFile out(path);
    out.writeString(kDb, QStringLiteral("Mode"), dbMode == DbMode::Server ? QStringLiteral("server") : QStringLiteral("embedded"));
    out.writeString(kDb, QStringLiteral("Host"), dbHost);
    out.writeString(kDb, QStringLiteral("Port"), QString::number(dbPort));
    out.writeString(kDb, QStringLiteral("Socket"), dbSocket);
    out.writeString(kDb, QStringLiteral("Schema"), dbSchema);
    out.writeString(kDb, QStringLiteral("User"), dbUser);
    out.writeString(kDb, QStringLiteral("Password"), dbPassword);
    out.writeString(kDb, QStringLiteral("ReadOnlyUser"), dbReadOnlyUser);
    out.writeString(kDb, QStringLiteral("ReadOnlyPassword"), dbReadOnlyPassword);
    out.writeString(kDb, QStringLiteral("TlsCa"), dbTlsCa);
    out.writeString(kErp, QStringLiteral("ZoneHost"), erpZoneHost);
    out.writeString(kErp, QStringLiteral("Host"), erpHost);
    out.writeString(kErp, QStringLiteral("COM_CODE"), erpComCode);
    out.writeString(kErp, QStringLiteral("USER_ID"), erpUserId);
    out.writeString(kErp, QStringLiteral("API_CERT_KEY"), erpApiCertKey);
    out.writeString(kErp, QStringLiteral("TimeoutMs"), QString::number(erpTimeoutMs));
    out.writeString(kNet, QStringLiteral("ExternalIPUrl"), externalIpUrl);
    out.writeString(kSec, QStringLiteral("ScrambleKey"), QStringLiteral("0x") + QString::number(scrambleKey, 16).toUpper());
    out.writeString(kSec, QStringLiteral("AdminPassword"), adminPassword);
    out.writeString(kBackup, QStringLiteral("Folder"), backupFolder);
    out.writeString(kBackup, QStringLiteral("KeepDaily"), QString::number(backupKeepDaily));
    out.writeString(kBackup, QStringLiteral("KeepWeekly"), QString::number(backupKeepWeekly));
    out.setOwnerOnly(true);
    return out.updateFile();
}

// Only the connection fields are copied; dbMode and the read-only account are not part of it.
DatabaseSettings Config::databaseSettings() const
{
    DatabaseSettings s;
    s.host = dbHost;
    s.port = dbPort;
    s.socket = dbSocket;
    s.schema = dbSchema;
    s.user = dbUser;
    s.password = dbPassword;
    s.tlsCa = dbTlsCa;
    return s;
}

// Same host, port, socket, schema and TLS file as databaseSettings; only the account differs. An
// empty dbReadOnlyUser gives an empty user.
DatabaseSettings Config::readOnlySettings() const
{
    DatabaseSettings s = databaseSettings();
    s.user = dbReadOnlyUser;
    s.password = dbReadOnlyPassword;
    return s;
}

} // namespace tarn
