#include "erp/ErpDownload.h"

#include "platform/BusyScope.h"
#include "platform/Delay.h"
#include "data/Session.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/StockMoves.h"
#include "erp/ErpData.h"
#include "erp/ErpSession.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QPointer>
#include <QProgressBar>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

const QString kItemConfirm =
    u"이카운트에서 품목을 다운로드하여 DB에 넣겠습니까? \r\n1번만 사용이 가능하며, 시간은 약 10분 정도 소요됩니다."_s;
const QString kStockConfirm = u"이카운트에서 재고을 다운로드하여 DB에 넣겠습니까?\r\n시간은 약 10분 정도 소요됩니다."_s;
const QString kNotLoggedIn = u"로그인이 되지 않았습니다"_s;
const QString kStopped = u"중지되었습니다."_s;
const QString kSelectCode = u"Select PROD_CD From ECOUNTItem where PROD_CD = :P1 "_s;
// The stock download's look-up, which also reads the stored balance and holds the row until its movement is written.
const QString kSelectStock = u"Select PROD_CD, BAL_QTY From ECOUNTItem where PROD_CD = :P1 FOR UPDATE"_s;
const QString kErpReference = u"이카운트 재고 다운로드"_s;
constexpr int kDeadlock = 1213;
// At most this many balances share one transaction (it also ends whenever events are to be handled).
constexpr int kStockBatch = 200;

// The values of the item being written; refilled for every item and left holding the last one.
QStringList g_values;
// Both downloads share one key: only one of them runs at a time. They hold no transaction while they pump, so
// the other windows stay usable meanwhile.
const QString kDownloadKey = u"erp-download"_s;

bool loggedIn() { return session::DBLOGIN_OK && session::ECOUNTLOGIN_OK; }

// "Update ECOUNTItem Set PROD_CD =:P1, PROD_DES =:P2, ... SAFE_QTY =:P82 Where PROD_CD = :N1 "
const QString& itemUpdateText()
{
    static const QString text = [] {
        const QStringList& fields = ecountItemFields();
        QString s = u"Update ECOUNTItem Set "_s;
        for (qsizetype i = 0; i < fields.size(); ++i)
            s += fields[i] + u" =:P"_s + QString::number(i + 1) + u", "_s;
        s.chop(2);
        return s + u" Where PROD_CD = :N1 "_s;
    }();
    return text;
}

// "insert into ECOUNTItem (PROD_CD,...,SAFE_QTY) values (:P1,...,:P82) "
const QString& itemInsertText()
{
    static const QString text = [] {
        const QStringList& fields = ecountItemFields();
        QStringList markers;
        for (qsizetype i = 0; i < fields.size(); ++i)
            markers << u":P"_s + QString::number(i + 1);
        return u"insert into ECOUNTItem ("_s + fields.join(u',') + u") "_s + u"values ("_s + markers.join(u',')
               + u") "_s;
    }();
    return text;
}

// Parameter names P1 … P82, made once.
const QStringList& itemParamNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (qsizetype i = 0; i < ecountItemFields().size(); ++i)
            out << u"P"_s + QString::number(i + 1);
        return out;
    }();
    return names;
}

DataModule* dataModule()
{
    DataModule* dm = DataModule::instance();
    if (!dm)
        throw Error(u"데이터베이스가 준비되지 않았습니다."_s);
    return dm;
}

// The downloads' own statement object, kept by the data module. The shared fdqSearch the downloads once reused
// is also what the sales window's companies grid (DBGrid1) shows: its rows vanished with the first item.
Query& downloadQuery()
{
    DataModule* dm = dataModule();
    auto* q = dm->findChild<Query*>(u"fdqErpDownload"_s, Qt::FindDirectChildrenOnly);
    if (!q) {
        q = new Query(dm, dm);
        q->setObjectName(u"fdqErpDownload"_s);
    }
    return *q;
}

// The item download looks each code up and inserts it when it is missing; two users downloading at once would
// both miss a new code and insert it twice (PROD_CD has no unique key, and existing tables stay as they are).
// One named lock of the server, per schema, makes the item downloads of all clients take turns. A second one
// waits a few seconds, then says why it does not run; the lock also ends with its connection.
class ItemDownloadLock
{
public:
    static constexpr int kWaitSeconds = 5;

    ItemDownloadLock()
    {
        Query q(nullptr, dataModule());
        q.add(u"SELECT GET_LOCK(LEFT(CONCAT('tarn.ECOUNTItem.', DATABASE()), 64), :P1)"_s);
        q.paramByName(u"P1"_s).setValue(kWaitSeconds);
        {
            WaitCursor wait;
            q.open();
        }
        if (q.eof() || q.field(0).asInteger() != 1)
            throw Error(u"다른 사용자가 지금 이카운트 품목을 DB에 넣고 있습니다. 그 작업이 끝난 뒤에 다시 하세요.\n"
                        u"이번 다운로드는 아무것도 받거나 저장하지 않았습니다."_s);
    }

