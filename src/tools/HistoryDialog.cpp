/*
 * Shows every change-log entry about one record in a non-modal dialog, and builds the
 * history::Record values that tie a window's record to the tables and key columns it is logged
 * under. The constructor sets up a summary label above a vertical splitter that holds the grid and
 * a read-only statement pane, then calls reload. reload fetches the entries through
 * history::recordHistory on the shared DataModule and fills a header row plus one grid row per
 * entry. Moving the grid's current cell sends a row number to showStatement, which shows that
 * entry's full statement and values. showHistory opens the dialog only when some target key holds
 * non-blank text.
 */
#include "tools/HistoryDialog.h"

#include "data/DataModule.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "requests/GridExport.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn {

HistoryDialog::HistoryDialog(history::Record record, QWidget* parent) : QDialog(parent), m_record(std::move(record))
{
    setObjectName(u"dlgHistory"_s);
    setWindowTitle(u"이력 - "_s + m_record.caption);
    // The dialog deletes itself once closed, so a pointer returned by showHistory must not be used
    // after the user closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 560);
    auto* column = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"lbeHistory"_s);
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    auto* split = new QSplitter(Qt::Vertical, this);
    m_grid = new StringGrid(split);
    m_grid->setObjectName(u"stgHistory"_s);
    m_statement = new QPlainTextEdit(split);
    m_statement->setObjectName(u"mmoHistoryQuery"_s);
    m_statement->setReadOnly(true);
    split->addWidget(m_grid);
    split->addWidget(m_statement);
    // With stretch factors 4 and 1, the grid takes four fifths of any extra height and the
    // statement pane one fifth.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addExportCloseButtons(this, buttons, m_grid, u"History"_s);
    column->addLayout(buttons);
    reload();
    // The model row plus one is passed on as the grid row, and showStatement turns it back into
    // entry index row - 1. An invalid index sends -1, which clears the pane.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showStatement(current.isValid() ? current.row() + 1 : -1); });
}

// Rebuilds the grid from scratch on every call, so it can be called again to pick up new log rows.
void HistoryDialog::reload()
{
    WaitCursor wait;
    m_entries = history::recordHistory(DataModule::instance(), m_record);
    StringGrid* g = m_grid;
    g->clear();
    g->setColCount(7);
    // The extra row holds the headers, so an empty history leaves a grid with the header row only.
    g->setRowCount(int(m_entries.size()) + 1);
    const QStringList headers = {u"NO"_s, u"일시"_s, u"사용자"_s, u"작업"_s, u"내용"_s, u"내부IP"_s, u"외부IP"_s};
    // The widths line up with the headers by position, and the loop below indexes both lists by
    // the same column.
    const QList<int> widths = {40, 140, 80, 150, 420, 100, 100};
    for (int c = 0; c < headers.size(); ++c) {
        g->setCells(c, 0, headers[c]);
        g->setColWidth(c, widths[c]);
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const history::Entry& e = m_entries[i];
        // Entries fill the grid from row 1, and column 0 shows that same number, so the third
        // entry (i = 2) sits on row 3 and shows "3".
        const int row = int(i) + 1;
        g->setCells(0, row, QString::number(row));
        g->setCells(1, row, e.when.toString(u"yyyy-MM-dd hh:mm:ss"_s));
        g->setCells(2, row, e.user);
        g->setCells(3, row, e.action);
        g->setCells(4, row, e.values);
        g->setCells(5, row, e.internalIp);
        g->setCells(6, row, e.externalIp);
        g->setRowKey(row, e.logNo);
    }
    // With three entries the summary reads the caption followed by ": 변경 기록 3건 (최근 것부터)".
    m_summary->setText(m_entries.empty() ? m_record.caption + u": 변경 기록이 없습니다."_s
                                         : m_record.caption + u": 변경 기록 "_s + QString::number(m_entries.size())
                                               + u"건 (최근 것부터)"_s);
    // Any statement still shown belongs to the entries just replaced, so the pane is emptied.
    m_statement->clear();
}

