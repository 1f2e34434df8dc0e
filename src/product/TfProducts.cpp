/*
 * Builds and drives the product window. The constructor creates the BOM page, the paste page, the
 * floating item search panel and the four request and stock pages, then binds settings, wires
 * signals and shows the window maximised. A click or key move in the product list rebuilds the
 * shared product::CodeList/NameList and hands them to the page that shows, then emits listClicked
 * for pages wired up elsewhere. The item page searches ERP items or products into astgAllItem,
 * saves an edited product row on Enter and creates products from ERP items, each write in a
 * transaction. Settings are read in FormShow and written in FormClose through one WindowSettings,
 * whose bindings must be made before the file is read.
 */
#include "product/TfProducts.h"

#include "board/ItemSearchPanel.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "grid/GridConventions.h"
#include "grid/ListBox.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "platform/ProgressColours.h"
#include "product/ProductBomPage.h"
#include "product/ProductBomPaste.h"
#include "app/PasswordPrompt.h"
#include "data/ChangeLog.h"
#include "product/ProductGridFill.h"
#include "product/ProductRecords.h"
#include "product/ProductStatements.h"
#include "product/SelectedProducts.h"
#include "requests/GridExport.h"
#include "requests/IssueRequestPage.h"
#include "requests/PurchaseRequestPage.h"
#include "requests/RequirementLoads.h"
#include "requests/StockPage.h"

#include "ui_ProductBomPage.h"
#include "ui_TfProducts.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStyle>

#include <exception>

using namespace Qt::StringLiterals;

