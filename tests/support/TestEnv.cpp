/*
 * Gives each test case its own database schema on a shared MySQL server, along with a program
 * folder and a config.ini. serverSocket() starts or joins the server once per process through the
 * local-db script. TestEnv builds a uniquely named schema and admin connection, writes and applies
 * the config, creates the DataModule, and removes it all in the destructor. The helpers run SQL
 * over the admin connection, while mainWindow() and login() drive the real window.
 */
#include "TestEnv.h"

#include "data/Session.h"
#include "app/TfDBMasterMain.h"
#include "app/UserAdmin.h"
#include "data/DataModule.h"
#include "data/ReadOnlyAccount.h"
#include "data/Schema.h"
#include "platform/Paths.h"
#include "ui_TfDBMasterMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <atomic>

namespace tarn::test {

namespace {
// The process id separates parallel test programs, and this counter separates cases within one
// process.
std::atomic<int> g_counter{0};

// Lives as a static in serverSocket(). At exit it stops the server only when this process started
// its own, since dir stays empty otherwise.
struct OwnServer
{
    QString dir;
    ~OwnServer()
    {
        if (!dir.isEmpty())
            QProcess::execute(QStringLiteral(TARN_SOURCE_DIR "/scripts/local-db"), {QStringLiteral("stop"), dir});
    }
};

QString startServer(const QString& dir)
{
    QProcess p;
    p.start(QStringLiteral(TARN_SOURCE_DIR "/scripts/local-db"), {QStringLiteral("start"), dir});
    // qFatal ends the whole test program, because no case can run without the server. The script's
    // trimmed stdout is the socket path.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("test database server did not start: %s", p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void bind(QSqlQuery& q, const QVariantList& values)
{
    for (const QVariant& v : values)
        q.addBindValue(v);
}
} // namespace

QString serverSocket()
{
    // The socket is cached, so only the first call runs the script.
    static QString socket;
    static OwnServer own;
    if (!socket.isEmpty())
        return socket;
    const QString shared = qEnvironmentVariable("TARN_TEST_DB_DIR");
    if (!shared.isEmpty()) {
        socket = startServer(shared); // answers at once when CTest's fixture started it
    } else {
        // The folder name contains the process id, so test programs run outside CTest each get
        // their own server.
        own.dir = QDir::tempPath() + QStringLiteral("/tarn-test-db-%1").arg(QCoreApplication::applicationPid());
        socket = startServer(own.dir);
    }
    return socket;
}

TestEnv::TestEnv()
{
    session::reset();
    const int n = g_counter.fetch_add(1);
    // Example: process 5123, third case, gives schema "t_5123_2" and connection
    // "test-admin-t_5123_2".
    m_schema = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    m_adminName = QStringLiteral("test-admin-%1").arg(m_schema);
    const QString socket = serverSocket();

    {
        // The scoped block lets the local handle go. The connection stays registered under
        // m_adminName for db().
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_adminName);
        admin.setHostName(QStringLiteral("localhost"));
        admin.setUserName(QStringLiteral("root"));
        admin.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1").arg(socket));
        if (!admin.open())
            qFatal("cannot connect to the test database: %s", qPrintable(admin.lastError().text()));
        schema::ensureDatabase(admin, m_schema);
        QSqlQuery use(admin);
        // USE makes the unqualified SQL of exec() and rows() act on this case's schema. The strict
        // mode makes MySQL reject bad values instead of adjusting them.
        use.exec(QStringLiteral("USE `%1`").arg(m_schema));
        use.exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'"));
    }

