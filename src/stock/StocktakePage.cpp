/*
 * A stocktake page: it builds a count sheet for the chosen scope through StocktakeSheet, shows one
 * grid row per sheet row and saves each typed count as soon as the cell is edited; counts can also
 * be pasted or set and added by code. m_rows mirrors the sheet, and each grid row carries its
 * index into m_rows as its row key. m_filling is set while the page writes cells itself, so those
 * writes are not saved back as edits. Confirming checks the sheet, asks, for ERP items with
 * differences first asks for a file, then confirms and writes the differences to it.
 * addStocktakeTab puts the page in a tab that reloads each time it is shown.
 */
#include "stock/StocktakePage.h"

#include "data/DataModule.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "platform/XlsxWriter.h"
#include "requests/GridExport.h"
#include "stock/StockHistoryDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn::stock {

namespace {

// Stock keeps up to three decimals; amounts are shown whole.
const QString kStockPicture = u"#,##0.###"_s;
const QString kAmountPicture = u"#,##0"_s;

// One title per grid column, read by column index when the grid is built.
const QStringList& headers()
{
    static const QStringList h{u"No"_s,     u"품목코드"_s, u"품명"_s, u"규격"_s,     u"위치"_s,
                               u"장부수량"_s, u"실사수량"_s, u"차이"_s, u"차이금액"_s, u"최종실사일"_s};
    return h;
}

} // namespace

