#pragma once

#include <QWidget>

class QTableView;

namespace Ui {
class TfSales;
}

namespace tarn {

class Query;
class SheetTableModel;

// The sales window's page "단가엑셀입력" (TabSheet1): the price sheet "종합단가" of a workbook shown in DBGrid2,
// and its import into the stored item prices and customer prices. The page is the tab of the window's form and
// acts on its controls. Every handler runs inside the error guard.
class PriceSheetPage : public QWidget
{
    Q_OBJECT

public:
    explicit PriceSheetPage(QWidget* parent = nullptr);

    // Called once by the window after its form is set up.
    void setUp(Ui::TfSales* ui);

    void LoadExcelToGrid(const QString& fileName, const QString& sheetName, QTableView* grid);
    void UpdateItemPrice(const QString& code, const QString& name, double material, double labour, double cost,
                         double standard, double minimum, double overseas, double agent, const QString& remark);
    // "엑셀열기"
    void btnPriceExcelOpenClick();
    // "DB삽입": every row of the open sheet, in one transaction.
    void btnPriceToItemPriceClick();

private:

    Ui::TfSales* m_ui = nullptr;
    Query* m_own;   // the import's statements
    SheetTableModel* m_priceSheet;
};

} // namespace tarn