namespace tarn {

using namespace product;

namespace {

// The sort button keeps its state in its tooltip: these two texts are compared in
// btnProductsOrderByClick to decide the next order.
const QString kOrderHintCode = u"Code정렬"_s;
const QString kOrderHintName = u"제품정렬"_s;
const QString kManualFile = u"TARNERP_설명서.pptx"_s;
const QString kSettingsFile = u"Usersetting.ini"_s;

// Every search box goes through the same pattern builder, so all filters of this window match the
// same way.
QString like(const QString& text) { return containsPattern(text); }

} // namespace

TfProducts::TfProducts(QWidget* owner) : WorkWindow(owner), m_ui(std::make_unique<Ui::TfProducts>())
{
    m_ui->setupUi(this);
    Ui::TfProducts* u = m_ui.get();

    // isShowing lets the BOM page tell whether its tab is current, and it shares the window's one
    // sort flag by pointer, so a header click anywhere flips the direction for every grid.
    m_bomPage = new ProductBomPage({.window = this,
                                    .list = u->lsbProductBOM,
                                    .progress = u->advProgressBar,
                                    .sortFlag = &Grid_Sort_flg,
                                    .isShowing = [this] { return m_ui->PageControl1->currentWidget() == m_ui->tabBOM; },
                                    .showSearchPanel = [this] { m_search->showPanel(); }},
                                   {}, u->tabBOM);
    u->layouttabBOM->addWidget(m_bomPage);
    m_bomPage->clearHeader();
    new ProductBomPaste(this, u->TabSheet8);

    StringGrid* items = u->astgAllItem;
    items->setEditable(true);
    enableHeaderSort(*items, Grid_Sort_flg);

    u->Splitter1->setStretchFactor(0, 0);
    u->Splitter1->setStretchFactor(1, 1);
    QStyle* st = style();
    u->btnProductsOrderBy->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    u->btnBOMRefresh->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    u->btnBOMDel->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    u->btnManual->setIcon(st->standardIcon(QStyle::SP_DialogHelpButton));
    useProgressLevelColours(u->advProgressBar);

    // Order matters: the request pages' search link and page targets use m_search, m_fontGrids
    // needs every page's grid, and setupSettings binds grids of those pages, so each of these must
    // follow the setup it relies on.
    setupSearchPanel();
    setupRequestPages();
    m_fontGrids = {m_issuePage->grid(),    m_bomPage->headerGrid(), m_bomPage->bomGrid(),
                   m_stockInPage->grid(),  m_stockOutPage->grid(),  m_purchasePage->grid()};
    setupSettings();
    setupScanning();

    // The filter turns keyboard moves in the list into clicks, and Shift-drag on Panel23 into a
    // width change (eventFilter).
    u->lsbProductBOM->installEventFilter(this);
    u->Panel23->installEventFilter(this);
    connectEvents();
    setupPlanner();
    setupHistory();
    setupStocktake();

    // Shown here, at the end of construction, so the window appears only once every page and
    // binding exists.
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
}

TfProducts::~TfProducts()
{
    // A window still open when the program ends keeps its layout as if it had been closed.
    closeAtExit();
}

void TfProducts::setupSearchPanel()
{
    Ui::TfProducts* u = m_ui.get();
    SearchPanelVariant items;
    // The search grid's tick box sits in column 1; with clearOnClose false the results and ticks
    // stay when the panel is hidden and shown again.
    items.checkColumn = 1;
    items.clearOnClose = false;
    items.initialSize = QSize(1217, 600);
    // The statement has a filter only when there is text, and P1 is set only then, since the
    // unfiltered statement has no such parameter.
    items.prepareSearch = [](Query& q, const QString& text) {
        q.add(itemSearchStatement(!text.isEmpty()));
        if (!text.isEmpty())
            q.paramByName(u"P1"_s).setText(like(text));
    };
    items.fillGrid = fillItemSearchGrid;
    items.copyToBom = product::SearchInputBOM;
    m_search = new ItemSearchPanel(this,
                                   {.panel = u->pnlSearch,
                                    .title = u->pnlSearchTitle,
                                    .checkToggle = u->btnSearchCheck,
                                    .searchText = u->edtSearchItem,
                                    .search = u->btnSearch,
                                    .setQuantity = u->edtSearchSetQtn,
                                    .apply = u->btnSearchApply,
                                    .close = u->btnSearchClose,
                                    .grid = u->astgSearch,
                                    .pages = u->PageControl1},
                                   std::move(items));
    // While tabBOM shows, the panel's apply goes into the BOM page's grid; for the other tabs
    // setRequestPages adds the targets.
    m_search->setBomTarget(u->tabBOM, m_bomPage->bomGrid());
    m_search->addDragArea(u->pnlSearch);
    m_search->addDragArea(u->astgAllItem->viewport());
    // The column count is set before header sorting is enabled on the grid.
    u->astgSearch->setColCount(15);
    enableHeaderSort(*u->astgSearch, Grid_Sort_flg);
}

void TfProducts::setupRequestPages()
{
    Ui::TfProducts* u = m_ui.get();
    requests::SearchPanelLink link;
    link.grid = u->astgSearch;
    link.setQuantity = u->edtSearchSetQtn;
    link.searchText = u->edtSearchItem;
    // The request pages' "추가" starts from a panel with nothing ticked, so that earlier ticks are not taken again.
    link.open = [this] {
        m_search->showPanel();
        m_search->uncheckAll();
    };
    // The shared search query is closed before the panel shows, then the text is put into the
    // search box for the page's own search.
    link.openWithText = [this](const QString& text) {
        DataModule::instance()->fdqSearch->close();
        m_search->showPanel();
        m_ui->edtSearchItem->setText(text);
    };
    link.hide = [this] { m_ui->pnlSearch->hide(); };

    using requests::Host;
    using requests::Movement;
    m_stockInPage = new requests::StockPage(Host::Product, Movement::In, &Grid_Sort_flg, link, u->tabIpGo);
    u->layouttabIpGo->addWidget(m_stockInPage);
    m_stockOutPage = new requests::StockPage(Host::Product, Movement::Out, &Grid_Sort_flg, link, u->tabCulGo);
    u->layouttabCulGo->addWidget(m_stockOutPage);
    m_purchasePage = new requests::PurchaseRequestPage(Host::Product, &Grid_Sort_flg, link, u->tabGuMeaRequest);
    u->layouttabGuMeaRequest->addWidget(m_purchasePage);
    m_issuePage = new requests::IssueRequestPage(Host::Product, &Grid_Sort_flg, link, nullptr, nullptr,
                                                 u->tabBulChulRequest);
    u->layouttabBulChulRequest->addWidget(m_issuePage);
    // Only the two stock pages report progress on the window's bar.
    m_stockInPage->setProgressBar(u->advProgressBar);
    m_stockOutPage->setProgressBar(u->advProgressBar);

    // Each tab gets its own apply, so "적용" goes to whichever of these pages shows at that moment.
    m_search->setPageTarget(u->tabIpGo, [this] { m_stockInPage->applySearchRows(); });
    m_search->setPageTarget(u->tabCulGo, [this] { m_stockOutPage->applySearchRows(); });
    m_search->setPageTarget(u->tabGuMeaRequest, [this] { m_purchasePage->applySearchRows(); });
    m_search->setPageTarget(u->tabBulChulRequest, [this] { m_issuePage->applySearchRows(); });
    // The panel floats over the pages added under it.
    u->pnlSearch->raise();
}

void TfProducts::connectEvents()
{
    Ui::TfProducts* u = m_ui.get();
    onEvent(u->edtBOMSearch, &QLineEdit::returnPressed, this, &TfProducts::edtBOMSearchKeyPress);
    onEvent(u->btnBOMRefresh, &QToolButton::clicked, this, &TfProducts::btnBOMRefreshClick);
    onEvent(u->btnProductsOrderBy, &QToolButton::clicked, this, &TfProducts::btnProductsOrderByClick);
    onEvent(u->btnBOMDel, &QToolButton::clicked, this, &TfProducts::btnBOMDelClick);
    // Also a click in an empty part of the list, which leaves nothing selected.
    onEvent(u->lsbProductBOM, &ListBox::click, this, &TfProducts::lsbProductBOMClick);
    onEvent(u->btnManual, &QToolButton::clicked, this, &TfProducts::btnManualClick);
    onEvent(u->PageControl1, &QTabWidget::currentChanged, this, &TfProducts::PageControl1Change);

    // The button searches by all three boxes at once; Enter in one box searches by that box alone.
    // Example: code "A1", spec "M3" and Enter in the spec box searches spec "M3" only.
    auto search = [this] {
        SearchItem(m_ui->edtSearchCode->text(), m_ui->edtSearchSpec->text(), m_ui->edtSearchChangGo->text());
    };
    connect(u->edtSearchCode, &QLineEdit::returnPressed, this,
            [this] { guard(this, [&] { SearchItem(m_ui->edtSearchCode->text(), {}, {}); }); });
    connect(u->edtSearchSpec, &QLineEdit::returnPressed, this,
            [this] { guard(this, [&] { SearchItem({}, m_ui->edtSearchSpec->text(), {}); }); });
    connect(u->edtSearchChangGo, &QLineEdit::returnPressed, this,
            [this] { guard(this, [&] { SearchItem({}, {}, m_ui->edtSearchChangGo->text()); }); });
    connect(u->btnSearchItem, &QPushButton::clicked, this, [this, search] { guard(this, search); });
    auto products = [this] { guard(this, [&] { ProductsSearch(m_ui->edtProductsSearch->text()); }); };
    connect(u->edtProductsSearch, &QLineEdit::returnPressed, this, products);
    connect(u->btnProductsSearch, &QPushButton::clicked, this, products);
    onEvent(u->btnInsertNewQProducts, &QPushButton::clicked, this, &TfProducts::InsertNewQProducts);
    onEvent(u->btnItemListExcelSave, &QPushButton::clicked, this, &TfProducts::btnItemListExcelSaveClick);
    // Enter in a cell of the item grid saves that row (astgAllItemKeyPress), under the error guard
    // like every other handler.
    connect(u->astgAllItem, &StringGrid::enterPressed, this,
            [this](int col, int row) { guard(this, [&] { astgAllItemKeyPress(col, row); }); });

    onEvent(u->aseFontSize, &QSpinBox::valueChanged, this, &TfProducts::aseFontSizeChange);
    onEvent(u->aseRowHeight, &QSpinBox::valueChanged, this, &TfProducts::aseRowHeightChange);
}

void TfProducts::addFontGrid(StringGrid* grid)
{
    // A grid added later gets the current spin values at once, since the spins only push later
    // changes.
    m_fontGrids.append(grid);
    grid->setFontSize(m_ui->aseFontSize->value());
    grid->setDefaultRowHeight(m_ui->aseRowHeight->value());
}

// ---------------------------------------------------------------------------------------------------------------
// Window

void TfProducts::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first so the page control already has its new size when FormResize
    // reads it.
    QWidget::resizeEvent(event);
    guard(this, [this] { FormResize(); });
}

