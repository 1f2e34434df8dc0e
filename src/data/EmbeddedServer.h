#pragma once

#include <QProcess>
#include <QSqlDatabase>
#include <functional>
#include <QString>
#include <memory>

namespace tarn {

// The program's private MariaDB server, for installations without a shared one: data in the user's data folder,
// one unix socket, no TCP. The first start initialises the folder; later starts take a few seconds. A server of
// this user already running on the socket is reused (and then left running at exit).
class EmbeddedServer
{
public:
    explicit EmbeddedServer(QString baseDir);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    const QString& baseDir() const { return m_baseDir; }
    QString socketPath() const { return m_socket; }
    QString errorLogPath() const;

    bool answers(int timeoutMs = 200) const;
    // Starts the server without waiting for it (initialising the data folder first when it is new).
    void startAsync();
    // Waits until the server answers, starting it when nobody did. Throws Error with the server's log tail.
    void ensureReady(int timeoutMs = 60000);
    // Creates the schema's database and tables when missing.
    void ensureSchema(const QString& schemaName);
    // The account of the read-only companion connection (readonly::ensureAccount) over the schema's tables as
    // they are now; its password is made up once and kept in an owner-only file of the server's folder.
    // Returns the account name and password.
    static constexpr const char* ReadOnlyUser = "tarn_read";
    QString ensureReadOnlyAccount(const QString& schemaName);
    // Stops the server when this object started it.
    void stop();
    bool startedHere() const { return m_startedHere; }

    static QString findProgram(const QString& name);

private:
    void launchServer();
    // Runs `work` on a root connection of its own over the socket. Throws Error.
    void asRoot(const QString& connectionName, const std::function<void(QSqlDatabase&)>& work);

    QString m_baseDir;
    QString m_socket;
    std::unique_ptr<QProcess> m_install;
    bool m_startedHere = false;
    bool m_launched = false;
};

} // namespace tarn