// `selected` supplies the codes and names that the "selected" scope counts; it may be empty.
StocktakePage::StocktakePage(StockKind kind, std::function<std::pair<QStringList, QStringList>()> selected,
                             QWidget* parent)
    : QWidget(parent), m_sheet(DataModule::instance(), kind), m_selected(std::move(selected))
{
    setObjectName(u"StocktakePage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_strip = new QHBoxLayout;
    layout->addLayout(m_strip);

    auto* scopeLabel = new QLabel(u"범위"_s, this);
    m_strip->addWidget(scopeLabel);
    m_scope = new QComboBox(this);
    m_scope->setObjectName(u"cbbCountScope"_s);
    m_scope->addItem(u"전체"_s);
    // btnCountSheetClick switches on these positions: 0 all, 1 selected, 2 not counted for N days,
    // 3 location, which only items have.
    m_scope->addItem(kind == StockKind::Chip ? u"선택한 PBA의 부품"_s : u"선택한 제품의 품목"_s);
    m_scope->addItem(u"실사하지 않은 지 N일 이상"_s);
    if (kind == StockKind::Item)
        m_scope->addItem(u"위치"_s);
    m_strip->addWidget(m_scope);
    m_days = new QSpinBox(this);
    m_days->setObjectName(u"spnCountDays"_s);
    // Up to 3650 days, 90 by default; the tooltip says parts never counted are included too.
    m_days->setRange(0, 3650);
    m_days->setValue(90);
    m_days->setSuffix(u"일"_s);
    m_days->setToolTip(u"이 기간 동안 실사하지 않은 품목 (한 번도 실사하지 않은 품목 포함)"_s);
    m_strip->addWidget(m_days);
    m_location = new QLineEdit(this);
    m_location->setObjectName(u"edtCountLocation"_s);
    m_location->setPlaceholderText(u"위치"_s);
    m_location->setVisible(kind == StockKind::Item);
    m_strip->addWidget(m_location);

    // Each button is named, given a tooltip, put on the strip and connected to its handler through
    // onEvent.
    auto button = [this](const QString& name, const QString& caption, const QString& tip,
                         void (StocktakePage::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        m_strip->addWidget(b);
        onEvent(b, &QPushButton::clicked, this, handler);
        return b;
    };
    button(u"btnCountSheet"_s, u"실사표 작성"_s, u"고른 범위의 품목으로 새 실사표를 만듭니다"_s,
           &StocktakePage::btnCountSheetClick);
    button(u"btnCountPaste"_s, u"붙여넣기"_s,
           u"복사한 실사수량(한 줄에 하나, 또는 품목코드 탭 수량)을 붙여 넣습니다 (Ctrl+V)"_s,
           &StocktakePage::btnCountPasteClick);
    button(u"btnCountConfirm"_s, u"실사 확정"_s, u"실사수량이 입력된 품목의 재고를 실사수량으로 맞춥니다"_s,
           &StocktakePage::btnCountConfirmClick);
    button(u"btnCountHistory"_s, u"재고 이력"_s, u"선택한 품목의 재고 이력"_s, &StocktakePage::btnCountHistoryClick);
    button(u"btnCountExcel"_s, u"엑셀저장"_s, u"실사표를 엑셀 파일로 저장합니다"_s, &StocktakePage::btnCountExcelClick);
    m_strip->addStretch(1);
    // The strip may shrink rather than widen the window's pages and squeeze the list beside them.
    for (int i = 0; i < m_strip->count(); ++i)
        if (QWidget* w = m_strip->itemAt(i)->widget())
            w->setMinimumWidth(1);

    auto* note = new QLabel(this);
    note->setObjectName(u"lbeCountNote"_s);
    note->setWordWrap(true);
    QString text = u"실사수량을 입력하고 엔터키를 누르면 저장되고 아래 행으로 이동합니다. 빈 칸은 실사하지 않은 품목, 0은 "
                   u"실사수량 0입니다. 실사표는 창을 닫아도 남아 있습니다. 차이 = 실사수량 − 입력할 때의 장부수량."_s;
    if (kind == StockKind::Item)
        text += u"\nERP 품목: 실사 확정 때 차이 목록을 엑셀 파일로 저장합니다. 이 목록을 ERP(이카운트)에도 입력하세요. "
                u"그러지 않으면 다음 ERP 재고 다운로드가 예전 수량을 다시 가져옵니다."_s;
    note->setText(text);
    layout->addWidget(note);
    m_status = new QLabel(this);
    m_status->setObjectName(u"lbeCountStatus"_s);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_grid = new StringGrid(this);
    m_grid->setObjectName(u"astgCount"_s);
    m_grid->setColCount(colCount);
    m_grid->setRowCount(1);
    for (int c = 0; c < colCount; ++c)
        m_grid->setCells(c, 0, headers()[c]);
    m_grid->setEditable(true);
    QList<int> readOnly;
    // Only the counted column can be typed into.
    for (int c = 0; c < colCount; ++c)
        if (c != colCounted)
            readOnly << c;
    m_grid->setReadOnlyColumns(readOnly);
    const int widths[] = {45, 130, 180, 180, 80, 80, 80, 80, 90, 90};
    for (int c = 0; c < colCount; ++c)
        m_grid->setColWidth(c, widths[c]);
    layout->addWidget(m_grid, 1);
    // The filter takes Ctrl+V on the grid itself for a pasted block of counts.
    m_grid->installEventFilter(this);
    // An edited count is saved; Enter moves down one row.
    connect(m_grid, &StringGrid::cellEdited, this,
            [this](int col, int row) { guard(window(), [&] { countEdited(col, row); }); });
    connect(m_grid, &StringGrid::enterPressed, this,
            [this](int col, int row) { guard(window(), [&] { countEnter(col, row); }); });
}

bool StocktakePage::eventFilter(QObject* watched, QEvent* event)
{
    // Only when no cell editor is open, so a paste inside the editor stays there; returning true
    // keeps the grid from handling the key as well.
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && !m_grid->isEditing()) {
        guard(window(), [this] { btnCountPasteClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StocktakePage::showRow(int row, const StocktakeSheet::Row& r)
{
    StringGrid& g = *m_grid;
    g.setCells(colNo, row, QString::number(row));
    g.setCells(colCode, row, r.code);
    g.setCells(colName, row, r.gone ? u"(삭제된 품목)"_s : r.name);
    g.setCells(colSpec, row, r.spec);
    g.setCells(colLocation, row, r.location);
    // The book a count is measured against: the stock stored when it was entered, else the stock stored now.
    g.setNumber(colBooked, row, r.counted && r.booked ? *r.booked : r.stock, kStockPicture);
    if (r.counted) {
        g.setNumber(colCounted, row, *r.counted, kStockPicture);
        g.setNumber(colDiff, row, r.difference(), kStockPicture);
        // The amount is the difference times the part's price.
        g.setNumber(colDiffAmount, row, r.difference() * r.price, kAmountPicture);
    } else {
        g.setCells(colCounted, row, QString());
        g.setCells(colDiff, row, QString());
        g.setCells(colDiffAmount, row, QString());
    }
    g.setCells(colLastCounted, row, r.lastCounted.isValid() ? r.lastCounted.toString(u"yyyy-MM-dd"_s) : QString());
}

void StocktakePage::reload()
{
    // Filling sets cells, which must not be saved back as edits. Grid row i + 1 is keyed to
    // m_rows[i] so saveCount finds its sheet row even if the grid is reordered.
    m_filling = true;
    m_rows = m_sheet.load();
    m_grid->setRowCount(int(m_rows.size()) + 1);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        showRow(i + 1, m_rows[size_t(i)]);
        m_grid->setRowKey(i + 1, i);
    }
    m_filling = false;
    showTotals();
}

void StocktakePage::showTotals()
{
    int counted = 0, differing = 0;
    double amount = 0;
    for (const auto& r : m_rows)
        if (r.counted) {
            ++counted;
            // A row differs when its count is not the same stock as its book, a missing book
            // counting as 0; only differing rows add to the amount.
            if (!sameStock(*r.counted, r.booked.value_or(0))) {
                ++differing;
                amount += r.difference() * r.price;
            }
        }
    m_status->setText(u"품목 %1개, 실사 %2개, 차이 %3개, 차이금액 %4"_s.arg(m_rows.size())
                          .arg(counted)
                          .arg(differing)
                          .arg(formatFloat(kAmountPicture, amount)));
}

// Searches the grid's code cells without regard to case; -1 when the code is not shown.
int StocktakePage::rowOf(const QString& code) const
{
    for (int r = 1; r < m_grid->rowCount(); ++r)
        if (m_grid->cells(colCode, r).compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

bool StocktakePage::saveCount(int row)
{
    // A row without a valid key, or with a key outside m_rows, is not saved.
    const int index = m_grid->rowKey(row).isValid() ? m_grid->rowKey(row).toInt() : -1;
    if (index < 0 || index >= int(m_rows.size()))
        return false;
    StocktakeSheet::Row& r = m_rows[size_t(index)];
    const QString text = m_grid->cells(colCounted, row).trimmed();
    std::optional<double> counted;
    // An empty cell clears the count (nullopt); that means not counted, unlike 0.
    if (!text.isEmpty()) {
        counted = parseTypedNumber(text);
        // On a bad entry the row is redrawn from its last saved values, with m_filling set so the
        // redraw is not taken for an edit, and the message names the problem.
        if (!counted) {
            const QString message = m_grid->notANumberText(colCounted, row);
            m_filling = true;
            showRow(row, r);
            m_filling = false;
            Dialogs::message(window(), message);
            return false;
        }
        if (*counted < 0) {
            m_filling = true;
            showRow(row, r);
            m_filling = false;
            Dialogs::message(window(), u"["_s + r.code + u"] 실사수량은 0 이상이어야 합니다: "_s + text);
            return false;
        }
    }
    try {
        // setCount returns the stored stock, which becomes the book for a count; a cleared count
        // has no book. On an Error the row is redrawn and the error passed on to the caller.
        const double booked = m_sheet.setCount(r.code, counted);
        r.counted = counted;
        r.booked = counted ? std::optional<double>(booked) : std::nullopt;
        r.stock = booked;
    } catch (const Error&) {
        m_filling = true;
        showRow(row, r);
        m_filling = false;
        throw;
    }
    m_filling = true;
    showRow(row, r);
    m_filling = false;
    showTotals();
    return true;
}

void StocktakePage::countEdited(int col, int row)
{
    // Edits made while filling, in other columns or in the header row are ignored.
    if (m_filling || col != colCounted || row < 1)
        return;
    saveCount(row);
}

void StocktakePage::countEnter(int col, int row)
{
    if (col != colCounted || row < 1)
        return;
    // On the last row Enter stays where it is.
    if (row + 1 < m_grid->rowCount())
        m_grid->setCurrentCell(colCounted, row + 1);
}

// Errors are shown here and answered with false. The whole sheet is reloaded and the cursor put on
// the code's row when it is on the sheet.
bool StocktakePage::setCount(const QString& code, std::optional<double> counted)
{
    const QString key = code.trimmed();
    if (key.isEmpty())
        return false;
    try {
        m_sheet.setCount(key, counted);
    } catch (const Error& e) {
        Dialogs::message(window(), e.message());
        return false;
    }
    reload();
    const int row = rowOf(key);
    if (row > 0)
        m_grid->setCurrentCell(colCounted, row);
    return true;
}

bool StocktakePage::addToCount(const QString& code, double quantity)
{
    const QString key = code.trimmed();
    if (key.isEmpty())
        return false;
    // A code with no stored stock is taken for a part that does not exist, and nothing is added.
    if (!storedStock(DataModule::instance(), kind(), key)) {
        Dialogs::message(window(), u"["_s + key + u"] 품목이 없습니다. 코드를 확인하세요."_s);
        return false;
    }
    m_sheet.addToCount(key, quantity);
    reload();
    const int row = rowOf(key);
    if (row > 0)
        m_grid->setCurrentCell(colCounted, row);
    return true;
}

void StocktakePage::pasteCounts(const QString& text)
{
    // Clipboard text from spreadsheets ends its lines with CRLF and usually a last newline; both
    // are removed so no empty last line is read.
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return;
    // Every line is read first: a word anywhere stores nothing of the block.
    struct Count
    {
        int row;
        QString code;
        std::optional<double> value;
    };
    std::vector<Count> counts;
    QStringList problems;
    // A tab in the first line switches the whole block to "code<TAB>quantity" matched by code.
    // Otherwise each line is one quantity filled down from the current row, and row 1 when the
    // header is current: current row 3 with three lines fills rows 3, 4 and 5, and a line below
    // the last row is a problem.
    const bool byCode = lines.first().contains(u'\t');
    int row = std::max(1, m_grid->currentRow());
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        QString code;
        QString quantity;
        int target = -1;
        if (byCode) {
            code = fields.value(0).trimmed();
            quantity = fields.value(1).trimmed();
            target = rowOf(code);
        } else {
            quantity = fields.value(0).trimmed();
            target = row + i < m_grid->rowCount() ? row + i : -1;
            code = target > 0 ? m_grid->cells(colCode, target) : QString();
        }
        std::optional<double> value;
        // An empty quantity clears that count; a word or a negative number is a problem.
        if (!quantity.isEmpty()) {
            value = parseTypedNumber(quantity);
            if (!value || *value < 0) {
                problems << u"%1번째 줄: [%2]은(는) 실사수량이 아닙니다."_s.arg(i + 1).arg(quantity);
                continue;
            }
        }
        if (code.isEmpty()) {
            problems << u"%1번째 줄: 넣을 행이 없습니다."_s.arg(i + 1);
            continue;
        }
        counts.push_back({target, code, value});
    }
    // Any problem stores nothing and lists every bad line.
    if (!problems.isEmpty()) {
        Dialogs::message(window(), u"붙여넣지 않았습니다. 다음 줄을 확인하세요.\r\n"_s + problems.join(u"\r\n"_s));
        return;
    }
    WaitCursor wait;
    // All counts are written inside one Transaction, committed after the last.
    Transaction tx(DataModule::instance());
    for (const Count& c : counts)
        m_sheet.setCount(c.code, c.value);
    tx.commit();
    reload();
}

void StocktakePage::btnCountPasteClick()
{
    // Any open cell edit is ended first, so a count still being typed is not left behind.
    m_grid->finishEditing();
    pasteCounts(QApplication::clipboard()->text());
}

void StocktakePage::btnCountSheetClick()
{
    m_grid->finishEditing();
    StocktakeSheet::Scope scope;
    switch (m_scope->currentIndex()) {
    case 1: {
        scope.kind = StocktakeSheet::Scope::Kind::Selected;
        // Without a `selected` callback the selected scope gets empty lists.
        const auto [codes, names] = m_selected ? m_selected() : std::pair<QStringList, QStringList>{};
        scope.codes = codes;
        scope.names = names;
        break;
    }
    case 2:
        scope.kind = StocktakeSheet::Scope::Kind::NotCountedFor;
        scope.days = m_days->value();
        break;
    case 3:
        scope.kind = StocktakeSheet::Scope::Kind::Location;
        scope.location = m_location->text().trimmed();
        if (scope.location.isEmpty()) {
            Dialogs::message(window(), u"위치를 입력하세요."_s);
            return;
        }
        break;
    default: scope.kind = StocktakeSheet::Scope::Kind::All; break;
    }
    // A new sheet drops the counts not yet confirmed, so the user is asked when there are any.
    if (const int counted = m_sheet.countedCount(); counted > 0
        && !Dialogs::question(window(), u"확정하지 않은 실사수량이 %1개 있습니다. 새 실사표를 작성하면 지워집니다. "
                                        u"계속하겠습니까?"_s.arg(counted),
                              DialogIcon::Warning))
        return;
    WaitCursor wait;
    m_sheet.build(scope);
    reload();
}

QString StocktakePage::askDifferenceFile()
{
    SaveFileRequest request;
    request.title = u"ERP에 입력할 재고 차이 목록 저장"_s;
    request.initialDir = paths::programDir();
    // The suggested name carries today's date as yyyyMMdd; an empty result means the user
    // cancelled.
    request.fileName = u"재고실사_차이_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".xlsx"_s;
    request.filter = u"Excel (*.xlsx)"_s;
    return Dialogs::saveFileName(window(), request);
}

// A bold grey header row, then one row per differing part; a missing book or count is written as
// 0.
void StocktakePage::writeDifferences(const QString& file, const StocktakeSheet::Booked& booked)
{
    XlsxWriter book(file);
    XlsxWriter::Format head = book.addFormat().setBold().setFillColor(0xD3D3D3);
    XlsxWriter::Sheet sheet = book.addSheet();
    const QStringList titles{u"품목코드"_s, u"품명"_s, u"규격"_s, u"장부수량"_s, u"실사수량"_s, u"차이"_s, u"실사 후 재고"_s};
    for (int c = 0; c < titles.size(); ++c)
        sheet.writeString(0, c, titles[c], head);
    int row = 1;
    for (const auto& r : booked.differences) {
        sheet.writeString(row, 0, r.code);
        sheet.writeString(row, 1, r.name);
        sheet.writeString(row, 2, r.spec);
        sheet.writeNumber(row, 3, r.booked.value_or(0));
        sheet.writeNumber(row, 4, r.counted.value_or(0));
        sheet.writeNumber(row, 5, r.difference());
        sheet.writeNumber(row, 6, r.stock);
        ++row;
    }
    // Widths are set per column range: column 0, columns 1 to 2, columns 3 to 6.
    sheet.setColumnWidth(0, 0, 18);
    sheet.setColumnWidth(1, 2, 28);
    sheet.setColumnWidth(3, 6, 12);
    book.close();
}

void StocktakePage::btnCountConfirmClick()
{
    m_grid->finishEditing();
    if (m_sheet.countedCount() == 0) {
        Dialogs::message(window(), u"실사수량이 입력된 품목이 없습니다."_s);
        return;
    }
    // StocktakeSheet's check must report no problem before anything is confirmed.
    if (const QStringList problems = m_sheet.check(); !problems.isEmpty()) {
        Dialogs::message(window(), u"실사를 확정하지 않았습니다. 다음 행을 확인하세요.\r\n"_s + problems.join(u"\r\n"_s));
        return;
    }
    int counted = 0, differing = 0;
    // The totals for the question come from a fresh load of the sheet, not from m_rows.
    for (const auto& r : m_sheet.load())
        if (r.counted) {
            ++counted;
            if (!sameStock(*r.counted, r.booked.value_or(0)))
                ++differing;
        }
    if (!Dialogs::question(window(),
                           u"실사수량이 입력된 %1개 품목을 확정하겠습니까?\r\n차이가 있는 %2개 품목의 재고가 바뀝니다."_s
                               .arg(counted)
                               .arg(differing),
                           DialogIcon::Question))
        return;
    QString file;
    // ERP items with differences need a file chosen before confirming, so stock never changes here
    // without a list to enter into ERP.
    if (kind() == StockKind::Item && differing > 0) {
        file = askDifferenceFile();
        if (file.isEmpty()) {
            Dialogs::message(window(), u"ERP에 입력할 차이 목록 파일을 정하지 않아 확정하지 않았습니다."_s);
            return;
        }
    }
    StocktakeSheet::Booked booked;
    {
        WaitCursor wait;
        // The confirmation is labelled with "실사" and the current time.
        booked = m_sheet.confirm(u"실사 "_s + QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm"_s));
    }
    reload();
    QString done = u"실사를 확정했습니다. %1개 품목, 재고가 바뀐 품목 %2개."_s.arg(booked.counted).arg(booked.moved);
    if (!file.isEmpty()) {
        // The file is written only after confirming; if writing fails, the stock stays confirmed
        // and the message says so.
        try {
            writeDifferences(file, booked);
            done += u"\r\n차이 목록: "_s + file + u"\r\n이 목록을 ERP에도 입력하세요."_s;
        } catch (const Error& e) {
            done += u"\r\n재고는 확정했지만 차이 목록 파일을 쓰지 못했습니다: "_s + e.message();
        }
    }
    Dialogs::message(window(), done);
}

void StocktakePage::btnCountHistoryClick()
{
    const int row = m_grid->currentRow();
    // The current row must be a data row that has a code.
    if (row < 1 || row >= m_grid->rowCount() || m_grid->cells(colCode, row).isEmpty()) {
        Dialogs::message(window(), u"이력을 볼 품목을 선택하세요."_s);
        return;
    }
    // The name argument is left empty; the grid's name cell is used as the caption.
    showStockHistory(window(), kind(), m_grid->cells(colCode, row), {}, m_grid->cells(colName, row));
}

void StocktakePage::btnCountExcelClick()
{
    exportGridToXlsx(window(), *m_grid);
}

StocktakePage* addStocktakeTab(QTabWidget* pages, StockKind kind,
                               std::function<std::pair<QStringList, QStringList>()> selected)
{
    auto* tab = new QWidget;
    tab->setObjectName(u"tabStocktake"_s);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new StocktakePage(kind, std::move(selected), tab);
    layout->addWidget(page);
    pages->addTab(tab, u"재고실사"_s);
    // The constructor does not load the sheet; the page reloads each time its tab becomes current,
    // so it shows the sheet as it stands when opened.
    QObject::connect(pages, &QTabWidget::currentChanged, page, [pages, tab, page](int) {
        if (pages->currentWidget() == tab)
            guard(page->window(), [page] { page->reload(); });
    });
    return page;
}

} // namespace tarn::stock