bool TfProducts::eventFilter(QObject* watched, QEvent* event)
{
    Ui::TfProducts* u = m_ui.get();
    if (watched == u->lsbProductBOM && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are skipped so that holding an arrow key does not reload the pages
        // for every repeat, only once when the key goes up.
        if (!key->isAutoRepeat() && isListNavigationKey(*key))
            guard(this, [this] { lsbProductBOMClick(); });
    } else if (watched == u->Panel23 && event->type() == QEvent::MouseMove) {
        // Shift and the left button held on the panel's free area set its width to the mouse position.
        auto* m = static_cast<QMouseEvent*>(event);
        if ((m->buttons() & Qt::LeftButton) && (m->modifiers() & Qt::ShiftModifier)) {
            const int x = int(m->position().x());
            u->Panel23->setCursor(Qt::SizeFDiagCursor);
            // Positions of 20 or less are ignored, so the list panel cannot be dragged almost
            // shut.
            if (x > 20)
                setPanelWidth(u->Splitter1, x);
            // The move is consumed, so the panel itself sees no drag while the width is being set.
            return true;
        }
        u->Panel23->unsetCursor();
    }
    return QWidget::eventFilter(watched, event);
}

void TfProducts::FormShow()
{
    // The settings file is read before the list and grids are set up, so the restored font size
    // and row height are applied below.
    UserInIOpen(paths::programFile(kSettingsFile));
    std::exception_ptr listFailure;
    // A failed list load is held back until the rest of the window is set up, then rethrown, so
    // the pages, search panel and fonts are prepared even when the database is unreachable.
    try {
        BOMListOpen(QString(), kOrderByCode);
    } catch (...) {
        listFailure = std::current_exception();
    }
    m_bomPage->clearHeader();
    m_bomPage->clearBomGrid();
    m_ui->PageControl1->setCurrentWidget(m_ui->tabBOM);
    // The search panel starts near the top of the window, 150 from its upper edge.
    m_search->placeAtTop(150);
    aseFontSizeChange();
    aseRowHeightChange();
    if (listFailure)
        std::rethrow_exception(listFailure);
}