    paths::setProgramDir(m_dir.path());
    m_config.dbMode = Config::DbMode::Server;
    m_config.dbSocket = socket;
    m_config.dbSchema = m_schema;
    m_config.dbUser = QStringLiteral("root");
    m_config.dbPassword.clear();
    m_config.adminPassword = QStringLiteral("Adm1nPw!");
    m_config.externalIpUrl.clear();
    // SQLOpen's read-only account, one per case, made when the case first reads through it.
    m_config.dbReadOnlyUser = QStringLiteral("ro_") + m_schema;
    m_config.dbReadOnlyPassword = QStringLiteral("Ro%1x%2").arg(QCoreApplication::applicationPid()).arg(n) +
                                  QStringLiteral("Zq7");
    // The config is saved and applied before the DataModule is built from it.
    m_config.save(m_dir.filePath(QStringLiteral("config.ini")));
    applyConfig();
    m_dm = new DataModule(m_config.databaseSettings());
    // The account is created lazily by this callback. m_readOnlyMade tells the destructor whether
    // there is a user to drop.
    m_dm->setReadOnlyAccess(m_config.readOnlySettings(), [this](DatabaseSettings& s) {
        QSqlDatabase admin = db();
        readonly::ensureAccount(admin, m_schema, s.user, QStringLiteral("localhost"), s.password);
        m_readOnlyMade = true;
    });
}

TestEnv::~TestEnv()
{
    // The window and DataModule are deleted before the schema they use is dropped.
    delete m_main;
    delete m_dm;
    session::reset();
    {
        QSqlDatabase admin = db();
        QSqlQuery q(admin);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_schema));
        if (m_readOnlyMade)
            q.exec(QStringLiteral("DROP USER IF EXISTS %1").arg(readonly::account(m_config.dbReadOnlyUser,
                                                                                  QStringLiteral("localhost"))));
        admin.close();
    }
    // The connection is removed only after every handle on it has gone out of scope.
    QSqlDatabase::removeDatabase(m_adminName);
}

void TestEnv::applyConfig() { setConfig(m_config); }

QSqlDatabase TestEnv::db() const { return QSqlDatabase::database(m_adminName); }

void TestEnv::exec(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q(db());
    // Without values the SQL runs directly; with values it is prepared and bound positionally. A
    // failure marks the test failed through qFail, but the calling test function keeps running.
    if (values.isEmpty() ? !q.exec(sql) : !(q.prepare(sql) && (bind(q, values), q.exec())))
        QTest::qFail(qPrintable(QStringLiteral("test statement failed: %1 — %2").arg(sql, q.lastError().text())),
                     __FILE__, __LINE__);
}

int TestEnv::programLockWait() const
{
    // This runs through the program's DataModule, not the admin connection, so it reports the
    // program's own session setting; it returns -1 when no row comes back.
    const DataModule::Result r = m_dm->run(QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout"), {});
    return r.rows.empty() ? -1 : r.rows.front().front().toInt();
}

QVariant TestEnv::scalar(const QString& sql, const QVariantList& values) const
{
    const QList<QVariantList> r = rows(sql, values);
    // This is the first column of the first row, or a null QVariant when there is none.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

QList<QVariantList> TestEnv::rows(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q(db());
    const bool ok = values.isEmpty() ? q.exec(sql) : (q.prepare(sql) && (bind(q, values), q.exec()));
    if (!ok)
        qFatal("test query failed: %s — %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

void TestEnv::addUser(const QString& id, const QString& password)
{
    // A false result from insertUser is reported as an existing id and ends the program.
    if (!insertUser(id, password, QStringLiteral("1111"), QString()))
        qFatal("user %s exists", qPrintable(id));
}

TfDBMasterMain* TestEnv::mainWindow()
{
    if (!m_main) {
        // The window is created lazily, shown, and given one pass of events before tests touch its
        // widgets.
        m_main = new TfDBMasterMain();
        m_main->show();
        QCoreApplication::processEvents();
    }
    return m_main;
}

bool TestEnv::login(const QString& id, const QString& password)
{
    TfDBMasterMain* w = mainWindow();
    w->ui()->edtID->setText(id);
    w->ui()->edtPW->setText(password);
    QTest::mouseClick(w->ui()->btnLogin, Qt::LeftButton);
    // The flag is read right after the click, so it reflects only what the click handling finished
    // synchronously.
    return session::DBLOGIN_OK;
}

} // namespace tarn::test
