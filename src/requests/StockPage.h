#pragma once

#include "requests/RequestPage.h"
#include "requests/StockStatements.h"

#include <variant>

class QLineEdit;
class QProgressBar;

namespace tarn::requests {

// Which way a worksheet books: stock-in adds the booked quantity, stock-out subtracts it.
enum class Movement { In, Out };

// Columns of a worksheet in one window (-1: the window's worksheet has no such column).
struct StockColumns
{
    int code, name, spec, unit, perSet, vendor, price, stock, booked, result, amount, value, location, count;
};
StockColumns stockColumns(Host host);

// The pages " 입고작업" and "출고작업" of both work windows: worksheets for booking goods in and out. Rows come from
// the summed BOMs of the selected products, from the search panel or from typed item codes; the user books a
// quantity per row (or a number of sets on every row), ticks rows and presses "체크적용", which writes each
// ticked row's stock. The worksheet itself is never stored.
//
// The numbers of a row (stock, price, quantity per set, booked quantity, result) are kept as values behind their
// cell texts, so they travel with the row when a header click sorts and a shown "11.3" still computes as 11.25.
// The stock written is the stored stock, read and locked in the row's own transaction, plus the row's movement:
// a booking made meanwhile by someone else is kept, and the row then shows the stock it found.
//
// The board window keeps both pages hidden (its stock column is `PBAChip.pbaStock2`); rows reach them only
// through the search panel's "적용".
class StockPage : public RequestPage
{
    Q_OBJECT

public:
    StockPage(Host host, Movement movement, bool* windowSortFlag, SearchPanelLink link, QWidget* parent = nullptr);

    Movement movement() const { return m_movement; }
    const StockColumns& columns() const { return m_cols; }
    // "입고" or "출고", the word in two headers.
    QString word() const;

    // The window's progress bar, advanced while a BOM loads.
    void setProgressBar(QProgressBar* bar) { m_progress = bar; }

    // --- what the window dispatches -------------------------------------------------------------------------
    // The product list's click while this page shows: the summed BOM lines of the selected products.
    void IpChulGoMultiBOMOpen(const QStringList& codes, const QStringList& names);
    void searchButton() override {}
    void refresh() override {}
    void pageShown() override;
    void applySearchRows() override;

    // --- the page's own handlers ----------------------------------------------------------------------------
    // Sets the worksheet to `rows` rows (header row included), every data row numbered, empty and unticked.
    void astgIpGoSetting(int rows);
    void SearchInputIpChulGo(int row, int searchRow);
    void astgIpChulGoKeyPress(int col, int row);
    void btnSetQtnClick();
    void btnQtnClearClick();
    void btnCheckDelClick();
    void btnCheckApplyClick();
    void btnItemAddClick();
    void btnAllClearClick();
    void btnExcelSaveClick();

    QLineEdit* setQuantityEdit() const { return m_setQuantity; }

    // A part a barcode scanner found (the windows attach the scanner box): `quantity` more on its row, else a new
    // row filled as a typed code fills it, with the location of the scan when there is one; the row is ticked.
    // Nothing is written: "체크적용" books. Returns the booked quantity the row now holds, or why it was refused.
    struct ScannedPart
    {
        QString code, name, spec, unit, vendor, location;
        QString priceText, stockText;
        double price = 0, stock = 0;
    };
    std::variant<double, QString> addScanned(const ScannedPart& part, double quantity);

private:
    // The signed movement of a booked quantity.
    double signedMovement(double booked) const { return m_movement == Movement::In ? booked : -booked; }
    // Writes the computed columns of a row for a booked quantity: 최종수량, the movement's amount, 보유금액.
    void showBooking(int row, double booked);
    // 현재고량 and 최종수량 := the stock as its source shows it, nothing booked.
    void showStock(int row, const QString& stockText, double stock);
    // A cell that must hold a number: its value, or nothing when it holds a word (empty counts as 0).
    std::optional<double> numberIn(int col, int row) const;
    RowCheck checkBooked(int row) const;
    // One row's write inside the save's transaction (the stored stock read with a lock, the movement applied, its
    // change-log row); returns the stock found stored before it, NaN when the item is not stored.
    double astgIpGoApply(int row, double& written);
    // The row shows what is stored once its write is committed, with nothing left to book.
    void showSaved(int row, double written);

    Movement m_movement;
    StockColumns m_cols;
    StockStatements m_sql;
    QLineEdit* m_setQuantity = nullptr;
    QProgressBar* m_progress = nullptr;
    QString m_applyReference; // the stock history's reference of the rows of one "체크적용"
};

} // namespace tarn::requests
