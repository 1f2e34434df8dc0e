#pragma once

#include "platform/WorkWindow.h"
#include "settings/WindowSettings.h"

#include <QString>
#include <QWidget>
#include <memory>

class QLineSeries;

namespace Ui {
class TfSales;
}

namespace tarn {

class CompaniesPage;
class PriceSheetPage;
class ProductBomPage;
class Query;
class SalesPricePage;

// The sales window "영업 업무 관리 프로그램": the list of priced items on the left and four pages: "단가계산"
// (SalesPricePage: an item's price row, customer prices, quantity tiers, the calculator and the price curves),
// "BOM" (the product window's ProductBomPage in its sales variant, only the cost roll-up acts), "단가엑셀입력"
// (PriceSheetPage) and "거래처입력" (CompaniesPage). The three sales pages are the tabs of the window's form and act
// on its controls; statements live in SalesStatements, grid filling and price arithmetic in PriceGrids/PriceMath,
// presets in PricePresets. This class hosts the pages and the list, dispatches list clicks to the page showing,
// and keeps the settings file. Every handler runs inside the error guard.
class TfSales : public WorkWindow
{
    Q_OBJECT

public:
    // Made by the menu entry "영업업무"; a top-level window that shows itself maximised. Closing writes the
    // settings file and lets the window go (WorkWindow).
    explicit TfSales(QWidget* owner = nullptr);
    ~TfSales() override;

    Ui::TfSales* ui() const { return m_ui.get(); }
    SalesPricePage* pricePage() const;
    PriceSheetPage* priceSheetPage() const;
    CompaniesPage* companiesPage() const;
    // The product window's page "BOM" in its sales variant: header grid astgProducts2, only the cost roll-up acts.
    ProductBomPage* bomPage() const { return m_bomPage; }
    // The four curves of the price page's Chart1, in order: "단계가격", "Poly가격", "마진(원)", "마진(%)".
    QLineSeries* series(int index) const;

    // --- item list ------------------------------------------------------------------------------------------
    void ItemPriceListOpen(const QString& filter, const QString& orderColumn);
    void lsbProductBOMClick();
    void edtBOMSearchKeyPress();
    // "새로고침"
    void btnProductsRefrashClick();
    void btnProductsOrderByClick();
    // "1개씩 삭제"
    void btnBOMDelClick();
    // "가격정보 넣기": a price row for every ERP item of the priced groups.
    void InsertDataFromECOUNTItemToItemPrice();

    // --- BOM page ---------------------------------------------------------------------------------------------
    // The header row for a product (the product window's header query and layout).
    void ProductsOpen(const QString& code, const QString& name);

    // --- settings file ----------------------------------------------------------------------------------------
    void UserInIOpen(const QString& path);
    void UserInIMaker(const QString& path);
    void aseFontSizeChange();
    void aseRowHeightChange();

    // --- window -----------------------------------------------------------------------------------------------
    void FormShow() override;
    void FormClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectEvents();
    void setupSettings();

    std::unique_ptr<Ui::TfSales> m_ui;
    Query* m_own;   // the fill from the ERP items
    ProductBomPage* m_bomPage = nullptr;
    WindowSettings m_settings;
};

} // namespace tarn
