#pragma once

#include "sales/PriceMath.h"
#include "settings/WindowSettings.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLineSeries;
class QTableView;

namespace Ui {
class TfSales;
}

namespace tarn {

class ProductBomPage;
class Query;
class QueryModel;
class SheetTableModel;
class StringGrid;

// The sales window "영업 업무 관리 프로그램": the list of priced items on the left; the price page with an item's
// price row, customer prices, quantity tiers, the calculator and the price curves; the BOM page with the cost
// roll-up; the price-sheet import and the companies table. Statements live in SalesStatements, grid filling and
// price arithmetic in PriceGrids/PriceMath, presets in PricePresets; this class ties them to the controls.
class TfSales : public QWidget
{
    Q_OBJECT

public:
    // Made by the menu entry "영업업무"; a top-level window that shows itself maximised. Closing only hides it.
    explicit TfSales(QWidget* owner = nullptr);
    ~TfSales() override;

    Ui::TfSales* ui() const { return m_ui.get(); }
    // The four curves of Chart1, in order: "단계가격", "Poly가격", "마진(원)", "마진(%)".
    QLineSeries* series(int index) const;

    // --- item list ------------------------------------------------------------------------------------------
    void ItemPriceListOpen(const QString& filter, const QString& orderColumn);
    void lsbProductBOMClick();
    void edtBOMSearchKeyPress();
    void btnProductsRefrashClick();
    void btnProductsOrderByClick();
    void btnBOMDelClick();

    // --- item price row -------------------------------------------------------------------------------------
    void ItemPriceOpen(const QString& code, const QString& name, StringGrid& grid);
    void astgItemPriceKeyInput(StringGrid& grid);
    void InsertOrUpdateItemPrice(const QString& code, const QString& name, double material, double labour,
                                 double cost, double standard, double minimum, double overseas, double agent,
                                 const QString& remark);
    void astgItemPriceMultiInput(const QStringList& codes, const QStringList& names, StringGrid& grid);
    void InsertOrUpdateItemMultiPrice(const QString& code, const QString& name, double material, double labour,
                                      double cost, double standard, double minimum, double overseas, double agent);
    void InsertDataFromECOUNTItemToItemPrice();
    void Button12Click();

    // --- tiers and customer prices --------------------------------------------------------------------------
    void LoadPolyDataIntoGrid(const QString& code, const QString& name, StringGrid& grid);
    void InsertOrUpdateItemMOQPrice(const QString& code, const QString& name, double quantity, double finalPrice,
                                    double targetPrice, double overseasPrice, const QString& remark);
    void LoadCompanyPriceDataIntoGrid(const QString& code, const QString& name, StringGrid& grid);
    void InsertOrUpdateItemCustomerPrice2(const QString& code, const QString& name, const QString& customer,
                                          const QStringList& prices, const QString& remark, const QDateTime& when);
    void Button17Click();
    void btnMOQPriceSaveClick();
    void Button9Click();
    void btnCustomerPriceSaveClick();

    // --- calculation and curves -----------------------------------------------------------------------------
    void Button13Click();
    void Button11Click();
    void calculate_fit(int terms);
    void PriceCal();
    void StepPrice();
    void PolyChart();
    void Button4Click();
    void Button5Click();
    // The polynomial's coefficients, as the last preset loaded them.
    sales::Coefficients coef{};

    // --- presets --------------------------------------------------------------------------------------------
    void ProductsInIOpen(const QString& path);
    void ProductsInIMaker(const QString& path);
    void cbbProductsChange();
    void btnProductsIniSaveClick();
    void Button8Click();
    void Button6Click();

    // --- price sheet and companies ----------------------------------------------------------------------------
    void LoadExcelToGrid(const QString& fileName, const QString& sheetName, QTableView* grid);
    void AutoSizeDBGridColumns(QTableView* grid);
    void UpdateItemPrice(const QString& code, const QString& name, double material, double labour, double cost,
                         double standard, double minimum, double overseas, double agent, const QString& remark);
    void btnPriceExcelOpenClick();
    void btnPriceToItemPriceClick();
    void CreateComsTable();
    void LoadDataFromComsToDBGrid(QTableView* grid, Query* query);
    void InsertDataFromGridToComsTable(QTableView* grid);
    void btnEachBOMInputClick();
    void Button1Click();
    void Button3Click();

    // --- BOM page ---------------------------------------------------------------------------------------------
    // The product window's page "BOM" in its sales variant: header grid astgProducts2, only the cost roll-up acts.
    ProductBomPage* bomPage() const { return m_bomPage; }
    // The header row for a product (the product window's header query and layout).
    void ProductsOpen(const QString& code, const QString& name);

    // --- settings file ----------------------------------------------------------------------------------------
    void UserInIOpen(const QString& path);
    void UserInIMaker(const QString& path);
    void aseFontSizeChange();
    void aseRowHeightChange();

    // --- window -----------------------------------------------------------------------------------------------
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The companies table is made on first use, so "열기" and "DB에 넣기" work on a new database.
    void ensureComsTable();
    void setupGrids();
    void setupChart();
    void connectEvents();
    void setupSettings();
    // Replaces the points of curve `index` by the tier grid's column `col`, x ascending.
    void plot(int index, int col);
    void clearCurves(std::initializer_list<int> indexes);
    void rescaleChart();
    double itemCost() const;
    // Whether every amount of the item price row reads as a number; says which does not.
    bool amountsReadable(const StringGrid& grid);
    // The codes and names of the entries highlighted in this window's list: what its bulk saves write to.
    void highlightedItems(QStringList& codes, QStringList& names) const;
    void progressStart(int maximum);
    void progressTo(int value);

    std::unique_ptr<Ui::TfSales> m_ui;
    Query* m_poly;        // tier loads and the tier existence test
    Query* m_polyWrite;   // tier inserts and updates
    Query* m_own;         // customer prices, the ERP fill, the price-sheet import
    SheetTableModel* m_priceSheet;
    SheetTableModel* m_comsSheet;
    QueryModel* m_comsTable;
    QList<QLineSeries*> m_series;
    ProductBomPage* m_bomPage = nullptr;
    WindowSettings m_settings;
};

} // namespace tarn
