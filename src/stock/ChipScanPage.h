#pragma once

#include <QWidget>

class QRadioButton;
class QStackedWidget;

namespace tarn {

namespace requests {
class StockPage;
struct SearchPanelLink;
} // namespace requests

namespace stock {

class ScanBox;

// The board window's page "재고 스캔": chips booked in or out with a barcode scanner. "입고" / "출고" chooses the
// worksheet (the stock worksheets of the chips, board variant, shown here instead of on the window's own hidden
// tabs); the scanner box above them adds each scanned chip to the worksheet showing, and its "체크적용" books.
class ChipScanPage : public QWidget
{
    Q_OBJECT

public:
    ChipScanPage(bool* windowSortFlag, const requests::SearchPanelLink& link, QWidget* parent = nullptr);

    ScanBox* scanBox() const { return m_box; }
    requests::StockPage* stockInPage() const { return m_in; }
    requests::StockPage* stockOutPage() const { return m_out; }
    // The worksheet the scans go to.
    requests::StockPage* currentPage() const;

private:
    QRadioButton* m_inButton;
    QRadioButton* m_outButton;
    QStackedWidget* m_stack;
    requests::StockPage* m_in;
    requests::StockPage* m_out;
    ScanBox* m_box;
};

} // namespace stock
} // namespace tarn
