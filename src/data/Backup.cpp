#include "data/Backup.h"

#include "data/EmbeddedServer.h"
#include "data/Schema.h"
#include "platform/Error.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace tarn::backup {

const char* const kMagic = "-- tarn-materials backup";

namespace {

const QByteArray kEndLine = QByteArrayLiteral("-- tarn-materials backup end\n");
const QByteArray kDumpCompleted = QByteArrayLiteral("\n-- Dump completed");
const QByteArray kDumpingData = QByteArrayLiteral("-- Dumping data for table `");
const QByteArray kCreateTable = QByteArrayLiteral("\nCREATE TABLE `");
// Tables every version of the schema has: a backup without them is not of this program's database.
const char* const kCoreTables[] = {"user", "Logging", "ECOUNTItem", "PBAChip", "PBAProducts", "PBABOM", "Products",
                                   "ProductBOM"};
constexpr qsizetype kChunk = 256 * 1024;

std::atomic<int> g_connections{0};

QString notOurs(const QString& path)
{
    return u"이 프로그램의 백업 파일이 아닙니다: %1\n복원하지 않았습니다. 데이터는 그대로입니다."_s.arg(path);
}

QString damaged(const QString& path)
{
    return u"백업 파일이 잘렸거나 손상되었습니다: %1\n복원하지 않았습니다. 데이터는 그대로입니다."_s.arg(path);
}

// gzip (RFC 1952) through zlib, written into a QSaveFile: the file appears under its name only once all of it
// is on disk.
class GzipWriter
{
public:
    explicit GzipWriter(const QString& path) : m_file(path), m_path(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw Error(u"백업 파일을 만들 수 없습니다: %1\n(%2)"_s.arg(path, m_file.errorString()));
        // The copy holds everything, the users' stored passwords too: for its owner's eyes only.
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Level 1: a dump is repetitive text and compresses well even so; higher levels cost seconds per
        // hundred megabytes for a few percent.
        if (deflateInit2(&m_z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Error(u"압축을 시작하지 못했습니다."_s);
        m_out.resize(kChunk);
    }
    ~GzipWriter()
    {
        deflateEnd(&m_z);
        if (!m_committed)
            m_file.cancelWriting();
    }
    void write(const char* data, qsizetype size) { pump(data, size, Z_NO_FLUSH); }
    void write(const QByteArray& b) { write(b.constData(), b.size()); }
    void finish()
    {
        pump(nullptr, 0, Z_FINISH);
        if (!m_file.commit())
            throw writeFailed();
        m_committed = true;
    }

private:
    Error writeFailed() const
    {
        return Error(u"백업 파일을 쓰지 못했습니다 (디스크가 가득 찼거나 쓸 수 없는 폴더입니다): %1\n(%2)"_s.arg(
            m_path, m_file.errorString()));
    }
    void pump(const char* data, qsizetype size, int flush)
    {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_z.avail_in = uInt(size);
        int rc = Z_OK;
        do {
            m_z.next_out = reinterpret_cast<Bytef*>(m_out.data());
            m_z.avail_out = uInt(m_out.size());
            rc = deflate(&m_z, flush);
            if (rc == Z_STREAM_ERROR)
                throw Error(u"압축하지 못했습니다."_s);
            const qsizetype have = m_out.size() - qsizetype(m_z.avail_out);
            if (have > 0 && m_file.write(m_out.constData(), have) != have)
                throw writeFailed();
        } while (m_z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }

    QSaveFile m_file;
    QString m_path;
    z_stream m_z{};
    QByteArray m_out;
    bool m_committed = false;
};

// Reads a gzip file back; every damage zlib can see (a wrong check sum or length, a stream that ends early,
// bytes after its end) is an Error naming the file as damaged.
class GzipReader
{
public:
    explicit GzipReader(const QString& path) : m_file(path), m_path(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw Error(u"백업 파일을 열 수 없습니다: %1\n(%2)"_s.arg(path, m_file.errorString()));
        m_total = m_file.size();
        const QByteArray magic = m_file.peek(2);
        if (magic.size() < 2 || uchar(magic[0]) != 0x1f || uchar(magic[1]) != 0x8b)
            throw Error(m_total == 0 ? damaged(path) : notOurs(path));
        if (inflateInit2(&m_z, 15 + 16) != Z_OK)
            throw Error(u"압축을 풀지 못했습니다."_s);
        m_in.resize(kChunk);
    }
    ~GzipReader() { inflateEnd(&m_z); }

    // The next piece of text; empty at the end of the stream.
    QByteArray read()
    {
        QByteArray out;
        out.resize(kChunk * 4);
        while (!m_end) {
            if (m_z.avail_in == 0) {
                const qint64 n = m_file.read(m_in.data(), m_in.size());
                if (n < 0)
                    throw Error(damaged(m_path));
                if (n == 0)
                    throw Error(damaged(m_path)); // the stream has not ended: truncated
                m_z.next_in = reinterpret_cast<Bytef*>(m_in.data());
                m_z.avail_in = uInt(n);
            }
            m_z.next_out = reinterpret_cast<Bytef*>(out.data());
            m_z.avail_out = uInt(out.size());
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                m_end = true;
                if (m_z.avail_in > 0 || !m_file.atEnd())
                    throw Error(damaged(m_path)); // something after the end
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                throw Error(damaged(m_path));
            }
            const qsizetype have = out.size() - qsizetype(m_z.avail_out);
            if (have > 0) {
                out.truncate(have);
                return out;
            }
        }
        return {};
    }
    qint64 compressedRead() const { return m_file.pos(); }
    qint64 compressedTotal() const { return m_total; }

private:
    QFile m_file;
    QString m_path;
    z_stream m_z{};
    QByteArray m_in;
    qint64 m_total = 0;
    bool m_end = false;
};

// Calls the caller's progress at most every 50 ms; a false answer stops the work.
class Reporter
{
public:
    explicit Reporter(const ProgressFn& fn) : m_fn(fn) { m_clock.start(); }
    void operator()(int percent, const QString& step, const QString& detail = {}, bool force = false)
    {
        if (!m_fn || (!force && m_clock.elapsed() < 50))
            return;
        m_clock.restart();
        if (!m_fn(Progress{qBound(0, percent, 100), step, detail}))
            throw Error(u"중지되었습니다. 데이터는 그대로입니다."_s);
    }

private:
    const ProgressFn& m_fn;
    QElapsedTimer m_clock;
};

// The connection options of the client programs. The password goes through the environment, never the
// command line (which every user of the machine can read).
QStringList connectionArguments(const DatabaseSettings& s)
{
    QStringList a{u"--no-defaults"_s};
    if (!s.socket.isEmpty())
        a << u"--protocol=socket"_s << u"--socket="_s + s.socket;
    else
        a << u"--protocol=tcp"_s << u"--host="_s + s.host << u"--port="_s + QString::number(s.port);
    if (!s.user.isEmpty())
        a << u"--user="_s + s.user;
    // the same TLS as the program's own connection (config.ini TlsCa)
    if (!s.tlsCa.isEmpty())
        a << u"--ssl-ca="_s + s.tlsCa;
    a << u"--default-character-set=utf8mb4"_s;
    return a;
}

void setPasswordEnvironment(QProcess& p, const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"MYSQL_PWD"_s);
    if (!password.isEmpty())
        env.insert(u"MYSQL_PWD"_s, password);
    p.setProcessEnvironment(env);
}

QString firstLines(const QByteArray& text, int lines = 6)
{
    return QString::fromUtf8(text).trimmed().split(u'\n').mid(0, lines).join(u'\n');
}

// A connection of its own to the server, outside the data module's (whose transaction state it must not touch).
class ServerConnection
{
public:
    explicit ServerConnection(const DatabaseSettings& s)
        : m_name(u"tarn-backup-%1"_s.arg(g_connections.fetch_add(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QMYSQL"_s, m_name);
        if (!s.socket.isEmpty()) {
            db.setHostName(u"localhost"_s);
            db.setConnectOptions(u"UNIX_SOCKET=%1;MYSQL_OPT_CONNECT_TIMEOUT=%2"_s.arg(s.socket).arg(s.connectTimeoutSeconds));
        } else {
            db.setHostName(s.host);
            db.setPort(s.port);
            QString options = u"MYSQL_OPT_CONNECT_TIMEOUT=%1"_s.arg(s.connectTimeoutSeconds);
            if (!s.tlsCa.isEmpty() && !s.tlsCa.contains(u';'))
                options += u";SSL_CA="_s + s.tlsCa;
            db.setConnectOptions(options);
        }
        db.setUserName(s.user);
        db.setPassword(s.password);
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw Error(u"데이터베이스에 연결하지 못했습니다.\n%1"_s.arg(text));
        }
        exec(u"SET NAMES utf8mb4"_s);
    }
    ~ServerConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}, const QString& failure = {})
    {
        QSqlQuery q(db());
        bool ok;
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            ok = ok && q.exec();
        }
        if (!ok)
            throw Error((failure.isEmpty() ? u"데이터베이스 명령이 실패했습니다."_s : failure) + u"\n"_s +
                            q.lastError().text(),
                        q.lastError().nativeErrorCode().toInt(), q.lastError().databaseText());
        return q;
    }
    QStringList baseTables(const QString& schemaName)
    {
        QSqlQuery q = exec(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                           "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"_s,
                           {schemaName});
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private:
    QString m_name;
};

QString quotedTable(const QString& name)
{
    QString n = name;
    return u'`' + n.replace(u'`', u"``"_s) + u'`';
}

// Runs a client program to its end, feeding its input from `feed` (null: no input) and reading its output
// into `sink`; reports through `tick`. Returns the exit code; `errors` gets its error output.
struct ChildRun
{
    std::function<QByteArray()> feed;               // next input piece; empty when all is given
    std::function<void(const QByteArray&)> sink;    // standard output
    std::function<void()> tick;
};

int runChild(const QString& program, const QStringList& args, const QString& password, const ChildRun& run,
             QByteArray& errors)
{
    QProcess p;
    setPasswordEnvironment(p, password);
    p.start(program, args, run.feed ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!p.waitForStarted(30000))
        throw Error(u"%1을(를) 시작하지 못했습니다.\n%2"_s.arg(program, p.errorString()));
    auto stopChild = qScopeGuard([&p] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    });
    if (!run.feed)
        p.closeWriteChannel();
    bool inputDone = !run.feed;
    while (true) {
        // Keep a few megabytes queued: the child reads while the next piece is decompressed.
        while (!inputDone && p.bytesToWrite() < 4 * 1024 * 1024 && p.state() == QProcess::Running) {
            const QByteArray piece = run.feed();
            if (piece.isEmpty()) {
                inputDone = true;
                p.closeWriteChannel();
            } else {
                p.write(piece);
            }
        }
        // (both waits also read the child's output, so it never blocks on a full pipe)
        if (!inputDone)
            p.waitForBytesWritten(100);
        else
            p.waitForReadyRead(100);
        const QByteArray out = p.readAllStandardOutput();
        if (!out.isEmpty() && run.sink)
            run.sink(out);
        errors += p.readAllStandardError();
        if (run.tick)
            run.tick();
        if (p.state() == QProcess::NotRunning)
            break;
    }
    const QByteArray out = p.readAllStandardOutput();
    if (!out.isEmpty() && run.sink)
        run.sink(out);
    errors += p.readAllStandardError();
    stopChild.dismiss();
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

QString requireProgram(const QString& name)
{
    const QString p = EmbeddedServer::findProgram(name);
    if (p.isEmpty())
        throw Error(u"MariaDB 클라이언트 프로그램(%1)이 설치되어 있지 않습니다."_s.arg(name));
    return p;
}

} // namespace

