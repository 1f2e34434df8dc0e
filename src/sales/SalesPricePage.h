#pragma once

#include "sales/PriceMath.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <initializer_list>

class QLineSeries;

namespace Ui {
class TfSales;
}

namespace tarn {

class Query;
class StringGrid;

// The sales window's page "단가계산" (tabPrice): the item price row, the customer prices, the quantity tiers with
// the calculator and the four price curves, and the tier presets. Its controls are laid out in the window's
// form (the window's settings file binds some of them); this class is the tab itself and acts on them. The
// window calls showItem() on a click in its list; the bulk saves write to the entries highlighted in that list.
// Every handler runs inside the error guard.
class SalesPricePage : public QWidget
{
    Q_OBJECT

public:
    explicit SalesPricePage(QWidget* parent = nullptr);

    // Called once by the window after its form is set up.
    void setUp(Ui::TfSales* ui);

    // The four curves of Chart1, in order: "단계가격", "Poly가격", "마진(원)", "마진(%)".
    QLineSeries* series(int index) const;

    // The prices of one item: its price row, its customer rows and its tiers.
    void showItem(const QString& code, const QString& name);
    // Empty customer and tier grids with their headers, numbers and default quantities.
    void resetGrids();
    // The same with every text of the two grids cleared first (their item was deleted).
    void clearGrids();

    // --- item price row -------------------------------------------------------------------------------------
    void ItemPriceOpen(const QString& code, const QString& name, StringGrid& grid);
    void astgItemPriceKeyInput(StringGrid& grid);
    void InsertOrUpdateItemPrice(const QString& code, const QString& name, double material, double labour,
                                 double cost, double standard, double minimum, double overseas, double agent,
                                 const QString& remark);
    void astgItemPriceMultiInput(const QStringList& codes, const QStringList& names, StringGrid& grid);
    void InsertOrUpdateItemMultiPrice(const QString& code, const QString& name, double material, double labour,
                                      double cost, double standard, double minimum, double overseas, double agent);
    // "↑↑제품가격 to DB↑↑": the item price row's amounts to every highlighted item.
    void Button12Click();

    // --- tiers and customer prices --------------------------------------------------------------------------
    void LoadPolyDataIntoGrid(const QString& code, const QString& name, StringGrid& grid);
    void InsertOrUpdateItemMOQPrice(const QString& code, const QString& name, double quantity, double finalPrice,
                                    double targetPrice, double overseasPrice, const QString& remark);
    void LoadCompanyPriceDataIntoGrid(const QString& code, const QString& name, StringGrid& grid);
    // "기본셋팅"
    void Button17Click();
    void btnMOQPriceSaveClick();
    // "DB저장": the tiers to the highlighted items whose name holds the preset's first four letters.
    void Button9Click();
    void btnCustomerPriceSaveClick();

    // --- calculation and curves (SalesPriceCurves.cpp) ------------------------------------------------------
    // "계산"
    void Button13Click();
    // "보상식계산"
    void Button11Click();
    void calculate_fit(int terms);
    void PriceCal();
    void StepPrice();
    void PolyChart();
    // "Poly마진"
    void Button4Click();
    // "Poly마진율"
    void Button5Click();
    // The polynomial's coefficients, as the last preset loaded them.
    sales::Coefficients coef{};

    // --- presets (SalesPriceCurves.cpp) ---------------------------------------------------------------------
    void ProductsInIOpen(const QString& path);
    void ProductsInIMaker(const QString& path);
    void cbbProductsChange();
    void btnProductsIniSaveClick();
    // "추가": a new preset name, the tier grid set up afresh.
    void Button8Click();
    // "삭제": the preset name out of the list.
    void Button6Click();

    // --- history (SalesPriceHistory.cpp) ----------------------------------------------------------------------
    // "이력" of the item price row, of the item's tiers and of its customer prices.
    void btnItemPriceHistoryClick();
    void btnMOQPriceHistoryClick();
    void btnCustomerPriceHistoryClick();

private:
    void setupChart();
    void setupHistory();
    void connectEvents();
    // Replaces the points of curve `index` by the tier grid's column `col`, x ascending.
    void plot(int index, int col);
    void clearCurves(std::initializer_list<int> indexes);
    void rescaleChart();
    double itemCost() const;
    // Whether every amount of the item price row reads as a number; says which does not.
    bool amountsReadable(const StringGrid& grid);
    // The codes and names of the entries highlighted in the window's list: what its bulk saves write to.
    void highlightedItems(QStringList& codes, QStringList& names) const;

    Ui::TfSales* m_ui = nullptr;
    Query* m_poly;        // tier loads and the tier existence test
    Query* m_polyWrite;   // tier inserts and updates
    Query* m_own;         // customer prices
    QList<QLineSeries*> m_series;
    // The item whose tiers and customer prices the grids show (the last one showItem() loaded).
    QString m_itemCode;
    QString m_itemName;
};

} // namespace tarn
