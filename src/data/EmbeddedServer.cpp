/*
 * Starts and tends a private MariaDB server that listens only on a unix socket and keeps its data
 * under a base folder. `startAsync` returns at once when something already answers on the socket.
 * Otherwise it either launches the server over an existing data folder, or first runs the
 * initialisation program as a child process whose finished signal launches the server.
 * `ensureReady` then waits for that child, launches the server itself when the signal handler did
 * not, and polls the socket until a deadline. `asRoot` opens short-lived, separately named root
 * connections for schema and account setup, and `stop` shuts down only a server this object
 * launched.
 */
#include "data/EmbeddedServer.h"

#include "data/ReadOnlyAccount.h"
#include "data/Schema.h"
#include "platform/Error.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cstdlib>
#include <unistd.h>
#endif

namespace tarn {

namespace {
// The data folder and the pid file both sit under the base folder; `stop` watches this same pid
// file to know when the server has exited.
QString dataDirOf(const QString& base) { return base + QStringLiteral("/data"); }
QString pidFileOf(const QString& base) { return base + QStringLiteral("/mysqld.pid"); }

// The same option list goes to both the initialisation and the server launch, so both run under
// the same account choice.
QStringList userOption()
{
#ifdef Q_OS_UNIX
    if (::geteuid() == 0)
        return {QStringLiteral("--user=root")};
#endif
    return {};
}

// A folder only this user can enter: the preferred one when it is ours, a fresh one otherwise (someone else may
// have made the preferred name first in a shared temporary folder).
QString privateFolder(const QString& preferred)
{
    // The folder is created and set to owner-only first. It counts as ours only if it is a real
    // directory, not a symlink, owned by the effective user, with no permission bits outside the
    // owner's. Otherwise `mkdtemp` creates a new owner-only folder with a unique random suffix. If
    // `mkdtemp` fails, or on non-unix systems, the preferred path is returned unchecked.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QDir().mkpath(preferred);
    QFile::setPermissions(preferred, ownerOnly);
    const QFileInfo info(preferred);
#ifdef Q_OS_UNIX
    const bool ours = info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid() &&
                      (QFile::permissions(preferred) & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                         QFileDevice::ExeUser)) == 0;
    if (ours)
        return preferred;
    QByteArray pattern = (preferred + QStringLiteral("-XXXXXX")).toLocal8Bit();
    if (::mkdtemp(pattern.data()))
        return QString::fromLocal8Bit(pattern);
#endif
    return preferred;
}

// Returns at most the last 1500 bytes, enough to show the latest errors in a message. Returns
// empty when the file cannot be opened.
QString logTail(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return QString::fromUtf8(all.right(1500));
}
} // namespace

EmbeddedServer::EmbeddedServer(QString baseDir) : m_baseDir(QDir(baseDir).absolutePath())
{
    QDir().mkpath(m_baseDir);
    QFile::setPermissions(m_baseDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_socket = m_baseDir + QStringLiteral("/mysqld.sock");
    // unix socket paths are limited to about 107 bytes
    // (the root account of the private server has no password: the socket must stay in a folder only this
    // user can enter)
    if (m_socket.toUtf8().size() > 100) {
        // The hash depends only on the base folder, so the same base always maps to the same
        // temporary folder and a server started earlier is found again. For example, a socket path
        // of 120 bytes becomes `<temp>/tarn-db-<12 hex digits>/mysqld.sock`.
        const QByteArray hash = QCryptographicHash::hash(m_baseDir.toUtf8(), QCryptographicHash::Md5).toHex().left(12);
        const QString dir = QDir::tempPath() + QStringLiteral("/tarn-db-") + QString::fromLatin1(hash);
        m_socket = privateFolder(dir) + QStringLiteral("/mysqld.sock");
    }
}

EmbeddedServer::~EmbeddedServer()
{
    if (m_install && m_install->state() != QProcess::NotRunning) {
        m_install->kill();
        m_install->waitForFinished(2000);
    }
}

QString EmbeddedServer::errorLogPath() const { return m_baseDir + QStringLiteral("/error.log"); }

QString EmbeddedServer::findProgram(const QString& name)
{
    QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                                  QStringLiteral("/usr/local/mysql/bin")});
    return p;
}