QString dumpProgram()
{
    const QString p = EmbeddedServer::findProgram(u"mariadb-dump"_s);
    return p.isEmpty() ? EmbeddedServer::findProgram(u"mysqldump"_s) : p;
}

QString clientProgram()
{
    const QString p = EmbeddedServer::findProgram(u"mariadb"_s);
    return p.isEmpty() ? EmbeddedServer::findProgram(u"mysql"_s) : p;
}

// ---------------------------------------------------------------------------------------------------------------
// Backup

FileInfo writeBackup(const DatabaseSettings& settings, const QString& path, const ProgressFn& progress)
{
    Reporter report(progress);
    const QString dump = dumpProgram().isEmpty() ? requireProgram(u"mariadb-dump"_s) : dumpProgram();
    schema::quotedName(settings.schema); // a plain name, or refused before anything runs

    // The tables and their sizes, for the progress.
    QHash<QString, qint64> sizes;
    qint64 totalSize = 0;
    {
        ServerConnection c(settings);
        QSqlQuery q = c.exec(u"SELECT TABLE_NAME, COALESCE(DATA_LENGTH, 0) + 16384 FROM information_schema.TABLES "
                             "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'"_s,
                             {settings.schema});
        while (q.next()) {
            sizes.insert(q.value(0).toString(), q.value(1).toLongLong());
            totalSize += q.value(1).toLongLong();
        }
        if (sizes.isEmpty())
            throw Error(u"백업할 데이터베이스 '%1'에 테이블이 없습니다."_s.arg(settings.schema));
    }

    FileInfo info;
    info.format = kFormat;
    info.schemaVersion = schema::kVersion;
    info.schema = settings.schema;
    info.created = QDateTime::currentDateTime();

    GzipWriter out(path);
    const QByteArray header = QByteArray(kMagic) + "\n" + "-- format: " + QByteArray::number(kFormat) + "\n" +
                              "-- schema-version: " + QByteArray::number(schema::kVersion) + "\n" +
                              "-- schema: " + settings.schema.toUtf8() + "\n" + "-- created: " +
                              info.created.toString(Qt::ISODate).toUtf8() + "\n";
    out.write(header);
    info.sqlBytes = header.size();

    QStringList args = connectionArguments(settings);
    // One snapshot of every table without locking them: clients keep reading and writing, and a transaction
    // still open elsewhere (an import) is in the copy with all of its rows or none.
    args << u"--single-transaction"_s << u"--skip-lock-tables"_s << u"--quick"_s << u"--hex-blob"_s
         << u"--no-tablespaces"_s << u"--skip-triggers"_s << u"--no-autocommit"_s << u"--skip-dump-date"_s
         << settings.schema;

    qint64 doneSize = 0;
    QString current;
    QByteArray tail; // the last bytes seen, to find markers split across pieces
    report(0, u"백업"_s, {}, true);
    ChildRun run;
    run.sink = [&](const QByteArray& piece) {
        out.write(piece);
        info.sqlBytes += piece.size();
        const QByteArray scan = tail + piece;
        qsizetype at = 0;
        while ((at = scan.indexOf(kDumpingData, at)) >= 0) {
            const qsizetype start = at + kDumpingData.size();
            const qsizetype end = scan.indexOf('`', start);
            if (end < 0)
                break;
            const QString table = QString::fromUtf8(scan.mid(start, end - start));
            if (table != current) {
                if (!current.isEmpty())
                    doneSize += sizes.value(current);
                current = table;
            }
            at = end;
        }
        tail = scan.right(200);
    };
    run.tick = [&] {
        const qint64 shown = doneSize + (current.isEmpty() ? 0 : sizes.value(current) / 2);
        report(int(99 * shown / qMax<qint64>(1, totalSize)), u"백업"_s,
               current.isEmpty() ? QString() : current + u" ("_s + QString::number(info.sqlBytes / (1024 * 1024)) + u" MB)"_s);
    };
    QByteArray errors;
    const int code = runChild(dump, args, settings.password, run, errors);
    if (code != 0)
        throw Error(u"백업하지 못했습니다 (mariadb-dump 종료 코드 %1).\n%2"_s.arg(code).arg(firstLines(errors)));
    if (!(tail.contains(kDumpCompleted.mid(1))))
        throw Error(u"백업하지 못했습니다: 덤프가 끝까지 쓰이지 않았습니다.\n%1"_s.arg(firstLines(errors)));
    out.write(kEndLine);
    info.sqlBytes += kEndLine.size();
    report(99, u"백업"_s, u"파일 저장"_s, true);
    out.finish();
    return info;
}

