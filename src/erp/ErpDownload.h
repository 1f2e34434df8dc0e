#pragma once

class QComboBox;
class QProgressBar;
class QWidget;

namespace tarn {

class ErpSession;
struct ErpSettings;

// The main window's ERP downloads into ECOUNTItem, in the original's terms. Each is the whole click handler of
// its button; window gives the position of the confirmation box.

// "이카운트 품목toDB": the item master of the type chosen in cbbProType.
void btnItemInsertDBClick(QWidget* window, ErpSession& erp, QComboBox* cbbProType, QProgressBar* pgbItemInsertDB);
// "PBA 재고toDB": the stock balances of the warehouse.
void Button4Click(QWidget* window, const ErpSettings& settings, QProgressBar* pgbItemInsertDB);
// "중지": asks a running download to stop at its next record.
void btnStopClick(QProgressBar* pgbItemInsertDB);

} // namespace tarn
