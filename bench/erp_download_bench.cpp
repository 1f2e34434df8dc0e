// ERP download speed, run by hand: the item download of N items (default 10,000) from the stand-in into a local
// MariaDB, first into an empty table (all inserts) and again over it (all updates), and the stock download of N
// balances. Each is compared with the same statements run back-to-back by a plain QSqlQuery client on its own
// connection. Goal: total ≤ 1.3 × the plain client with its statements prepared once. The item download writes
// set-based batches through a temporary table: a second line compares it with a plain client doing the same
// (≤ 1.3 ×), and the whole item download, request and parse included, has the goal < 2 s for 10,000 items. Then
// the time from "중지" to the end of a running download (goal ≤ 50 ms).
//
//     QT_QPA_PLATFORM=offscreen build/<dir>/bench/erp_download_bench [--items N] [--socket S] [--standin PATH]
//                                                                    [--stop-trials K]
//
// Without --socket it starts a private server with scripts/local-db in a temporary folder and stops it after.

#include "Figure.h"
#include "data/Session.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "erp/ErpData.h"
#include "erp/ErpDownload.h"
#include "erp/ErpSession.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <string>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kComCode = u"12345"_s;
const QString kUserId = u"TARNAPI"_s;
const QString kApiKey = u"0123456789abcdef0123456789abcdef01"_s;

// Every failed check ends here: the reason goes to stderr and the process exits at once with
// status 1, without returning to main.
[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "erp_download_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Answers Yes to every question and notes when each message arrived.
class BenchDialogs final : public tarn::DialogHandler
{
public:
    // Started in main before any download; the stop trials read it too, so lastMessageNs and the
    // click times share one time base.
    QElapsedTimer clock;
    QStringList messages;
    QStringList errors;
    // Stays -1 until the first message arrives; the stop trials subtract the click time from it.
    qint64 lastMessageNs = -1;

    // The time is taken before the text is stored; timed() treats any message as a failure, while
    // each stop trial expects exactly one.
    void message(QWidget*, const QString& text) override
    {
        lastMessageNs = clock.nsecsElapsed();
        messages << text;
    }
    // Every confirmation the download asks for is answered Yes, so the runs go on without a
    // person.
    bool question(QWidget*, const QString&, tarn::DialogIcon) override { return true; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
    QString saveFileName(QWidget*, const tarn::SaveFileRequest&) override { return {}; }
    QString openFileName(QWidget*, const tarn::OpenFileRequest&) override { return {}; }
    // Errors are only collected; timed() ends the bench if any arrived during a timed run.
    void error(QWidget*, const QString& text) override { errors << text; }
};

class StandinProcess
{
public:
    ~StandinProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Asks for port 0 and `items` generated items, then expects the first stdout line to read
    // "PORT <number>"; for "PORT 54321\n", mid(5) yields 54321.
    int start(const QString& program, int items)
    {
        m_process.setProgram(program);
        m_process.setArguments({u"--port"_s, u"0"_s, u"--generate"_s, QString::number(items), u"--com-code"_s, kComCode,
                                u"--user-id"_s, kUserId, u"--api-key"_s, kApiKey});
        // The child's stderr goes straight to the bench's stderr, so only stdout, which carries
        // the port line, is read here.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            die(u"cannot start %1"_s.arg(program));
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Reading stops at the first newline, after 30 s, or when the child is no longer running,
        // whichever comes first; each wait blocks at most 1 s.
        while (!out.contains('\n') && t.elapsed() < 30000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(1000);
            out += m_process.readAllStandardOutput();
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("PORT "))
            die(u"the stand-in did not report its port"_s);
        return line.mid(5).toInt();
    }

private:
    QProcess m_process;
};

// Candidates in order: --standin, then TARN_STANDIN, then ../bin/erp-standin and erp-standin
// beside the bench binary; the first executable one wins and is returned as an absolute path.
QString standinProgram(const QString& given)
{
    QStringList candidates;
    if (!given.isEmpty())
        candidates << given;
    if (const QString env = qEnvironmentVariable("TARN_STANDIN"); !env.isEmpty())
        candidates << env;
    const QString dir = QCoreApplication::applicationDirPath();
    candidates << dir + u"/../bin/erp-standin"_s << dir + u"/erp-standin"_s;
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable())
            return QFileInfo(c).absoluteFilePath();
    die(u"erp-standin not found: build it (ninja erp-standin) or pass --standin"_s);
}

// TARN_SOURCE_DIR is joined to the path at compile time by literal concatenation, so it must be a
// string literal.
QString localDbScript() { return QStringLiteral(TARN_SOURCE_DIR "/scripts/local-db"); }

// Nanoseconds to milliseconds as a double, e.g. 1,500,000 ns gives 1.5.
double ms(qint64 ns) { return ns / 1e6; }

// The statement texts of the download with `?` for the named parameters, as a plain client would send them.
struct Statements
{
    // The positional texts of the existence check by code, the update of every field and the
    // insert of every field.
    QString select, update, insert;
};

// With fields F1, F2 the update reads "Update ECOUNTItem Set F1 =:P1, F2 =:P2 Where PROD_CD = :N1
// ", so its markers are the fields in order followed by the code.
Statements statements()
{
    const QStringList& fields = tarn::ecountItemFields();
    QString update = u"Update ECOUNTItem Set "_s;
    QStringList markers;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        update += fields[i] + u" =:P"_s + QString::number(i + 1) + u", "_s;
        markers << u":P"_s + QString::number(i + 1);
    }
    // Drops the ", " left after the last field.
    update.chop(2);
    update += u" Where PROD_CD = :N1 "_s;
    const QString insert = u"insert into ECOUNTItem ("_s + fields.join(u',') + u") values ("_s + markers.join(u',') + u") "_s;
    auto positional = [](const QString& t) { return tarn::Query::parse(t).positional; };
    return {positional(u"Select PROD_CD From ECOUNTItem where PROD_CD = :P1 "_s), positional(update), positional(insert)};
}