void TfProducts::FormClose()
{
    // Writes every bound value (panel width, fonts, column widths, page filters) back to the same
    // file FormShow read.
    UserInIMaker(paths::programFile(kSettingsFile));
}

void TfProducts::FormResize()
{
    // Never so small that the title strip disappears.
    const QWidget* pages = m_ui->PageControl1;
    // Example: pages 1200x700 give a 800x400 panel; pages 600x350 give 400x80, since both
    // subtractions fall under the minimums.
    m_ui->pnlSearch->resize(std::max(pages->width() - 400, 400), std::max(pages->height() - 300, 80));
}

void TfProducts::PageControl1Change()
{
    Ui::TfProducts* u = m_ui.get();
    QWidget* page = u->PageControl1->currentWidget();
    // Each page does its own loading when it becomes current; tabs not listed here get nothing.
    if (page == u->tabBOM)
        m_bomPage->pageShown();
    else if (page == u->tabIpGo)
        m_stockInPage->pageShown();
    else if (page == u->tabCulGo)
        m_stockOutPage->pageShown();
    else if (page == u->tabGuMeaRequest)
        m_purchasePage->pageShown();
    else if (page == u->tabBulChulRequest)
        m_issuePage->pageShown();
}

void TfProducts::btnManualClick()
{
    const QString path = paths::programFile(kManualFile);
    // A missing file and one the desktop cannot open get separate messages, each with the full
    // path.
    if (!QFileInfo(path).isFile()) {
        Dialogs::message(this, u"사용설명서 파일이 없습니다: "_s + path);
        return;
    }
    if (!Desktop::openFile(path))
        Dialogs::message(this, u"사용설명서를 열 수 없습니다: "_s + path);
}

// ---------------------------------------------------------------------------------------------------------------
// Product list

