/*
 * Wraps one named Qt MySQL connection per module. ensureOpen connects lazily using settings a hook
 * may adjust, turns off multiple statements per call and sets the session mode. run reads a whole
 * result and caches prepared statements for parameterised text, while openCursor leaves a result
 * with the driver so StoredRows can stream it. Transactions nest through a depth counter: only the
 * outermost begin, commit and rollback reach the server, and an inner failure, a lock conflict or
 * a lost link makes the outer level roll back. Commit participants run just before the commit and
 * hear of every rollback.
 */
#include "data/DataModule.h"

#include "data/SaveConflicts.h"
#include "data/Session.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <atomic>
#include <limits>

#include <mysql.h>
#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace tarn {

namespace {
// The main module constructed most recently; the read-only constructor never sets it, and the
// destructor clears it.
DataModule* g_instance = nullptr;
// Gives every connection a distinct name, main or read-only, even when modules are made on
// different threads.
std::atomic<int> g_counter{0};

// The session every statement of the program relies on: strict mode (bad values are errors, not silent zeros)
// without the full group-by rule that some statements do not follow.
const char* const kSessionSetup = "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
                                  "NO_ENGINE_SUBSTITUTION'";

// Small integer types come back as int so callers meet one type. A null value stays null, as a
// null int, and every other type passes through unchanged.
QVariant normalise(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short: return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
    case QMetaType::UChar:
    case QMetaType::UShort: return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
    default: return v;
    }
}

// Returns null unless the driver's handle holds the client library's connection pointer; the two
// type names cover the two spellings of that pointer type.
MYSQL* nativeHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

// Bools are bound as the integers 1 and 0. An invalid QVariant is bound as a null string so that
// the driver still gets a type.
QVariant bindable(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toBool() ? 1 : 0);
    if (!v.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return v;
}
} // namespace

const QString kNoReadOnlyAccount = QStringLiteral(
    "SQLOpen에 쓸 읽기 전용 데이터베이스 계정이 설정되지 않았습니다.\n"
    "관리자가 config.ini의 [Database] ReadOnlyUser, ReadOnlyPassword에 조회만 할 수 있는 계정을 넣어야 합니다.");

// The read-only companion takes its connection name from the same counter as the main module but
// is not registered as the instance. Its timer is never connected or started.
DataModule::DataModule(DatabaseSettings settings, DataModule* owner, ReadOnlyTag)
    : QObject(owner), m_settings(std::move(settings)),
      m_connectionName(QStringLiteral("FDCon-ro-%1").arg(g_counter.fetch_add(1))), m_isReadOnly(true)
{
    setObjectName(QStringLiteral("DMReadOnly"));
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    FDQCombo = new Query(this, this);
    fdqBOM = new Query(this, this);
    FDQuery2 = new Query(this, this);
    fdqSearch = new Query(this, this);
    // Not watched: the session's login flag follows the program's own connection only.
    tmrDBState = new QTimer(this);
}

// Replaces any earlier companion. The new one is this module's QObject child, so it also goes when
// this module does.
void DataModule::setReadOnlyAccess(const DatabaseSettings& settings, std::function<void(DatabaseSettings&)> beforeConnect)
{
    delete m_readOnly;
    m_readOnly = new DataModule(settings, this, ReadOnlyTag{});
    m_readOnly->setBeforeConnect(std::move(beforeConnect));
}

DataModule* DataModule::readOnlyModule() const
{
    // Statements needing the read-only account fail with an instruction for the administrator
    // instead of falling back to the main account.
    if (!m_readOnly)
        throw Error(kNoReadOnlyAccount);
    return m_readOnly;
}