void must(bool ok, const QSqlQuery& q)
{
    if (!ok)
        die(u"plain client: "_s + q.lastError().text());
}

// The item upserts back-to-back. prepareEach: a new statement per execution (as the program's statement objects
// do); otherwise three statements prepared once and re-bound.
double plainItems(QSqlDatabase db, const std::vector<QStringList>& items, bool prepareEach)
{
    const Statements s = statements();
    QSqlQuery sel(db), upd(db), ins(db);
    if (!prepareEach) {
        must(sel.prepare(s.select), sel);
        must(upd.prepare(s.update), upd);
        must(ins.prepare(s.insert), ins);
    }
    QElapsedTimer t;
    t.start();
    for (const QStringList& v : items) {
        if (prepareEach)
            must(sel.prepare(s.select), sel);
        sel.bindValue(0, v[0]);
        must(sel.exec(), sel);
        const bool exists = sel.next();
        // Releases the select's result set before the write runs on the same connection and before
        // the select is executed again.
        sel.finish();
        QSqlQuery& w = exists ? upd : ins;
        if (prepareEach)
            must(w.prepare(exists ? s.update : s.insert), w);
        for (int i = 0; i < v.size(); ++i)
            w.bindValue(i, v[i]);
        // The update's last marker is the Where code, at position v.size() because v holds one
        // value per field.
        if (exists)
            w.bindValue(int(v.size()), v[0]);
        must(w.exec(), w);
    }
    return ms(t.nsecsElapsed());
}