// ---------------------------------------------------------------------------------------------------------------
// Checking a file

namespace {

// A backup file's text, checked as it is read: nothing is handed on before the header has been found good, and
// the end of the text is only reported once the whole file has read back (gzip's check sums, the dump's
// completion line, our end line, the program's tables). Every fault is an Error in Korean.
class CheckedText
{
public:
    explicit CheckedText(const QString& path) : m_in(path), m_path(path) {}

    // The next piece of text; empty at the end, once every check has passed.
    QByteArray next()
    {
        while (true) {
            QByteArray piece = m_in.read();
            if (piece.isEmpty()) {
                finish();
                return {};
            }
            m_info.sqlBytes += piece.size();
            scanTables(piece);
            m_tail = (m_tail + piece).right(4096);
            if (m_headerDone)
                return piece;
            m_head += piece;
            checkHeader();
            if (m_headerDone)
                return std::exchange(m_head, {});
        }
    }
    const FileInfo& info() const { return m_info; }
    qint64 compressedRead() const { return m_in.compressedRead(); }
    qint64 compressedTotal() const { return m_in.compressedTotal(); }

private:
    void checkHeader()
    {
        if (!m_head.startsWith(QByteArray(kMagic) + "\n")) {
            if (m_head.size() >= qsizetype(qstrlen(kMagic)) + 1 || !QByteArray(kMagic).startsWith(m_head))
                throw Error(notOurs(m_path));
            return;
        }
        // "-- key: value" lines up to the first line that is not one
        const QList<QByteArray> lines = m_head.left(4096).split('\n');
        bool complete = false;
        for (int i = 1; i < lines.size() - 1; ++i) {
            const QByteArray& l = lines[i];
            if (!l.startsWith("-- ") || !l.contains(": ")) {
                complete = true;
                break;
            }
            const qsizetype colon = l.indexOf(": ");
            const QByteArray key = l.mid(3, colon - 3);
            const QString value = QString::fromUtf8(l.mid(colon + 2));
            if (key == "format")
                m_info.format = value.toInt();
            else if (key == "schema-version")
                m_info.schemaVersion = value.toInt();
            else if (key == "schema")
                m_info.schema = value;
            else if (key == "created")
                m_info.created = QDateTime::fromString(value, Qt::ISODate);
        }
        if (!complete && m_head.size() <= 4096)
            return;
        if (m_info.format <= 0 || m_info.schemaVersion <= 0)
            throw Error(notOurs(m_path));
        if (m_info.format > kFormat || m_info.schemaVersion > schema::kVersion)
            throw Error(u"이 프로그램보다 새 버전의 프로그램이 만든 백업입니다 (데이터 구조 %1, 이 프로그램은 %2): %3\n"
                        "프로그램을 업데이트한 뒤 복원하세요. 데이터는 그대로입니다."_s.arg(m_info.schemaVersion)
                            .arg(schema::kVersion)
                            .arg(m_path));
        m_headerDone = true;
    }