QString TfProducts::listOrderColumn() const
{
    // The order column from m_orderByName; the sort button in this file keeps its state in its
    // tooltip instead.
    return m_orderByName ? kOrderByName : kOrderByCode;
}

void TfProducts::BOMListOpen(const QString& filter, const QString& orderColumn)
{
    DataModule* dm = DataModule::instance();
    // FDQCombo is closed and cleared before the new statement, since the same query serves other
    // steps of this window.
    dm->ensureOpen();
    Query& q = *dm->FDQCombo;
    q.close();
    q.clear();
    // The descending radio button decides the direction for every order column.
    q.add(bomListStatement(orderColumn, m_ui->rdbDESC->isChecked()));
    // Both parameters get the same pattern from one filter text.
    q.paramByName(u"N1"_s).setText(like(filter));
    q.paramByName(u"N2"_s).setText(like(filter));
    q.open();

    QStringList entries;
    entries.reserve(q.recordCount());
    const int code = q.fieldIndex(u"proCode"_s);
    const int name = q.fieldIndex(u"proName"_s);
    for (int r = 0; r < q.recordCount(); ++r)
        entries << listEntryText(FieldValue(q.value(r, code)).asString(), FieldValue(q.value(r, name)).asString());
    QListWidget* list = m_ui->lsbProductBOM;
    // Clearing the list drops its selection, but the shared CodeList/NameList keep the old
    // selection until the next click.
    list->clear();
    list->addItems(entries);
}

void TfProducts::edtBOMSearchKeyPress()
{
    // Enter in the search box always lists by code, whatever order the sort button last chose.
    BOMListOpen(m_ui->edtBOMSearch->text(), kOrderByCode);
}

void TfProducts::btnBOMRefreshClick()
{
    BOMListOpen(QString(), kOrderByCode);
}

void TfProducts::btnProductsOrderByClick()
{
    QToolButton* b = m_ui->btnProductsOrderBy;
    // The first click, while the tooltip is not the name hint, lists by name and sets the name
    // hint; the next lists by code again, and so on.
    if (b->toolTip() == kOrderHintName) {
        BOMListOpen(QString(), kOrderByCode);
        b->setToolTip(kOrderHintCode);
    } else {
        BOMListOpen(QString(), kOrderByName);
        b->setToolTip(kOrderHintName);
    }
}

void TfProducts::lsbProductBOMClick()
{
    // The shared lists are rebuilt first, since every page below and every listener of listClicked
    // reads them, not the list widget.
    readSelectedEntries(*m_ui->lsbProductBOM, product::CodeList, product::NameList);
    Ui::TfProducts* u = m_ui.get();
    QWidget* page = u->PageControl1->currentWidget();
    // Only the page showing is reloaded; a page shown later reloads in its own pageShown.
    if (page == u->tabBOM)
        m_bomPage->loadSelected(product::CodeList, product::NameList);
    else if (page == u->tabIpGo)
        m_stockInPage->IpChulGoMultiBOMOpen(product::CodeList, product::NameList);
    else if (page == u->tabCulGo)
        m_stockOutPage->IpChulGoMultiBOMOpen(product::CodeList, product::NameList);
    else if ((page == u->tabGuMeaRequest || page == u->tabBulChulRequest) && m_search->isShown())
        requests::BOMMultiOpen_Search(*u->astgSearch, product::CodeList, product::NameList);
    // Emitted for every click, including on pages not handled above, with the selection already
    // rebuilt.
    emit listClicked(page);
}

void TfProducts::btnBOMDelClick()
{
    QString code, name;
    // Deletion works on the entry with the focus, not the selection lists; with no focused entry
    // nothing happens.
    if (!focusedEntry(*m_ui->lsbProductBOM, code, name))
        return;
    const QString entry = m_ui->lsbProductBOM->currentItem()->text();
    // The user confirms by question and then by the login password; declining either stops before
    // any database work.
    if (!Dialogs::question(this, u"[ "_s + entry + u" ]을 삭제하겠습니까? "_s, DialogIcon::Warning))
        return;
    if (!confirmLoginPassword(this, u"로그인 패스워드입력"_s, u"로그인 PW"_s))
        return;

    // The product and its BOM lines go together or not at all.
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    Query& q = *DataModule::instance()->FDQCombo;
    // The product row is deleted first, then its BOM lines, both with the same code and name
    // parameters, and each statement is written to the change log.
    for (const QString& statement : {kProductDelete, kProductBomDelete}) {
        q.close();
        q.clear();
        q.add(statement);
        q.paramByName(u"P1"_s).setText(code);
        q.paramByName(u"P2"_s).setText(name);
        q.execSql();
        Logging(q, QString());
    }
    // The commit comes only after both statements and their log entries ran.
    tx.commit();
    // Both BOM page grids are cleared because they may still show the deleted product, and the
    // list is reloaded by code.
    m_bomPage->clearHeader();
    m_bomPage->clearBomGrid();
    BOMListOpen(QString(), kOrderByCode);
}

