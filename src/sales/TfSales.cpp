#include "sales/TfSales.h"

#include "platform/BusyScope.h"
#include "platform/Delay.h"
#include "app/PasswordPrompt.h"
#include "data/Session.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "platform/ProgressColours.h"
#include "platform/SheetReader.h"
#include "product/ProductBomPage.h"
#include "product/SelectedProducts.h"
#include "sales/PriceGrids.h"
#include "sales/PricePresets.h"
#include "sales/SalesStatements.h"
#include "sales/SheetTableModel.h"

#include "ui_TfSales.h"

#include <QChart>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontDatabase>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLegend>
#include <QLineSeries>
#include <QShowEvent>
#include <QStyle>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

const QString kOrderHintCode = u"Code정렬"_s;
const QString kOrderHintName = u"제품정렬"_s;
const QString kNoItem = u"선택된 아이템이 없습니다."_s;
const QString kNoPriceItem = u"선택된 제품item이 없습니다."_s;
const QString kPriceSheet = u"종합단가"_s;
const QString kComsSheet = u"거래처등록"_s;
const QString kStoppedNothingSaved = u"중지되었습니다.\r\n아무것도 저장하지 않았습니다."_s;
// The price sheet's fields by position.
constexpr int kSheetCode = 1, kSheetName = 2, kSheetMaterial = 5, kSheetLabour = 6, kSheetStandard = 8,
              kSheetMinimum = 10, kSheetOverseas = 14, kSheetAgent = 15, kSheetCustomer = 16, kSheetLastField = 31;
constexpr int kComsFields = 10;

QString like(const QString& text) { return u"%"_s + text + u"%"_s; }

