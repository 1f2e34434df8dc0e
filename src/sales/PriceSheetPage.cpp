/*
 * Implements the sales window's price-sheet tab. "엑셀열기" loads the sheet into DBGrid2 through a
 * SheetTableModel that owns the reader. "DB삽입" reads that same reader twice. The first pass checks
 * every price field, and the second writes each coded row's item price and customer price inside
 * one transaction. The second pass runs under an exclusive BusyScope that the user can stop, and
 * stopping rolls everything back. All statements run on the page's own Query, m_own, which
 * UpdateItemPrice and InsertOrUpdateItemCustomerPrice2 close and reload in turn.
 */
#include "sales/PriceSheetPage.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "platform/BusyScope.h"
#include "platform/Delay.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/SheetReader.h"
#include "sales/PriceRecords.h"
#include "sales/SalesStatements.h"
#include "sales/SheetImport.h"
#include "sales/SheetTableModel.h"

#include "ui_TfSales.h"

#include <QDateTime>
#include <QHeaderView>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarn {

using namespace sales;

namespace {

const QString kPriceSheet = u"종합단가"_s;
// The price sheet's fields by position.
constexpr int kSheetCode = 1, kSheetName = 2, kSheetMaterial = 5, kSheetLabour = 6, kSheetStandard = 8,
              kSheetMinimum = 10, kSheetOverseas = 14, kSheetAgent = 15, kSheetCustomer = 16, kSheetLastField = 31;

} // namespace

PriceSheetPage::PriceSheetPage(QWidget* parent)
    : QWidget(parent), m_own(new Query(this)), m_priceSheet(new SheetTableModel(this))
{
}

void PriceSheetPage::setUp(Ui::TfSales* ui)
{
    m_ui = ui;
    QTableView* v = m_ui->DBGrid2;
    v->setModel(m_priceSheet);
    // A minimum section size of 1 lets very narrow sheet columns keep their width. The view is
    // read-only, so the model's contents always match the workbook.
    v->horizontalHeader()->setMinimumSectionSize(1);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    onEvent(m_ui->btnPriceExcelOpen, &QPushButton::clicked, this, &PriceSheetPage::btnPriceExcelOpenClick);
    onEvent(m_ui->btnPriceToItemPrice, &QPushButton::clicked, this, &PriceSheetPage::btnPriceToItemPriceClick);
}

void PriceSheetPage::LoadExcelToGrid(const QString& fileName, const QString& sheetName, QTableView* grid)
{
    sales::LoadExcelToGrid(fileName, sheetName, grid, m_priceSheet);
}

void PriceSheetPage::btnPriceExcelOpenClick()
{
    const QString file = openWorkbookName(this);
    if (file.isEmpty())
        return;
    LoadExcelToGrid(file, kPriceSheet, m_ui->DBGrid2);
}

void PriceSheetPage::UpdateItemPrice(const QString& code, const QString& name, double material, double labour,
                              double cost, double standard, double minimum, double overseas, double agent,
                              const QString& remark)
{
    Q_UNUSED(name);
    Query& q = *m_own;
    q.close();
    q.clear();
    q.add(sales::kItemPriceSelectByCode);
    q.paramByName(u"ItemCode"_s).setText(code);
    q.open();
    // An item code with no stored item price row is skipped. The sheet only updates existing items
    // and never inserts one.
    if (q.recordCount() == 0)
        return;
    q.close();
    q.clear();
    q.add(sales::kItemPriceSheetUpdate);
    bindAmounts(q, material, labour, cost, standard, minimum, overseas, agent);
    q.paramByName(u"ItemPriceRemark"_s).setText(remark);
    q.paramByName(u"ItemCode"_s).setText(code);
    q.execSql();
    Logging(q, QString());
}