    // the tables the file creates (a name may straddle two pieces)
    void scanTables(const QByteArray& piece)
    {
        const QByteArray scan = m_tail.right(200) + piece;
        for (qsizetype at = 0; (at = scan.indexOf(kCreateTable, at)) >= 0;) {
            const qsizetype start = at + kCreateTable.size();
            const qsizetype end = scan.indexOf('`', start);
            if (end < 0)
                break;
            m_tables.insert(QString::fromUtf8(scan.mid(start, end - start)));
            at = end;
        }
    }

    void finish()
    {
        if (!m_headerDone)
            throw Error(m_info.sqlBytes == 0 ? damaged(m_path) : notOurs(m_path));
        // The dump's own last line, then ours: anything else means the writing stopped early.
        if (!m_tail.endsWith(kEndLine) || !m_tail.contains(kDumpCompleted))
            throw Error(damaged(m_path));
        // A copy of some other database, made with this program's --backup pointed at it, would replace ours.
        for (const char* core : kCoreTables)
            if (!m_tables.contains(QLatin1String(core)))
                throw Error(u"이 프로그램의 데이터베이스 백업이 아닙니다 (테이블 %1 없음): %2\n복원하지 않았습니다. "
                            "데이터는 그대로입니다."_s.arg(QLatin1String(core), m_path));
    }

