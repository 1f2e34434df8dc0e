/*
 * Builds the sales window: the embedded BOM page, the setup of the three form pages, the splitter,
 * icons, settings bindings and signal connections, and then shows the window maximised. Showing
 * reads the settings file before loading the item list, because the list's order comes from the
 * direction buttons the file restores; closing writes the file back. Clicks in the item list fill
 * the shared product::CodeList and NameList and are passed to the BOM page or the price page,
 * whichever is showing. Deleting an item asks first, checks the login password, then removes the
 * item's rows from three price tables in one transaction.
 */
#include "sales/TfSales.h"

#include "app/PasswordPrompt.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "data/Session.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "platform/ProgressColours.h"
#include "product/ProductBomPage.h"
#include "product/SelectedProducts.h"
#include "sales/CompaniesPage.h"
#include "sales/PriceGrids.h"
#include "sales/PriceSheetPage.h"
#include "sales/SalesPricePage.h"
#include "sales/SalesStatements.h"

#include "ui_TfSales.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

const QString kOrderHintCode = u"Code정렬"_s;
const QString kOrderHintName = u"제품정렬"_s;

QString like(const QString& text) { return u"%"_s + text + u"%"_s; }

} // namespace

TfSales::TfSales(QWidget* owner)
    : WorkWindow(owner), m_ui(std::make_unique<Ui::TfSales>()), m_own(new Query(this))
{
    m_ui->setupUi(this);

    // isShowing lets the BOM page tell whether its tab is current; the same tab check decides
    // where lsbProductBOMClick sends a click.
    m_bomPage = new ProductBomPage({.window = this,
                                    .list = m_ui->lsbProductBOM,
                                    .progress = m_ui->advProgressBar,
                                    .sortFlag = nullptr,
                                    .isShowing = [this] { return m_ui->PageControl1->currentWidget() == m_ui->tabBOM; },
                                    .showSearchPanel = {}},
                                   {.headerGridName = u"astgProducts2"_s,
                                    .sortAndBoldTotals = false,
                                    .editTools = false,
                                    .headerEnterSaves = false,
                                    .sharesStockList = false},
                                   m_ui->tabBOM);
    m_ui->layoutTabBOM->addWidget(m_bomPage);
    // The BOM page starts with an empty header and grid until an item is clicked.
    m_bomPage->clearHeader();
    m_bomPage->clearBomGrid();

    // The pages are the form's own tabs, so they can only be set up after setupUi has created
    // them.
    pricePage()->setUp(m_ui.get());
    priceSheetPage()->setUp(m_ui.get());
    companiesPage()->setUp(m_ui.get());

    QSplitter* splitter = m_ui->Splitter1;
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The pages' button strips may be squeezed on a small screen rather than the list narrowed.
    m_ui->PageControl1->setMinimumWidth(200);

    QStyle* st = style();
    m_ui->btnProductsOrderBy->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->btnProductsRefrash->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    m_ui->btnBOMDel->setIcon(st->standardIcon(QStyle::SP_TrashIcon));

    useProgressLevelColours(m_ui->advProgressBar);
    // setupSettings binds the BOM page's grids, so it must run after m_bomPage is made.
    setupSettings();

    m_ui->lsbProductBOM->installEventFilter(this);
    connectEvents();

    setWindowState(windowState() | Qt::WindowMaximized);
    show();
}

TfSales::~TfSales()
{
    // A window still open when the program ends keeps its layout as if it had been closed.
    closeAtExit();
}

SalesPricePage* TfSales::pricePage() const
{
    return m_ui->tabPrice;
}

PriceSheetPage* TfSales::priceSheetPage() const
{
    return m_ui->TabSheet1;
}

CompaniesPage* TfSales::companiesPage() const
{
    return m_ui->TabSheet8;
}

QLineSeries* TfSales::series(int index) const
{
    return pricePage()->series(index);
}

void TfSales::connectEvents()
{
    Ui::TfSales* u = m_ui.get();
    onEvent(u->edtBOMSearch, &QLineEdit::returnPressed, this, &TfSales::edtBOMSearchKeyPress);
    onEvent(u->btnProductsRefrash, &QToolButton::clicked, this, &TfSales::btnProductsRefrashClick);
    onEvent(u->btnProductsOrderBy, &QToolButton::clicked, this, &TfSales::btnProductsOrderByClick);
    onEvent(u->btnBOMDel, &QToolButton::clicked, this, &TfSales::btnBOMDelClick);
    onEvent(u->SpeedButton1, &QToolButton::clicked, this, &TfSales::InsertDataFromECOUNTItemToItemPrice);
    onEvent(u->lsbProductBOM, &QListWidget::itemClicked, this, &TfSales::lsbProductBOMClick);

    onEvent(u->aseFontSize, &QSpinBox::valueChanged, this, &TfSales::aseFontSizeChange);
    onEvent(u->aseRowHeight, &QSpinBox::valueChanged, this, &TfSales::aseRowHeightChange);
}

// ---------------------------------------------------------------------------------------------------------------
// Window