// A successful connect alone does not prove the server is ready, so a greeting byte is also
// awaited. The whole check can take up to twice `timeoutMs`.
bool EmbeddedServer::answers(int timeoutMs) const
{
    QLocalSocket s;
    s.connectToServer(m_socket);
    if (!s.waitForConnected(timeoutMs))
        return false;
    // the server greets every new client; no greeting means it is still starting or stuck
    const bool greeted = s.bytesAvailable() > 0 || s.waitForReadyRead(timeoutMs);
    s.abort();
    return greeted;
}

void EmbeddedServer::startAsync()
{
    // `m_launched` stops a second initialisation or launch from this object; only `stop` clears
    // it.
    if (m_launched || answers())
        return;
    // An existing `mysql` system folder means initialisation already happened, so it is skipped.
    if (QFileInfo::exists(dataDirOf(m_baseDir) + QStringLiteral("/mysql"))) {
        launchServer();
        return;
    }
    const QString installDb = findProgram(QStringLiteral("mariadb-install-db"));
    if (installDb.isEmpty())
        throw Error(QStringLiteral("MariaDB가 설치되어 있지 않습니다 (mariadb-install-db 없음)."));
    // Whatever a failed earlier initialisation left behind is wiped, so the program starts from an
    // empty folder.
    QDir(dataDirOf(m_baseDir)).removeRecursively();
    m_install = std::make_unique<QProcess>();
    m_install->setProcessChannelMode(QProcess::MergedChannels);
    m_install->setStandardOutputFile(m_baseDir + QStringLiteral("/install.log"));
    QStringList args{QStringLiteral("--no-defaults")};
    args << userOption();
    args << QStringLiteral("--datadir=") + dataDirOf(m_baseDir)
         << QStringLiteral("--auth-root-authentication-method=normal") << QStringLiteral("--skip-test-db")
         << QStringLiteral("--skip-name-resolve");
    m_install->start(installDb, args);
    // Runs later on the event loop. A failed exit leaves the error for `ensureReady` to report
    // from the log, and exceptions must not escape a signal handler, so they are swallowed here.
    QObject::connect(m_install.get(), &QProcess::finished, m_install.get(), [this](int code, QProcess::ExitStatus st) {
        if (code != 0 || st != QProcess::NormalExit)
            return;
        try {
            launchServer();
        } catch (const std::exception&) {
            // ensureReady() tries again and reports the failure to the statement that waits for the server
        }
    });
    // Set while initialisation is still running, so a repeated `startAsync` call does not start it
    // again.
    m_launched = true;
}

void EmbeddedServer::launchServer()
{
    // Prefers `mariadbd` and falls back to `mysqld`; both stay empty when neither is found.
    const QString mariadbd = findProgram(QStringLiteral("mariadbd")).isEmpty() ? findProgram(QStringLiteral("mysqld"))
                                                                               : findProgram(QStringLiteral("mariadbd"));
    if (mariadbd.isEmpty())
        throw Error(QStringLiteral("MariaDB가 설치되어 있지 않습니다 (mariadbd 없음)."));
    QFile::remove(m_socket);
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dataDirOf(m_baseDir),
                     QStringLiteral("--socket=") + m_socket, QStringLiteral("--skip-networking")};
    args << userOption();
    args << QStringLiteral("--pid-file=") + pidFileOf(m_baseDir) << QStringLiteral("--log-error=") + errorLogPath()
         << QStringLiteral("--character-set-server=utf8mb4") << QStringLiteral("--collation-server=utf8mb4_general_ci")
         << QStringLiteral("--skip-log-bin");
    qint64 pid = 0;
    // Detached, so the server outlives this process. The pid is not kept; `stop` goes through the
    // socket and the pid file instead.
    if (!QProcess::startDetached(mariadbd, args, m_baseDir, &pid))
        throw Error(QStringLiteral("내장 데이터베이스 서버를 시작하지 못했습니다 (%1).").arg(mariadbd));
    m_launched = true;
    m_startedHere = true;
}

