/*
 * Shows, in a non-modal window, the boards and products that use one item code. The constructor
 * builds a summary label over a string grid with export and close buttons, then fills them at once
 * through reload. reload asks whereUsed for the lines, writes one grid row per line under a header
 * row and counts the lines for the summary. showWhereUsed is the entry point: it refuses a blank
 * code and otherwise opens the dialog for the trimmed code.
 */
#include "requests/WhereUsedDialog.h"

#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "requests/BuildPlan.h"
#include "requests/GridExport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn::requests {

WhereUsedDialog::WhereUsedDialog(const QString& code, const QString& name, QWidget* parent)
    : QDialog(parent), m_code(code)
{
    setObjectName(u"dlgWhereUsed"_s);
    setWindowTitle(u"사용처 - "_s + code + (name.isEmpty() ? QString() : u" "_s + name));
    // The dialog frees itself when closed, so the pointer that showWhereUsed returns is valid only
    // while the window is open.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 420);
    auto* column = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"lbeWhereUsed"_s);
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    m_grid = new StringGrid(this);
    m_grid->setObjectName(u"stgWhereUsed"_s);
    column->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addExportCloseButtons(this, buttons, m_grid, u"WhereUsed"_s);
    column->addLayout(buttons);
    reload();
}

void WhereUsedDialog::reload()
{
    WaitCursor wait;
    const std::vector<WhereUsedLine> lines = whereUsed(m_code);
    StringGrid* g = m_grid;
    g->clear();
    g->setColCount(6);
    // There is one row per line plus row 0 for the headers, so with no lines the grid keeps just
    // the header row.
    g->setRowCount(int(lines.size()) + 1);
    const QStringList headers = {u"NO"_s, u"구분"_s, u"Code"_s, u"이름"_s, u"세트당 수량"_s, u"경유 PBA"_s};
    const QList<int> widths = {40, 50, 150, 250, 80, 250};
    for (int c = 0; c < headers.size(); ++c) {
        g->setCells(c, 0, headers[c]);
        g->setColWidth(c, widths[c]);
    }
    int boards = 0, products = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const WhereUsedLine& l = lines[i];
        const int row = int(i) + 1;
        g->setCells(0, row, QString::number(row));
        g->setCells(1, row, l.kind);
        g->setCells(2, row, l.code);
        g->setCells(3, row, l.name);
        g->setNumber(4, row, l.perSet, u"#,##0.###"_s);
        g->setAlignment(4, row, Qt::AlignRight);
        g->setCells(5, row, l.via);
        // Each row is keyed by the using board's or product's code. A line whose kind is exactly
        // "PBA" counts as a board, and any other kind counts as a product.
        g->setRowKey(row, l.code);
        (l.kind == u"PBA"_s ? boards : products) += 1;
    }
    m_summary->setText(lines.empty()
                           ? m_code + u": 이 품목을 사용하는 PBA나 제품이 없습니다."_s
                           : m_code + u": PBA "_s + QString::number(boards) + u"건, 제품 "_s
                                 + QString::number(products) + u"건에서 사용합니다."_s);
}

WhereUsedDialog* showWhereUsed(QWidget* window, const QString& code, const QString& name)
{
    // A code of only spaces is refused too. The dialog gets the trimmed code, while the name is
    // passed as given.
    if (code.trimmed().isEmpty()) {
        Dialogs::message(window, u"사용처를 볼 품목을 먼저 선택하세요."_s);
        return nullptr;
    }
    auto* dialog = new WhereUsedDialog(code.trimmed(), name, window);
    dialog->show();
    return dialog;
}

} // namespace tarn::requests