// Inside an open transaction the work simply joins it. Otherwise the work is wrapped in a
// server-side read-only transaction that m_txDepth does not count. If the rollback after a failure
// itself fails, the link is closed so the session's transaction state is not reused, and the
// original exception is rethrown.
void DataModule::runReadOnly(const std::function<void()>& work)
{
    if (m_txDepth > 0) {
        work();
        return;
    }
    run(QStringLiteral("START TRANSACTION READ ONLY"), {});
    try {
        work();
    } catch (...) {
        if (isConnected()) {
            try {
                run(QStringLiteral("ROLLBACK"), {});
            } catch (const Error&) {
                closeConnection();
            }
        }
        throw;
    }
    run(QStringLiteral("COMMIT"), {});
}

DataModule::DataModule(DatabaseSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_connectionName(QStringLiteral("FDCon-%1").arg(g_counter.fetch_add(1)))
{
    setObjectName(QStringLiteral("DM"));
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);

    FDQCombo = new Query(this, this);
    FDQCombo->setObjectName(QStringLiteral("FDQCombo"));
    fdqBOM = new Query(this, this);
    fdqBOM->setObjectName(QStringLiteral("fdqBOM"));
    FDQuery2 = new Query(this, this);
    FDQuery2->setObjectName(QStringLiteral("FDQuery2"));
    FDQuery2->setSql(QStringLiteral("Select * from PBAChip"));
    fdqSearch = new Query(this, this);
    fdqSearch->setObjectName(QStringLiteral("fdqSearch"));
    fdqSearch->setSql(QStringLiteral("Select * from ECOUNTItem Where =:P1"));

    tmrDBState = new QTimer(this);
    tmrDBState->setObjectName(QStringLiteral("tmrDBState"));
    // Checks the link twice a second for a server hang-up (see tmrDBStateTimer).
    tmrDBState->setInterval(500);
    connect(tmrDBState, &QTimer::timeout, this, &DataModule::tmrDBStateTimer);
    tmrDBState->start();

    // The last main module constructed becomes the one instance() returns.
    g_instance = this;
}

// Rows of a result still in the driver's hands (the client library stored them when the statement ran), turned
// into values only when read. Forward only: each row is converted once.
class DataModule::StoredRows : public Query::RowSource
{
public:
    StoredRows(DataModule* dm, std::unique_ptr<QSqlQuery> q) : m_dm(dm), m_q(std::move(q))
    {
        m_fields = m_q->record().count();
        // Registered so that closing the connection can detach every live cursor before the result
        // is freed.
        m_dm->m_cursors.push_back(this);
    }
    ~StoredRows() override
    {
        if (m_dm)
            std::erase(m_dm->m_cursors, this);
    }
    // Gives -1 when the driver cannot count its result and 0 once the cursor is detached.
    int size() const { return m_q ? m_q->size() : 0; }
    // The connection is going: the rows not read are lost with it.
    void detach()
    {
        m_q.reset();
        m_dm = nullptr;
    }
    int fetch(std::vector<std::vector<QVariant>>& into, int max) override
    {
        return pass([&](const std::vector<QVariant>& row) { into.push_back(row); }, max);
    }
    // One row buffer is reused for every row, so take sees the same vector each time and must copy
    // it to keep it, as fetch does. Reading stops after max rows or at the end of the result.
    int pass(const std::function<void(const std::vector<QVariant>&)>& take, int max) override
    {
        int n = 0;
        std::vector<QVariant> row(static_cast<size_t>(m_fields));
        while (m_q && n < max && m_q->next()) {
            for (int i = 0; i < m_fields; ++i)
                row[size_t(i)] = normalise(m_q->value(i));
            take(row);
            ++n;
        }
        // Fewer rows than max means the result ran out or failed. The query is freed either way, a
        // driver error is thrown, and later calls return 0.
        if (m_q && n < max) {
            const QSqlError e = m_q->lastError();
            m_q.reset();   // frees the result
            if (e.isValid() && e.type() != QSqlError::NoError)
                throw Error(e.text(), e.nativeErrorCode().toInt());
        }
        return n;
    }

private:
    DataModule* m_dm;
    std::unique_ptr<QSqlQuery> m_q;
    int m_fields = 0;
};