    ~ItemDownloadLock()
    {
        try {
            Query q(nullptr, dataModule());
            q.add(u"SELECT RELEASE_LOCK(LEFT(CONCAT('tarn.ECOUNTItem.', DATABASE()), 64))"_s);
            q.open();
        } catch (const std::exception&) {
            // a connection that is gone took the lock with it
        }
    }

    ItemDownloadLock(const ItemDownloadLock&) = delete;
    ItemDownloadLock& operator=(const ItemDownloadLock&) = delete;
};

// A refused row is the item's own problem and is skipped; a link that is gone would fail every remaining item
// the same way (each after its own connection attempt) and end the run looking complete, so it ends the run.
void rethrowIfLinkLost(const Error& e)
{
    DataModule* dm = DataModule::instance();
    if (DataModule::isLostConnection(e.nativeCode()) || !dm || !dm->isConnected())
        throw Error(u"데이터베이스 연결이 끊어져 다운로드를 중단했습니다: "_s + e.message(), e.nativeCode());
}

// Bar from 0 to n − 1. Qt shows a bar whose minimum equals its maximum as a busy indicator, so one item (or
// none) gets a range of one step instead.
void startBar(QProgressBar* bar, qsizetype n)
{
    if (!bar)
        return;
    bar->setRange(0, n > 1 ? int(n - 1) : 1);
}

} // namespace

bool erpDownloadRunning() { return BusyScope::running(kDownloadKey); }

void EcountToDBInputUpdate(const QString& code, const QStringList& values)
{
    const QStringList& names = itemParamNames();
    if (values.size() != names.size())
        throw Error(u"ERP 품목 값이 %1개가 아니라 %2개입니다."_s.arg(names.size()).arg(values.size()));
    Query& q = downloadQuery();
    try {
        q.close();
        q.clear();
        q.add(kSelectCode);
        q.paramByName(u"P1"_s).setText(code);
        q.open();
        const bool exists = q.recordCount() > 0;
        q.close();
        q.clear();
        q.add(exists ? itemUpdateText() : itemInsertText());
        if (exists)
            q.paramByName(u"N1"_s).setText(code);
        for (qsizetype i = 0; i < names.size(); ++i)
            q.paramByName(names[i]).setText(values[i]);
        q.execSql();
    } catch (const Error& e) {
        rethrowIfLinkLost(e);
    }
}

void EcountStockToDBInputUpdate(const QString& code, double qty)
{
    DataModule* dm = DataModule::instance();
    Query& q = downloadQuery();
    // The balance moves with its movement (new − stored) in one transaction: the download's batch when it runs
    // in one, else its own. A refused row leaves the batch as it was.
    std::optional<Transaction> own;
    if (!dm->inTransaction())
        own.emplace(dm);
    try {
        q.close();
        q.clear();
        q.add(kSelectStock);
        q.paramByName(u"P1"_s).setText(code);
        q.open();
        if (q.recordCount() <= 0)
            return;
        const double stored = FieldValue(q.value(0, 1)).asFloat();
        q.close();
        q.clear();
        q.add(u"Update ECOUNTItem Set "_s);
        q.add(u"BAL_QTY =:P1 "_s);
        q.add(u" Where PROD_CD = :N1 "_s);
        q.paramByName(u"N1"_s).setText(code);
        q.paramByName(u"P1"_s).setValue(qty);
        q.execSql();
        stock::recordChange(dm, stock::StockKind::Item, code, {}, stored, qty, stock::kReasonErp, kErpReference);
        if (own)
            own->commit();
    } catch (const Error& e) {
        rethrowIfLinkLost(e);
        // A deadlock takes the whole batch back on the server: what it held is not written, so the run cannot
        // go on as if it were.
        if (e.nativeCode() == kDeadlock)
            throw Error(u"다른 사용자의 저장과 겹쳐 재고 다운로드를 중단했습니다: "_s + e.message(), e.nativeCode());
    }
}

namespace {
// An ERP that no longer knows the session id: the session is over, so the next "로그인" logs in afresh.
void endRefusedSession(const QByteArray& response)
{
    if (!erpSessionRefused(response))
        return;
    session::ECOUNTLOGIN_OK = false;
    session::SESSIONID.clear();
    QString message = u"이카운트 세션이 끝났습니다. \"로그인\"으로 이카운트에 다시 로그인한 뒤 다운로드하세요."_s;
    if (const QString said = erpMessage(erpResponseObject(response)); !said.isEmpty())
        message += u"\nERP 메시지: "_s + said;
    throw Error(message);
}

// The record loop both downloads share: events handled every few milliseconds so "중지" is seen, the stop check, the record's
// write, the progress bar.
// `beforePump` runs right before events are handled (a loop that holds a transaction ends it there).
template <class WriteRecord>
void recordLoop(QWidget* window, const QByteArray& response, QProgressBar* pgbItemInsertDB, WriteRecord&& write,
                const std::function<void()>& beforePump = {})
{
    const QJsonArray records = erpResultArray(response);
    const qsizetype n = records.size();
    // The pump below may let the window go away.
    const QPointer<QWidget> owner(window);
    const QPointer<QProgressBar> bar(pgbItemInsertDB);
    startBar(bar, n);
    for (qsizetype k = 0; k < n; ++k) {
        if (pumpDue()) {
            if (beforePump)
                beforePump();
            keepResponsive();
        }
        if (session::Stop_flg) {
            Dialogs::message(owner, kStopped);
            return;
        }
        write(records.at(k), k);
        if (bar)
            bar->setValue(int(k));
    }
}
} // namespace