bool TfSales::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->lsbProductBOM && event->type() == QEvent::KeyRelease) {
        // Moving through the list with the keyboard selects as a click does.
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a release that is not auto-repeated counts: holding an arrow key loads once, when
        // the key comes up. The load is wrapped in guard so that an error in it is handled the
        // same way as in the other handlers.
        if (!key->isAutoRepeat() && isListNavigationKey(*key))
            guard(this, [this] { lsbProductBOMClick(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TfSales::FormShow()
{
    pricePage()->resetGrids();
    // The settings come first because they restore the ascending/descending buttons that
    // ItemPriceListOpen reads for its order.
    UserInIOpen(paths::programFile(u"PricePolyUser.ini"_s));
    ItemPriceListOpen(u"QW"_s, sales::kOrderByCode);
    m_ui->PageControl1->setCurrentWidget(m_ui->tabPrice);
}

void TfSales::FormClose()
{
    UserInIMaker(paths::programFile(u"PricePolyUser.ini"_s));
}

// ---------------------------------------------------------------------------------------------------------------
// Item list

void TfSales::ItemPriceListOpen(const QString& filter, const QString& orderColumn)
{
    // Code order is the only order supported; any other column throws before the query is touched.
    if (orderColumn != sales::kOrderByCode)
        throw Error(u"Unknown order column: "_s + orderColumn);
    DataModule* dm = DataModule::instance();
    dm->ensureOpen();
    Query& q = *dm->FDQCombo;
    q.close();
    q.clear();
    q.add(sales::itemListStatement(orderColumn, m_ui->rdbDESC->isChecked()));
    // Both parameters get the same pattern, the filter with % on each side, so an empty filter
    // gives "%%", which matches any text.
    q.paramByName(u"N1"_s).setText(like(filter));
    q.paramByName(u"N2"_s).setText(like(filter));
    q.open();

    // The entries are built before the list is cleared, so the widget is refilled in one addItems
    // call.
    QStringList entries;
    entries.reserve(q.recordCount());
    const int code = q.fieldIndex(u"ItemCode"_s);
    const int name = q.fieldIndex(u"ItemName"_s);
    for (int r = 0; r < q.recordCount(); ++r)
        entries << listEntryText(FieldValue(q.value(r, code)).asString(), FieldValue(q.value(r, name)).asString());
    QListWidget* list = m_ui->lsbProductBOM;
    list->clear();
    list->addItems(entries);
}

void TfSales::edtBOMSearchKeyPress()
{
    ItemPriceListOpen(m_ui->edtBOMSearch->text(), sales::kOrderByCode);
}

void TfSales::btnProductsRefrashClick()
{
    // Stops a running ERP download of the main window; this window reloads nothing.
    session::Stop_flg = true;
}

void TfSales::btnProductsOrderByClick()
{
    // Both states list in code order; only the hint alternates.
    QToolButton* b = m_ui->btnProductsOrderBy;
    ItemPriceListOpen(QString(), sales::kOrderByCode);
    // A tooltip that is anything but the name hint becomes the name hint, so the first click
    // always shows kOrderHintName.
    b->setToolTip(b->toolTip() == kOrderHintName ? kOrderHintCode : kOrderHintName);
}

void TfSales::lsbProductBOMClick()
{
    // readSelectedEntries fills the shared lists with every selected entry. The BOM page takes all
    // of them; the price page takes only the last.
    readSelectedEntries(*m_ui->lsbProductBOM, product::CodeList, product::NameList);
    QWidget* page = m_ui->PageControl1->currentWidget();
    if (page == m_ui->tabBOM) {
        m_bomPage->loadSelected(product::CodeList, product::NameList);
        return;
    }
    // The price page shows nothing when no entry is selected or ckbFixItemPrice is checked; the
    // other pages ignore the click.
    if (page != m_ui->tabPrice || product::CodeList.isEmpty() || m_ui->ckbFixItemPrice->isChecked())
        return;
    pricePage()->showItem(product::CodeList.last(), product::NameList.last());
}

void TfSales::btnBOMDelClick()
{
    QString code, name;
    // Nothing happens without a focused entry. Its code and name become the delete statements' P1
    // and P2.
    if (!focusedEntry(*m_ui->lsbProductBOM, code, name))
        return;
    const QString entry = m_ui->lsbProductBOM->currentItem()->text();
    if (!Dialogs::question(this, u"[ "_s + entry + u" ]을 삭제하겠습니까? "_s, DialogIcon::Warning))
        return;
    if (!confirmLoginPassword(this, u"로그인 패스워드입력"_s, u"로그인 PW"_s))
        return;

    // The item's price rows in the three tables go together or not at all.
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    Query& q = *DataModule::instance()->fdqBOM;
    for (const QString& statement :
         {sales::kItemPriceDelete, sales::kItemCustomerPriceDelete, sales::kItemMOQPriceDelete}) {
        q.close();
        q.clear();
        q.add(statement);
        q.paramByName(u"P1"_s).setText(code);
        q.paramByName(u"P2"_s).setText(name);
        q.execSql();
        // Each statement is logged as soon as it runs, inside the transaction.
        Logging(q, QString());
    }
    tx.commit();
    // After the commit the price grids are emptied and the list is reloaded with the current
    // search text, so the deleted item drops out.
    pricePage()->clearGrids();
    ItemPriceListOpen(m_ui->edtBOMSearch->text(), sales::kOrderByCode);
}
void TfSales::InsertDataFromECOUNTItemToItemPrice()
{
    WaitCursor wait;
    ShortLockWait shortWait;
    // The fill runs on the window's own query rather than the DataModule queries used by the list
    // and the delete, and it runs without a transaction.
    Query& q = *m_own;
    q.close();
    q.clear();
    q.add(sales::kItemPriceFromErp);
    q.execSql();
    Logging(q, QString());
}

// ---------------------------------------------------------------------------------------------------------------
// BOM page

void TfSales::ProductsOpen(const QString& code, const QString& name)
{
    // Forwards to the BOM page's header query.
    m_bomPage->ProductsOpen2(code, name);
}

} // namespace tarn
