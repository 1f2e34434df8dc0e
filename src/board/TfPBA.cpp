/*
 * Runs the board window, which has three lists. The board list is read through FDQCombo, the
 * combined or single BOM grid through fdqBOM, and the item list through FDQuery2, shown by a
 * posting QueryModel. BOM line changes go through fdqUpdate or fdqBOM inside a Transaction, and
 * each statement is logged and followed by a reload of the board's BOM. Clicking the board list
 * rebuilds board::CodeList and NameList, which the BOM and requirement loads read. The issue,
 * purchase, stock-in and stock-out pages share Grid_Sort_flg and one searchPanelLink, and the
 * floating ItemSearchPanel hands its checked rows to whichever page is showing. The request pages
 * must exist before the grids and the search panel are set up, because both take the issue page's
 * check counter label.
 */
#include "board/TfPBA.h"

#include "app/PasswordPrompt.h"
#include "board/BoardImportPage.h"
#include "board/BoardStatements.h"
#include "board/BomGridFill.h"
#include "board/ItemSearchPanel.h"
#include "board/SelectedBoards.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "data/SaveConflicts.h"
#include "grid/GridConventions.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "grid/DBNavigator.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "platform/ProgressColours.h"
#include "requests/BuildPlanPage.h"
#include "requests/GridExport.h"
#include "requests/IssueRequestPage.h"
#include "requests/PurchaseRequestPage.h"
#include "requests/RequirementLoads.h"
#include "requests/StockPage.h"
#include "requests/WhereUsedDialog.h"

#include "ui_TfPBA.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>

#include <exception>
#include <limits>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

// The order button's tooltip records the current order: btnProductsOrderByClick compares it with
// kOrderHintName to decide which order comes next.
const QString kOrderHintCode = u"Code정렬"_s;
const QString kOrderHintName = u"제품정렬"_s;
const QString kAskApply = u" 체크된 목록을 화면과 같이 조정하겠습니까?\r\n"_s;
const QString kNoBoard = u"선택된 PBA가 없습니다."_s;
const QString kDownArrow = u"▼"_s;
// %1 takes the number of ticked rows skipped for having no part number.
const QString kNoPartNumber = u"PartNumber가 없는 체크된 행 %1개는 저장하지 않았습니다."_s;
const QString kQuantityNotSaved = u"수량이 0 이상의 정수가 아닌 행은 저장하지 않았습니다 (체크된 채로 남아 있습니다):"_s;

// Wraps the text for a contains match, e.g. "ab" becomes "%ab%"; an empty text gives "%%".
QString like(const QString& text) { return u"%"_s + text + u"%"_s; }

} // namespace

TfPBA::TfPBA(QWidget* owner)
    : WorkWindow(owner), fdqUpdate(new Query(this)), m_ui(std::make_unique<Ui::TfPBA>())
{
    m_ui->setupUi(this);
    fdqUpdate->setObjectName(u"fdqUpdate"_s);

    // The item list shows whatever FDQuery2 holds; its edits post straight to the table of the search that
    // filled it (the query carries it, so a window opened later posts there too), and nowhere otherwise.
    m_itemModel = new QueryModel(DataModule::instance()->FDQuery2, this);
    m_itemModel->setEditMode(QueryModel::EditMode::Posting);
    m_ui->dbgAllItem->setModel(m_itemModel);
    m_ui->DBNavigator2->setView(m_ui->dbgAllItem, m_itemModel);
    m_ui->dbgAllItem->horizontalHeader()->setMinimumSectionSize(1);
    // Every statement the model runs while posting an edit is logged like the window's own
    // statements.
    connect(m_itemModel, &QueryModel::statementExecuted, this, [](Query& statement) { Logging(statement, QString()); });

    // Runs before setupGrids and setupSearchPanel, which both use m_issuePage's check counter
    // label.
    setupRequestPages();
    setupGrids();

    QSplitter* splitter = m_ui->Splitter1;
    // The first pane keeps its size and the second takes any extra room.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    QStyle* st = style();
    m_ui->btnProductsOrderBy->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->btnBOMRefresh->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    m_ui->btnBOMDel->setIcon(st->standardIcon(QStyle::SP_TrashIcon));

    useProgressLevelColours(m_ui->advProgressBar);
    setupSearchPanel();
    setupPlanner();
    setupHistory();
    setupStocktake();
    setupScanning();
    setupSettings();

    // tabBOM resizes drive the search panel's height, and key releases in the board list load
    // boards, both through eventFilter.
    m_ui->tabBOM->installEventFilter(this);
    m_ui->lsbProductBOM->installEventFilter(this);

    connectEvents();
    new BoardImportPage(this);

    setWindowState(windowState() | Qt::WindowMaximized);
    show();
}

TfPBA::~TfPBA()
{
    // A window still open when the program ends keeps its layout as if it had been closed.
    closeAtExit();
}

void TfPBA::setupGrids()
{
    StringGrid* bom = m_ui->stgBOM2;
    // Uses the board BOM column count from board::bomColumnCount; a combined load later resets the
    // count to its field count.
    bom->setColCount(board::bomColumnCount);
    useBoardBomLook(*bom);
    bom->setEditable(true);

    m_ui->astgSearch->setColCount(17);

    m_ui->astgProducts->setColCount(5);

    // The request and stock pages sort their own grids, with the same flag.
    enableHeaderSort(*m_ui->stgBOM2, Grid_Sort_flg);

    // The BOM grid's check-all toggle works on column 0 and writes its count into the issue page's
    // label, the same label the search panel uses.
    m_bomToggle = new CheckToggle(m_ui->btnBOMCheck, bom, 0, m_issuePage->checkCountLabel());
}

