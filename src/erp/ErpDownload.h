#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QComboBox;
class QProgressBar;
class QWidget;

namespace tarn {

class ErpSession;
class ErpStockRequest;
struct ErpSettings;

// The main window's ERP downloads into ECOUNTItem, in the original's terms. Each click handler is the whole
// action of its button; window places the confirmation box and owns the messages. Errors that end a run
// (request failed, an answer without Data/Result, an entry without one of its fields, the database link lost)
// leave as tarn::Error for the handler guard to show; rows written before stay written. A row the server
// refuses is skipped silently. Nothing here writes the change log.
//
// Only one download runs at a time: while one pumps events between records, a further click on either
// download button does nothing.

// "이카운트 품목toDB": the item master of the type chosen in cbbProType, each item inserted or updated by code
// (BAL_QTY and CHANGGO are never touched). erp is the request object of the ERP login, reused for the request.
// The item downloads of all clients of one database take turns (a named lock of the server): while another runs,
// this one waits 5 seconds, then ends with a Korean message before asking the ERP.
void btnItemInsertDBClick(QWidget* window, ErpSession& erp, QComboBox* cbbProType, QProgressBar* pgbItemInsertDB);

// "PBA 재고toDB": BAL_QTY of the items already in ECOUNTItem, from the balances of warehouse P001 for
// tomorrow. stock is this download's own request object (its clock gives "today").
void Button4Click(QWidget* window, ErpStockRequest& stock, QProgressBar* pgbItemInsertDB);
// The same with a request object made for this run from settings.
void Button4Click(QWidget* window, const ErpSettings& settings, QProgressBar* pgbItemInsertDB);

// "중지": asks a running download to stop before its next record and empties the bar.
void btnStopClick(QProgressBar* pgbItemInsertDB);

// Whether a download is running (inside one of the handlers above).
bool erpDownloadRunning();

// --- the steps of the handlers, for callers that already hold an answer ---------------------------------------

// Writes every item of an item-list answer, one per pumped event cycle, with the bar following; stops when
// asked ("중지되었습니다."). Throws tarn::Error for an answer without Data/Result or an item lacking a field.
void JSONResult(QWidget* window, const QByteArray& response, QProgressBar* pgbItemInsertDB);
// Updates the item with this code from the 82 values (field order of ecountItemFields()), or inserts it.
// Swallows what the server refuses; throws tarn::Error only when the database link is gone.
void EcountToDBInputUpdate(const QString& code, const QStringList& values);

// Writes every balance of a stock-list answer into the items already present; as JSONResult.
void JSONStockResult(QWidget* window, const QByteArray& response, QProgressBar* pgbItemInsertDB);
// Sets BAL_QTY of the item with this code when it exists; as EcountToDBInputUpdate otherwise.
void EcountStockToDBInputUpdate(const QString& code, double qty);

} // namespace tarn
