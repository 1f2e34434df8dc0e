// The board window's "이력" and "BOM 비교" actions, kept apart from the window's own handlers.
#include "board/TfPBA.h"

#include "board/BoardImportPage.h"
#include "board/BomGridFill.h"
#include "board/BomSources.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/PasteBlock.h"
#include "platform/SheetReader.h"
#include "requests/BomCompare.h"
#include "requests/IssueRequestPage.h"
#include "requests/PurchaseRequestPage.h"
#include "tools/HistoryDialog.h"

#include "ui_TfPBA.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarn {

// Adds the history and compare buttons to the two tool strips, a one-item "이력" context menu to the
// BOM grid and the board list, and history forwarding from the issue and purchase pages. It must
// run after those pages exist, since their historyRequested signals are connected at the end.
void TfPBA::setupHistory()
{
    Ui::TfPBA* u = m_ui.get();
    auto* history = new QPushButton(u"이력"_s, u->Panel2);
    history->setObjectName(u"btnHistory"_s);
    history->setToolTip(u"선택한 자재나 PBA의 변경 이력"_s);
    u->layoutPanel2->addWidget(history);
    onEvent(history, &QPushButton::clicked, this, &TfPBA::btnHistoryClick);

    auto* bomHistory = new QPushButton(u"이력"_s, u->Panel1);
    bomHistory->setObjectName(u"btnBOMHistory"_s);
    bomHistory->setToolTip(u"선택한 BOM 줄(없으면 선택한 PBA)의 변경 이력"_s);
    auto* compare = new QPushButton(u"BOM 비교"_s, u->Panel1);
    compare->setObjectName(u"btnBOMCompare"_s);
    compare->setToolTip(u"왼쪽 목록에서 선택한 두 PBA의 BOM 비교 (한 개면 붙여넣은 BOM이나 열린 엑셀 시트와 비교)"_s);
    // Both buttons go right after "엑셀로" in Panel1's box layout. If that button is not in the
    // layout, indexOf gives -1, so they land at positions 0 and 1. If Panel1 has no box layout,
    // they stay children of Panel1 but are never laid out.
    if (auto* box = qobject_cast<QBoxLayout*>(u->Panel1->layout())) {
        const int at = box->indexOf(u->btnBOMtoExcel) + 1;
        box->insertWidget(at, bomHistory);
        box->insertWidget(at + 1, compare);
    }
    // The tool strips are full already: the new buttons may shrink rather than widen the pages and squeeze the
    // board list beside them.
    for (QPushButton* b : {history, bomHistory, compare})
        b->setMinimumWidth(1);
    onEvent(bomHistory, &QPushButton::clicked, this, &TfPBA::btnBOMHistoryClick);
    onEvent(compare, &QPushButton::clicked, this, &TfPBA::btnBOMCompareClick);

    // The position a scroll-area view reports is in viewport coordinates. That is why the menu is
    // mapped from the viewport and indexAt can take it unchanged.
    auto addMenu = [this](QWidget* view, QWidget* viewport, void (TfPBA::*fn)()) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view, viewport, fn](const QPoint& at) {
            // Only a table view moves its current cell to the clicked one, so the handler reads
            // the row under the mouse. A click outside any cell, or on the board list, keeps the
            // current entry.
            if (auto* table = qobject_cast<QTableView*>(view)) {
                const QModelIndex index = table->indexAt(at);
                if (index.isValid())
                    table->setCurrentIndex(index);
            }
            QMenu menu(view);
            QAction* act = menu.addAction(u"이력"_s);
            // exec blocks until the menu closes. The handler runs, inside the error guard, only
            // when "이력" itself was chosen.
            if (menu.exec(viewport->mapToGlobal(at)) == act)
                guard(this, [this, fn] { (this->*fn)(); });
        });
    };
    addMenu(u->stgBOM2, u->stgBOM2->viewport(), &TfPBA::btnBOMHistoryClick);
    addMenu(u->lsbProductBOM, u->lsbProductBOM->viewport(), &TfPBA::btnBoardHistoryClick);

    // The request pages know their rows; the dialog belongs to the window.
    for (requests::RequestPage* page :
         {static_cast<requests::RequestPage*>(m_issuePage), static_cast<requests::RequestPage*>(m_purchasePage)})
        connect(page, &requests::RequestPage::historyRequested, this,
                [this](const history::Record& record) { guard(this, [&] { showHistory(this, record); }); });
}

// The kind of record is decided by the columns the current query has. A PartNumber column means a
// chip. Otherwise, Code together with 제품명 means a board product.
void TfPBA::btnHistoryClick()
{
    // The item list shows either the chip master or the board products, whichever was searched last.
    const Query* q = m_itemModel->query();
    const int row = m_ui->dbgAllItem->currentIndex().row();
    // With no current cell the row is -1, and the bound check then skips to the fallback.
    if (row >= 0 && row < q->recordCount()) {
        const int part = q->fieldIndex(u"PartNumber"_s);
        if (part >= 0) {
            showHistory(this, chipRecord(FieldValue(q->value(row, part)).asString()));
            return;
        }
        const int code = q->fieldIndex(u"Code"_s), name = q->fieldIndex(u"제품명"_s);
        if (code >= 0 && name >= 0) {
            showHistory(this, boardRecord(FieldValue(q->value(row, code)).asString(),
                                          FieldValue(q->value(row, name)).asString()));
            return;
        }
    }
    // No usable row, or neither column set present: the dialog opens on a chip record with an
    // empty part number.
    showHistory(this, chipRecord(QString()));
}

