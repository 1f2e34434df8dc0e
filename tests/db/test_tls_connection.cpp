// A shared server reached over TLS: with the CA certificate of config.ini the link is encrypted, and a server whose
// certificate another CA signed is refused. A server of its own (TCP on loopback, certificates made here).
#include "data/DataModule.h"
#include "data/EmbeddedServer.h"
#include "platform/Error.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

using namespace tarn;

namespace {

// Runs program in dir and reports success only if it finished within 120 s, exited normally and
// returned code 0. The two output channels are merged, so output, when asked for, holds stdout and
// stderr together, such as the install log that initTestCase prints on failure.
bool run(const QString& program, const QStringList& args, const QString& dir, QString* output = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return ok;
}

// Listening on port 0 makes the OS pick an unused loopback port. The probe closes when it goes out
// of scope, so the port is free again for mariadbd to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A CA and a certificate it signs for 127.0.0.1, in dir: <name>-ca.pem, <name>-cert.pem, <name>-key.pem.
bool makeCertificates(const QString& dir, const QString& name)
{
    const QString ca = name + "-ca";
    return run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + ca,
                           "-keyout", ca + "-key.pem", "-out", ca + ".pem"}, dir) &&
           run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                           name + "-key.pem", "-out", name + ".csr"}, dir) &&
           run("openssl", {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + "-key.pem",
                           "-CAcreateserial", "-days", "2", "-out", name + "-cert.pem"}, dir);
}

} // namespace

// One mariadbd serves every data row. It is started in initTestCase and stopped in
// cleanupTestCase, and all its files live in m_dir, which is removed with the object.
class TestTlsConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The server process. Root reaches it over the Unix socket, and the account under test reaches
    // it over TCP on m_port.
    QProcess m_server;
    quint16 m_port = 0;

    QString socket() const { return m_dir.filePath("s.sock"); }

private slots:
    void initTestCase()
    {
        // Short paths: the socket's path is limited.
        QVERIFY(m_dir.isValid());
        // Two independent CAs. The server presents the certificate signed by server-ca, and
        // other-ca signed nothing the server shows, so a client that trusts only other-ca must
        // fail verification.
        QVERIFY(makeCertificates(m_dir.path(), "server"));
        QVERIFY(makeCertificates(m_dir.path(), "other"));
        const QString installDb = EmbeddedServer::findProgram("mariadb-install-db");
        const QString mariadbd = EmbeddedServer::findProgram("mariadbd");
        QVERIFY(!installDb.isEmpty() && !mariadbd.isEmpty());
        // mariadbd refuses to run as root without --user=root, so the option is added only when
        // the test itself runs as root.
        const QStringList user = ::geteuid() == 0 ? QStringList{"--user=root"} : QStringList{};
        QString log;
        // --no-defaults keeps any option file on the machine out of the setup. The normal method
        // gives root an ordinary account with no password instead of socket authentication, so the
        // QMYSQL root login below works whatever the OS user is.
        QVERIFY2(run(installDb, QStringList{"--no-defaults"} + user +
                                    QStringList{"--datadir=" + m_dir.filePath("data"),
                                                "--auth-root-authentication-method=normal", "--skip-test-db",
                                                "--skip-name-resolve"},
                     m_dir.path(), &log),
                 qPrintable(log));
        m_port = freePort();
        m_server.start(mariadbd, QStringList{"--no-defaults", "--datadir=" + m_dir.filePath("data"),
                                             "--socket=" + socket(), "--port=" + QString::number(m_port),
                                             "--bind-address=127.0.0.1", "--skip-name-resolve", "--skip-log-bin",
                                             "--pid-file=" + m_dir.filePath("p.pid"),
                                             "--log-error=" + m_dir.filePath("error.log"),
                                             "--ssl-ca=" + m_dir.filePath("server-ca.pem"),
                                             "--ssl-cert=" + m_dir.filePath("server-cert.pem"),
                                             "--ssl-key=" + m_dir.filePath("server-key.pem"),
                                             "--innodb-buffer-pool-size=32M"} +
                                 user);
        // The server gives no ready signal here, so the loop tries to log in as root every 200 ms
        // for up to 120 s.
        QDeadlineTimer deadline(120000);
        bool up = false;
        while (!up && !deadline.hasExpired()) {
            QThread::msleep(200);
            // A fresh named connection is made on each try. Host "localhost" together with
            // UNIX_SOCKET makes the driver use the socket, so root needs no TLS.
            QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "tls-root");
            db.setHostName("localhost");
            db.setUserName("root");
            db.setConnectOptions("UNIX_SOCKET=" + socket());
            if (db.open()) {
                up = true;
                QSqlQuery q(db);
                QVERIFY(q.exec("CREATE DATABASE tarn"));
                // REQUIRE SSL makes the server reject this account on any link without TLS. The
                // "no CA" row depends on this.
                QVERIFY(q.exec("CREATE USER 'remote'@'127.0.0.1' IDENTIFIED BY 'Remote-9pw' REQUIRE SSL"));
                QVERIFY(q.exec("GRANT ALL ON tarn.* TO 'remote'@'127.0.0.1'"));
                db.close();
            }
            // The handle has to be released before removeDatabase. Otherwise Qt reports the
            // connection as still in use and does not remove it.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("tls-root");
        }
        QVERIFY2(up, "the TLS test server did not start");
    }

    void cleanupTestCase()
    {
        // terminate sends SIGTERM so mariadbd can shut down in order. The wait is bounded at 30 s.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(30000);
        }
    }

    // Each row gives a CA file name relative to m_dir, empty for none, and whether the connection
    // must succeed.
    void caCertificateDecides_data()
    {
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("connects");
        QTest::newRow("the server's CA") << "server-ca.pem" << true;
        QTest::newRow("no CA: no TLS, and the account requires it") << "" << false;
        QTest::newRow("another CA") << "other-ca.pem" << false;
        // A semicolon in the path would start a new entry if the path were spliced unescaped into
        // the driver's semicolon-separated connect options. The row expects the connection to fail
        // instead.
        QTest::newRow("a path that would add options") << "x.pem;CLIENT_COMPRESS" << false;
    }

    void caCertificateDecides()
    {
        QFETCH(QString, ca);
        QFETCH(bool, connects);
        DatabaseSettings s;
        s.host = "127.0.0.1";
        s.port = m_port;
        s.schema = "tarn";
        s.user = "remote";
        s.password = "Remote-9pw";
        // An empty name leaves tlsCa empty rather than pointing it at the directory, so DataModule
        // gets no CA at all.
        s.tlsCa = ca.isEmpty() ? QString() : m_dir.filePath(ca);
        DataModule dm(s);
        // For refused rows, ensureOpen must throw tarn::Error and leave the module unconnected
        // rather than half-open.
        if (!connects) {
            QVERIFY_THROWS_EXCEPTION(Error, dm.ensureOpen());
            QVERIFY(!dm.isConnected());
            return;
        }
        // run opens the link itself. Ssl_cipher has a value only on a TLS session, so one row with
        // a non-empty second column (the value) shows the link is encrypted.
        const DataModule::Result r = dm.run("SHOW SESSION STATUS LIKE 'Ssl_cipher'", {});
        QCOMPARE(r.rows.size(), size_t(1));
        QVERIFY2(!r.rows[0][1].toString().isEmpty(), "the link is not encrypted");
    }
};

QTEST_GUILESS_MAIN(TestTlsConnection)
#include "test_tls_connection.moc"