void PriceSheetPage::btnPriceToItemPriceClick()
{
    // Held for the whole run: opening another workbook meanwhile must not free the rows being read.
    const std::shared_ptr<SheetReader> sheet = m_priceSheet->sharedReader();
    SheetReader* xl = sheet.get();
    if (!xl || !xl->isSheetOpen()) {
        Dialogs::message(this, u"먼저 \"엑셀열기\"로 단가 시트를 여세요."_s);
        return;
    }
    // Fields up to 31 are read by position, so a sheet needs at least 32 fields. The message names
    // the count it found and the count it needs.
    if (xl->fieldCount() <= kSheetLastField) {
        Dialogs::message(this, missingColumnMessage(xl->sheetName(), xl->fieldCount(), kSheetLastField + 1));
        return;
    }
    static constexpr int numberFields[] = {kSheetMaterial, kSheetLabour, kSheetStandard,
                                           kSheetMinimum,  kSheetOverseas, kSheetAgent};
    // Every price is read before anything is written: a sheet with a word among its prices changes nothing.
    for (xl->first(); !xl->eof(); xl->next()) {
        // Rows without a code are blank or separator rows. Both passes skip them, so they are
        // never parsed as numbers.
        if (xl->text(kSheetCode).isEmpty())
            continue;
        for (int f : numberFields) {
            try {
                xl->number(f);
            } catch (const Error& e) {
                // The row shown is recNo + 2, so the first record is reported as row 2.
                Dialogs::message(this, u"단가 시트 "_s + QString::number(xl->recNo() + 2) + u"행의 "_s
                                           + columnLetters(f) + u"열이 숫자가 아닙니다: "_s + e.message()
                                           + u"\r\n아무것도 저장하지 않았습니다."_s);
                return;
            }
        }
    }

    DataModule::instance()->ensureOpen();
    WaitCursor wait;
    // All rows are one transaction: no other input may join it until it ends.
    std::optional<BusyScope> busy(std::in_place, this, u"단가 시트 DB삽입"_s, u"sales-price-sheet-import"_s,
                                  BusyScope::Input::Exclusive);
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    // The bar's maximum is recordCount − 1, matching the last value recNo + 1 reaches in the loop
    // below.
    sales::startProgress(*m_ui->advProgressBar, xl->recordCount() - 1);
    int written = 0;
    const QDateTime now = QDateTime::currentDateTime();
    for (xl->first(); !xl->eof(); xl->next()) {
        if (busy->stopRequested()) {
            tx.rollback();
            // The busy scope is released before the dialog, so the exclusive input lock is not
            // held while the message waits.
            busy.reset();
            Dialogs::message(this, kStoppedNothingSaved);
            return;
        }
        const QString code = xl->text(kSheetCode);
        if (!code.isEmpty()) {
            const double material = xl->number(kSheetMaterial), labour = xl->number(kSheetLabour);
            const QString name = xl->text(kSheetName);
            // The cost is derived as (material + labour) × 1.1. Example: 1000 + 500 gives 1650.
            UpdateItemPrice(code, name, material, labour, (material + labour) * 1.1, xl->number(kSheetStandard),
                            xl->number(kSheetMinimum), xl->number(kSheetOverseas), xl->number(kSheetAgent),
                            QString());
            QStringList conditions;
            // This pairs fields 16/17, 18/19 … 30/31 as "text:text", eight entries in all. Field
            // 16 is also passed as the customer.
            for (int f = kSheetCustomer; f < kSheetLastField; f += 2)
                conditions << xl->text(f) + u":"_s + xl->text(f + 1);
            InsertOrUpdateItemCustomerPrice2(*m_own, code, name, xl->text(kSheetCustomer), conditions, QString(), now);
            ++written;
        }
        // The bar advances for skipped rows too, so it tracks the record position rather than the
        // number written.
        m_ui->advProgressBar->setValue(xl->recNo() + 1);
        // This lets the window repaint and take the stop request that the next iteration checks.
        keepResponsive();
    }
    // A stop requested during the last row is honoured before commit, so that row is rolled back
    // along with the rest.
    if (busy->stopRequested()) {
        tx.rollback();
        busy.reset();
        Dialogs::message(this, kStoppedNothingSaved);
        return;
    }
    tx.commit();
    busy.reset();
    Dialogs::message(this, u"단가 시트 입력을 마쳤습니다: "_s + QString::number(written) + u"행"_s);
}

} // namespace tarn