requests::SearchPanelLink TfPBA::searchPanelLink()
{
    // Gives the request pages the search panel's grid, boxes and open/hide actions without handing
    // them the panel itself.
    requests::SearchPanelLink link;
    link.grid = m_ui->astgSearch;
    link.setQuantity = m_ui->edtSearchSetQtn;
    link.searchText = m_ui->edtSearchItem;
    link.open = [this] { btnBOMItemAddClick(); };
    // Closes fdqSearch, shows the panel, then only puts the text in the search box; no search is
    // run here.
    link.openWithText = [this](const QString& text) {
        DataModule::instance()->fdqSearch->close();
        btnBOMItemAddClick();
        m_ui->edtSearchItem->setText(text);
    };
    link.hide = [this] { m_ui->pnlSearch->hide(); };
    link.issueAsker = m_ui->edtExcelBulChulAsker;
    link.issueRequested = m_ui->edtExcelBulChulRequested;
    link.issueFrom = m_ui->dtpExcelBulChulFrom;
    link.issueTo = m_ui->dtpExcelBulChulTo;
    return link;
}

void TfPBA::setupRequestPages()
{
    const requests::SearchPanelLink link = searchPanelLink();
    // The issue page gets the panel's parent widget to float its paste panel over, and Button1.
    m_issuePage = new requests::IssueRequestPage(requests::Host::Board, &Grid_Sort_flg, link,
                                                 m_ui->pnlSearch->parentWidget(), m_ui->Button1,
                                                 m_ui->tabBulChulRequest);
    m_ui->layoutTabBulChul->addWidget(m_issuePage);
    m_purchasePage = new requests::PurchaseRequestPage(requests::Host::Board, &Grid_Sort_flg, link,
                                                       m_ui->tabGuMeaRequest);
    m_ui->layouttabGuMeaRequest->addWidget(m_purchasePage, 1);
    m_stockInPage = new requests::StockPage(requests::Host::Board, requests::Movement::In, &Grid_Sort_flg, link,
                                            m_ui->tabIpGo);
    m_ui->layouttabIpGo->addWidget(m_stockInPage);
    m_ui->layouttabIpGo->addStretch(1);
    m_stockOutPage = new requests::StockPage(requests::Host::Board, requests::Movement::Out, &Grid_Sort_flg, link,
                                             m_ui->tabCulGo);
    m_ui->layouttabCulGo->addWidget(m_stockOutPage);
    m_ui->layouttabCulGo->addStretch(1);
    // Both stock pages report progress on the one bar of this window.
    m_stockInPage->setProgressBar(m_ui->advProgressBar);
    m_stockOutPage->setProgressBar(m_ui->advProgressBar);
    // The paste panel floats over the pages like the search panel.
    m_issuePage->pastePanel()->raise();
    m_ui->pnlSearch->raise();
}

void TfPBA::setupPlanner()
{
    Ui::TfPBA* u = m_ui.get();
    requests::BuildPlanLink link;
    // Reads the list's selection afresh rather than board::CodeList, pairing codes and names by
    // index.
    link.selectedEntries = [this] {
        QStringList codes, names;
        readSelectedEntries(*m_ui->lsbProductBOM, codes, names);
        std::vector<std::pair<QString, QString>> out;
        for (int i = 0; i < codes.size(); ++i)
            out.emplace_back(codes[i], names[i]);
        return out;
    };
    link.purchasePage = [this] { return m_purchasePage; };
    link.showPurchases = [this] { m_ui->PageControl1->setCurrentWidget(m_ui->tabGuMeaRequest); };
    m_planPage = new requests::BuildPlanPage(requests::Host::Board, &Grid_Sort_flg, link, u->PageControl1);
    u->PageControl1->addTab(m_planPage, u"소요량 계획"_s);
    // Raised again after the new tab is added so that the panel stays above it.
    u->pnlSearch->raise();

    auto* where = new QPushButton(u"사용처"_s, u->Panel2);
    where->setObjectName(u"btnWhereUsed"_s);
    where->setToolTip(u"선택한 자재를 사용하는 PBA와 제품"_s);
    u->layoutPanel2->addWidget(where);
    onEvent(where, &QPushButton::clicked, this, &TfPBA::btnWhereUsedClick);
    auto* searchWhere = new QPushButton(u"사용처"_s, u->btnSearchClose->parentWidget());
    searchWhere->setObjectName(u"btnSearchWhereUsed"_s);
    searchWhere->setToolTip(u"선택한 자재를 사용하는 PBA와 제품"_s);
    // The search copy goes just before the close button when that row is a box layout; otherwise
    // it is not placed in a layout.
    if (auto* box = qobject_cast<QBoxLayout*>(u->btnSearchClose->parentWidget()->layout()))
        box->insertWidget(box->indexOf(u->btnSearchClose), searchWhere);
    onEvent(searchWhere, &QPushButton::clicked, this, &TfPBA::btnSearchWhereUsedClick);
    auto addMenu = [this](QAbstractItemView* view, void (TfPBA::*fn)()) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view, fn](const QPoint& at) {
            // A right click on a cell first makes it current so that the chosen action works on
            // that row; a click on empty space keeps the current row.
            const QModelIndex index = view->indexAt(at);
            if (index.isValid())
                view->setCurrentIndex(index);
            QMenu menu(view);
            QAction* act = menu.addAction(u"사용처"_s);
            // Only the item list offers "이력".
            QAction* history = view == m_ui->dbgAllItem ? menu.addAction(u"이력"_s) : nullptr;
            QAction* chosen = menu.exec(view->viewport()->mapToGlobal(at));
            if (chosen == act)
                guard(this, [this, fn] { (this->*fn)(); });
            else if (chosen && chosen == history)
                guard(this, [this] { btnHistoryClick(); });
        });
    };
    addMenu(u->dbgAllItem, &TfPBA::btnWhereUsedClick);
    addMenu(u->astgSearch, &TfPBA::btnSearchWhereUsedClick);
}

