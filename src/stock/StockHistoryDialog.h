#pragma once

#include "data/StockMoves.h"

#include <QDialog>

class QChartView;
class QDateEdit;
class QLabel;
class QLineSeries;

namespace tarn {
class StringGrid;
}

namespace tarn::stock {

// "재고 이력" of one part: its movements newest first with the balance after each (the running balance), the
// changes the ledger has no row for ("기록 없는 변경"), a line chart of the balance over time, a date range and
// "엑셀저장".
class StockHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    StockHistoryDialog(StockKind kind, QString code, QString name, const QString& caption, QWidget* parent);

    StringGrid* grid() const { return m_grid; }
    QLineSeries* series() const { return m_series; }
    QDateEdit* from() const { return m_from; }
    QDateEdit* to() const { return m_to; }
    const std::vector<LedgerLine>& lines() const { return m_lines; }

    // Reads the part's movements and stock again and shows the chosen range.
    void reload();
    // Shows the chosen range of what was read.
    void showRange();

    enum Column { colNo, colWhen, colReason, colChange, colBalance, colReference, colUser, colCount };

private:
    StockKind m_kind;
    QString m_code;
    QString m_name;
    std::vector<LedgerLine> m_lines; // oldest first
    std::optional<double> m_stored;
    StringGrid* m_grid = nullptr;
    QChartView* m_chart = nullptr;
    QLineSeries* m_series = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_summary = nullptr;
};

// Opens the dialog (non-modal, deleted when closed) for a part; says what to choose when `code` is empty.
StockHistoryDialog* showStockHistory(QWidget* window, StockKind kind, const QString& code, const QString& name,
                                     const QString& caption);

} // namespace tarn::stock