// ---------------------------------------------------------------------------------------------------------------
// Item page

void TfProducts::SearchItem(const QString& codeOrName, const QString& spec, const QString& location)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->FDQuery2;
    q.close();
    q.clear();
    // The statement is chosen by which of the three texts are non-empty, and only the parameters
    // of those texts are set.
    q.add(searchItemStatement(!codeOrName.isEmpty(), !spec.isEmpty(), !location.isEmpty()));
    if (!codeOrName.isEmpty())
        q.paramByName(u"P1"_s).setText(like(codeOrName));
    if (!spec.isEmpty())
        q.paramByName(u"P2"_s).setText(like(spec));
    if (!location.isEmpty())
        q.paramByName(u"P3"_s).setText(like(location));
    q.open();
    // Any open cell edit is finished before the rows are replaced by the new result.
    m_ui->astgAllItem->finishEditing();
    fillItemGrid(*m_ui->astgAllItem, q);
}

void TfProducts::ProductsSearch(const QString& text)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->FDQuery2;
    q.close();
    q.clear();
    // Without text the products statement has no filter and neither parameter is set; with text
    // both get the same pattern.
    q.add(productsSearchStatement(!text.isEmpty()));
    if (!text.isEmpty()) {
        q.paramByName(u"P1"_s).setText(like(text));
        q.paramByName(u"P2"_s).setText(like(text));
    }
    q.open();
    m_ui->astgAllItem->finishEditing();
    fillProductsGrid(*m_ui->astgAllItem, q);
}

