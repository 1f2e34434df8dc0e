// The product window's "이력" and "BOM 비교" actions, kept apart from the window's own handlers.
#include "product/TfProducts.h"

#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/PasteBlock.h"
#include "platform/Paths.h"
#include "platform/SheetReader.h"
#include "product/ProductBomPage.h"
#include "product/ProductBomPaste.h"
#include "product/ProductGridFill.h"
#include "requests/BomCompare.h"
#include "requests/IssueRequestPage.h"
#include "requests/PurchaseRequestPage.h"
#include "tools/HistoryDialog.h"

#include "ui_TfProducts.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tarn {

// Adds the "이력" actions to the window: a button right after the item list's Excel-save button,
// "이력" and "BOM 비교" after the BOM page's Excel button, a right-click menu on the product list, and
// the request pages' history signal. A button whose parent layout is not a QBoxLayout is still
// created and connected, but it is not inserted into any layout.
void TfProducts::setupHistory()
{
    Ui::TfProducts* u = m_ui.get();
    auto* history = new QPushButton(u"이력"_s, u->btnItemListExcelSave->parentWidget());
    history->setObjectName(u"btnHistory"_s);
    history->setToolTip(u"선택한 품목이나 제품의 변경 이력"_s);
    if (auto* box = qobject_cast<QBoxLayout*>(u->btnItemListExcelSave->parentWidget()->layout()))
        box->insertWidget(box->indexOf(u->btnItemListExcelSave) + 1, history);
    onEvent(history, &QPushButton::clicked, this, &TfProducts::btnHistoryClick);

    // The BOM page buttons exist only if the BOM page has a child named btnBOMtoExcel; otherwise
    // neither BOM history nor comparison is offered there.
    if (auto* excel = m_bomPage->findChild<QPushButton*>(u"btnBOMtoExcel"_s)) {
        auto* bomHistory = new QPushButton(u"이력"_s, excel->parentWidget());
        bomHistory->setObjectName(u"btnBOMHistory"_s);
        bomHistory->setToolTip(u"선택한 BOM 줄(없으면 선택한 제품)의 변경 이력"_s);
        auto* compare = new QPushButton(u"BOM 비교"_s, excel->parentWidget());
        compare->setObjectName(u"btnBOMCompare"_s);
        compare->setToolTip(u"왼쪽 목록에서 선택한 두 제품의 BOM 비교 (한 개면 붙여넣은 BOM이나 엑셀 시트와 비교)"_s);
        if (auto* box = qobject_cast<QBoxLayout*>(excel->parentWidget()->layout())) {
            // Both buttons go in right after the Excel button, so the order reads Excel, 이력, BOM
            // 비교.
            const int at = box->indexOf(excel) + 1;
            box->insertWidget(at, bomHistory);
            box->insertWidget(at + 1, compare);
        }
        onEvent(bomHistory, &QPushButton::clicked, this, &TfProducts::btnBOMHistoryClick);
        onEvent(compare, &QPushButton::clicked, this, &TfProducts::btnBOMCompareClick);
    }
    QListWidget* list = u->lsbProductBOM;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is local and exec blocks; the history opens only when the user actually picks the
    // action, and it runs inside guard.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
        QMenu menu(list);
        QAction* act = menu.addAction(u"이력"_s);
        if (menu.exec(list->viewport()->mapToGlobal(at)) == act)
            guard(this, [this] { btnProductHistoryClick(); });
    });

    // The request pages know their rows; the dialog belongs to the window.
    for (requests::RequestPage* page :
         {static_cast<requests::RequestPage*>(m_issuePage), static_cast<requests::RequestPage*>(m_purchasePage)})
        connect(page, &requests::RequestPage::historyRequested, this,
                [this](const history::Record& record) { guard(this, [&] { showHistory(this, record); }); });
}

// Row 0 is the header, so only rows from 1 to rowCount-1 count as a selection. The header decides
// which kind of record is built: "Code" in cell (0,0) with current row 5 gives
// erpItemRecord(cells(0,5)). Without a valid row or a matching header, an ERP item record with an
// empty code is shown.
void TfProducts::btnHistoryClick()
{
    // The item page shows ERP items (code in column 0) or products (code in column 2).
    const StringGrid* g = m_ui->astgAllItem;
    const int row = g->currentRow();
    const bool ok = row >= 1 && row < g->rowCount();
    if (ok && g->cells(0, 0) == u"Code"_s) {
        showHistory(this, erpItemRecord(g->cells(0, row)));
    } else if (ok && g->cells(2, 0) == u"Code"_s) {
        showHistory(this, productRecord(g->cells(2, row), g->cells(3, row)));
    } else {
        showHistory(this, erpItemRecord(QString()));
    }
}

// Shows the history of one BOM line only when a non-totals line with a non-blank code is current
// and a product is focused in the left list. In every other case it falls back to the product's
// own history.
void TfProducts::btnBOMHistoryClick()
{
    const StringGrid* grid = m_bomPage->bomGrid();
    QString code, name;
    const int row = grid->currentRow();
    const QString item = row >= 1 && !grid->isTotalsRow(row) ? grid->cells(product::bomCode, row).trimmed() : QString();
    if (!item.isEmpty() && focusedEntry(*m_ui->lsbProductBOM, code, name)) {
        showHistory(this, productBomLineRecord(code, name, item));
        return;
    }
    btnProductHistoryClick();
}

