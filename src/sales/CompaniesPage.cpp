/*
 * Lets the sales window's companies tab move the sheet "거래처등록" of a workbook into the table Coms.
 * DBGrid1 shows one of two models: the sheet model filled by opening a workbook, or the query
 * model over the shared search query filled from Coms. Importing works only while the sheet model
 * is shown. It first checks the whole sheet, then upserts every row by company code inside one
 * transaction that a stop request rolls back. Coms is created on demand before it is read or
 * written.
 */
#include "sales/CompaniesPage.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "data/SaveConflicts.h"
#include "platform/BusyScope.h"
#include "platform/Delay.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/SheetReader.h"
#include "sales/PriceRecords.h"
#include "sales/SalesStatements.h"
#include "sales/SheetImport.h"
#include "sales/SheetTableModel.h"

#include "ui_TfSales.h"

#include <QHeaderView>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarn {

using namespace sales;

namespace {

const QString kComsSheet = u"거래처등록"_s;
constexpr int kComsFields = 10;

// A QChar that is a surrogate is half of a character outside the Basic Multilingual Plane, which
// UTF-8 stores in four bytes.
bool hasFourByteCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

CompaniesPage::CompaniesPage(QWidget* parent)
    : QWidget(parent), m_comsSheet(new SheetTableModel(this)),
      m_comsTable(new QueryModel(DataModule::instance()->fdqSearch, this))
{
}

void CompaniesPage::setUp(Ui::TfSales* ui)
{
    m_ui = ui;
    QTableView* v = m_ui->DBGrid1;
    v->setModel(m_comsSheet);
    v->horizontalHeader()->setMinimumSectionSize(1);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    onEvent(m_ui->btnEachBOMInput, &QPushButton::clicked, this, &CompaniesPage::btnEachBOMInputClick);
    onEvent(m_ui->Button1, &QPushButton::clicked, this, &CompaniesPage::Button1Click);
    // "테이블만들기" runs the create statement directly, without the existence check of ensureComsTable.
    onEvent(m_ui->Button2, &QPushButton::clicked, this, &CompaniesPage::CreateComsTable);
    onEvent(m_ui->Button3, &QPushButton::clicked, this, &CompaniesPage::Button3Click);
}

void CompaniesPage::LoadExcelToGrid(const QString& fileName, const QString& sheetName, QTableView* grid)
{
    sales::LoadExcelToGrid(fileName, sheetName, grid, m_comsSheet);
}

void CompaniesPage::CreateComsTable()
{
    // Uses the data module's shared FDQuery2, closed and cleared first so that no earlier
    // statement remains in it.
    Query& q = *DataModule::instance()->FDQuery2;
    q.close();
    q.clear();
    q.add(sales::kComsCreate);
    q.execSql();
    Logging(q, QString());
}

void CompaniesPage::ensureComsTable()
{
    Query q(this);
    // Counts Coms in the current schema, and a count of zero means the table is created now.
    q.add(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'Coms'"_s);
    if (countOf(q) == 0)
        CreateComsTable();
}

void CompaniesPage::LoadDataFromComsToDBGrid(QTableView* grid, Query* query)
{
    WaitCursor wait;
    ensureComsTable();
    query->close();
    query->clear();
    query->add(sales::kComsLoad);
    query->open();
    // Switches DBGrid1 to the table model. Button3Click passes fdqSearch, the query m_comsTable
    // was built on, so the rows just opened are what the grid shows.
    grid->setModel(m_comsTable);
    AutoSizeDBGridColumns(grid);
}

void CompaniesPage::InsertDataFromGridToComsTable(QTableView* grid)
{
    if (grid->model() == m_comsTable) {
        Dialogs::message(this, u"지금은 거래처 테이블을 보고 있습니다. \"DB에 넣기\"는 \"거래처 엑셀 열기\"로 연 "
                               u"시트만 넣습니다."_s);
        return;
    }
    const std::shared_ptr<SheetReader> sheet = m_comsSheet->sharedReader();
    SheetReader* xl = sheet.get();
    if (grid->model() != m_comsSheet || !xl || !xl->isSheetOpen()) {
        Dialogs::message(this, u"먼저 \"거래처 엑셀 열기\"로 거래처 시트를 여세요."_s);
        return;
    }
    if (xl->fieldCount() < kComsFields) {
        Dialogs::message(this, missingColumnMessage(xl->sheetName(), xl->fieldCount(), kComsFields));
        return;
    }
    // The table keeps its texts in 3-byte UTF-8: a row holding an emoji would be refused half-way.
    for (xl->first(); !xl->eof(); xl->next()) {
        for (int f = 0; f < kComsFields; ++f) {
            if (hasFourByteCharacter(xl->text(f))) {
                Dialogs::message(this, u"거래처 시트 "_s + QString::number(xl->recNo() + 2) + u"행 "_s
                                           + columnLetters(f)
                                           + u"열에 저장할 수 없는 문자(이모지 등)가 있습니다. 고친 뒤 다시 "
                                             u"넣으세요.\r\n아무것도 저장하지 않았습니다."_s);
                return;
            }
        }
    }

    // Parameter names by field index: field 0 binds ComGrid and field 1 binds ComCode, which is
    // also the key read below.
    static const QStringList params = {u"ComGrid"_s,    u"ComCode"_s, u"ComName"_s,  u"ComContactName"_s,
                                       u"ComPhoneNo"_s, u"ComHPNo"_s, u"ComEmail"_s, u"ComGroup"_s,
                                       u"ComSearch"_s,  u"ComGroup2"_s};
    DataModule::instance()->ensureOpen();
    WaitCursor wait;
    ensureComsTable();
    Query find(this), write(this);
    // Held in an optional so it can be ended before each closing message, on a stop and on success
    // alike.
    std::optional<BusyScope> busy(std::in_place, this, u"거래처 DB에 넣기"_s, u"sales-companies-import"_s,
                                  BusyScope::Input::Exclusive);
    ShortLockWait shortWait;
    // All rows go into one transaction that is committed only after the last row, so a stop leaves
    // the table as it was.
    Transaction tx(DataModule::instance());
    sales::startProgress(*m_ui->advProgressBar, xl->recordCount());
    int written = 0, skipped = 0;
    for (xl->first(); !xl->eof(); xl->next()) {
        keepResponsive();
        // Checked once per row, and the rows already written are rolled back rather than kept.
        if (busy->stopRequested()) {
            tx.rollback();
            busy.reset();
            Dialogs::message(this, kStoppedNothingSaved);
            return;
        }
        const QString code = xl->text(1);
        // Rows without a company code are counted and skipped, but they still advance the progress
        // bar.
        if (code.isEmpty()) {
            ++skipped;
            m_ui->advProgressBar->setValue(xl->recNo() + 1);
            continue;
        }
        find.close();
        find.clear();
        find.add(sales::kComsCount);
        find.paramByName(u"ComCode"_s).setText(code);
        // Upsert by company code: an existing code is updated with all ten fields, and a new one
        // is inserted.
        const bool exists = countOf(find) != 0;
        write.close();
        write.clear();
        write.add(exists ? sales::kComsUpdate : sales::kComsInsert);
        for (int f = 0; f < kComsFields; ++f)
            write.paramByName(params.at(f)).setText(xl->text(f));
        write.execSql();
        Logging(write, QString());
        ++written;
        m_ui->advProgressBar->setValue(xl->recNo() + 1);
    }
    // A stop requested during the last row is caught here, before the commit.
    if (busy->stopRequested()) {
        tx.rollback();
        busy.reset();
        Dialogs::message(this, kStoppedNothingSaved);
        return;
    }
    tx.commit();
    busy.reset();
    QString done = u"거래처 "_s + QString::number(written) + u"행을 넣었습니다."_s;
    if (skipped > 0)
        done += u"\r\n거래처코드가 비어 있는 "_s + QString::number(skipped) + u"행은 건너뛰었습니다."_s;
    Dialogs::message(this, done);
}

void CompaniesPage::btnEachBOMInputClick()
{
    const QString file = openWorkbookName(this);
    if (file.isEmpty())
        return;
    LoadExcelToGrid(file, kComsSheet, m_ui->DBGrid1);
}

void CompaniesPage::Button1Click()
{
    InsertDataFromGridToComsTable(m_ui->DBGrid1);
}

void CompaniesPage::Button3Click()
{
    LoadDataFromComsToDBGrid(m_ui->DBGrid1, DataModule::instance()->fdqSearch);
}

} // namespace tarn