void TfProducts::astgAllItemKeyPress(int col, int row)
{
    StringGrid* g = m_ui->astgAllItem;
    // Only a products listing is saved; row 0 holds the column titles, and Enter in the number,
    // code or name column does nothing.
    if (!itemGridShowsProducts(*g) || row < 1 || row >= g->rowCount() || col == ipNo || col == ipCode || col == ipName)
        return;
    ProductRecord r;
    r.code = g->cells(ipCode, row);
    r.name = g->cells(ipName, row);
    r.type = g->cells(ipType, row);
    r.spec = g->cells(ipSpec, row);
    r.location = g->cells(ipLocation, row);
    r.remark = g->cells(ipRemark, row);
    // Every number of the row is checked before anything is stored; the production input only when it is what
    // Enter was pressed in (a text left in that column must not block saving the rest of the row).
    struct Cell
    {
        int col;
        bool whole;
        double value = 0;
    };
    // The first three values must be whole numbers; the array order is fixed because the values
    // are read back below by index 0 to 5.
    Cell cells[] = {{ipSemiStock, true}, {ipStock, true}, {ipInput, true}, {ipMaterial, false}, {ipLabour, false},
                    {ipPrice, false}};
    for (Cell& c : cells) {
        // Unless Enter was pressed in the input column, its value stays 0 and its text is not
        // checked.
        if (c.col == ipInput && col != ipInput)
            continue;
        const StringGrid::SavedNumber v = g->savedNumber(c.col, row, c.whole);
        if (!v.ok) {
            // The first cell that is not a number stops the save with its column title, row and
            // text; nothing is written.
            Dialogs::message(this, notANumberMessage(g->cells(c.col, 0), row, g->cells(c.col, row), v.fault));
            return;
        }
        // An empty cell counts as 0.
        c.value = v.value.value_or(0);
    }
    r.semiStock = cells[0].value;
    r.stock = cells[1].value;
    // Example: an input of 5 in row 3 moves 5 by applyProductionInput, then the row is stored and
    // the input cell set back to "0".
    const qint64 input = qint64(cells[2].value);
    r.material = cells[3].value;
    r.labour = cells[4].value;
    r.price = cells[5].value;
    r.bomFlag = true;

    // The row key is set to the stored stocks, so the next save of this row compares against what
    // was just written.
    auto showStocks = [&](double semi, double stock) {
        g->setNumberText(ipSemiStock, row, floatToStr(semi), semi);
        g->setNumberText(ipStock, row, floatToStr(stock), stock);
        g->setCells(ipStockSum, row, floatToStr(semi + stock));
        g->setRowKey(row, QVariantList{semi, stock});
    };
    if (col == ipInput) {
        // The input moves stock in the database, from what is stored now, not from what this row showed when it
        // was loaded; the rest of the row is saved with the stored result, all in one transaction.
        ShortLockWait shortWait;
        Transaction tx(DataModule::instance());
        ShownStocks untouched;
        untouched.loaded = g->rowKey(row);
        // An input of 0 moves nothing, but the rest of the row is still saved with the stored
        // stocks.
        if (input != 0)
            applyProductionInput(r.code, r.name, input);
        // The untouched record has no typed flags, so ProductsInput keeps the stocks it finds
        // stored after the input.
        const ProductRecord written = ProductsInput(r, &untouched);
        tx.commit();
        showStocks(written.semiStock, written.stock);
        g->setCells(ipInput, row, u"0"_s);
        return;
    }
    // Stocks are never written back from the row: untouched they stay as stored, typed ones only while nobody
    // else changed them since the row was loaded.
    ShownStocks shown;
    shown.loaded = g->rowKey(row);
    // A stock cell counts as typed when it no longer holds the number it was filled with.
    shown.semiTyped = !g->hasNumber(ipSemiStock, row);
    shown.stockTyped = !g->hasNumber(ipStock, row);
    // The row name, for example "4행 [P-10] 본체", lets ProductsInput name the row in its messages.
    shown.rowName = QString::number(row) + u"행 ["_s + r.code + u"] "_s + r.name;
    const ProductRecord written = ProductsInput(r, &shown);
    showStocks(written.semiStock, written.stock);
}

void TfProducts::InsertNewQProducts()
{
    WaitCursor wait;
    // An item without a purchase price has an empty text there; the strict session would refuse the whole
    // statement for it, so this one statement runs with the strict mode relaxed and takes such a price as 0.
    // The relaxed mode would also cut a long name and read a price "1,200" as 1 or "abc" as 0 without a word: the
    // server's warnings are read back, and anything but an empty price turned into 0 undoes the whole statement
    // and is shown, so that no product is made from a value the server changed.
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    Query q(this);
    q.add(insertNewQProductsRelaxed());
    q.execSql();

    Query w(this);
    w.add(u"SHOW COUNT(*) WARNINGS"_s);
    w.open();
    // The count is read separately because the warning list itself may hold fewer entries than the
    // statement raised.
    const qint64 total = w.recordCount() > 0 ? FieldValue(w.value(0, 0)).asInteger() : 0;
    w.close();
    w.clear();
    w.add(u"SHOW WARNINGS"_s);
    w.open();
    QStringList problems;
    for (int i = 0; i < w.recordCount(); ++i) {
        // Columns 1 and 2 of SHOW WARNINGS are the warning code and its message.
        const qint64 code = FieldValue(w.value(i, 1)).asInteger();
        const QString message = FieldValue(w.value(i, 2)).asString();
        if (code == 1366 && message.startsWith(u"Incorrect double value: '' "_s))
            continue;   // an item without a price: its cost or price is 0, as meant
        problems << message;
    }
    // Example: 70 warnings counted but 64 listed adds one line for the 6 that could not be
    // checked, which alone is enough to undo the insert.
    if (total > w.recordCount())
        problems << QString::number(total - w.recordCount()) + u"개의 경고는 서버가 보여주지 않아 확인하지 못했습니다."_s;
    w.close();
    if (!problems.isEmpty()) {
        // The rollback comes before the message, so the dialog never waits with the transaction
        // open.
        tx.rollback();
        constexpr int kShown = 20;
        // Example: 25 problems show the first 20 lines followed by "… 외 5개".
        QString list = problems.mid(0, kShown).join(u"\r\n"_s);
        if (problems.size() > kShown)
            list += u"\r\n… 외 "_s + QString::number(problems.size() - kShown) + u"개"_s;
        Dialogs::message(this, u"ERP 품목의 값이 제품 테이블에 그대로 들어가지 않아 제품을 만들지 않았습니다. "_s
                                   u"ERP 품목을 고친 뒤 다시 실행하세요.\r\n"_s + list);
        return;
    }
    tx.commit();
}