// The set-based writes a plain client would make: batches of 400 items into a temporary table (one multi-row
// statement each, a code met twice keeping its later values), then one update and one insert from it, a
// transaction per batch.
double plainItemsSetBased(QSqlDatabase db, const std::vector<QStringList>& items)
{
    const QStringList& fields = tarn::ecountItemFields();
    const QString cols = fields.join(u',');
    QStringList sets, tcols, dups;
    for (const QString& f : fields) {
        sets << u"e."_s + f + u"=t."_s + f;
        tcols << u"t."_s + f;
        dups << f + u"=VALUES("_s + f + u')';
    }
    QSqlQuery q(db);
    must(q.exec(u"DROP TEMPORARY TABLE IF EXISTS plainDown"_s), q);
    // LIMIT 0 copies the column types of ECOUNTItem into the temporary table without copying any
    // rows.
    must(q.exec(u"CREATE TEMPORARY TABLE plainDown AS SELECT 0 AS seq, "_s + cols + u" FROM ECOUNTItem LIMIT 0"_s), q);
    must(q.exec(u"ALTER TABLE plainDown ADD PRIMARY KEY (seq), ADD UNIQUE KEY k (PROD_CD)"_s), q);
    const int batch = 400;
    // One row group holds fields.size() + 1 markers, seq first: with 3 fields it is "(?,?,?,?)".
    QString row = u"(?"_s + QString(u",?"_s).repeated(fields.size()) + u')';
    QStringList rows;
    for (int r = 0; r < batch; ++r)
        rows << row;
    QSqlQuery fill(db), upd(db), ins(db);
    // Prepared once for a full batch of 400 row groups; the shorter last batch needs its own
    // statement.
    must(fill.prepare(u"INSERT INTO plainDown (seq,"_s + cols + u") VALUES "_s + rows.join(u',') +
                      u" ON DUPLICATE KEY UPDATE "_s + dups.join(u',')),
         fill);
    must(upd.prepare(u"UPDATE ECOUNTItem e JOIN plainDown t ON e.PROD_CD = t.PROD_CD SET "_s + sets.join(u',')), upd);
    must(ins.prepare(u"INSERT INTO ECOUNTItem ("_s + cols + u") SELECT "_s + tcols.join(u',') +
                     u" FROM plainDown t WHERE NOT EXISTS (SELECT 1 FROM ECOUNTItem e WHERE e.PROD_CD = t.PROD_CD) "
                     u"ORDER BY t.seq"_s),
         ins);
    QElapsedTimer t;
    t.start();
    // 10,000 items give 25 full batches; 10,050 give 25 full batches and one of 50 that uses rest.
    for (size_t from = 0; from < items.size(); from += batch) {
        const size_t n = std::min(items.size() - from, size_t(batch));
        QSqlQuery* f = &fill;
        QSqlQuery rest(db);
        // rows.mid(0, n) keeps n row groups, so the marker count matches the n items bound below.
        if (n < size_t(batch)) { // the last, shorter batch
            must(rest.prepare(u"INSERT INTO plainDown (seq,"_s + cols + u") VALUES "_s +
                              QStringList(rows.mid(0, qsizetype(n))).join(u',') + u" ON DUPLICATE KEY UPDATE "_s +
                              dups.join(u',')),
                 rest);
            f = &rest;
        }
        // Each batch runs in its own transaction, and the DELETE empties the temporary table
        // first, so the update and insert see only this batch.
        must(db.transaction(), q);
        must(q.exec(u"DELETE FROM plainDown"_s), q);
        int p = 0;
        // p runs across the whole statement: for each item its seq k, then its values, giving n ×
        // (fields + 1) bindings.
        for (size_t k = from; k < from + n; ++k) {
            f->bindValue(p++, int(k));
            for (const QString& v : items[k])
                f->bindValue(p++, v);
        }
        must(f->exec(), *f);
        // The update runs before the insert, so rows this batch inserts are not updated again; the
        // insert then takes only codes still absent.
        must(upd.exec(), upd);
        must(ins.exec(), ins);
        must(db.commit(), q);
    }
    // The clock is read before the temporary table is dropped, so the drop is not counted.
    const double elapsed = ms(t.nsecsElapsed());
    must(q.exec(u"DROP TEMPORARY TABLE plainDown"_s), q);
    return elapsed;
}