// "A", "B", … "AF": the spreadsheet's name of a column counted from 0.
QString columnLetters(int index)
{
    QString out;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

QString missingColumnMessage(const QString& sheet, int fieldCount, int needed)
{
    return u"["_s + sheet + u"] 시트의 열이 부족합니다: "_s + QString::number(needed) + u"개 열이 필요한데 "_s
           + QString::number(fieldCount) + u"개뿐이라 "_s + columnLetters(fieldCount) + u"열("_s
           + QString::number(fieldCount + 1) + u"번째 열)이 없습니다.\r\n아무것도 저장하지 않았습니다."_s;
}

bool hasFourByteCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

TfSales::TfSales(QWidget* owner)
    : QWidget(owner, Qt::Window), m_ui(std::make_unique<Ui::TfSales>()), m_poly(new Query(this)),
      m_polyWrite(new Query(this)), m_own(new Query(this)), m_priceSheet(new SheetTableModel(this)),
      m_comsSheet(new SheetTableModel(this)), m_comsTable(new QueryModel(DataModule::instance()->fdqSearch, this))
{
    m_ui->setupUi(this);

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
    m_bomPage->clearHeader();
    m_bomPage->clearBomGrid();

    setupGrids();
    setupChart();

    QSplitter* splitter = m_ui->Splitter1;
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The pages' button strips may be squeezed on a small screen rather than the list narrowed.
    m_ui->PageControl1->setMinimumWidth(200);
    m_ui->splitterPoly->setStretchFactor(0, 1);
    m_ui->splitterPoly->setStretchFactor(1, 1);

    QStyle* st = style();
    m_ui->btnProductsOrderBy->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->btnProductsRefrash->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    m_ui->btnBOMDel->setIcon(st->standardIcon(QStyle::SP_TrashIcon));

    m_ui->MemoResults->setPlainText(u" I    X      Y    Ycalc  residual"_s);
    m_ui->MemoResults->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The two preset names of a first start; the settings file replaces them.
    m_ui->cbbProducts->addItems({u"QW표준"_s, u"QS표준"_s});

    m_ui->DBGrid2->setModel(m_priceSheet);
    m_ui->DBGrid1->setModel(m_comsSheet);
    for (QTableView* v : {m_ui->DBGrid1, m_ui->DBGrid2}) {
        v->horizontalHeader()->setMinimumSectionSize(1);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    useProgressLevelColours(m_ui->advProgressBar);
    setupSettings();

    m_ui->lsbProductBOM->installEventFilter(this);
    connectEvents();

    setWindowState(windowState() | Qt::WindowMaximized);
    show();
}

TfSales::~TfSales()
{
    // A window still open when the program ends keeps its layout as if it had been closed.
    if (isVisible()) {
        try {
            FormClose();
        } catch (...) {
        }
    }
}

QLineSeries* TfSales::series(int index) const
{
    return m_series.value(index);
}

void TfSales::setupGrids()
{
    StringGrid* price = m_ui->astgItemPrice;
    price->setColCount(sales::ipColumnCount);
    price->setRowCount(2);
    price->setEditable(true);
    for (StringGrid* g : {m_ui->astgCompanyPrice, m_ui->asgPoly})
        g->setEditable(true);
}

void TfSales::setupChart()
{
    auto* chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(QString());
    auto* x = new QValueAxis(chart);
    auto* y = new QValueAxis(chart);
    // Quantities and won are whole numbers; the margin rate reads well enough without decimals on the axis.
    x->setLabelFormat(u"%.0f"_s);
    y->setLabelFormat(u"%.0f"_s);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const QStringList titles = {u"단계가격"_s, u"Poly가격"_s, u"마진(원)"_s, u"마진(%)"_s};
    // Four curves told apart at a glance; the margin in won is lime.
    const QList<QColor> colours = {QColor(0x00, 0x00, 0xff), QColor(0xff, 0x00, 0x00), QColor(0x00, 0xff, 0x00),
                                   QColor(0xff, 0x80, 0x00)};
    for (int i = 0; i < titles.size(); ++i) {
        auto* s = new QLineSeries(chart);
        s->setObjectName(u"Series"_s + QString::number(i + 1));
        s->setName(titles.at(i));
        // Joining the chart applies its theme to the series' pen: the colours are set after that.
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
        QPen pen = s->pen();
        pen.setWidth(2);
        pen.setColor(colours.at(i));
        s->setPen(pen);
        // Visible 2-pixel square points in the curve's colour.
        QImage marker(2, 2, QImage::Format_ARGB32);
        marker.fill(colours.at(i));
        s->setMarkerSize(2);
        s->setLightMarker(marker);
        s->setPointsVisible(true);
        m_series.append(s);
    }
    m_ui->Chart1->setChart(chart);
    m_ui->Chart1->setRenderHint(QPainter::Antialiasing);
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

    connect(u->astgItemPrice, &StringGrid::enterPressed, this, [this](int, int) {
        guard(this, [this] {
            StringGrid& grid = *m_ui->astgItemPrice;
            astgItemPriceKeyInput(grid);
            ItemPriceOpen(grid.cells(sales::ipCode, 1), grid.cells(sales::ipName, 1), grid);
        });
    });
    onEvent(u->Button12, &QPushButton::clicked, this, &TfSales::Button12Click);
    onEvent(u->btnCustomerPriceSave, &QPushButton::clicked, this, &TfSales::btnCustomerPriceSaveClick);
    onEvent(u->Button17, &QPushButton::clicked, this, &TfSales::Button17Click);
    onEvent(u->btnMOQPriceSave, &QPushButton::clicked, this, &TfSales::btnMOQPriceSaveClick);
    onEvent(u->Button9, &QPushButton::clicked, this, &TfSales::Button9Click);

    onEvent(u->Button13, &QPushButton::clicked, this, &TfSales::Button13Click);
    onEvent(u->Button11, &QPushButton::clicked, this, &TfSales::Button11Click);
    onEvent(u->btnPriceCal, &QPushButton::clicked, this, &TfSales::PriceCal);
    onEvent(u->edtQtn, &QLineEdit::returnPressed, this, &TfSales::PriceCal);
    onEvent(u->btnStepPrice, &QPushButton::clicked, this, &TfSales::StepPrice);
    onEvent(u->btnPolyChart, &QPushButton::clicked, this, &TfSales::PolyChart);
    onEvent(u->Button4, &QPushButton::clicked, this, &TfSales::Button4Click);
    onEvent(u->Button5, &QPushButton::clicked, this, &TfSales::Button5Click);
    connect(u->asgPoly, &StringGrid::enterPressed, this, [this](int col, int) {
        if (col == sales::tierQuantity || col == sales::tierTarget)
            guard(this, [this] { StepPrice(); });
    });
    connect(u->asgPoly, &StringGrid::headerDoubleClicked, this, [this](int col) {
        if (col == sales::tierOverseas)
            guard(this, [this] { sales::overseasFromFinal(*m_ui->asgPoly); });
    });

    onEvent(u->cbbProducts, &QComboBox::currentTextChanged, this, &TfSales::cbbProductsChange);
    onEvent(u->btnProductsIniSave, &QPushButton::clicked, this, &TfSales::btnProductsIniSaveClick);
    onEvent(u->Button8, &QPushButton::clicked, this, &TfSales::Button8Click);
    onEvent(u->Button6, &QPushButton::clicked, this, &TfSales::Button6Click);

    onEvent(u->btnPriceExcelOpen, &QPushButton::clicked, this, &TfSales::btnPriceExcelOpenClick);
    onEvent(u->btnPriceToItemPrice, &QPushButton::clicked, this, &TfSales::btnPriceToItemPriceClick);
    onEvent(u->btnEachBOMInput, &QPushButton::clicked, this, &TfSales::btnEachBOMInputClick);
    onEvent(u->Button1, &QPushButton::clicked, this, &TfSales::Button1Click);
    onEvent(u->Button2, &QPushButton::clicked, this, &TfSales::CreateComsTable);
    onEvent(u->Button3, &QPushButton::clicked, this, &TfSales::Button3Click);

    onEvent(u->aseFontSize, &QSpinBox::valueChanged, this, &TfSales::aseFontSizeChange);
    onEvent(u->aseRowHeight, &QSpinBox::valueChanged, this, &TfSales::aseRowHeightChange);
}

// ---------------------------------------------------------------------------------------------------------------
// Window

void TfSales::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        guard(this, [this] { FormShow(); });
}

void TfSales::closeEvent(QCloseEvent* event)
{
    guard(this, [this] { FormClose(); });
    event->accept();   // hides the window; the main window deletes it at the end of the run
}

bool TfSales::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->lsbProductBOM && event->type() == QEvent::KeyRelease) {
        // Moving through the list with the keyboard selects as a click does.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && isListNavigationKey(*key))
            guard(this, [this] { lsbProductBOMClick(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TfSales::FormShow()
{
    sales::CompanyGridSetting(*m_ui->astgCompanyPrice);
    sales::GridSetting(*m_ui->asgPoly);
    UserInIOpen(paths::programFile(u"PricePolyUser.ini"_s));
    ItemPriceListOpen(u"QW"_s, sales::kOrderByCode);
    m_ui->PageControl1->setCurrentWidget(m_ui->tabPrice);
}

void TfSales::FormClose()
{
    UserInIMaker(paths::programFile(u"PricePolyUser.ini"_s));
}

void TfSales::progressStart(int maximum)
{
    m_ui->advProgressBar->setRange(0, std::max(0, maximum));
    m_ui->advProgressBar->setValue(0);
}

void TfSales::progressTo(int value)
{
    m_ui->advProgressBar->setValue(value);
}

// ---------------------------------------------------------------------------------------------------------------
// Item list

void TfSales::ItemPriceListOpen(const QString& filter, const QString& orderColumn)
{
    if (orderColumn != sales::kOrderByCode)
        throw Error(u"Unknown order column: "_s + orderColumn);
    DataModule* dm = DataModule::instance();
    dm->ensureOpen();
    Query& q = *dm->FDQCombo;
    q.close();
    q.clear();
    q.add(sales::itemListStatement(orderColumn, m_ui->rdbDESC->isChecked()));
    q.paramByName(u"N1"_s).setText(like(filter));
    q.paramByName(u"N2"_s).setText(like(filter));
    q.open();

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
    b->setToolTip(b->toolTip() == kOrderHintName ? kOrderHintCode : kOrderHintName);
}

void TfSales::lsbProductBOMClick()
{
    readSelectedEntries(*m_ui->lsbProductBOM, product::CodeList, product::NameList);
    QWidget* page = m_ui->PageControl1->currentWidget();
    if (page == m_ui->tabBOM) {
        m_bomPage->loadSelected(product::CodeList, product::NameList);
        return;
    }
    if (page != m_ui->tabPrice || product::CodeList.isEmpty() || m_ui->ckbFixItemPrice->isChecked())
        return;
    const QString code = product::CodeList.last();
    const QString name = product::NameList.last();
    WaitCursor wait;
    ItemPriceOpen(code, name, *m_ui->astgItemPrice);
    LoadCompanyPriceDataIntoGrid(code, name, *m_ui->astgCompanyPrice);
    LoadPolyDataIntoGrid(code, name, *m_ui->asgPoly);
}

void TfSales::btnBOMDelClick()
{
    QString code, name;
    if (!focusedEntry(*m_ui->lsbProductBOM, code, name))
        return;
    const QString entry = m_ui->lsbProductBOM->currentItem()->text();
    if (!Dialogs::question(this, u"[ "_s + entry + u" ]을 삭제하겠습니까? "_s, DialogIcon::Warning))
        return;
    if (!confirmLoginPassword(this, u"로그인 패스워드입력"_s, u"로그인 PW"_s))
        return;

    Query& q = *DataModule::instance()->fdqBOM;
    for (const QString& statement :
         {sales::kItemPriceDelete, sales::kItemCustomerPriceDelete, sales::kItemMOQPriceDelete}) {
        q.close();
        q.clear();
        q.add(statement);
        q.paramByName(u"P1"_s).setText(code);
        q.paramByName(u"P2"_s).setText(name);
        q.execSql();
        Logging(q, QString());
    }
    m_ui->astgCompanyPrice->clear();
    m_ui->asgPoly->clear();
    sales::CompanyGridSetting(*m_ui->astgCompanyPrice);
    sales::GridSetting(*m_ui->asgPoly);
    ItemPriceListOpen(m_ui->edtBOMSearch->text(), sales::kOrderByCode);
}

// ---------------------------------------------------------------------------------------------------------------
// Item price row

void TfSales::ItemPriceOpen(const QString& code, const QString& name, StringGrid& grid)
{
    DataModule* dm = DataModule::instance();
    dm->ensureOpen();
    Query& q = *dm->fdqBOM;
    q.close();
    q.clear();
    q.add(sales::kItemPriceOpen);
    q.paramByName(u"N1"_s).setText(code);
    q.paramByName(u"N2"_s).setText(name);
    q.open();
    grid.finishEditing();
    sales::fillItemPriceRow(grid, q);
}

void TfSales::astgItemPriceKeyInput(StringGrid& grid)
{
    using namespace sales;
    const int col = grid.currentCol();
    if (col == ipCode || col == ipName)
        return;
    // Prices belong to an item: with none chosen the row would be stored under an empty code and name.
    if (grid.cells(ipCode, 1).trimmed().isEmpty() && grid.cells(ipName, 1).trimmed().isEmpty()) {
        Dialogs::message(this, u"가격을 입력할 품목을 먼저 왼쪽 목록에서 선택하세요. 저장하지 않았습니다."_s);
        return;
    }
    if (!amountsReadable(grid))
        return;
    auto number = [&](int c) { return grid.numberToSave(c, 1).value_or(0); };
    const double material = number(ipMaterial), labour = number(ipLabour);
    const double cost = (col == ipMaterial || col == ipLabour) ? (material + labour) * 1.1 : number(ipCost);
    InsertOrUpdateItemPrice(grid.cells(ipCode, 1), grid.cells(ipName, 1), material, labour, cost,
                            number(ipStandard), number(ipMinimum), number(ipOverseas), number(ipAgent),
                            grid.cells(ipRemark, 1));
}

namespace {

// The seven amounts of an ItemPrice statement.
void bindAmounts(Query& q, double material, double labour, double cost, double standard, double minimum,
                 double overseas, double agent)
{
    q.paramByName(u"ItemJaeRyoBi"_s).setValue(material);
    q.paramByName(u"ItemInGunBi"_s).setValue(labour);
    q.paramByName(u"ItemWonGa"_s).setValue(cost);
    q.paramByName(u"ItemPyoJunPanGa"_s).setValue(standard);
    q.paramByName(u"ItemMinPanGa"_s).setValue(minimum);
    q.paramByName(u"ItemDollarPanGa"_s).setValue(overseas);
    q.paramByName(u"ItemDollarAgent"_s).setValue(agent);
}

qint64 countOf(Query& q)
{
    q.open();
    return q.recordCount() > 0 ? FieldValue(q.value(0, 0)).asInteger() : 0;
}

} // namespace

void TfSales::InsertOrUpdateItemPrice(const QString& code, const QString& name, double material, double labour,
                                      double cost, double standard, double minimum, double overseas, double agent,
                                      const QString& remark)
{
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(sales::kItemPriceCount);
    q.paramByName(u"ItemCode"_s).setText(code);
    q.paramByName(u"ItemName"_s).setText(name);
    const bool exists = countOf(q) >= 1;
    q.close();
    q.clear();
    q.add(exists ? sales::kItemPriceUpdate : sales::kItemPriceInsert);
    q.paramByName(u"ItemCode"_s).setText(code);
    q.paramByName(u"ItemName"_s).setText(name);
    bindAmounts(q, material, labour, cost, standard, minimum, overseas, agent);
    q.paramByName(u"ItemPriceRemark"_s).setText(remark);
    q.execSql();
    Logging(q, QString());
}

bool TfSales::amountsReadable(const StringGrid& grid)
{
    // A word in an amount is refused naming its cell, never stored as 0; the caller's reload shows the row as stored.
    for (int c = sales::ipMaterial; c <= sales::ipAgent; ++c) {
        if (!grid.savedNumber(c, 1).ok) {
            Dialogs::message(this, grid.notANumberText(c, 1) + u" 저장하지 않았습니다."_s);
            return false;
        }
    }
    return true;
}

void TfSales::astgItemPriceMultiInput(const QStringList& codes, const QStringList& names, StringGrid& grid)
{
    using namespace sales;
    grid.finishEditing();
    if (!amountsReadable(grid))
        return;
    WaitCursor wait;
    Transaction tx(DataModule::instance());
    progressStart(int(codes.size()));
    auto number = [&](int c) { return grid.numberToSave(c, 1).value_or(0); };
    for (int i = 0; i < codes.size(); ++i) {
        InsertOrUpdateItemMultiPrice(codes.at(i), names.value(i), number(ipMaterial), number(ipLabour),
                                     number(ipCost), number(ipStandard), number(ipMinimum), number(ipOverseas),
                                     number(ipAgent));
        progressTo(i + 1);
    }
    tx.commit();
}

void TfSales::InsertOrUpdateItemMultiPrice(const QString& code, const QString& name, double material,
                                           double labour, double cost, double standard, double minimum,
                                           double overseas, double agent)
{
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(sales::kItemMultiPriceCount);
    q.paramByName(u"ItemCode"_s).setText(code);
    const bool exists = countOf(q) >= 1;
    q.close();
    q.clear();
    q.add(exists ? sales::kItemMultiPriceUpdate : sales::kItemMultiPriceInsert);
    q.paramByName(u"ItemCode"_s).setText(code);
    if (!exists)
        q.paramByName(u"ItemName"_s).setText(name);
    bindAmounts(q, material, labour, cost, standard, minimum, overseas, agent);
    q.execSql();
    Logging(q, QString());
}

void TfSales::InsertDataFromECOUNTItemToItemPrice()
{
    WaitCursor wait;
    Query& q = *m_own;
    q.close();
    q.clear();
    q.add(sales::kItemPriceFromErp);
    q.execSql();
    Logging(q, QString());
}

void TfSales::highlightedItems(QStringList& codes, QStringList& names) const
{
    // The rows highlighted in this window's list, read now: the selected lists shared with the product window
    // may hold that window's last click.
    readSelectedEntries(*m_ui->lsbProductBOM, codes, names);
}

void TfSales::Button12Click()
{
    QStringList codes, names;
    highlightedItems(codes, names);
    if (codes.isEmpty()) {
        Dialogs::message(this, kNoPriceItem);
        return;
    }
    astgItemPriceMultiInput(codes, names, *m_ui->astgItemPrice);
}

// ---------------------------------------------------------------------------------------------------------------
// Tiers and customer prices

double TfSales::itemCost() const
{
    return m_ui->astgItemPrice->number(sales::ipCost, 1);
}

void TfSales::LoadPolyDataIntoGrid(const QString& code, const QString& name, StringGrid& grid)
{
    Query& q = *m_poly;
    q.close();
    q.clear();
    q.add(sales::kMOQLoad);
    q.paramByName(u"proCode"_s).setText(code);
    q.paramByName(u"proName"_s).setText(name);
    q.open();
    grid.finishEditing();
    sales::fillTierGrid(grid, q, itemCost());
    StepPrice();
}

void TfSales::InsertOrUpdateItemMOQPrice(const QString& code, const QString& name, double quantity,
                                         double finalPrice, double targetPrice, double overseasPrice,
                                         const QString& remark)
{
    Query& find = *m_poly;
    find.close();
    find.clear();
    find.add(sales::kMOQSelect);
    find.paramByName(u"proCode"_s).setText(code);
    find.paramByName(u"MOQ"_s).setValue(quantity);
    find.open();
    const bool exists = find.recordCount() > 0;

    Query& q = *m_polyWrite;
    q.close();
    q.clear();
    q.add(exists ? sales::kMOQUpdate : sales::kMOQInsert);
    q.paramByName(u"proCode"_s).setText(code);
    if (!exists)
        q.paramByName(u"proName"_s).setText(name);
    q.paramByName(u"MOQ"_s).setValue(quantity);
    q.paramByName(u"PriceWon"_s).setValue(finalPrice);
    q.paramByName(u"ImsiPriceWon"_s).setValue(targetPrice);
    q.paramByName(u"PriceDollar"_s).setValue(overseasPrice);
    q.paramByName(u"Remark"_s).setText(remark);
    q.execSql();
    Logging(q, QString());
}

void TfSales::Button17Click()
{
    m_ui->asgPoly->finishEditing();
    sales::resetTierRows(*m_ui->asgPoly);
}

namespace {

// Saves the tier rows that have a quantity and a price for one item; a row without a quantity would become a
// tier of quantity 0, one without any price a tier at 0 won.
template <class Save>
void saveTiers(const StringGrid& grid, Save&& save)
{
    using namespace sales;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (!tierIsSaved(grid, r))
            continue;
        // the values behind the rounded texts, or what was typed (tiersReadable refused words before)
        const auto value = [&](int col) { return grid.numberToSave(col, r).value_or(0); };
        save(value(tierQuantity), value(tierFinal), value(tierTarget), value(tierOverseas), grid.cells(tierRemark, r));
    }
}

// A word in a number cell of a tier is refused with the rows named; nothing is saved then.
bool tiersReadable(QWidget* window, const StringGrid& grid)
{
    const QStringList problems = sales::tierProblems(grid);
    if (problems.isEmpty())
        return true;
    Dialogs::message(window, u"MOQ가격을 저장하지 않았습니다.\r\n"_s + problems.join(u"\r\n"_s));
    return false;
}

} // namespace

void TfSales::btnMOQPriceSaveClick()
{
    QStringList codes, names;
    highlightedItems(codes, names);
    if (codes.isEmpty()) {
        Dialogs::message(this, kNoItem);
        return;
    }
    StringGrid& grid = *m_ui->asgPoly;
    grid.finishEditing();
    if (!tiersReadable(this, grid))
        return;
    DataModule::instance()->ensureOpen();
    WaitCursor wait;
    Transaction tx(DataModule::instance());
    progressStart(int(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        saveTiers(grid, [&](double q, double fin, double target, double dollar, const QString& remark) {
            InsertOrUpdateItemMOQPrice(codes.at(i), names.value(i), q, fin, target, dollar, remark);
        });
        progressTo(i + 1);
    }
    tx.commit();
}

void TfSales::Button9Click()
{
    QStringList codes, names;
    highlightedItems(codes, names);
    if (codes.isEmpty())
        return;
    StringGrid& grid = *m_ui->asgPoly;
    grid.finishEditing();
    if (!tiersReadable(this, grid))
        return;
    DataModule::instance()->ensureOpen();
    const QString group = m_ui->cbbProducts->currentText().left(4);
    WaitCursor wait;
    Transaction tx(DataModule::instance());
    progressStart(int(codes.size()) - 1);
    for (int i = 0; i < codes.size(); ++i) {
        if (names.value(i).contains(group)) {
            saveTiers(grid, [&](double q, double fin, double target, double dollar, const QString& remark) {
                InsertOrUpdateItemMOQPrice(codes.at(i), names.value(i), q, fin, target, dollar, remark);
            });
        }
        progressTo(i);
    }
    tx.commit();
}

void TfSales::LoadCompanyPriceDataIntoGrid(const QString& code, const QString& name, StringGrid& grid)
{
    Query& q = *m_own;
    q.close();
    q.clear();
    q.add(sales::kCustomerLoad);
    q.paramByName(u"proCode"_s).setText(code);
    q.paramByName(u"proName"_s).setText(name);
    q.open();
    grid.finishEditing();
    sales::fillCustomerGrid(grid, q);
}

void TfSales::InsertOrUpdateItemCustomerPrice2(const QString& code, const QString& name, const QString& customer,
                                               const QStringList& prices, const QString& remark,
                                               const QDateTime& when)
{
    Query& q = *m_own;
    q.close();
    q.clear();
    q.add(sales::kCustomerCount);
    q.paramByName(u"proCode"_s).setText(code);
    q.paramByName(u"Customer"_s).setText(customer);
    const bool exists = countOf(q) > 0;
    q.close();
    q.clear();
    q.add(exists ? sales::kCustomerUpdate : sales::kCustomerInsert);
    q.paramByName(u"proCode"_s).setText(code);
    if (!exists)
        q.paramByName(u"proName"_s).setText(name);
    q.paramByName(u"Customer"_s).setText(customer);
    for (int n = 1; n <= sales::kCustomerPrices; ++n)
        q.paramByName(u"cusPrice"_s + QString::number(n)).setText(prices.value(n - 1));
    q.paramByName(u"Date"_s).setValue(when);
    q.paramByName(u"Remark"_s).setText(remark);
    q.execSql();
    Logging(q, QString());
}

void TfSales::btnCustomerPriceSaveClick()
{
    using namespace sales;
    QStringList codes, names;
    highlightedItems(codes, names);
    if (codes.isEmpty()) {
        Dialogs::message(this, kNoItem);
        return;
    }
    StringGrid& grid = *m_ui->astgCompanyPrice;
    grid.finishEditing();
    WaitCursor wait;
    Transaction tx(DataModule::instance());
    progressStart(int(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        for (int r = 1; r < grid.rowCount(); ++r) {
            if (grid.cells(cusCustomer, r).isEmpty())
                continue;
            QStringList prices;
            for (int n = 0; n < kCustomerPrices; ++n)
                prices << grid.cells(cusFirstPrice + n, r);
            InsertOrUpdateItemCustomerPrice2(codes.at(i), names.value(i), grid.cells(cusCustomer, r), prices,
                                             grid.cells(cusRemark, r), QDateTime::currentDateTime());
        }
        progressTo(i + 1);
    }
    tx.commit();
}

// ---------------------------------------------------------------------------------------------------------------
// Calculation and curves

void TfSales::Button13Click()
{
    m_ui->asgPoly->finishEditing();
    sales::recomputeTiers(*m_ui->asgPoly, itemCost());
}

void TfSales::calculate_fit(int)
{
    // No fitting step exists: the coefficients stay as the last preset loaded them.
}

void TfSales::Button11Click()
{
    m_ui->asgPoly->finishEditing();
    const int terms = sales::clampTerms(m_ui->edtTerms->value());
    calculate_fit(terms);

    QString poly;
    const QStringList lines = m_ui->MemoResults->toPlainText().split(u'\n');
    for (const QString& line : lines) {
        if (line.contains(u"constant"_s)) {
            poly += u"C0:"_s + line.left(12);
            continue;
        }
        for (int k = 1; k <= 9; ++k) {
            if (line.contains(u"X^"_s + QString::number(k))) {
                poly += u" C"_s + QString::number(k) + u":"_s + line.left(12);
                break;
            }
        }
    }
    m_ui->edtPoly->setText(poly);

    sales::polynomialTiers(*m_ui->asgPoly, itemCost(), coef, terms);
    StepPrice();
    PolyChart();
}

void TfSales::PriceCal()
{
    const float cost = float(itemCost());
    const float q = cellToSingle(m_ui->edtQtn->text());
    const QList<sales::Tier> tiers = sales::tierTable(*m_ui->asgPoly);
    const sales::Interpolated result = sales::interpolatePrice(tiers.constData(), int(tiers.size()), q);
    if (!result.defined) {
        // Two neighbouring tiers with one quantity give no slope: no price rather than a made-up one.
        for (QLineEdit* e : {m_ui->edtPriceResult, m_ui->edtDollarResult, m_ui->edtSuEic, m_ui->edtMaginRate})
            e->clear();
        return;
    }
    const float price = result.price;
    m_ui->edtPriceResult->setText(formatFloat(u"#,##0"_s, roundUp(price)));
    m_ui->edtDollarResult->setText(formatFloat(u"#,##0"_s, roundUp(price / float(sales::kWonPerDollar))));
    // Money in double: a 32-bit product of a price and a quantity is off by hundreds of won in the billions.
    const double profit = (double(price) - itemCost()) * cellToFloat(m_ui->edtQtn->text());
    m_ui->edtSuEic->setText(std::isfinite(profit) ? formatFloat(u"#,000"_s, round100(profit)) : QString());
    const float rate = (price - cost) / price * 100;
    m_ui->edtMaginRate->setText(price != 0 && std::isfinite(rate) ? formatFloat(u"#,##0.#"_s, rate) : QString());
}

void TfSales::plot(int index, int col)
{
    QList<QPointF> points = sales::tierPoints(*m_ui->asgPoly, col);
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    m_series.at(index)->replace(points);
    rescaleChart();
}

void TfSales::clearCurves(std::initializer_list<int> indexes)
{
    for (int i : indexes)
        m_series.at(i)->clear();
}

void TfSales::rescaleChart()
{
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    bool any = false;
    for (QLineSeries* s : m_series) {
        for (const QPointF& p : s->points()) {
            if (!any) {
                minX = maxX = p.x();
                minY = maxY = p.y();
                any = true;
            }
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    if (maxX <= minX)
        maxX = minX + 1;
    if (maxY <= minY)
        maxY = minY + 1;
    const double padY = (maxY - minY) * 0.05;
    QChart* chart = m_ui->Chart1->chart();
    const auto horizontal = chart->axes(Qt::Horizontal);
    const auto vertical = chart->axes(Qt::Vertical);
    if (!horizontal.isEmpty())
        horizontal.first()->setRange(std::min(minX, 0.0), maxX);   // quantities from 0, not from the first tier
    if (!vertical.isEmpty()) {
        vertical.first()->setRange(minY - padY, maxY + padY);
        // Round tick values (31,000, 33,000 …) instead of fractions of the data's span.
        if (auto* axis = qobject_cast<QValueAxis*>(vertical.first()))
            axis->applyNiceNumbers();
    }
}

void TfSales::StepPrice()
{
    m_ui->asgPoly->finishEditing();
    clearCurves({0, 2, 3});
    plot(0, sales::tierTarget);
}

void TfSales::PolyChart()
{
    m_ui->asgPoly->finishEditing();
    clearCurves({1, 2, 3});
    plot(1, sales::tierCalculated);
}

void TfSales::Button4Click()
{
    m_ui->asgPoly->finishEditing();
    clearCurves({0, 1, 2, 3});
    plot(2, sales::tierMarginWon);
}

void TfSales::Button5Click()
{
    m_ui->asgPoly->finishEditing();
    clearCurves({0, 1, 2, 3});
    plot(3, sales::tierMarginRate);
}

// ---------------------------------------------------------------------------------------------------------------
// Presets

void TfSales::ProductsInIOpen(const QString& path)
{
    m_ui->astgCompanyPrice->finishEditing();
    m_ui->asgPoly->finishEditing();
    const sales::PresetValues v = sales::readPreset(path, *m_ui->astgCompanyPrice, *m_ui->asgPoly);
    m_ui->edtTerms->setValue(v.terms);
    coef = v.coef;
    m_ui->edtPoly->setText(v.coefText);
}

void TfSales::ProductsInIMaker(const QString& path)
{
    m_ui->astgCompanyPrice->finishEditing();
    m_ui->asgPoly->finishEditing();
    sales::writePreset(path, *m_ui->astgCompanyPrice, *m_ui->asgPoly, m_ui->edtTerms->text(), coef);
}

void TfSales::cbbProductsChange()
{
    // Typing a new name must not empty both grids: only a stored preset of a sound name is loaded.
    const QString name = m_ui->cbbProducts->currentText();
    if (!sales::presetNameProblem(name).isEmpty())
        return;
    const QString path = sales::presetPath(name);
    if (!QFile::exists(path))
        return;
    ProductsInIOpen(path);
    StepPrice();
    PolyChart();
}

void TfSales::btnProductsIniSaveClick()
{
    const QString name = m_ui->cbbProducts->currentText();
    const QString problem = sales::presetNameProblem(name);
    if (!problem.isEmpty()) {
        Dialogs::message(this, sales::presetNameMessage(name, problem));
        return;
    }
    ProductsInIMaker(sales::presetPath(name));
}

void TfSales::Button8Click()
{
    QComboBox* box = m_ui->cbbProducts;
    const QString name = box->currentText();
    const QString problem = sales::presetNameProblem(name);
    if (!problem.isEmpty()) {
        Dialogs::message(this, sales::presetNameMessage(name, problem));
        return;
    }
    if (box->findText(name) < 0) {
        const QSignalBlocker block(box);
        box->addItem(name);
        box->setCurrentIndex(box->count() - 1);
    }
    m_ui->asgPoly->finishEditing();
    sales::GridSetting(*m_ui->asgPoly);
}

void TfSales::Button6Click()
{
    QComboBox* box = m_ui->cbbProducts;
    const int index = box->findText(box->currentText());
    if (index < 0)
        return;
    const QSignalBlocker block(box);
    box->removeItem(index);
    box->setCurrentIndex(-1);
    box->clearEditText();
}

// ---------------------------------------------------------------------------------------------------------------
// Price sheet and companies

void TfSales::LoadExcelToGrid(const QString& fileName, const QString& sheetName, QTableView* grid)
{
    WaitCursor wait;
    auto reader = std::make_unique<SheetReader>();
    reader->open(fileName);
    reader->openQuery(u"SELECT * FROM ["_s + sheetName + u"$]"_s);
    SheetTableModel* model = grid == m_ui->DBGrid1 ? m_comsSheet : m_priceSheet;
    model->setReader(std::move(reader));
    grid->setModel(model);
    AutoSizeDBGridColumns(grid);
}

void TfSales::AutoSizeDBGridColumns(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const QFontMetrics metrics(grid->font());
    const int rows = model->rowCount();
    QHeaderView* header = grid->horizontalHeader();
    grid->setUpdatesEnabled(false);
    for (int c = 0; c < model->columnCount(); ++c) {
        int widest = 0;
        // Sheet columns repeat their values a lot: each distinct text is measured once.
        QHash<QString, int> seen;
        for (int r = 0; r < rows; ++r) {
            const QString text = model->index(r, c).data().toString();
            if (text.isEmpty() || seen.contains(text))
                continue;
            const int width = metrics.horizontalAdvance(text);
            seen.insert(text, width);
            widest = std::max(widest, width);
        }
        header->resizeSection(c, widest + 10);
    }
    grid->setUpdatesEnabled(true);
}

namespace {

QString openWorkbookName(QWidget* window)
{
    OpenFileRequest request;
    request.title = u"엑셀 열기"_s;
    request.initialDir = paths::programDir();
    request.filter = u"Excel (*.xlsx *.xls);;All Files (*)"_s;
    return Dialogs::openFileName(window, request);
}

} // namespace

void TfSales::btnPriceExcelOpenClick()
{
    const QString file = openWorkbookName(this);
    if (file.isEmpty())
        return;
    LoadExcelToGrid(file, kPriceSheet, m_ui->DBGrid2);
}

void TfSales::UpdateItemPrice(const QString& code, const QString& name, double material, double labour,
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

void TfSales::btnPriceToItemPriceClick()
{
    // Held for the whole run: opening another workbook meanwhile must not free the rows being read.
    const std::shared_ptr<SheetReader> sheet = m_priceSheet->sharedReader();
    SheetReader* xl = sheet.get();
    if (!xl || !xl->isSheetOpen()) {
        Dialogs::message(this, u"먼저 \"엑셀열기\"로 단가 시트를 여세요."_s);
        return;
    }
    if (xl->fieldCount() <= kSheetLastField) {
        Dialogs::message(this, missingColumnMessage(xl->sheetName(), xl->fieldCount(), kSheetLastField + 1));
        return;
    }
    static constexpr int numberFields[] = {kSheetMaterial, kSheetLabour, kSheetStandard,
                                           kSheetMinimum,  kSheetOverseas, kSheetAgent};
    // Every price is read before anything is written: a sheet with a word among its prices changes nothing.
    for (xl->first(); !xl->eof(); xl->next()) {
        if (xl->text(kSheetCode).isEmpty())
            continue;
        for (int f : numberFields) {
            try {
                xl->number(f);
            } catch (const Error& e) {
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
    Transaction tx(DataModule::instance());
    progressStart(xl->recordCount() - 1);
    int written = 0;
    const QDateTime now = QDateTime::currentDateTime();
    for (xl->first(); !xl->eof(); xl->next()) {
        if (busy->stopRequested()) {
            tx.rollback();
            busy.reset();
            Dialogs::message(this, kStoppedNothingSaved);
            return;
        }
        const QString code = xl->text(kSheetCode);
        if (!code.isEmpty()) {
            const double material = xl->number(kSheetMaterial), labour = xl->number(kSheetLabour);
            const QString name = xl->text(kSheetName);
            UpdateItemPrice(code, name, material, labour, (material + labour) * 1.1, xl->number(kSheetStandard),
                            xl->number(kSheetMinimum), xl->number(kSheetOverseas), xl->number(kSheetAgent),
                            QString());
            QStringList conditions;
            for (int f = kSheetCustomer; f < kSheetLastField; f += 2)
                conditions << xl->text(f) + u":"_s + xl->text(f + 1);
            InsertOrUpdateItemCustomerPrice2(code, name, xl->text(kSheetCustomer), conditions, QString(), now);
            ++written;
        }
        progressTo(xl->recNo() + 1);
        keepResponsive();
    }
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

void TfSales::CreateComsTable()
{
    Query& q = *DataModule::instance()->FDQuery2;
    q.close();
    q.clear();
    q.add(sales::kComsCreate);
    q.execSql();
    Logging(q, QString());
}

void TfSales::ensureComsTable()
{
    Query q(this);
    q.add(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'Coms'"_s);
    if (countOf(q) == 0)
        CreateComsTable();
}

void TfSales::LoadDataFromComsToDBGrid(QTableView* grid, Query* query)
{
    WaitCursor wait;
    ensureComsTable();
    query->close();
    query->clear();
    query->add(sales::kComsLoad);
    query->open();
    grid->setModel(m_comsTable);
    AutoSizeDBGridColumns(grid);
}

void TfSales::InsertDataFromGridToComsTable(QTableView* grid)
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

    static const QStringList params = {u"ComGrid"_s,    u"ComCode"_s, u"ComName"_s,  u"ComContactName"_s,
                                       u"ComPhoneNo"_s, u"ComHPNo"_s, u"ComEmail"_s, u"ComGroup"_s,
                                       u"ComSearch"_s,  u"ComGroup2"_s};
    DataModule::instance()->ensureOpen();
    WaitCursor wait;
    ensureComsTable();
    Query find(this), write(this);
    std::optional<BusyScope> busy(std::in_place, this, u"거래처 DB에 넣기"_s, u"sales-companies-import"_s,
                                  BusyScope::Input::Exclusive);
    Transaction tx(DataModule::instance());
    progressStart(xl->recordCount());
    int written = 0, skipped = 0;
    for (xl->first(); !xl->eof(); xl->next()) {
        keepResponsive();
        if (busy->stopRequested()) {
            tx.rollback();
            busy.reset();
            Dialogs::message(this, kStoppedNothingSaved);
            return;
        }
        const QString code = xl->text(1);
        if (code.isEmpty()) {
            ++skipped;
            progressTo(xl->recNo() + 1);
            continue;
        }
        find.close();
        find.clear();
        find.add(sales::kComsCount);
        find.paramByName(u"ComCode"_s).setText(code);
        const bool exists = countOf(find) != 0;
        write.close();
        write.clear();
        write.add(exists ? sales::kComsUpdate : sales::kComsInsert);
        for (int f = 0; f < kComsFields; ++f)
            write.paramByName(params.at(f)).setText(xl->text(f));
        write.execSql();
        Logging(write, QString());
        ++written;
        progressTo(xl->recNo() + 1);
    }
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

void TfSales::btnEachBOMInputClick()
{
    const QString file = openWorkbookName(this);
    if (file.isEmpty())
        return;
    LoadExcelToGrid(file, kComsSheet, m_ui->DBGrid1);
}

void TfSales::Button1Click()
{
    InsertDataFromGridToComsTable(m_ui->DBGrid1);
}

void TfSales::Button3Click()
{
    LoadDataFromComsToDBGrid(m_ui->DBGrid1, DataModule::instance()->fdqSearch);
}

// ---------------------------------------------------------------------------------------------------------------
// BOM page

void TfSales::ProductsOpen(const QString& code, const QString& name)
{
    m_bomPage->ProductsOpen2(code, name);
}

} // namespace tarn