void TfPBA::chosenChip(QString& code, QString& name) const
{
    // Only a chip master search lists parts; a board products search leaves nothing to look up.
    const Query* q = m_itemModel->query();
    const int row = m_ui->dbgAllItem->currentIndex().row();
    const int codeField = q->fieldIndex(u"PartNumber"_s);
    const int nameField = q->fieldIndex(u"종류"_s);
    code.clear();
    name.clear();
    // Fields are found by name, so a search whose result lacks PartNumber, or a missing current
    // row, leaves both texts empty.
    if (codeField >= 0 && row >= 0 && row < q->recordCount()) {
        code = FieldValue(q->value(row, codeField)).asString();
        if (nameField >= 0)
            name = FieldValue(q->value(row, nameField)).asString();
    }
}

void TfPBA::btnWhereUsedClick()
{
    QString code, name;
    chosenChip(code, name);
    requests::showWhereUsed(this, code, name);
}

void TfPBA::btnSearchWhereUsedClick()
{
    StringGrid* s = m_ui->astgSearch;
    int row = s->currentRow();
    // Falls back to the first ticked row when the current row is the title row or out of range.
    // For example, current row 0 with rows 3 and 7 ticked uses row 3; with nothing ticked the row
    // is -1 and empty texts are passed.
    if (row < 1 || row >= s->rowCount()) {
        const std::vector<int> checked = m_search->checkedRows();
        row = checked.empty() ? -1 : checked.front();
    }
    // Column 5 gives the part number and column 2 the name.
    requests::showWhereUsed(this, row > 0 ? s->cells(5, row) : QString(), row > 0 ? s->cells(2, row) : QString());
}

void TfPBA::PageControl1Change()
{
    QWidget* page = m_ui->PageControl1->currentWidget();
    // Only the issue and purchase pages are told that they are showing.
    if (page == m_ui->tabBulChulRequest)
        m_issuePage->pageShown();
    else if (page == m_ui->tabGuMeaRequest)
        m_purchasePage->pageShown();
}

void TfPBA::setupSearchPanel()
{
    Ui::TfPBA* u = m_ui.get();
    SearchPanelVariant chips;
    chips.checkColumn = 0;
    chips.clearOnClose = true;
    chips.initialSize = QSize(1500, 600);
    // A non-empty text gets the filtered statement, with P1, P2 and P3 all bound to the same
    // "%text%" pattern; an empty text gets the unfiltered one and binds nothing.
    chips.prepareSearch = [](Query& q, const QString& text) {
        q.add(board::chipSearchStatement(!text.isEmpty()));
        if (!text.isEmpty())
            for (const QString& p : {u"P1"_s, u"P2"_s, u"P3"_s})
                q.paramByName(p).setText(like(text));
    };
    chips.fillGrid = board::streamSearchGrid;
    // readSearchGrid is tried first; streamSearchGrid runs only when it returns false.
    chips.fillGridDirect = board::readSearchGrid;
    chips.copyToBom = board::SearchInputBOM;
    m_search = new ItemSearchPanel(this,
                                   {.panel = u->pnlSearch,
                                    .title = u->pnlSearchTitle,
                                    .checkToggle = u->SpeedButton4,
                                    .searchText = u->edtSearchItem,
                                    .search = u->btnSearch,
                                    .setQuantity = u->edtSearchSetQtn,
                                    .apply = u->btnSearchApply,
                                    .close = u->btnSearchClose,
                                    .grid = u->astgSearch,
                                    .pages = u->PageControl1,
                                    .checkCounter = m_issuePage->checkCountLabel()},
                                   std::move(chips));
    // The BOM page appends rows itself; the four request and stock pages take them through their
    // own applySearchRows.
    m_search->setBomTarget(u->tabBOM, u->stgBOM2);
    m_search->setPageTarget(u->tabBulChulRequest, [this] { m_issuePage->applySearchRows(); });
    m_search->setPageTarget(u->tabGuMeaRequest, [this] { m_purchasePage->applySearchRows(); });
    m_search->setPageTarget(u->tabIpGo, [this] { m_stockInPage->applySearchRows(); });
    m_search->setPageTarget(u->tabCulGo, [this] { m_stockOutPage->applySearchRows(); });
}