void TfProducts::btnItemListExcelSaveClick()
{
    // Exports the grid as it shows, ERP items or products, with the current sort and edits.
    exportGridToXlsx(this, *m_ui->astgAllItem);
}

// ---------------------------------------------------------------------------------------------------------------
// Search panel

void TfProducts::Search2(const QString& text)
{
    // Runs the panel's own search, with the statement and grid filling given in setupSearchPanel.
    m_search->search(text);
}

// ---------------------------------------------------------------------------------------------------------------
// Settings file "Usersetting.ini"

void TfProducts::setupSettings()
{
    Ui::TfProducts* u = m_ui.get();
    WindowSettings& s = m_settings;
    // Each binding names a section and key of the file and a default used when the file lacks
    // them: a panel width of 250, a font size of 7, a row height of 19.
    s.bindPanelWidth(u"ItemList"_s, u"Splitter1"_s, u->Splitter1, 250);
    m_purchasePage->bindSettings(s);
    m_issuePage->bindSettings(s);
    s.bindSpinText(u"Font"_s, u"aseFontSize"_s, u->aseFontSize, 7);
    s.bindSpinText(u"Font"_s, u"aseRowHeight"_s, u->aseRowHeight, 19);
    // The stock workbook path is kept as typed, with an empty default.
    s.bindText(u"ExcelPath"_s, u"edtStockExcelPath"_s, m_bomPage->ui()->edtStockExcelPath, QString());
    s.bindColumnWidths(u"astgProducts"_s, m_bomPage->headerGrid());
    s.bindColumnWidths(u"stgBOM2"_s, m_bomPage->bomGrid());
    s.bindColumnWidths(u"astgSearch"_s, u->astgSearch);
    s.bindColumnWidths(u"astgIpGo"_s, m_stockInPage->grid());
    s.bindColumnWidths(u"astgChulGo"_s, m_stockOutPage->grid());
    s.bindColumnWidths(u"astgGuMaeRequest"_s, m_purchasePage->grid());
    s.bindColumnWidths(u"astgBulChulRequest"_s, m_issuePage->grid());
    s.bindColumnWidths(u"astgAllItem"_s, u->astgAllItem);
}

void TfProducts::UserInIOpen(const QString& path)
{
    // Restores every bound value; bindings made after this call are not filled from the file.
    m_settings.read(path);

    // The request periods always start as the last 30 days, whatever the file holds.
    const QDate today = QDate::currentDate();
    // The dates are set after the file is read so they replace anything read into these pickers.
    for (QDateEdit* from : {m_purchasePage->fromPicker(), m_issuePage->fromPicker()})
        from->setDate(today.addDays(-30));
    for (QDateEdit* to : {m_purchasePage->toPicker(), m_issuePage->toPicker()})
        to->setDate(today);
}

void TfProducts::UserInIMaker(const QString& path)
{
    // A failed write only warns; the window still closes.
    if (!m_settings.write(path))
        Dialogs::message(this, u"설정 파일을 저장할 수 없습니다: "_s + path);
}

void TfProducts::aseFontSizeChange()
{
    // The search box and product list follow the font size as well, but not the row height below.
    applyGridFontSize(m_fontGrids, {m_ui->edtBOMSearch, m_ui->lsbProductBOM}, m_ui->aseFontSize->value());
}

void TfProducts::aseRowHeightChange()
{
    // The row height applies only to the grids in m_fontGrids, including those added by
    // addFontGrid.
    applyGridRowHeight(m_fontGrids, m_ui->aseRowHeight->value());
}

} // namespace tarn
