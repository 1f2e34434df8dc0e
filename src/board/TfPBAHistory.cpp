// The board window's "이력" and "BOM 비교" actions, kept apart from the window's own handlers.
#include "board/TfPBA.h"

#include "board/BomGridFill.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "requests/BomCompare.h"
#include "tools/HistoryDialog.h"

#include "ui_TfPBA.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarn {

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
    compare->setToolTip(u"왼쪽 목록에서 선택한 두 PBA의 BOM 비교"_s);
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

    auto addMenu = [this](QWidget* view, QWidget* viewport, void (TfPBA::*fn)()) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view, viewport, fn](const QPoint& at) {
            if (auto* table = qobject_cast<QTableView*>(view)) {
                const QModelIndex index = table->indexAt(at);
                if (index.isValid())
                    table->setCurrentIndex(index);
            }
            QMenu menu(view);
            QAction* act = menu.addAction(u"이력"_s);
            if (menu.exec(viewport->mapToGlobal(at)) == act)
                guard(this, [this, fn] { (this->*fn)(); });
        });
    };
    addMenu(u->stgBOM2, u->stgBOM2->viewport(), &TfPBA::btnBOMHistoryClick);
    addMenu(u->lsbProductBOM, u->lsbProductBOM->viewport(), &TfPBA::btnBoardHistoryClick);
}

void TfPBA::btnHistoryClick()
{
    // The item list shows either the chip master or the board products, whichever was searched last.
    const Query* q = m_itemModel->query();
    const int row = m_ui->dbgAllItem->currentIndex().row();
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
    showHistory(this, chipRecord(QString()));
}

void TfPBA::btnBOMHistoryClick()
{
    StringGrid* grid = m_ui->stgBOM2;
    QString code, name;
    const int row = grid->currentRow();
    const QString part = row >= 1 ? grid->cells(board::bomPartNumber, row).trimmed() : QString();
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
        showHistory(this, boardRecord(QString(), QString()));
        return;
    }
    showHistory(this, boardRecord(code, name));
}

void TfPBA::btnBOMCompareClick()
{
    QStringList codes, names;
    readSelectedEntries(*m_ui->lsbProductBOM, codes, names);
    if (codes.size() != 2) {
        Dialogs::message(this, u"비교할 PBA 두 개를 왼쪽 목록에서 선택하세요."_s);
        return;
    }
    const BomSide a = storedBoardBom(codes[0], names[0]);
    const BomSide b = storedBoardBom(codes[1], names[1]);
    auto* dialog = new BomCompareDialog(a, b, this);
    dialog->show();
}

} // namespace tarn