void TfPBA::connectEvents()
{
    Ui::TfPBA* u = m_ui.get();
    onEvent(u->edtBOMSearch, &QLineEdit::returnPressed, this, &TfPBA::edtBOMSearchKeyPress);
    onEvent(u->btnBOMRefresh, &QToolButton::clicked, this, &TfPBA::btnBOMRefreshClick);
    onEvent(u->btnProductsOrderBy, &QToolButton::clicked, this, &TfPBA::btnProductsOrderByClick);
    onEvent(u->btnBOMDel, &QToolButton::clicked, this, &TfPBA::btnBOMDelClick);
    onEvent(u->lsbProductBOM, &QListWidget::itemClicked, this, &TfPBA::lsbProductBOMClick);

    onEvent(u->btnBOMUnCheck, &QPushButton::clicked, this, &TfPBA::btnBOMUnCheckClick);
    onEvent(u->btnBOMItemDel, &QPushButton::clicked, this, &TfPBA::btnBOMItemDelClick);
    onEvent(u->btnBOMItemAdd, &QPushButton::clicked, this, &TfPBA::btnBOMItemAddClick);
    onEvent(u->btnBOMApply, &QPushButton::clicked, this, &TfPBA::btnBOMApplyClick);
    onEvent(u->btnBOMtoExcel, &QPushButton::clicked, this, &TfPBA::btnBOMtoExcelClick);
    // The grid's enter signal carries column and row, so it gets its own guard call.
    connect(u->stgBOM2, &StringGrid::enterPressed, this,
            [this](int col, int row) { guard(this, [&] { stgBOM2KeyPress(col, row); }); });

    onEvent(u->edtSearchCode, &QLineEdit::returnPressed, this, &TfPBA::edtSearchCodeKeyPress);
    onEvent(u->edtSearchSpec, &QLineEdit::returnPressed, this, &TfPBA::edtSearchSpecKeyPress);
    onEvent(u->btnSearchItem, &QPushButton::clicked, this, &TfPBA::btnSearchItemClick);
    onEvent(u->edtProductsSearch, &QLineEdit::returnPressed, this, &TfPBA::edtProductsSearchKeyPress);
    onEvent(u->btnProductsSearch, &QPushButton::clicked, this, &TfPBA::btnProductsSearchClick);

    onEvent(u->btnStop, &QPushButton::clicked, this, &TfPBA::btnStopClick);

    onEvent(u->PageControl1, &QTabWidget::currentChanged, this, &TfPBA::PageControl1Change);
    onEvent(u->aseFontSize, &QSpinBox::valueChanged, this, &TfPBA::aseFontSizeChange);
    onEvent(u->aseRowHeight, &QSpinBox::valueChanged, this, &TfPBA::aseRowHeightChange);

}

// ---------------------------------------------------------------------------------------------------------------
// Window

bool TfPBA::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->tabBOM && event->type() == QEvent::Resize) {
        // Runs inside guard() so that a throw in the handler stays in the window's guard.
        guard(this, [this] { tabBOMResize(); });
    } else if (watched == m_ui->lsbProductBOM && event->type() == QEvent::KeyRelease) {
        // Moving through the list with the keyboard selects as a click does.
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeats are skipped, so holding an arrow key loads the boards once, on the final
        // release.
        if (!key->isAutoRepeat() && isListNavigationKey(*key))
            guard(this, [this] { lsbProductBOMClick(); });
    }
    // Calls the base filter for every event, so these events still reach their widgets.
    return QWidget::eventFilter(watched, event);
}

void TfPBA::FormShow()
{
    // Reads the user settings file before the font size and row height are applied below.
    UserInIOpen(paths::programFile(u"PBAUsersetting.ini"_s));
    // A list that cannot be loaded is reported, but the window is still made ready for the next refresh.
    std::exception_ptr listFailure;
    // The list load may throw. Its error is held so that the grid, the page, the panel position
    // and the font and row settings are still set, and it is rethrown at the end.
    try {
        BOMListOpen(QString(), board::kOrderByCode);
    } catch (...) {
        listFailure = std::current_exception();
    }
    clearBomGrid();
    m_ui->PageControl1->setCurrentWidget(m_ui->tabBOM);
    // Places the panel 150 pixels below the top of its parent.
    m_search->placeAtTop(150);
    aseFontSizeChange();
    aseRowHeightChange();
    if (listFailure)
        std::rethrow_exception(listFailure);
}

void TfPBA::FormClose()
{
    UserInIMaker(paths::programFile(u"PBAUsersetting.ini"_s));
}

void TfPBA::tabBOMResize()
{
    // Never so low that the title strip disappears.
    m_ui->pnlSearch->resize(m_ui->pnlSearch->width(), std::max(m_ui->tabBOM->height() - 200, 80));
}