    GzipReader m_in;
    QString m_path;
    FileInfo m_info;
    QByteArray m_head;
    QByteArray m_tail;
    QSet<QString> m_tables;
    bool m_headerDone = false;
};

} // namespace

FileInfo inspect(const QString& path, const ProgressFn& progress)
{
    Reporter report(progress);
    CheckedText text(path);
    while (!text.next().isEmpty())
        report(int(100 * text.compressedRead() / qMax<qint64>(1, text.compressedTotal())), u"백업 파일 확인"_s);
    return text.info();
}

// ---------------------------------------------------------------------------------------------------------------
// Restore

namespace {

// An account that may do nothing but fill the scratch schema, for loading a file that could have been edited
// by anyone: whatever statements it holds, the server refuses them outside that schema. Made only where the
// program's own account may create accounts (the embedded server's root); otherwise the program's account loads.
class LoaderAccount
{
public:
    LoaderAccount(ServerConnection& c, const DatabaseSettings& settings, const QString& scratch) : m_c(c)
    {
        if (settings.socket.isEmpty())
            return;
        const QString name = u"tarn_restore_%1"_s.arg(QRandomGenerator::system()->bounded(1000000, 9999999));
        QByteArray secret(18, Qt::Uninitialized);
        for (char& ch : secret)
            ch = char(QRandomGenerator::system()->bounded(256));
        const QString password = QString::fromLatin1(secret.toHex());
        try {
            c.exec(u"CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'"_s.arg(name, password));
        } catch (const Error&) {
            return; // not allowed: the program's account loads
        }
        m_name = name;
        try {
            // "_" is a wildcard in a grant's database name
            QString pattern = schema::quotedName(scratch);
            pattern.replace(u'_', u"\\_"_s);
            c.exec(u"GRANT ALL PRIVILEGES ON %1.* TO '%2'@'localhost'"_s.arg(pattern, name));
        } catch (const Error&) {
            drop();
            return;
        }
        m_settings = settings;
        m_settings.user = name;
        m_settings.password = password;
    }
    ~LoaderAccount() { drop(); }
    // The account to load with.
    const DatabaseSettings& settings(const DatabaseSettings& fallback) const
    {
        return m_name.isEmpty() ? fallback : m_settings;
    }

private:
    void drop()
    {
        if (m_name.isEmpty())
            return;
        try {
            m_c.exec(u"DROP USER IF EXISTS '%1'@'localhost'"_s.arg(m_name));
        } catch (const Error&) {
        }
        m_name.clear();
    }
    ServerConnection& m_c;
    QString m_name;
    DatabaseSettings m_settings;
};

} // namespace