// Codes missing from the table are skipped with no write; the update's markers are :P1 then :N1,
// so position 0 is the quantity and position 1 the code.
double plainStock(QSqlDatabase db, const std::vector<tarn::ErpStockBalance>& balances, bool prepareEach)
{
    const QString select = tarn::Query::parse(u"Select PROD_CD From ECOUNTItem where PROD_CD = :P1 "_s).positional;
    const QString update =
        tarn::Query::parse(u"Update ECOUNTItem Set \r\nBAL_QTY =:P1 \r\n Where PROD_CD = :N1 \r\n"_s).positional;
    QSqlQuery sel(db), upd(db);
    if (!prepareEach) {
        must(sel.prepare(select), sel);
        must(upd.prepare(update), upd);
    }
    QElapsedTimer t;
    t.start();
    for (const tarn::ErpStockBalance& b : balances) {
        if (prepareEach)
            must(sel.prepare(select), sel);
        sel.bindValue(0, b.code);
        must(sel.exec(), sel);
        const bool exists = sel.next();
        sel.finish();
        if (!exists)
            continue;
        if (prepareEach)
            must(upd.prepare(update), upd);
        upd.bindValue(0, b.qty);
        upd.bindValue(1, b.code);
        must(upd.exec(), upd);
    }
    return ms(t.nsecsElapsed());
}

void exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    must(q.exec(sql), q);
}

// Returns the first column of the first row, or -1 when the query gives no row.
qint64 count(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    must(q.exec(sql), q);
    return q.next() ? q.value(0).toLongLong() : -1;
}

