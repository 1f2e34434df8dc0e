#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "data/Query.h"
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QSqlError;
class QTimer;

namespace tarn {

// Where the one connection goes. Host/port for a shared server; socket for a local one.
struct DatabaseSettings
{
    QString host;
    int port = 3306;
    QString socket;
    QString schema;
    QString user;
    QString password;
    // The CA certificate (PEM file) that signed a shared server's certificate: the link is then encrypted and the
    // server's certificate must chain to it. Empty: no TLS.
    QString tlsCa;
    int connectTimeoutSeconds = 10;
};

// The data module: owns the program's one database connection `FDCon`, the shared statement objects every
// window reuses, and the connection watch `tmrDBState`. The connection opens on the first statement and is
// closed only when a statement finds the link broken (or the watch sees the server hang up); the next
// statement opens it again.
class DataModule : public QObject
{
    Q_OBJECT
public:
    explicit DataModule(DatabaseSettings settings, QObject* parent = nullptr);
    ~DataModule() override;

    // --- the read-only companion ------------------------------------------------------------------------------
    // Free statements typed by a user ("SQLOpen") run on a second connection under a database account that may
    // only read the work tables (not the password column of `user`, no files), in a session whose transactions
    // are read-only: the server refuses any change, whatever the text says. `beforeConnect` runs before each
    // opening of that connection (the embedded server creates the account there).
    void setReadOnlyAccess(const DatabaseSettings& settings, std::function<void(DatabaseSettings&)> beforeConnect = {});
    bool hasReadOnlyAccess() const { return m_readOnly != nullptr; }
    // The companion module; throws Error(kNoReadOnlyAccount) when no account is set up.
    DataModule* readOnlyModule() const;
    bool isReadOnlyModule() const { return m_isReadOnly; }
    // Runs `work` (statements of this module's own connection) inside a read-only transaction, so that the
    // server refuses any change it would make. Inside an open transaction the work runs as it is.
    void runReadOnly(const std::function<void()>& work);

    // The one instance of the run (the most recently created one).
    static DataModule* instance();

    const DatabaseSettings& settings() const { return m_settings; }
    void setSettings(const DatabaseSettings& settings);
    // Runs before every opening of the connection (the embedded server uses it to make sure it is running and to
    // supply its socket). May throw.
    void setBeforeConnect(std::function<void(DatabaseSettings&)> hook) { m_beforeConnect = std::move(hook); }

    QSqlDatabase FDCon() const;
    bool isConnected() const;
    void ensureOpen();
    void closeConnection();
    // The server-side id of the connection (for tests that kill it); 0 when closed.
    qint64 connectionId();
    // Counts the openings of the connection: a session setting made under one number is gone under the next.
    qint64 connectionSerial() const { return m_connectionSerial; }

    Query* FDQCombo;
    Query* fdqBOM;
    Query* FDQuery2;
    Query* fdqSearch;
    QTimer* tmrDBState;

    struct Result
    {
        bool isSelect = false;
        QStringList fieldNames;
        std::vector<QMetaType> fieldTypes;
        std::vector<std::vector<QVariant>> rows;
        int rowsAffected = 0;
        QVariant lastInsertId;
    };
    // Runs one statement with `?` placeholders and values for them, reading a result whole. Throws Error.
    Result run(const QString& statement, const std::vector<QVariant>& values);
    // The same, but a result's rows stay in the driver's result (the client library holds it; the connection is
    // free for other statements at once) and are converted as `rows` is read. `total` is the row count the server
    // reported. A lost connection ends the rows early.
    struct OpenResult
    {
        Result head;   // everything but the rows
        int total = 0;
        std::unique_ptr<Query::RowSource> rows;
    };
    OpenResult openCursor(const QString& statement, const std::vector<QVariant>& values);

    // Whether a server error number means the link is gone (the connection is closed then).
    static bool isLostConnection(int nativeCode);

    // Transactions, for work that replaces a set of rows (a BOM, a block of requests) with its change-log rows:
    // all of it or nothing. Use `Transaction` below rather than these. Nested begins join the outer transaction;
    // a rollback anywhere inside makes the whole one roll back. While a transaction is open, a lost connection is
    // not reopened behind its back: the next statement fails, and so does the commit.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_txDepth > 0; }

    // Rows the module sends in batches after the work that caused them (the change log's key rows). The queue is
    // told where the outermost transaction begins and how it ends, so that a rollback takes back what the
    // transaction queued, and it writes only outside a transaction (a later rollback cannot take back what an
    // earlier transaction committed).
    class DeferredWrites
    {
    public:
        virtual ~DeferredWrites() = default;
        virtual void transactionBegun() = 0;
        virtual void transactionEnded(bool committed) = 0;
        // Writes what is queued; nothing inside a transaction. Throws Error.
        virtual void flush() = 0;
    };
    void setDeferredWrites(DeferredWrites* writes) { m_deferred = writes; }

    // Rows that belong to the work of the outermost transaction and are gathered while it runs (stock movements),
    // written in one statement right before it commits, inside it: a failure there rolls the whole work back.
    // A rollback drops what was gathered.
    class CommitParticipant
    {
    public:
        virtual ~CommitParticipant() = default;
        // Writes what was gathered. Throws Error.
        virtual void beforeCommit() = 0;
        virtual void rolledBack() = 0;
    };
    void addCommitParticipant(CommitParticipant* participant) { m_participants.push_back(participant); }

private:
    struct ReadOnlyTag {};
    DataModule(DatabaseSettings settings, DataModule* owner, ReadOnlyTag);
    void tmrDBStateTimer();
    bool peerHungUp() const;
    // Closes the connection when the error means the link is gone, then throws the server's message.
    [[noreturn]] void throwFailure(const QSqlError& error);

    DatabaseSettings m_settings;
    QString m_connectionName;
    int m_txDepth = 0;
    bool m_txRollbackOnly = false; // an inner level rolled back, or the link was lost inside
    // The server ended the transaction itself (a deadlock rolls it back): a statement run now would no longer be
    // part of it and would stay, whatever the transaction's end.
    int m_txEndedByServer = 0;     // the error number that ended it; 0 while it lasts
    qint64 m_connectionSerial = 0;
    // Inside a transaction a lock conflict spoils it: the rest must not be committed without the failed part.
    void noteFailureInTransaction(int nativeCode);
    void refuseIfTransactionEnded() const;

    std::function<void(DatabaseSettings&)> m_beforeConnect;
    DeferredWrites* m_deferred = nullptr;
    bool m_isReadOnly = false;
    DataModule* m_readOnly = nullptr; // child object
    std::vector<CommitParticipant*> m_participants;
    // prepared statements by their text, for as long as the connection lasts
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
    // results read on demand, let go of before the connection closes
    class StoredRows;
    std::vector<StoredRows*> m_cursors;
};

// One transaction on the data module's connection, rolled back unless commit() is reached: an exception (a
// failed statement), an early return or a stop leaves the database as it was before.
//
//     Transaction tx(dm);
//     ... statements and their Logging ...
//     if (stopped) { tx.rollback(); return; }
//     tx.commit();
class Transaction
{
public:
    explicit Transaction(DataModule* dm);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isOpen() const { return m_open; }

private:
    DataModule* m_dm;
    bool m_open = false;
};

// What a read-only box says when no read-only account is set up.
extern const QString kNoReadOnlyAccount;

} // namespace tarn