FileInfo restore(const DatabaseSettings& settings, const QString& path, const RestoreOptions& options,
                 const ProgressFn& progress)
{
    Reporter report(progress);
    const QString client = clientProgram().isEmpty() ? requireProgram(u"mariadb"_s) : clientProgram();
    const QString target = settings.schema;
    const QString quotedTarget = schema::quotedName(target);
    if (target.size() > 55)
        throw Error(u"데이터베이스 이름이 너무 깁니다: %1"_s.arg(target));
    const QString scratch = target + u"__restore"_s;
    const QString quotedScratch = schema::quotedName(scratch);

    // The file is checked as it is loaded into a scratch schema beside the real one, which stays untouched
    // until the whole file has read back and loaded: its header before anything runs, its end before the swap.
    CheckedText text(path);
    QByteArray first = text.next();

    ServerConnection c(settings);
    // One restore of a schema at a time.
    const QString lockName = u"tarn-restore:"_s + target;
    {
        QSqlQuery q = c.exec(u"SELECT GET_LOCK(?, 0)"_s, {lockName});
        if (!q.next() || q.value(0).toInt() != 1)
            throw Error(u"다른 곳에서 같은 데이터베이스를 복원하고 있습니다. 끝난 뒤 다시 하세요."_s);
    }
    auto releaseLock = qScopeGuard([&] {
        try {
            c.exec(u"SELECT RELEASE_LOCK(?)"_s, {lockName});
        } catch (const Error&) {
        }
    });
    c.exec(u"CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"_s.arg(quotedTarget),
           {}, u"복원할 데이터베이스를 만들지 못했습니다."_s);

    c.exec(u"DROP DATABASE IF EXISTS %1"_s.arg(quotedScratch), {}, u"복원용 임시 데이터베이스를 지우지 못했습니다."_s);
    c.exec(u"CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"_s.arg(quotedScratch), {},
           u"복원용 임시 데이터베이스(%1)를 만들지 못했습니다. 데이터베이스 계정에 이 이름의 권한이 필요합니다."_s.arg(scratch));
    auto dropScratch = qScopeGuard([&] {
        try {
            c.exec(u"DROP DATABASE IF EXISTS %1"_s.arg(quotedScratch));
        } catch (const Error&) {
        }
    });
    {
        LoaderAccount loader(c, settings, scratch);
        const DatabaseSettings& load = loader.settings(settings);
        QStringList args = connectionArguments(load);
        // --sandbox: the client's own commands that reach the file system or run programs are refused.
        args << u"--batch"_s << u"--sandbox"_s << u"--database="_s + scratch;

        ChildRun run;
        run.feed = [&]() { return first.isEmpty() ? text.next() : std::exchange(first, {}); };
        run.tick = [&] {
            report(int(70 * text.compressedRead() / qMax<qint64>(1, text.compressedTotal())), u"복원"_s,
                   QString::number(text.info().sqlBytes / (1024 * 1024)) + u" MB"_s);
        };
        QByteArray errors;
        const int code = runChild(client, args, load.password, run, errors);
        if (code != 0) {
            // A damaged file is said to be damaged, not merely that its statements failed.
            while (!text.next().isEmpty())
                ;
            throw Error(u"백업을 불러오지 못했습니다 (mariadb 종료 코드 %1). 데이터는 그대로입니다.\n%2"_s.arg(code).arg(
                firstLines(errors)));
        }
    }
    const FileInfo info = text.info();

    // A copy of what is about to be replaced, as it is now.
    if (!options.safetyCopy.isEmpty() && !c.baseTables(target).isEmpty()) {
        writeBackup(settings, options.safetyCopy, [&](const Progress& p) {
            report(70 + p.percent * 25 / 100, u"현재 데이터 보관"_s, p.detail);
            return true;
        });
    }

    // Tables the backup predates, empty, so the swapped-in schema is complete.
    report(95, u"복원"_s, u"테이블 확인"_s, true);
    c.exec(u"USE %1"_s.arg(quotedScratch));
    {
        QSqlDatabase db = c.db();
        schema::apply(db);
    }
    c.exec(u"USE %1"_s.arg(quotedTarget));

    // The swap: one RENAME TABLE moves every table or none.
    const QStringList restored = c.baseTables(scratch);
    const QStringList current = c.baseTables(target);
    QStringList renames;
    for (const QString& t : current)
        renames << quotedTarget + u'.' + quotedTable(t) + u" TO "_s + quotedScratch + u'.' + quotedTable(t + u"__old"_s);
    for (const QString& t : restored)
        renames << quotedScratch + u'.' + quotedTable(t) + u" TO "_s + quotedTarget + u'.' + quotedTable(t);
    report(97, u"복원"_s, u"교체"_s, true);
    c.exec(u"SET SESSION lock_wait_timeout = %1"_s.arg(qMax(1, options.lockWaitSeconds)));
    c.exec(u"RENAME TABLE "_s + renames.join(u", "_s), {},
           u"다른 사용자가 작업 중이라 테이블을 바꾸지 못했습니다. 데이터는 그대로입니다. 잠시 뒤 다시 하세요."_s);
    // The tables replaced go with the scratch schema (the copy above keeps them).
    return info;
}

} // namespace tarn::backup