// Ratios above 1 mean the download is slower than the plain client, e.g. 1,200 ms against 1,000 ms
// gives 1.2, within the 1.3 goal; plainSet keeps its default of -1 when no set-based time was
// measured, which leaves out the set-based line and figure.
void report(const char* what, int n, double total, double plainEach, double plainOnce, double plainSet = -1)
{
    // The goal is the plain client's own time: the download pumps events only every few milliseconds, not once
    // per record, so there is no pause to allow for.
    std::printf("%-24s %9.0f ms  (%.3f ms per record)\n", what, total, total / n);
    std::printf("  plain client, prepared per statement %9.0f ms -> ratio %.3f\n", plainEach, total / plainEach);
    std::printf("  plain client, prepared once          %9.0f ms -> ratio %.3f  (goal <= 1.3)\n", plainOnce,
                total / plainOnce);
    tarn::bench::figure((std::string(what) + ", x plain client prepared once").c_str(), total / plainOnce, "x", "<=",
                        1.3);
    if (plainSet > 0) {
        std::printf("  plain client, set-based batches      %9.0f ms -> ratio %.3f  (goal <= 1.3)\n", plainSet,
                    total / plainSet);
        tarn::bench::figure((std::string(what) + ", x set-based plain client").c_str(), total / plainSet, "x", "<=",
                            1.3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets can be created without a display when no platform is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int n = 10000;
    int stopTrials = 5;
    QString socket, standin;
    const QStringList args = app.arguments();
    // value() moves i past the option's argument, so each option consumes exactly one following
    // word.
    for (qsizetype i = 1; i < args.size(); ++i) {
        auto value = [&] {
            if (i + 1 >= args.size())
                die(args[i] + u" needs a value"_s);
            return args[++i];
        };
        if (args[i] == u"--items"_s)
            n = value().toInt();
        else if (args[i] == u"--socket"_s)
            socket = value();
        else if (args[i] == u"--standin"_s)
            standin = value();
        else if (args[i] == u"--stop-trials"_s)
            stopTrials = value().toInt();
        else
            die(u"unknown option "_s + args[i]);
    }
    // toInt gives 0 for text that is not a number, so a bad --items value also stops here.
    if (n < 100)
        die(u"--items must be at least 100"_s);

    // --- database -------------------------------------------------------------------------------------------
    QTemporaryDir dbDir(QDir::tempPath() + u"/erpbench-XXXXXX"_s);
    bool ownServer = false;
    // The local-db script prints the new server's socket path on stdout; ownServer makes main stop
    // that server at the end.
    if (socket.isEmpty()) {
        QProcess p;
        p.start(localDbScript(), {u"start"_s, dbDir.path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            die(u"local-db start failed: "_s + QString::fromUtf8(p.readAllStandardError()));
        socket = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        ownServer = true;
    }
    // The process id in the schema name keeps runs that happen at the same time apart.
    const QString schemaName = u"erp_bench_%1"_s.arg(QCoreApplication::applicationPid());
    {
        // The USE and sql_mode set below belong to this connection's session, which is fetched
        // again below as `plain` and serves every plain-client run and check.
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-admin"_s);
        admin.setHostName(u"localhost"_s);
        admin.setUserName(u"root"_s);
        admin.setConnectOptions(u"UNIX_SOCKET=%1"_s.arg(socket));
        if (!admin.open())
            die(u"cannot connect: "_s + admin.lastError().text());
        tarn::schema::ensureDatabase(admin, schemaName);
        exec(admin, u"USE `%1`"_s.arg(schemaName));
        exec(admin, u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'"_s);
    }
    QSqlDatabase plain = QSqlDatabase::database(u"bench-admin"_s);
    tarn::DatabaseSettings dbs;
    dbs.socket = socket;
    dbs.schema = schemaName;
    dbs.user = u"root"_s;
    // The program's own data module, opened on the same socket and schema, carries the download's
    // writes.
    tarn::DataModule dm(dbs);
    dm.ensureOpen();

    // --- ERP --------------------------------------------------------------------------------------------------
    StandinProcess erpProcess;
    const int port = erpProcess.start(standinProgram(standin), n);
    tarn::ErpSettings erpSettings;
    erpSettings.zoneHost = erpSettings.host = u"http://127.0.0.1:%1"_s.arg(port);
    erpSettings.comCode = kComCode;
    erpSettings.userId = kUserId;
    erpSettings.apiCertKey = kApiKey;
    erpSettings.timeoutMs = 120000;

    BenchDialogs dialogs;
    dialogs.clock.start();
    // From here on the program's message and question boxes reach BenchDialogs; the handler is
    // cleared at the end.
    tarn::Dialogs::setHandler(&dialogs);

    tarn::ErpSession erp(erpSettings);
    // A login counts as failed when the session id is empty; both flags follow that result.
    tarn::session::SESSIONID = erp.EcountLogin();
    tarn::session::DBLOGIN_OK = !tarn::session::SESSIONID.isEmpty();
    tarn::session::ECOUNTLOGIN_OK = tarn::session::DBLOGIN_OK;
    if (!tarn::session::ECOUNTLOGIN_OK)
        die(u"ERP login failed"_s);
    dm.tmrDBState->stop(); // the bench holds the flags itself

    QWidget window;
    QComboBox cbbProType(&window);
    cbbProType.addItem(u"A : 전체"_s);
    QProgressBar bar(&window);

    // What the download will receive, for the plain client and for the fetch time.
    QElapsedTimer t;
    t.start();
    // Fetched once outside any download, to feed the plain clients and to time the request on its
    // own.
    const QByteArray itemAnswer = erp.EcountItemDown(tarn::session::SESSIONID, QString());
    const double fetchItemsMs = ms(t.nsecsElapsed());
    t.restart();
    const QJsonArray itemArray = tarn::erpResultArray(itemAnswer);
    std::vector<QStringList> items;
    items.reserve(size_t(itemArray.size()));
    for (qsizetype k = 0; k < itemArray.size(); ++k)
        items.push_back(tarn::erpItemValues(itemArray.at(k), k));
    const double parseItemsMs = ms(t.nsecsElapsed());
    if (int(items.size()) != n)
        die(u"the stand-in served %1 items instead of %2"_s.arg(items.size()).arg(n));

    std::printf("ERP download bench: %d records, server socket %s\n", n, qPrintable(socket));
    std::printf("item answer: %.1f MB, request %.0f ms, parse of all items %.0f ms\n\n", itemAnswer.size() / 1e6,
                fetchItemsMs, parseItemsMs);

    // Each timed run must finish without any box: a message or error ends the bench with their
    // texts.
    auto timed = [&](const std::function<void()>& f) {
        dialogs.messages.clear();
        dialogs.errors.clear();
        QElapsedTimer clock;
        clock.start();
        f();
        const double elapsed = ms(clock.nsecsElapsed());
        if (!dialogs.errors.isEmpty() || !dialogs.messages.isEmpty())
            die(u"unexpected box: "_s + (dialogs.errors + dialogs.messages).join(u" | "_s));
        return elapsed;
    };
    const QString table = u"ECOUNTItem"_s;

    // --- plain client: inserts into an empty table, then updates over it ----------------------------------------
    exec(plain, u"TRUNCATE TABLE ECOUNTItem"_s);
    const double plainInsertEach = plainItems(plain, items, true);
    exec(plain, u"TRUNCATE TABLE ECOUNTItem"_s);
    const double plainInsertOnce = plainItems(plain, items, false);
    const double plainUpdateEach = plainItems(plain, items, true);
    const double plainUpdateOnce = plainItems(plain, items, false);
    exec(plain, u"TRUNCATE TABLE ECOUNTItem"_s);
    const double plainInsertSet = plainItemsSetBased(plain, items);
    const double plainUpdateSet = plainItemsSetBased(plain, items);
    exec(plain, u"TRUNCATE TABLE ECOUNTItem"_s);

    // --- the program's own statement objects back-to-back, without the pause (where the time goes) ---------------
    double ownInsert = 0, ownUpdate = 0;
    {
        // The first loop meets an empty table (all inserts), the second the filled one (all
        // updates); the truncate after them leaves the table empty for the download's insert run.
        QElapsedTimer clock;
        clock.start();
        for (const QStringList& v : items)
            tarn::EcountToDBInputUpdate(v[0], v);
        ownInsert = ms(clock.nsecsElapsed());
        clock.restart();
        for (const QStringList& v : items)
            tarn::EcountToDBInputUpdate(v[0], v);
        ownUpdate = ms(clock.nsecsElapsed());
        exec(plain, u"TRUNCATE TABLE ECOUNTItem"_s);
    }

    // --- the download: inserts, then updates --------------------------------------------------------------------
    const double insertRun = timed([&] { tarn::btnItemInsertDBClick(&window, erp, &cbbProType, &bar); });
    // The insert run must leave exactly n rows.
    if (count(plain, u"select count(*) from "_s + table) != n)
        die(u"the item download did not write every item"_s);
    // Run over the filled table, this second download is all updates.
    const double updateRun = timed([&] { tarn::btnItemInsertDBClick(&window, erp, &cbbProType, &bar); });
    if (count(plain, u"select count(*) from "_s + table) != n)
        die(u"the update pass changed the row count"_s);

    // --- stock ------------------------------------------------------------------------------------------------
    tarn::ErpStockRequest stock(erpSettings);
    t.restart();
    const QByteArray stockAnswer = stock.EcountItemStockDown(tarn::session::SESSIONID);
    const double fetchStockMs = ms(t.nsecsElapsed());
    const QJsonArray stockArray = tarn::erpResultArray(stockAnswer);
    std::vector<tarn::ErpStockBalance> balances;
    for (qsizetype k = 0; k < stockArray.size(); ++k)
        balances.push_back(tarn::erpStockBalance(stockArray.at(k), k));
    const double plainStockEach = plainStock(plain, balances, true);
    const double plainStockOnce = plainStock(plain, balances, false);
    // Clearing every balance first means the check below counts only rows the stock download
    // wrote.
    exec(plain, u"UPDATE ECOUNTItem SET BAL_QTY = NULL"_s);
    const double stockRun = timed([&] { tarn::Button4Click(&window, stock, &bar); });
    // One written row is expected per received balance.
    if (count(plain, u"select count(*) from ECOUNTItem where BAL_QTY is not null"_s) != qint64(balances.size()))
        die(u"the stock download did not write every balance"_s);

    std::printf("(item request and parse are part of each download's total; stock answer: request %.0f ms)\n\n",
                fetchStockMs);
    std::printf("program's statement objects without the pause: inserts %.0f ms, updates %.0f ms\n\n", ownInsert,
                ownUpdate);
    report("items, all inserts", n, insertRun, plainInsertEach, plainInsertOnce, plainInsertSet);
    report("items, all updates", n, updateRun, plainUpdateEach, plainUpdateOnce, plainUpdateSet);
    for (const auto& [what, run] : {std::pair{"inserts", insertRun}, std::pair{"updates", updateRun}}) {
        // The request and the parse are inside the run: the user's wait from "예" to the last row stored.
        const std::string name = "ERP item download of " + std::to_string(n) + " items (" + what + "), request to last row";
        // The goal holds for each run on its own: under 2,000 ms.
        tarn::bench::figure(name.c_str(), run, "ms", "<", 2000);
    }
    report("stock balances", int(balances.size()), stockRun, plainStockEach, plainStockOnce);

    // --- "중지" while the item download runs ----------------------------------------------------------------------
    std::vector<double> toSeen, toReturn;
    // at = min(200 + trial × 300, n − 2): trials 0 to 4 stop at 200, 500, 800, 1,100 and 1,400;
    // with n = 100 every trial stops at 98.
    for (int trial = 0; trial < stopTrials; ++trial) {
        const int at = std::min(200 + trial * 300, n - 2);
        qint64 clickNs = -1;
        QTimer poll;
        // Fires only when the handler lets the event loop run; it clicks once, when the bar's
        // maximum has become n − 1 and the bar has reached `at`.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (clickNs < 0 && bar.maximum() == n - 1 && bar.value() >= at) {
                clickNs = dialogs.clock.nsecsElapsed();
                tarn::btnStopClick(&bar);
                poll.stop();
            }
        });
        poll.start(1);
        bar.setRange(0, 1); // the previous run's bar must not look like progress of this one
        bar.setValue(0);
        dialogs.messages.clear();
        tarn::btnItemInsertDBClick(&window, erp, &cbbProType, &bar);
        const qint64 endNs = dialogs.clock.nsecsElapsed();
        // A trial counts only if the click happened and the single message was "중지되었습니다.".
        if (clickNs < 0 || dialogs.messages != QStringList{u"중지되었습니다."_s})
            die(u"the stop trial did not stop the run"_s);
        // toSeen is the time from the click to that message, toReturn the time from the click to
        // the handler's return; the goal is checked on the larger of toReturn.
        toSeen.push_back(ms(dialogs.lastMessageNs - clickNs));
        toReturn.push_back(ms(endNs - clickNs));
    }
    if (!toSeen.empty()) {
        std::printf("\n\"중지\" during the item download (%d trials): to \"중지되었습니다.\" max %.2f ms, to the end of the "
                    "handler max %.2f ms (goal <= 50 ms: %s)\n",
                    stopTrials, *std::max_element(toSeen.begin(), toSeen.end()),
                    *std::max_element(toReturn.begin(), toReturn.end()),
                    *std::max_element(toReturn.begin(), toReturn.end()) <= 50 ? "met" : "NOT met");
        tarn::bench::figure("\"중지\" during the ERP item download, to the end of the handler",
                            *std::max_element(toReturn.begin(), toReturn.end()), "ms", "<=", 50);
    }

    // Teardown: the handler is cleared, the schema dropped, the connection closed, and the private
    // server stopped only if this run started it.
    tarn::Dialogs::setHandler(nullptr);
    exec(plain, u"DROP DATABASE IF EXISTS `%1`"_s.arg(schemaName));
    plain.close();
    if (ownServer)
        QProcess::execute(localDbScript(), {u"stop"_s, dbDir.path()});
    return 0;
}