void JSONResult(QWidget* window, const QByteArray& response, QProgressBar* pgbItemInsertDB)
{
    recordLoop(window, response, pgbItemInsertDB, [](const QJsonValue& item, qsizetype k) {
        g_values = erpItemValues(item, k);
        EcountToDBInputUpdate(g_values.constFirst(), g_values);
    });
}

void JSONStockResult(QWidget* window, const QByteArray& response, QProgressBar* pgbItemInsertDB)
{
    // Balances are written in short transactions of several records each, so their movements go in one statement
    // per batch. A batch ends before events are handled (the download is shared work: another window may save
    // meanwhile, and that must not join the batch), and when the loop ends, stops or fails (then the batch rolls
    // back unless it was complete: rows before it stay written).
    DataModule* dm = DataModule::instance();
    std::optional<Transaction> batch;
    int inBatch = 0;
    // A link lost when a batch begins or ends ends the run as a lost row would.
    auto linkLost = [](const Error& e) {
        rethrowIfLinkLost(e);
        throw e;
    };
    auto endBatch = [&] {
        if (batch) {
            try {
                batch->commit();
            } catch (const Error& e) {
                batch.reset();
                linkLost(e);
            }
            batch.reset();
        }
        inBatch = 0;
    };
    try {
        recordLoop(window, response, pgbItemInsertDB, [&](const QJsonValue& balance, qsizetype k) {
            const ErpStockBalance b = erpStockBalance(balance, k);
            if (!batch && dm) {
                try {
                    batch.emplace(dm);
                } catch (const Error& e) {
                    linkLost(e);
                }
            }
            EcountStockToDBInputUpdate(b.code, b.qty);
            if (++inBatch >= kStockBatch)
                endBatch();
        }, endBatch);
    } catch (...) {
        // The records before the one that ended the run stay written, as they would one by one.
        try {
            endBatch();
        } catch (const Error&) {
            // the link is gone, and the batch with it; the first failure is the one to tell
        }
        throw;
    }
    endBatch();
}

void btnItemInsertDBClick(QWidget* window, ErpSession& erp, QComboBox* cbbProType, QProgressBar* pgbItemInsertDB)
{
    if (erpDownloadRunning())
        return;
    session::Stop_flg = false;
    if (!Dialogs::question(window, kItemConfirm, DialogIcon::Question))
        return;
    if (!loggedIn()) {
        Dialogs::message(window, kNotLoggedIn);
        return;
    }
    const std::optional<QString> type = erpItemTypeCode(cbbProType ? cbbProType->currentText() : QString());
    if (!type)
        return;
    BusyScope busy(window, u"이카운트 품목 다운로드"_s, kDownloadKey, BusyScope::Input::Shared,
                   window ? window->findChild<QAbstractButton*>(u"btnStop"_s) : nullptr,
                   [] { session::Stop_flg = true; });
    const ItemDownloadLock turn;
    QByteArray response;
    {
        // Only the request shows the hourglass: the item loop runs with the normal cursor.
        WaitCursor wait;
        response = erp.EcountItemDown(session::SESSIONID, *type);
    }
    endRefusedSession(response);
    JSONResult(window, response, pgbItemInsertDB);
}

void Button4Click(QWidget* window, ErpStockRequest& stock, QProgressBar* pgbItemInsertDB)
{
    if (erpDownloadRunning())
        return;
    session::Stop_flg = false;
    if (!Dialogs::question(window, kStockConfirm, DialogIcon::Question))
        return;
    if (!loggedIn()) {
        Dialogs::message(window, kNotLoggedIn);
        return;
    }
    BusyScope busy(window, u"이카운트 재고 다운로드"_s, kDownloadKey, BusyScope::Input::Shared,
                   window ? window->findChild<QAbstractButton*>(u"btnStop"_s) : nullptr,
                   [] { session::Stop_flg = true; });
    QByteArray response;
    {
        WaitCursor wait;
        response = stock.EcountItemStockDown(session::SESSIONID);
    }
    endRefusedSession(response);
    JSONStockResult(window, response, pgbItemInsertDB);
}

void Button4Click(QWidget* window, const ErpSettings& settings, QProgressBar* pgbItemInsertDB)
{
    ErpStockRequest stock(settings);
    Button4Click(window, stock, pgbItemInsertDB);
}

void btnStopClick(QProgressBar* pgbItemInsertDB)
{
    session::Stop_flg = true;
    if (pgbItemInsertDB)
        pgbItemInsertDB->setValue(0);
}

} // namespace tarn
