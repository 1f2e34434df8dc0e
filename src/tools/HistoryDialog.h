#pragma once

#include "data/HistoryIndex.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace tarn {

class StringGrid;

// "이력": every change-log row about one record, newest first — when, who, what was done to which table, the
// values written, from which machine — with the full statement of the selected row and "엑셀저장".
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    HistoryDialog(history::Record record, QWidget* parent);

    StringGrid* grid() const { return m_grid; }
    QLabel* summary() const { return m_summary; }
    QPlainTextEdit* statement() const { return m_statement; }
    const std::vector<history::Entry>& entries() const { return m_entries; }
    void reload();

private:
    void showStatement(int row);

    history::Record m_record;
    std::vector<history::Entry> m_entries;
    StringGrid* m_grid = nullptr;
    QLabel* m_summary = nullptr;
    QPlainTextEdit* m_statement = nullptr;
};

// The "이력" action of a window: opens the dialog for `record` (non-modal, deleted when closed), or says what to
// choose first when the record names no key. Returns the dialog, nullptr when none was opened.
HistoryDialog* showHistory(QWidget* window, const history::Record& record);

// The records the windows ask about, keyed as their statements bind them.
history::Record chipRecord(const QString& partNumber);
history::Record boardRecord(const QString& code, const QString& name);           // the board and its BOM
history::Record boardBomLineRecord(const QString& code, const QString& name, const QString& partNumber);
history::Record productRecord(const QString& code, const QString& name);         // the product and its BOM
history::Record productBomLineRecord(const QString& code, const QString& name, const QString& itemCode);
history::Record erpItemRecord(const QString& itemCode);
// The sales window's price records of one item (code and name as its list names it). A tier and a customer row
// are found by the item they belong to: every tier (customer row) of the item is listed.
history::Record itemPriceRecord(const QString& code, const QString& name);
history::Record moqPriceRecord(const QString& code, const QString& name);
history::Record customerPriceRecord(const QString& code, const QString& name);

} // namespace tarn