void EmbeddedServer::ensureReady(int timeoutMs)
{
    if (answers())
        return;
    startAsync();
    QDeadlineTimer deadline(timeoutMs);
    // `m_install` exists only when this object ran initialisation. `qMax` keeps the wait positive
    // once the deadline has passed, because zero would not wait at all.
    if (m_install) {
        if (m_install->state() != QProcess::NotRunning)
            m_install->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())));
        if (m_install->exitStatus() != QProcess::NormalExit || m_install->exitCode() != 0)
            throw Error(QStringLiteral("내장 데이터베이스를 %1에 만들지 못했습니다.\n%2")
                            .arg(m_baseDir, logTail(m_baseDir + QStringLiteral("/install.log"))));
        // The signal handler may not have run yet, since no event loop turned during a blocking
        // wait, or its launch may have thrown. Launching here lets that error reach the caller.
        if (!m_startedHere)
            launchServer();
        m_install.reset();
    }
    // Polls every 100 ms. Each `answers` call can take up to 400 ms, so the loop may run a little
    // past the deadline.
    while (!deadline.hasExpired()) {
        if (answers())
            return;
        QThread::msleep(100);
    }
    throw Error(QStringLiteral("내장 데이터베이스 서버가 시작되지 않았습니다.\n%1").arg(logTail(errorLogPath())));
}

// The handle lives in an inner scope and is cleared before `removeDatabase`, which must not run
// while a copy of the connection is still alive. Each caller uses its own connection name.
void EmbeddedServer::asRoot(const QString& name, const std::function<void(QSqlDatabase&)>& work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(QStringLiteral("localhost"));
        db.setUserName(QStringLiteral("root"));
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1;MYSQL_OPT_CONNECT_TIMEOUT=10").arg(m_socket));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw Error(QStringLiteral("내장 데이터베이스에 연결하지 못했습니다.\n%1").arg(text));
        }
        try {
            work(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void EmbeddedServer::ensureSchema(const QString& schemaName)
{
    asRoot(QStringLiteral("tarn-embedded-setup"), [&](QSqlDatabase& db) { schema::ensureDatabase(db, schemaName); });
}

QString EmbeddedServer::ensureReadOnlyAccount(const QString& schemaName)
{
    const QString keyFile = m_baseDir + QStringLiteral("/readonly.key");
    QString password;
    {
        QFile f(keyFile);
        if (f.open(QIODevice::ReadOnly))
            password = QString::fromLatin1(f.readAll()).trimmed();
    }
    // A stored password is reused only if it is 16 to 64 letters or digits. Anything else,
    // including a missing file, triggers a new one.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{16,64}$"));
    if (!plain.match(password).hasMatch()) {
        // Draws 24 characters from an alphabet without `I`, `O`, `l`, `o`, `0` or `1`. `sizeof -
        // 1` leaves out the terminating NUL.
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
        password.clear();
        for (int i = 0; i < 24; ++i)
            password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
        // `QSaveFile` writes to a temporary file and replaces the key file only on `commit`, so a
        // failed write keeps the old file intact.
        QSaveFile out(keyFile);
        if (!out.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("읽기 전용 계정의 비밀번호를 %1에 쓰지 못했습니다.").arg(keyFile));
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(password.toLatin1());
        if (!out.commit())
            throw Error(QStringLiteral("읽기 전용 계정의 비밀번호를 %1에 쓰지 못했습니다.").arg(keyFile));
    }
    // The account is ensured on every call with the kept password, so it stays in line with the
    // tables as they are now.
    asRoot(QStringLiteral("tarn-embedded-readonly"), [&](QSqlDatabase& db) {
        readonly::ensureAccount(db, schemaName, QString::fromLatin1(ReadOnlyUser), QStringLiteral("localhost"), password);
    });
    return password;
}

void EmbeddedServer::stop()
{
    // A server found already running, and not launched here, is left alone.
    if (!m_startedHere)
        return;
    const QString name = QStringLiteral("tarn-embedded-stop");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(QStringLiteral("localhost"));
        db.setUserName(QStringLiteral("root"));
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1;MYSQL_OPT_CONNECT_TIMEOUT=5").arg(m_socket));
        if (db.open()) {
            QSqlQuery q(db);
            // The result is ignored; the loop below decides whether the server has actually gone.
            q.exec(QStringLiteral("SHUTDOWN"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    QDeadlineTimer deadline(20000);
    // Waits up to 20 seconds for the pid file to disappear and the socket to fall silent. The
    // flags are cleared even if the deadline passes first.
    while (!deadline.hasExpired() && (QFileInfo::exists(pidFileOf(m_baseDir)) || answers(100)))
        QThread::msleep(50);
    m_startedHere = false;
    m_launched = false;
}

} // namespace tarn
