#pragma once

#include "platform/WorkWindow.h"
#include "settings/WindowSettings.h"
#include "stock/LabelSettings.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui {
class TfProducts;
}

namespace tarn {

class ItemSearchPanel;
class ProductBomPage;
class StringGrid;
namespace requests {
class BuildPlanPage;
class IssueRequestPage;
class PurchaseRequestPage;
class StockPage;
} // namespace requests

// The product window "제품 /  자재 관리프로그램 Ver1.8.1": the product list on the left, the page "BOM" over ERP
// items (ProductBomPage), the item page (ERP items or products), the floating ERP item search panel, and the
// request and stock pages. Statement texts live in ProductStatements, grid filling in ProductGridFill; this class
// ties them to the controls. Every handler runs inside the error guard.
//
// The request and stock pages (requests::IssueRequestPage, PurchaseRequestPage and the two StockPages, product
// variant) sit in the tabs tabBulChulRequest ("자재불출요청서"), tabGuMeaRequest ("구매의뢰서"), tabIpGo (" 입고작업")
// and tabCulGo ("출고작업"); the window only hosts them and dispatches list clicks, page changes and the search
// panel's "적용" to them. Further pages of other subsystems plug in through:
//   - settings(): bind its filter boxes and its grid's column widths (one file for the whole window);
//   - addFontGrid(): its grid follows the font-size and row-height spin edits;
//   - searchPanel()->setPageTarget(tab, …): "적용" while the tab shows; checkedRows(), setQuantity(),
//     uncheckAll() and showPanel() for its buttons;
//   - listClicked(page): a click in the product list, the shared selected lists already rebuilt;
//   - enableHeaderSort(grid, Grid_Sort_flg) for the window's one sort direction.
class TfProducts : public WorkWindow
{
    Q_OBJECT

public:
    // Made by the menu entry "기구BOM"; a top-level window that shows itself maximised. Closing writes the
    // settings file and lets the window go (WorkWindow).
    explicit TfProducts(QWidget* owner = nullptr);
    ~TfProducts() override;

    Ui::TfProducts* ui() const { return m_ui.get(); }
    ProductBomPage* bomPage() const { return m_bomPage; }
    ItemSearchPanel* searchPanel() const { return m_search; }
    WindowSettings& settings() { return m_settings; }
    void addFontGrid(StringGrid* grid);

    // The request and stock pages this window hosts (classes of the requests subsystem, product variant).
    requests::IssueRequestPage* issuePage() const { return m_issuePage; }
    requests::PurchaseRequestPage* purchasePage() const { return m_purchasePage; }
    requests::StockPage* stockInPage() const { return m_stockInPage; }
    requests::StockPage* stockOutPage() const { return m_stockOutPage; }
    // The page "재고실사" (a stock::StocktakePage, objectName "StocktakePage").
    QWidget* stocktakePage() const { return m_stocktakePage; }
    // "재고 이력" of the part chosen in the item list / the BOM grid.
    void btnStockHistoryClick();
    void btnBOMStockHistoryClick();

    // --- product list ------------------------------------------------------------------------------------------
    void BOMListOpen(const QString& filter, const QString& orderColumn);
    void lsbProductBOMClick();
    void edtBOMSearchKeyPress();
    void btnBOMRefreshClick();
    void btnProductsOrderByClick();
    void btnBOMDelClick();

    // --- item page ----------------------------------------------------------------------------------------------
    void SearchItem(const QString& codeOrName, const QString& spec, const QString& location);
    void ProductsSearch(const QString& text);
    void astgAllItemKeyPress(int col, int row);
    void InsertNewQProducts();
    void btnItemListExcelSaveClick();

    // --- build planner (TfProductsPlanner.cpp) -------------------------------------------------------------------
    // The page "소요량 계획".
    requests::BuildPlanPage* planPage() const { return m_planPage; }
    // "사용처" of the item chosen on the item page / in the search panel.
    void btnWhereUsedClick();
    void btnHistoryClick();
    void btnBOMHistoryClick();
    void btnProductHistoryClick();
    void btnBOMCompareClick();
    // "BOM 비교" of one selected entry: its stored BOM against the pasted block or a workbook sheet, read as the
    // imports read them.
    void compareWithImport(const QString& code, const QString& name);
    void btnSearchWhereUsedClick();

    // --- scanning and labels (TfProductsScan.cpp) ------------------------------------------------------------
    // "라벨 인쇄" of the item page: labels of the items (or products) of the highlighted rows.
    void btnLabelPrintClick();
    LabelSettings& labelSettings() { return m_labels; }

    // --- search panel ---------------------------------------------------------------------------------------------
    void Search2(const QString& text);

    // --- settings file ---------------------------------------------------------------------------------------------
    void UserInIOpen(const QString& path);
    void UserInIMaker(const QString& path);
    void aseFontSizeChange();
    void aseRowHeightChange();

    // --- window ------------------------------------------------------------------------------------------------
    void FormShow() override;
    void FormClose() override;
    void FormResize();
    void PageControl1Change();
    void btnManualClick();

    // The window's one sort direction, shared by every sorting grid.
    bool Grid_Sort_flg = false;

signals:
    // A click in the product list; product::CodeList/NameList hold the selection. `page` is the page showing.
    void listClicked(QWidget* page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupSearchPanel();
    void setupRequestPages();
    void setupPlanner();
    void setupHistory();
    void setupStocktake();
    void setupSettings();
    void setupScanning();
    void connectEvents();
    QString listOrderColumn() const;

    std::unique_ptr<Ui::TfProducts> m_ui;
    ProductBomPage* m_bomPage = nullptr;
    ItemSearchPanel* m_search = nullptr;
    requests::IssueRequestPage* m_issuePage = nullptr;
    requests::PurchaseRequestPage* m_purchasePage = nullptr;
    requests::StockPage* m_stockInPage = nullptr;
    requests::StockPage* m_stockOutPage = nullptr;
    QWidget* m_stocktakePage = nullptr;
    WindowSettings m_settings;
    QList<StringGrid*> m_fontGrids;
    bool m_orderByName = false;
    requests::BuildPlanPage* m_planPage = nullptr;
    LabelSettings m_labels;
};

} // namespace tarn