DataModule::~DataModule()
{
    // Deferred work is flushed only when no transaction is open, because a flush inside one would
    // belong to work that never committed.
    if (m_deferred && m_txDepth == 0) {
        try {
            m_deferred->flush();
        } catch (const Error&) {
            // Log rows whose keys did not make it are indexed by the next start's fill.
        }
    }
    if (g_instance == this)
        g_instance = nullptr;
    // Cursors still held elsewhere are cut loose, so they neither touch this module nor read from
    // a closed connection later.
    for (StoredRows* c : std::vector<StoredRows*>(m_cursors))
        c->detach();
    m_cursors.clear();
    m_prepared.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

DataModule* DataModule::instance() { return g_instance; }

void DataModule::setSettings(const DatabaseSettings& settings)
{
    // Closing first makes the next statement reconnect with the new settings.
    closeConnection();
    m_settings = settings;
}

// Passing false means looking up the connection never opens it.
QSqlDatabase DataModule::FDCon() const { return QSqlDatabase::database(m_connectionName, false); }

bool DataModule::isConnected() const { return FDCon().isOpen(); }

void DataModule::ensureOpen()
{
    QSqlDatabase db = FDCon();
    if (db.isOpen())
        return;
    if (m_txDepth > 0) {
        // A new connection would run the rest outside the transaction the server has already dropped.
        m_txRollbackOnly = true;
        throw Error(connectionLostMessage(), 2013);
    }
    // The hook works on a copy, so what it fills in for one connection never changes the stored
    // settings.
    DatabaseSettings s = m_settings;
    if (m_beforeConnect)
        m_beforeConnect(s);
    QStringList options;
    options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(s.connectTimeoutSeconds);
    // A socket wins over host and port; "localhost" makes the client library use the socket.
    if (!s.socket.isEmpty()) {
        options << QStringLiteral("UNIX_SOCKET=%1").arg(s.socket);
        db.setHostName(QStringLiteral("localhost"));
    } else {
        db.setHostName(s.host);
        db.setPort(s.port);
    }
    if (!s.tlsCa.isEmpty()) {
        // The options are one ";"-separated text: a path holding one would change what the others say.
        if (s.tlsCa.contains(QLatin1Char(';')))
            throw Error(QStringLiteral("CA 인증서 경로에 ';'를 쓸 수 없습니다: %1").arg(s.tlsCa));
        options << QStringLiteral("SSL_CA=%1").arg(s.tlsCa);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    db.setDatabaseName(s.schema);
    db.setUserName(s.user);
    db.setPassword(s.password);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db.close();
        // The read-only module's message names the account that failed.
        if (m_isReadOnly)
            throw Error(QStringLiteral("SQLOpen의 읽기 전용 계정(%1)으로 데이터베이스에 연결하지 못했습니다.\n%2")
                            .arg(s.user, e.text()),
                        e.nativeErrorCode().toInt(), e.text());
        throw Error(QStringLiteral("데이터베이스에 연결하지 못했습니다.\n%1").arg(e.text()), e.nativeErrorCode().toInt(), e.text());
    }
    // One statement per call: the client library asks for several at once by default, which would let text
    // after a ";" run as a statement of its own.
    MYSQL* mysql = nativeHandle(db);
    if (!mysql || mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0) {
        const QString why = mysql ? QString::fromUtf8(mysql_error(mysql)) : QStringLiteral("no client handle");
        db.close();
        throw Error(QStringLiteral("데이터베이스에 연결하지 못했습니다.\n%1").arg(why));
    }
    QStringList setupStatements{QString::fromLatin1(kSessionSetup)};
    // The companion also makes every transaction of its session read only, on top of its account's
    // rights.
    if (m_isReadOnly)
        setupStatements << QStringLiteral("SET SESSION TRANSACTION READ ONLY");
    for (const QString& statement : setupStatements) {
        QSqlQuery setup(db);
        if (!setup.exec(statement)) {
            const QSqlError e = setup.lastError();
            db.close();
            throw Error(QStringLiteral("데이터베이스에 연결하지 못했습니다.\n%1").arg(e.text()), e.nativeErrorCode().toInt(), e.text());
        }
    }
    // Counts successful connects, so a new connection can be told apart from an earlier one.
    ++m_connectionSerial;
}

void DataModule::closeConnection()
{
    // Losing the link loses the server's transaction, so an open one can only end in a rollback
    // now.
    if (m_txDepth > 0)
        m_txRollbackOnly = true;
    for (StoredRows* c : std::vector<StoredRows*>(m_cursors))
        c->detach();
    m_cursors.clear();
    // Prepared statements belong to the session being closed. The cache and cursors are dropped
    // even when the link was already closed.
    m_prepared.clear();
    QSqlDatabase db = FDCon();
    if (!db.isOpen())
        return;
    db.close();
}

qint64 DataModule::connectionId()
{
    // Returns 0 when not connected or when the query fails; it never connects and never throws.
    if (!isConnected())
        return 0;
    QSqlQuery q(FDCon());
    if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

bool DataModule::isLostConnection(int code)
{
    switch (code) {
    case 1053: // server shutdown in progress
    case 1927: // connection was killed
    case 2002: // can't connect through socket
    case 2003: // can't connect to server
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection (extended)
    case 4031: // disconnected for inactivity
        return true;
    default: return false;
    }
}

void DataModule::noteFailureInTransaction(int code)
{
    // Only lock conflicts are noted here; other failed statements leave the transaction free to
    // commit.
    if (m_txDepth <= 0 || !isLockConflict(code))
        return;
    m_txRollbackOnly = true;
    // A lock wait that ran out takes back only its statement; a deadlock takes back the whole transaction.
    if (code == 1213)
        m_txEndedByServer = code;
}

void DataModule::refuseIfTransactionEnded() const
{
    // Once the server has ended the transaction, every later statement in it fails until the
    // outermost rollback; beginTransaction clears the mark.
    if (m_txDepth > 0 && m_txEndedByServer != 0)
        throw Error(lockConflictMessage(), m_txEndedByServer);
}

void DataModule::throwFailure(const QSqlError& e)
{
    const int code = e.nativeErrorCode().toInt();
    // Prefers the server's own text. A lost-link code, or a driver that already closed the
    // connection, closes the connection here before the error is thrown.
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (isLostConnection(code) || !FDCon().isOpen())
        closeConnection();
    noteFailureInTransaction(code);
    throw Error(text, code);
}

DataModule::Result DataModule::run(const QString& statement, const std::vector<QVariant>& values)
{
    refuseIfTransactionEnded();
    ensureOpen();
    QSqlDatabase db = FDCon();
    QSqlQuery plain(db);
    QSqlQuery* q = &plain;
    bool ok;
    // Statements without values run as plain text. Those with values are prepared once per
    // distinct text and bound by position.
    if (values.empty()) {
        plain.setForwardOnly(true);
        ok = plain.exec(statement);
    } else {
        // Loops run the same statement once per record: it is prepared on the server once and reused.
        auto it = m_prepared.find(statement);
        if (it == m_prepared.end()) {
            auto prepared = std::make_unique<QSqlQuery>(db);
            prepared->setForwardOnly(true);
            if (!prepared->prepare(statement)) {
                const QSqlError e = prepared->lastError();
                // throwFailure always throws, so a statement that fails to prepare is never
                // cached.
                throwFailure(e);
            }
            // When the cache holds 64 statements it is emptied whole rather than losing one entry
            // at a time.
            if (m_prepared.size() >= 64)
                m_prepared.clear();
            it = m_prepared.emplace(statement, std::move(prepared)).first;
        }
        q = it->second.get();
        for (int i = 0; i < int(values.size()); ++i)
            q->bindValue(i, bindable(values[size_t(i)]));
        ok = q->exec();
    }
    if (!ok) {
        const QSqlError e = q->lastError();
        m_prepared.erase(statement); // q may point into the cache: not used after this
        throwFailure(e);
    }
    Result r;
    r.isSelect = q->isSelect();
    r.rowsAffected = q->numRowsAffected();
    r.lastInsertId = q->lastInsertId();
    if (r.isSelect) {
        const QSqlRecord rec = q->record();
        const int n = rec.count();
        for (int i = 0; i < n; ++i) {
            r.fieldNames << rec.fieldName(i);
            r.fieldTypes.push_back(rec.field(i).metaType());
        }
        // Reserves only when the driver reports a row count; otherwise the rows grow as they are
        // read.
        if (q->size() > 0)
            r.rows.reserve(size_t(q->size()));
        while (q->next()) {
            std::vector<QVariant> row(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row[size_t(i)] = normalise(q->value(i));
            r.rows.push_back(std::move(row));
        }
        // An error found while reading rows, such as the link dropping mid-result, is handled like
        // a failed execution. The cached statement is dropped, the link closed if lost and a lock
        // conflict noted.
        const QSqlError e = q->lastError();
        if (e.isValid() && e.type() != QSqlError::NoError) {
            const int code = e.nativeErrorCode().toInt();
            m_prepared.erase(statement);
            if (isLostConnection(code))
                closeConnection();
            noteFailureInTransaction(code);
            throw Error(e.text(), code);
        }
    }
    q->finish(); // frees the server's result, keeps the prepared statement
    return r;
}

// Rows stay with the driver and are read through StoredRows as needed. A statement that is not a
// select returns only its counts and no rows.
DataModule::OpenResult DataModule::openCursor(const QString& statement, const std::vector<QVariant>& values)
{
    refuseIfTransactionEnded();
    ensureOpen();
    // A query of its own, never one of the prepared cache: the result outlives this call while other statements
    // run on the connection.
    auto q = std::make_unique<QSqlQuery>(FDCon());
    q->setForwardOnly(true);
    bool ok;
    if (values.empty()) {
        ok = q->exec(statement);
    } else {
        ok = q->prepare(statement);
        if (ok) {
            for (int i = 0; i < int(values.size()); ++i)
                q->bindValue(i, bindable(values[size_t(i)]));
            ok = q->exec();
        }
    }
    if (!ok) {
        const QSqlError e = q->lastError();
        q.reset();
        throwFailure(e);
    }
    OpenResult r;
    r.head.isSelect = q->isSelect();
    r.head.rowsAffected = q->numRowsAffected();
    r.head.lastInsertId = q->lastInsertId();
    if (r.head.isSelect) {
        const QSqlRecord rec = q->record();
        for (int i = 0; i < rec.count(); ++i) {
            r.head.fieldNames << rec.fieldName(i);
            r.head.fieldTypes.push_back(rec.field(i).metaType());
        }
        auto rows = std::make_unique<StoredRows>(this, std::move(q));
        const int size = rows->size();
        // A size of -1 means the driver cannot count, so every row is read into head.rows at once
        // and rows stays empty.
        if (size >= 0) {
            r.total = size;
            r.rows = std::move(rows);
        } else {
            // a driver that cannot count its result: read it whole, as run() does
            rows->fetch(r.head.rows, std::numeric_limits<int>::max());
            r.total = int(r.head.rows.size());
        }
    }
    return r;
}

void DataModule::beginTransaction()
{
    // Nested begins only count; only the outermost opens a server transaction and clears the
    // rollback and ended-by-server marks.
    if (m_txDepth > 0) {
        ++m_txDepth;
        return;
    }
    ensureOpen();
    QSqlDatabase db = FDCon();
    if (!db.transaction())
        throwFailure(db.lastError());
    m_txDepth = 1;
    m_txRollbackOnly = false;
    m_txEndedByServer = 0;
    if (m_deferred)
        m_deferred->transactionBegun();
}

void DataModule::commitTransaction()
{
    if (m_txDepth <= 0)
        throw Error(QStringLiteral("commit without a transaction"));
    if (m_txDepth > 1) {
        --m_txDepth;
        return;
    }
    // A rollback-only mark or a lost link turns the outermost commit into a rollback followed by
    // an error.
    if (m_txRollbackOnly || !isConnected()) {
        rollbackTransaction();
        throw Error(QStringLiteral("작업 중 오류가 있어 저장하지 않았습니다."));
    }
    try {
        // Participants write their pending rows inside the transaction. If any of them throws, the
        // whole transaction is rolled back.
        for (CommitParticipant* p : m_participants)
            p->beforeCommit();
    } catch (...) {
        rollbackTransaction();
        throw;
    }
    QSqlDatabase db = FDCon();
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        // Depth goes to 0 before throwFailure, so the failed commit is not noted as a lock
        // conflict of an open transaction, and a closed link does not mark one.
        m_txDepth = 0;
        // Whatever the server kept of it is not ours to keep: drop it before reporting.
        if (db.isOpen())
            db.rollback();
        if (m_deferred)
            m_deferred->transactionEnded(false);
        for (CommitParticipant* p : m_participants)
            p->rolledBack();
        throwFailure(e);
    }
    m_txDepth = 0;
    if (m_deferred)
        m_deferred->transactionEnded(true);
}

void DataModule::rollbackTransaction()
{
    if (m_txDepth <= 0)
        return;
    // Rolling back an inner level leaves the outer one open but makes the outer commit refuse.
    if (m_txDepth > 1) {
        --m_txDepth;
        m_txRollbackOnly = true;
        return;
    }
    // State is reset and participants are told before the server call, so they hear of the
    // rollback even when the link is already gone.
    m_txDepth = 0;
    m_txRollbackOnly = false;
    if (m_deferred)
        m_deferred->transactionEnded(false);
    for (CommitParticipant* p : m_participants)
        p->rolledBack();
    QSqlDatabase db = FDCon();
    // A closed link has already lost the transaction on the server's side.
    if (db.isOpen() && !db.rollback())
        closeConnection();
}

Transaction::Transaction(DataModule* dm) : m_dm(dm)
{
    // m_open is set only after the begin succeeds, so a failed begin is never rolled back by the
    // destructor.
    m_dm->beginTransaction();
    m_open = true;
}

Transaction::~Transaction()
{
    // A Transaction that was neither committed nor rolled back is rolled back when it goes out of
    // scope, including during an exception.
    if (m_open)
        m_dm->rollbackTransaction();
}

void Transaction::commit()
{
    if (!m_open)
        throw Error(QStringLiteral("commit of a finished transaction"));
    // Cleared before the commit: a commit that throws has already rolled back, so the destructor
    // must not roll back again.
    m_open = false;
    m_dm->commitTransaction();
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_dm->rollbackTransaction();
}

bool DataModule::peerHungUp() const
{
#ifdef Q_OS_UNIX
    MYSQL* mysql = nativeHandle(FDCon());
    if (!mysql)
        return false;
    const my_socket fd = mysql_get_socket(mysql);
    if (fd < 0)
        return false;
    // Between statements a healthy link has nothing to read; readable means the server sent its goodbye
    // (or closed the socket) after a kill, a shutdown or a time-out.
    pollfd p{fd, POLLIN, 0};
    // The poll has a zero timeout, so it never waits. On systems without poll this always returns
    // false.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
#else
    return false;
#endif
}

void DataModule::tmrDBStateTimer()
{
    // The timer only closes a link the server dropped and clears the login flag; reconnecting is
    // left to the next statement's ensureOpen.
    if (isConnected() && peerHungUp())
        closeConnection();
    if (!isConnected())
        session::DBLOGIN_OK = false;
}

} // namespace tarn