void HistoryDialog::showStatement(int row)
{
    // Valid rows run from 1 to the entry count, so the header row, -1 and any stale row all clear
    // the pane.
    if (row < 1 || row > int(m_entries.size())) {
        m_statement->clear();
        return;
    }
    const history::Entry& e = m_entries[size_t(row - 1)];
    // Puts a blank line between the trimmed statement and the "값: " line that carries the written
    // values.
    m_statement->setPlainText(e.statement.trimmed() + u"\n\n값: "_s + e.valueText);
}

HistoryDialog* showHistory(QWidget* window, const history::Record& record)
{
    // Whitespace-only key values count as empty, so boardRecord with a blank code and name opens
    // nothing and asks for a selection instead.
    bool any = false;
    for (const auto& t : record.targets)
        for (const auto& [col, val] : t.keys)
            any = any || !val.trimmed().isEmpty();
    if (!any) {
        Dialogs::message(window, u"이력을 볼 항목을 먼저 선택하세요."_s);
        return nullptr;
    }
    // The window passed in becomes the parent, and show() returns at once without waiting for the
    // dialog to close.
    auto* dialog = new HistoryDialog(record, window);
    dialog->show();
    return dialog;
}

history::Record chipRecord(const QString& partNumber)
{
    // Each record is a caption plus a list of targets, and each target pairs a table with the
    // column and value pairs that pick its rows.
    return {u"자재 "_s + partNumber, {{u"PBAChip"_s, {{u"pbaCode"_s, partNumber}}}}};
}

history::Record boardRecord(const QString& code, const QString& name)
{
    // A board is looked up in two tables, its product row and its BOM rows, and each is keyed by
    // both code and name.
    return {u"PBA ["_s + code + u"] "_s + name,
            {{u"PBAProducts"_s, {{u"pbaCode"_s, code}, {u"pbaName"_s, name}}},
             {u"PBABOM"_s, {{u"bomCode"_s, code}, {u"bomName"_s, name}}}}};
}

history::Record boardBomLineRecord(const QString& code, const QString& name, const QString& partNumber)
{
    // A BOM line narrows the BOM target of boardRecord by adding the item column.
    return {u"PBA ["_s + code + u"] "_s + name + u" BOM "_s + partNumber,
            {{u"PBABOM"_s, {{u"bomCode"_s, code}, {u"bomName"_s, name}, {u"bomItemCode"_s, partNumber}}}}};
}

history::Record productRecord(const QString& code, const QString& name)
{
    return {u"제품 ["_s + code + u"] "_s + name,
            {{u"Products"_s, {{u"proCode"_s, code}, {u"proName"_s, name}}},
             {u"ProductBOM"_s, {{u"bomCode"_s, code}, {u"bomName"_s, name}}}}};
}

history::Record productBomLineRecord(const QString& code, const QString& name, const QString& itemCode)
{
    return {u"제품 ["_s + code + u"] "_s + name + u" BOM "_s + itemCode,
            {{u"ProductBOM"_s, {{u"bomCode"_s, code}, {u"bomName"_s, name}, {u"bomItemCode"_s, itemCode}}}}};
}

history::Record erpItemRecord(const QString& itemCode)
{
    return {u"품목 "_s + itemCode, {{u"ECOUNTItem"_s, {{u"PROD_CD"_s, itemCode}}}}};
}

history::Record itemPriceRecord(const QString& code, const QString& name)
{
    return {u"가격 ["_s + code + u"] "_s + name, {{u"ItemPrice"_s, {{u"ItemCode"_s, code}, {u"ItemName"_s, name}}}}};
}

history::Record moqPriceRecord(const QString& code, const QString& name)
{
    return {u"MOQ가격 ["_s + code + u"] "_s + name,
            {{u"ItemMOQPrice"_s, {{u"proCode"_s, code}, {u"proName"_s, name}}}}};
}

history::Record customerPriceRecord(const QString& code, const QString& name)
{
    return {u"업체별가격 ["_s + code + u"] "_s + name,
            {{u"ItemCustomerPrice"_s, {{u"proCode"_s, code}, {u"proName"_s, name}}}}};
}

} // namespace tarn
