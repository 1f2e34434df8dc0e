#pragma once

#include "data/StockMoves.h"
#include "stock/StocktakeSheet.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QHBoxLayout;
class QTabWidget;

namespace tarn {
class StringGrid;
}

namespace tarn::stock {

// The page "재고실사" of the board window (chips, `PBAChip.pbaStock2`) and the product window (ERP items,
// `ECOUNTItem.BAL_QTY`): choose the scope, "실사표 작성" lists the parts, counts are typed (Enter moves down) or
// pasted and stored at once with the stock stored at that moment, "실사 확정" checks every counted row and books
// them in one transaction. An empty count cell is "not counted"; a typed 0 is a count.
//
// Other tools (a scanner) add counts through setCount / addToCount: the part's row is found or appended, the
// count stored, the row shown.
class StocktakePage : public QWidget
{
    Q_OBJECT
public:
    // `selected` gives the boards or products selected in the window's list (codes, names).
    StocktakePage(StockKind kind, std::function<std::pair<QStringList, QStringList>()> selected,
                  QWidget* parent = nullptr);

    // Grid columns.
    enum Column { colNo, colCode, colName, colSpec, colLocation, colBooked, colCounted, colDiff, colDiffAmount,
                  colLastCounted, colCount };

    StockKind kind() const { return m_sheet.kind(); }
    StringGrid* grid() const { return m_grid; }
    // The strip above the grid, where other tools may add their controls.
    QHBoxLayout* toolStrip() const { return m_strip; }

    // Shows the stored sheet (the page is shown, or after a change elsewhere).
    void reload();

    // --- counts from elsewhere --------------------------------------------------------------------------------
    // Sets the count of a part (nothing: not counted), appending it to the sheet when it is not listed yet.
    // Returns false (a Korean message shown) when the part is unknown.
    bool setCount(const QString& code, std::optional<double> counted);
    // Adds to the part's count (a scanner's piece), appending it when needed. False as setCount.
    bool addToCount(const QString& code, double quantity);
    // A pasted block: one count per line from the current row down, or "code<TAB>count" lines matched by code.
    void pasteCounts(const QString& text);

    // --- handlers -----------------------------------------------------------------------------------------------
    void btnCountSheetClick();
    void btnCountConfirmClick();
    void btnCountHistoryClick();
    void btnCountExcelClick();
    void btnCountPasteClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRow(int row, const StocktakeSheet::Row& r);
    void countEdited(int col, int row);
    void countEnter(int col, int row);
    int rowOf(const QString& code) const;
    // Stores one row's count from its cell; false when refused (the cell shows the stored count again).
    bool saveCount(int row);
    void showTotals();
    // Writes the difference list for entering into the ERP; the file chosen first.
    QString askDifferenceFile();
    void writeDifferences(const QString& file, const StocktakeSheet::Booked& booked);

    StocktakeSheet m_sheet;
    std::function<std::pair<QStringList, QStringList>()> m_selected;
    std::vector<StocktakeSheet::Row> m_rows; // what each grid row shows, by row key index
    QHBoxLayout* m_strip = nullptr;
    QComboBox* m_scope = nullptr;
    QSpinBox* m_days = nullptr;
    QLineEdit* m_location = nullptr;
    QLabel* m_status = nullptr;
    StringGrid* m_grid = nullptr;
    bool m_filling = false;
};

// Adds a page over `kind` to a window's pages as the tab "재고실사" (objectName "tabStocktake"); the page shows the
// stored sheet again whenever its tab is shown (others may have counted into it meanwhile).
StocktakePage* addStocktakeTab(QTabWidget* pages, StockKind kind,
                               std::function<std::pair<QStringList, QStringList>()> selected);

} // namespace tarn::stock