void TfPBA::btnBOMHistoryClick()
{
    StringGrid* grid = m_ui->stgBOM2;
    QString code, name;
    const int row = grid->currentRow();
    // Rows from 1 on are taken as BOM lines, so row 0 never yields a part.
    const QString part = row >= 1 ? grid->cells(board::bomPartNumber, row).trimmed() : QString();
    // A line record needs both a non-blank part number and a focused board. Failing either, the
    // board's own history is shown instead.
    if (!part.isEmpty() && selectedBoard(code, name)) {
        showHistory(this, boardBomLineRecord(code, name, part));
        return;
    }
    btnBoardHistoryClick();
}

void TfPBA::btnBoardHistoryClick()
{
    QString code, name;
    if (!selectedBoard(code, name)) {
        // Without a focused board the dialog still opens, on an empty board record.
        showHistory(this, boardRecord(QString(), QString()));
        return;
    }
    showHistory(this, boardRecord(code, name));
}

void TfPBA::btnBOMCompareClick()
{
    // The selection handling lives in compareSelectedBoms. storedBoardBom loads each stored side,
    // and a single selected entry is routed to compareWithImport.
    compareSelectedBoms(
        this, *m_ui->lsbProductBOM,
        u"비교할 PBA 두 개(또는 붙여넣은 BOM이나 엑셀 시트와 비교할 PBA 한 개)를 왼쪽 목록에서 선택하세요."_s, storedBoardBom,
        [this](const QString& code, const QString& name) { compareWithImport(code, name); });
}

void TfPBA::compareWithImport(const QString& code, const QString& name)
{
    const QString label = u"["_s + code + u"] "_s + name;
    // Choice indices follow the button order: 0 pasted block, 1 cancel, 2 sheet. Any other result
    // returns without comparing.
    const int source = Dialogs::choice(this, label + u"의 BOM을 무엇과 비교할까요?"_s,
                                       {u"붙여넣은 BOM"_s, u"취소"_s, u"엑셀 시트"_s}, DialogIcon::Question);
    BomSide incoming;
    if (source == 0) {
        // The block of "개별 BOM 넣기", read as that import reads it.
        const std::vector<QStringList> lines = parsePasteBlock(m_ui->mmoCopyPaste->toPlainText());
        // An empty block or a single line is refused. At least two lines are needed.
        if (lines.size() <= 1) {
            Dialogs::message(this, u" 엑셀자료를 복사 후 붙여넣기 하세요."_s);
            return;
        }
        const board::PastedBoard paste = board::readPastedBoard(lines);
        if (!paste.missingTitles.isEmpty()) {
            // Only the first missing title is reported, though readPastedBoard may list several.
            Dialogs::message(this, board::missingTitleMessage(paste.missingTitles.first()));
            return;
        }
        incoming = board::pastedBoardSide(paste, u"붙여넣은 BOM ["_s + paste.code + u"] "_s + paste.name);
    } else if (source == 2) {
        // The sheet shown on "Excel자료입력", read as the sheet import reads board blocks; the block of the same
        // board name is the one that import would put in this board's place.
        const BoardImportPage* import = findChild<BoardImportPage*>();
        if (!import || import->openSheet().isEmpty()) {
            Dialogs::message(this, u"Excel자료입력 탭에서 엑셀 파일을 선택하고 시트를 열어 주세요."_s);
            return;
        }
        const std::vector<board::SheetBoard> boards = board::readSheetBoards(import->workbook());
        const board::SheetBoard* match = nullptr;
        // The first block with the same name is kept, unless a later one with the same name also
        // has the same code. For N/X, N/Y, N/code, the third wins; for N/X, N/Y, the first.
        for (const board::SheetBoard& b : boards)
            if (b.name == name && (!match || b.code == code))
                match = &b;
        // When no name matches but the sheet holds exactly one board, that board is compared
        // whatever its name.
        if (!match && boards.size() == 1)
            match = &boards.front();
        if (!match) {
            Dialogs::message(this, u"["_s + import->openSheet() + u"] 시트에서 "_s + label +
                                       u"의 BOM을 찾지 못했습니다. (시트의 보드 "_s + QString::number(boards.size()) +
                                       u"개)"_s);
            return;
        }
        incoming = board::sheetBoardSide(*match,
                                         u"["_s + import->openSheet() + u"] ["_s + match->code + u"] "_s + match->name);
    } else {
        return;
    }
    // The stored side is read when the dialog opens. show() does not block, so several comparisons
    // can stay open beside the window.
    auto* dialog = new BomCompareDialog(storedBoardBom(code, name), incoming, this);
    dialog->show();
}

} // namespace tarn