// If focusedEntry reports no entry, code and name are cleared so that nothing it may have partly
// filled is passed on; the product record is then built from empty strings.
void TfProducts::btnProductHistoryClick()
{
    QString code, name;
    if (!focusedEntry(*m_ui->lsbProductBOM, code, name))
        code.clear(), name.clear();
    showHistory(this, productRecord(code, name));
}

// With two products highlighted, both stored BOMs are compared. With one, compareWithImport asks
// for a paste or a sheet. Any other count shows the message.
void TfProducts::btnBOMCompareClick()
{
    compareSelectedBoms(
        this, *m_ui->lsbProductBOM,
        u"비교할 제품 두 개(또는 붙여넣은 BOM이나 엑셀 시트와 비교할 제품 한 개)를 왼쪽 목록에서 선택하세요."_s, storedProductBom,
        [this](const QString& code, const QString& name) { compareWithImport(code, name); });
}

namespace {

// A worksheet as the lines of a block copied from its cell A1 on: the title row (untitled columns empty, not
// "F<n>") and every further row, so the product BOM layout reads the same from a file as from a paste.
std::vector<QStringList> sheetLines(const SheetReader& xl)
{
    // Row 0 of the result is the title row, and each later entry is one worksheet record, so
    // readPastedProductBom sees the same shape as a pasted block.
    std::vector<QStringList> lines;
    QStringList titles = xl.fieldNames();
    // Names generated for untitled columns are blanked, e.g. the third column named "F3" becomes
    // "". A real title that equals its own F-name is blanked too.
    for (int c = 0; c < titles.size(); ++c)
        if (titles[c] == u"F"_s + QString::number(c + 1))
            titles[c].clear();
    lines.push_back(titles);
    // Each record yields fieldCount cells as text, so every data line has the same width.
    for (int r = 0; r < xl.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < xl.fieldCount(); ++c)
            row << xl.cell(r, c).toText();
        lines.push_back(row);
    }
    return lines;
}

} // namespace

// Compares the stored BOM of one product (A) with a pasted block or a worksheet (B). The choice
// indices follow the answer list: 0 is paste, 1 is cancel, 2 is sheet, and any other value returns
// without comparing.
void TfProducts::compareWithImport(const QString& code, const QString& name)
{
    const QString label = u"["_s + code + u"] "_s + name;
    const int source = Dialogs::choice(this, label + u"의 BOM을 무엇과 비교할까요?"_s,
                                       {u"붙여넣은 BOM"_s, u"취소"_s, u"엑셀 시트"_s}, DialogIcon::Question);
    PastedProductBom paste;
    QString caption;
    if (source == 0) {
        // The block of "BOM삽입", read as "개별 BOM 넣기" reads it.
        const ProductBomPaste* page = findChild<ProductBomPaste*>();
        // Without the paste page there is nothing to read, so the block counts as empty.
        const std::vector<QStringList> lines =
            page ? parsePasteBlock(page->mmoCopyPaste->toPlainText()) : std::vector<QStringList>();
        // One line or none means at most a title row, so there are no BOM lines to compare.
        if (lines.size() <= 1) {
            Dialogs::message(this, u" 엑셀자료를 복사 후 붙여넣기 하세요."_s);
            return;
        }
        paste = readPastedProductBom(lines);
        caption = u"붙여넣은 BOM"_s;
    } else if (source == 2) {
        OpenFileRequest request;
        request.initialDir = paths::programDir();
        request.filter = u"Excel Files (*.xlsx *.xls)"_s;
        const QString file = Dialogs::openFileName(this, request);
        if (file.isEmpty())
            return;
        // The wait cursor covers only opening the file; it is released before the sheets are
        // scanned.
        SheetReader xl;
        {
            WaitCursor wait;
            xl.open(file);
        }
        // The first sheet laid out as a product BOM sheet.
        bool found = false;
        // Sheets are tried in workbook order, and the first one readPastedProductBom accepts, with
        // an empty refusal, is used. Its caption is the file name with the sheet, e.g. "bom.xlsx
        // [Sheet1]".
        for (const QString& sheet : xl.sheetNames()) {
            xl.openSheet(sheet);
            paste = readPastedProductBom(sheetLines(xl));
            if (paste.refusal().isEmpty()) {
                caption = QFileInfo(file).fileName() + u" ["_s + xl.sheetName() + u"]"_s;
                found = true;
                break;
            }
        }
        // When every sheet is refused, paste still holds the last sheet's refusal; the file-level
        // message is shown instead of it.
        if (!found) {
            Dialogs::message(this, QFileInfo(file).fileName() +
                                       u"에서 품목코드와 모 델 명이 있는 제품 BOM 시트를 찾지 못했습니다."_s);
            return;
        }
    } else {
        return;
    }
    // This check only matters for the pasted block; a chosen sheet has already passed it.
    if (const QString refusal = paste.refusal(); !refusal.isEmpty()) {
        Dialogs::message(this, refusal);
        return;
    }
    // B's caption appends the product codes found in the import, e.g. "붙여넣은 BOM [P-1, P-2]". The
    // dialog is shown non-modal and deletes itself on close.
    auto* dialog = new BomCompareDialog(storedProductBom(code, name),
                                        paste.side(caption + u" ["_s + paste.codes.join(u", "_s) + u"]"_s), this);
    dialog->show();
}

} // namespace tarn