void TfPBA::btnStopClick()
{
    Stop_flg = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Board list

void TfPBA::BOMListOpen(const QString& filter, const QString& orderColumn)
{
    // Only the two known orders are given to bomListStatement; any other column throws before the
    // query is touched.
    if (orderColumn != board::kOrderByCode && orderColumn != board::kOrderByName)
        throw Error(u"Unknown order column: "_s + orderColumn);
    DataModule* dm = DataModule::instance();
    dm->ensureOpen();
    Query& q = *dm->FDQCombo;
    q.close();
    q.clear();
    q.add(board::bomListStatement(orderColumn));
    // N1 and N2 take the same pattern, e.g. "%12%" for the filter "12", so either field can match;
    // an empty filter gives "%%".
    q.paramByName(u"N1"_s).setText(like(filter));
    q.paramByName(u"N2"_s).setText(like(filter));
    q.open();

    QStringList entries;
    entries.reserve(q.recordCount());
    const int code = q.fieldIndex(u"pbaCode"_s);
    const int name = q.fieldIndex(u"pbaName"_s);
    for (int r = 0; r < q.recordCount(); ++r)
        entries << listEntryText(FieldValue(q.value(r, code)).asString(), FieldValue(q.value(r, name)).asString());
    QListWidget* list = m_ui->lsbProductBOM;
    list->clear();
    list->addItems(entries);
}

void TfPBA::edtBOMSearchKeyPress()
{
    BOMListOpen(m_ui->edtBOMSearch->text(), board::kOrderByCode);
}

void TfPBA::btnBOMRefreshClick()
{
    BOMListOpen(QString(), board::kOrderByCode);
}

void TfPBA::btnProductsOrderByClick()
{
    QToolButton* b = m_ui->btnProductsOrderBy;
    // Any tooltip other than kOrderHintName, the first one included, leads to a name order.
    if (b->toolTip() == kOrderHintName) {
        BOMListOpen(QString(), board::kOrderByCode);
        b->setToolTip(kOrderHintCode);
    } else {
        BOMListOpen(QString(), board::kOrderByName);
        b->setToolTip(kOrderHintName);
    }
}

void TfPBA::lsbProductBOMClick()
{
    // The shared lists are rebuilt on every click, whichever page shows; only the BOM page, and
    // the purchase page while the panel is visible, load from them here.
    readSelectedEntries(*m_ui->lsbProductBOM, board::CodeList, board::NameList);
    QWidget* page = m_ui->PageControl1->currentWidget();
    if (page == m_ui->tabBOM)
        PBAMultiBOMOpen(board::CodeList, board::NameList);
    else if (page == m_ui->tabGuMeaRequest && m_ui->pnlSearch->isVisible())
        requests::PBAMultiBOM_Search(*m_ui->astgSearch, board::CodeList, board::NameList);
}

bool TfPBA::selectedBoard(QString& code, QString& name) const
{
    return focusedEntry(*m_ui->lsbProductBOM, code, name);
}

bool TfPBA::requireBoard(QString& code, QString& name)
{
    if (selectedBoard(code, name))
        return true;
    // The user is told that no board is chosen, and the caller gets false.
    Dialogs::message(this, kNoBoard);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// BOM grid loads

void TfPBA::clearBomGrid()
{
    StringGrid* grid = m_ui->stgBOM2;
    grid->clear();
    // Width layout for an empty grid, passed as 10 rows.
    BOMGridWidth(*grid, 10);
}

void TfPBA::PBAMultiBOMOpen(const QStringList& codes, const QStringList& names)
{
    // With every entry deselected there is nothing to combine: an empty grid rather than an invalid statement.
    if (codes.isEmpty()) {
        clearBomGrid();
        return;
    }
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    // The statement is built for the number of boards. Two boards bind N1, N2 to the codes and P1,
    // P2 to the names; names.value gives an empty name where names is shorter.
    q.add(board::multiBomStatement(int(codes.size())));
    for (int k = 1; k <= codes.size(); ++k) {
        q.paramByName(u"N"_s + QString::number(k)).setText(codes.at(k - 1));
        q.paramByName(u"P"_s + QString::number(k)).setText(names.value(k - 1));
    }
    q.open();

    StringGrid* grid = m_ui->stgBOM2;
    grid->finishEditing();
    grid->clear();
    // Row 0 is the title row, so the grid needs one more row than the record count; the totals row
    // is appended after the data rows.
    grid->setColCount(q.fieldCount());
    grid->setRowCount(q.recordCount() + 1);
    const board::BomTotals totals = board::writeBomRows(*grid, q, board::combinedBomPicture());
    BOMGridWidth(*grid, q.recordCount() + 1);
    board::appendBomTotalsRow(*grid, totals);
}

void TfPBA::PBABOMOpen(const QString& boardName)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(board::singleBomStatement());
    // Loads a single board by its name only, with no code.
    q.paramByName(u"P1"_s).setText(boardName);
    q.open();

    StringGrid* grid = m_ui->stgBOM2;
    grid->finishEditing();
    grid->clear();
    grid->setRowCount(q.recordCount() + 1);
    board::writeBomRows(*grid, q, board::singleBomPicture());
    BOMGridWidth(*grid, q.recordCount() + 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Item list page

void TfPBA::SearchItem(const QString& codeOrName, const QString& spec)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->FDQuery2;
    q.close();
    q.clear();
    // The statement form depends on which filters are present, and only those present are bound.
    q.add(board::searchItemStatement(!codeOrName.isEmpty(), !spec.isEmpty()));
    if (!codeOrName.isEmpty())
        q.paramByName(u"P1"_s).setText(like(codeOrName));
    if (!spec.isEmpty())
        q.paramByName(u"P2"_s).setText(like(spec));
    // The chip master runs to hundreds of thousands of chips: they come page by page in the order of the index on
    // pbaCode (pbaNo, the key, orders equal codes), so the first rows show at once and the rest are read as the
    // grid scrolls to them (a sort or an export of the grid reads them all first).
    q.setPaging({.orderBy = u"Order BY pbaCode"_s,
                 .columns = {u"pbaCode"_s, u"pbaNo"_s},
                 .fields = {u"PartNumber"_s, u"No"_s},
                 .descending = false,
                 .hasWhere = !codeOrName.isEmpty() || !spec.isEmpty()});
    // Edits on this list post to PBAChip.
    openItemList(q, u"PBAChip"_s, board::searchItemOrigins());
    ItemDBGridWidth();
}

void TfPBA::PBAProductsSearch(const QString& text)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->FDQuery2;
    q.close();
    q.clear();
    q.add(board::productsSearchStatement(!text.isEmpty()));
    if (!text.isEmpty()) {
        q.paramByName(u"P1"_s).setText(like(text));
        q.paramByName(u"P2"_s).setText(like(text));
    }
    // Edits on this list post to PBAProducts.
    openItemList(q, u"PBAProducts"_s, board::productsSearchOrigins());
    ProductsDBGridWidth();
}

// Opens a search of the item-list page: edits post to `table` by its `pbaNo`, titles carry "▼".
void TfPBA::openItemList(Query& q, const QString& table, const QStringList& origins)
{
    // Posted edits find their row in `table` by pbaNo, with origins giving each field's source.
    q.setUpdateTarget({table, {u"pbaNo"_s}, origins});
    q.open();

    // Titles come from the opened result's field names, so they follow the columns of whichever
    // search ran.
    QStringList titles = q.fieldNames();
    for (QString& t : titles)
        t += kDownArrow;
    m_itemModel->setTitles(titles);
}

void TfPBA::ItemDBGridWidth()
{
    static const QHash<int, int> widths = {
        {0, 25},  {2, 70},  {3, 150}, {4, 200}, {5, 80},  {6, 100}, {17, 100}, {7, 60},  {8, 60},
        {10, 60}, {11, 60}, {9, 40},  {12, 40}, {14, 40}, {16, 40}, {18, 40},  {19, 40}, {20, 40},
        {21, 40}, {13, 30}, {15, 30}, {22, 30}};
    QHeaderView* h = m_ui->dbgAllItem->horizontalHeader();
    for (int c = 0; c < m_itemModel->columnCount(); ++c)
        h->resizeSection(c, widths.value(c, 50));
}

void TfPBA::ProductsDBGridWidth()
{
    static const QHash<int, int> widths = {{0, 30}, {1, 60},  {2, 80}, {6, 80}, {7, 80}, {8, 80},
                                           {3, 150}, {4, 300}, {9, 300}, {5, 40}};
    QHeaderView* h = m_ui->dbgAllItem->horizontalHeader();
    for (int c = 0; c < m_itemModel->columnCount(); ++c)
        h->resizeSection(c, widths.value(c, 20));
}

void TfPBA::edtSearchCodeKeyPress()
{
    // Enter in the code box searches by code or name only; the button below uses both boxes.
    SearchItem(m_ui->edtSearchCode->text(), QString());
}

void TfPBA::edtSearchSpecKeyPress()
{
    SearchItem(QString(), m_ui->edtSearchSpec->text());
}

void TfPBA::btnSearchItemClick()
{
    SearchItem(m_ui->edtSearchCode->text(), m_ui->edtSearchSpec->text());
}

void TfPBA::edtProductsSearchKeyPress()
{
    PBAProductsSearch(m_ui->edtProductsSearch->text());
}

void TfPBA::btnProductsSearchClick()
{
    PBAProductsSearch(m_ui->edtProductsSearch->text());
}

// ---------------------------------------------------------------------------------------------------------------
// BOM editing

void TfPBA::astgBOMApply(const QString& boardCode, const QString& boardName, const QString& type,
                         const QString& partNumber, const QString& reference, const QString& remark, qint64 quantity)
{
    WaitCursor wait;
    Query& q = *fdqUpdate;
    q.close();
    q.clear();
    // Finds the line by board code, board name and part number to choose between update and
    // insert.
    q.add(board::kBomLineSelect);
    q.paramByName(u"N1"_s).setText(boardCode);
    q.paramByName(u"N2"_s).setText(boardName);
    q.paramByName(u"N3"_s).setText(partNumber);
    q.open();
    // Any matching record, even several, leads to the update, which sets type, quantity, reference
    // and remark on every line matching the three keys.
    const bool exists = q.recordCount() >= 1;

    q.close();
    q.clear();
    if (exists) {
        q.add(board::kBomLineUpdate);
        q.paramByName(u"P1"_s).setText(type);
        q.paramByName(u"P2"_s).setValue(quantity);
        q.paramByName(u"P3"_s).setText(reference);
        q.paramByName(u"P4"_s).setText(remark);
        q.paramByName(u"N1"_s).setText(boardCode);
        q.paramByName(u"N2"_s).setText(boardName);
        q.paramByName(u"N3"_s).setText(partNumber);
    } else {
        q.add(board::kBomLineInsert);
        q.paramByName(u"P1"_s).setText(boardCode);
        q.paramByName(u"P2"_s).setText(boardName);
        q.paramByName(u"P3"_s).setText(type);
        q.paramByName(u"P4"_s).setText(partNumber);
        q.paramByName(u"P5"_s).setValue(quantity);
        q.paramByName(u"P6"_s).setText(reference);
        q.paramByName(u"P7"_s).setText(remark);
    }
    // Runs on fdqUpdate inside the caller's transaction when there is one, and is logged.
    q.execSql();
    Logging(q, QString());
}

std::variant<qint64, QString> TfPBA::bomQuantityToSave(int row) const
{
    const StringGrid* grid = m_ui->stgBOM2;
    const int col = board::bomQuantity;
    // A line at 0 is never needed nor ordered, so a word or an empty cell is refused, not stored as 0.
    const StringGrid::SavedNumber n = grid->savedNumber(col, row, kWholeQuantity);
    // Cases: a word gives refusedNumberText; an empty cell gives the empty message; 3000000000 is
    // above 2147483647 and is too large; 12 gives 12.
    if (!n.ok)
        return grid->refusedNumberText(col, row, n.fault);
    if (!n.value)
        return u"["_s + grid->cells(col, 0) + u"] "_s + QString::number(row) + u"행: 비어 있습니다. 0 이상의 정수를 "
               u"입력하세요."_s;
    if (*n.value > double(std::numeric_limits<qint32>::max()))
        return u"["_s + grid->cells(col, 0) + u"] "_s + QString::number(row) + u"행: ["_s + grid->cells(col, row)
               + u"]은(는) 너무 큰 수입니다."_s;
    return qint64(*n.value);
}

void TfPBA::btnBOMApplyClick()
{
    StringGrid* grid = m_ui->stgBOM2;
    grid->finishEditing();
    QString code, name;
    if (!requireBoard(code, name))
        return;
    // Nothing is checked or written unless the user agrees.
    if (!Dialogs::question(this, kAskApply, DialogIcon::Question))
        return;
    using namespace board;
    int withoutPart = 0;
    QStringList refused;
    // Rows refused for their quantity, to be put back after the reload so that the user can correct them.
    std::vector<QStringList> keep;
    // All the ticked lines or none: a failure halfway leaves the BOM as it was.
    std::vector<int> applied;
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    // Row 0 is the title row; only rows ticked in column 0 are considered.
    for (int r = 1; r < grid->rowCount(); ++r) {
        if (!grid->getCheckBoxState(0, r))
            continue;
        // A line names its part: a row without a part number would be a line nobody can find again.
        if (grid->cells(bomPartNumber, r).trimmed().isEmpty()) {
            ++withoutPart;
            continue;
        }
        const std::variant<qint64, QString> quantity = bomQuantityToSave(r);
        // A refused row keeps a copy of all its cells so that the row can be rebuilt after the
        // reload.
        if (const QString* why = std::get_if<QString>(&quantity)) {
            refused << *why;
            QStringList texts;
            for (int c = 0; c < grid->colCount(); ++c)
                texts << grid->cells(c, r);
            keep.push_back(texts);
            continue;
        }
        astgBOMApply(code, name, grid->cells(bomType, r), grid->cells(bomPartNumber, r), grid->cells(bomReference, r),
                     grid->cells(bomRemark, r), std::get<qint64>(quantity));
        applied.push_back(r);
    }
    // Rows are unticked only after the commit succeeds; a throw before it leaves every tick as it
    // was.
    tx.commit();
    for (int r : applied)
        grid->setCheckBoxState(0, r, false);
    // The reload replaces every row, so refused rows are written back afterwards.
    PBABOMOpen(name);
    // A refused row stays as the user left it, ticked: over its reloaded line when the part is a line of the
    // board, else as a new row at the end.
    for (const QStringList& texts : keep) {
        int row = -1;
        for (int r = 1; r < grid->rowCount() && row < 0; ++r)
            if (!grid->isTotalsRow(r) && grid->cells(bomPartNumber, r) == texts.value(bomPartNumber))
                row = r;
        if (row < 0) {
            row = appendNumberedRow(*grid, true);
            // Starts at 1 because column 0 holds the check box, already set by appendNumberedRow.
            for (int c = 1; c < texts.size() && c < grid->colCount(); ++c)
                grid->setCells(c, row, texts.at(c));
        } else {
            // On a matching line only the quantity text is put back, and the row is ticked again.
            grid->setCells(bomQuantity, row, texts.value(bomQuantity));
            grid->setCheckBoxState(0, row, true);
        }
    }
    if (!refused.isEmpty())
        Dialogs::message(this, kQuantityNotSaved + u"\r\n"_s + refused.join(u"\r\n"_s));
    if (withoutPart > 0)
        Dialogs::message(this, kNoPartNumber.arg(withoutPart));
}

void TfPBA::stgBOM2KeyPress(int col, int row)
{
    using namespace board;
    const QString* statement = nullptr;
    QString question;
    StringGrid* grid = m_ui->stgBOM2;
    const QString x = grid->cells(col, row);
    // Only the reference, quantity and remark columns save on Enter; any other column returns at
    // once.
    switch (col) {
    case bomReference:
        statement = &kBomReferenceUpdate;
        question = u"칩사용 위치를 ["_s + x + u"]으로 변경하겠습니까? "_s;
        break;
    case bomQuantity:
        statement = &kBomQuantityUpdate;
        question = u"사용 수량을 ["_s + x + u"]으로 변경하겠습니까? "_s;
        break;
    case bomRemark:
        statement = &kBomRemarkUpdate;
        question = u"BOM Remark를["_s + x + u"]으로 변경하겠습니까? "_s;
        break;
    default: return;
    }
    QString code, name;
    if (!requireBoard(code, name))
        return;
    // The quantity is read as "체크적용" reads it: what is not a whole number of at least 0 is refused before
    // anything is asked, and the cell keeps the text so that it can be corrected.
    std::optional<qint64> quantity;
    if (col == bomQuantity) {
        const std::variant<qint64, QString> read = bomQuantityToSave(row);
        if (const QString* why = std::get_if<QString>(&read)) {
            Dialogs::message(this, *why + u" 저장하지 않았습니다."_s);
            return;
        }
        quantity = std::get<qint64>(read);
    }
    if (!Dialogs::question(this, question, DialogIcon::Warning))
        return;

    WaitCursor wait;
    ShortLockWait shortWait;
    Query& q = *fdqUpdate;
    q.close();
    q.clear();
    q.add(*statement);
    // A quantity is bound as a number, a reference or remark as the cell's text.
    if (quantity)
        q.paramByName(u"P1"_s).setValue(*quantity);
    else
        q.paramByName(u"P1"_s).setText(x);
    // The line is found by board name and the row's part number, so the board code is not used
    // here.
    q.paramByName(u"N1"_s).setText(name);
    q.paramByName(u"N2"_s).setText(grid->cells(bomPartNumber, row));
    q.execSql();
    Logging(q, QString());
    // Reloading shows the stored value in place of the edited cell.
    PBABOMOpen(name);
}

bool TfPBA::passwordConfirmed()
{
    return confirmLoginPassword(this, u" 패스워드입력"_s, u"password"_s);
}

void TfPBA::btnBOMItemDelClick()
{
    StringGrid* grid = m_ui->stgBOM2;
    grid->finishEditing();
    QString code, name;
    if (!requireBoard(code, name))
        return;
    const int current = grid->currentRow();
    // The question names the type of the current row, or nothing when the current row is the title
    // row, even though the ticked rows are the ones deleted.
    const QString question = u" 선택된 [ "_s + (current >= 1 ? grid->cells(board::bomType, current) : QString())
                             + u" ] 를 BOM에서 삭제하겠습니까?"_s + u"\r\n"_s + u" (BOM에서 삭제됩니다.)"_s;
    if (!Dialogs::question(this, question, DialogIcon::Question))
        return;
    if (!passwordConfirmed())
        return;

    // The ticked lines go together or not at all.
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    Query& q = *DataModule::instance()->fdqBOM;
    for (int r = 1; r < grid->rowCount(); ++r) {
        // Unticked rows and rows without a part number are left alone.
        if (!grid->getCheckBoxState(0, r) || grid->cells(board::bomPartNumber, r).trimmed().isEmpty())
            continue;
        q.close();
        q.clear();
        q.add(board::kBomLineDelete);
        // Each delete matches board code, board name and part number.
        q.paramByName(u"N1"_s).setText(code);
        q.paramByName(u"N2"_s).setText(name);
        q.paramByName(u"N3"_s).setText(grid->cells(board::bomPartNumber, r));
        q.execSql();
        Logging(q, QString());
    }
    tx.commit();
    PBABOMOpen(name);
}

void TfPBA::btnBOMDelClick()
{
    const QListWidgetItem* item = m_ui->lsbProductBOM->currentItem();
    // A current item that is not selected does nothing, so a deselected entry is never deleted.
    if (!item || !item->isSelected())
        return;
    const QString entry = item->text();
    if (!Dialogs::question(this, u"[ "_s + entry + u" ]을 삭제하겠습니까? "_s, DialogIcon::Warning))
        return;
    if (!passwordConfirmed())
        return;

    // The board and its BOM go together or not at all.
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    Query& q = *DataModule::instance()->FDQCombo;
    // The board row and its BOM lines are deleted in this order, both bound to the code and name
    // read from the entry, e.g. "[A1] Main" gives P1 "A1" and P2 "Main".
    for (const QString& statement : {board::kBoardDelete, board::kBoardBomDelete}) {
        q.close();
        q.clear();
        q.add(statement);
        q.paramByName(u"P1"_s).setText(listEntryCode(entry));
        q.paramByName(u"P2"_s).setText(listEntryName(entry));
        q.execSql();
        Logging(q, QString());
    }
    tx.commit();
    // The grid is emptied and the list reloaded unfiltered, by code; the list reuses FDQCombo.
    clearBomGrid();
    BOMListOpen(QString(), board::kOrderByCode);
}

void TfPBA::btnBOMItemAddClick()
{
    m_search->showPanel();
}

void TfPBA::btnBOMUnCheckClick()
{
    // Unticks column 0 of the BOM grid and updates the count in the issue page's label.
    GridChcekChange(*m_ui->stgBOM2, 0, false, m_issuePage->checkCountLabel());
}

void TfPBA::btnBOMtoExcelClick()
{
    exportGridToXlsx(this, *m_ui->stgBOM2);
}

// ---------------------------------------------------------------------------------------------------------------
// Search panel

void TfPBA::Search(const QString& text)
{
    // Runs the same search as the panel's own button with the given text.
    m_search->search(text);
}

void TfPBA::btnSearchClick()
{
    m_search->search(m_ui->edtSearchItem->text());
}

void TfPBA::btnSearchApplyClick()
{
    // The request pages registered their targets; the stock pages will take the checked rows with their own
    // rules once they register; every other page ignores them.
    m_search->apply();
}

void TfPBA::btnSearchCloseClick()
{
    m_search->close();
}

} // namespace tarn
