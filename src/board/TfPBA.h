#pragma once

#include "platform/WorkWindow.h"
#include "settings/WindowSettings.h"
#include "stock/LabelSettings.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <variant>

namespace Ui {
class TfPBA;
}

namespace tarn {

class CheckToggle;
class ItemSearchPanel;
class Query;
class QueryModel;
class StringGrid;
namespace requests {
class BuildPlanPage;
class IssueRequestPage;
class PurchaseRequestPage;
class StockPage;
struct SearchPanelLink;
} // namespace requests

// The board window "PBA 관리 프로그램 V1.8.0": the board list on the left, the combined BOM of the selected
// boards with its editing, the chip master and board product lists, the floating chip search panel, and the
// pages of the requests and imports. Statement texts live in BoardStatements, grid filling in BomGridFill;
// this class ties them to the controls. Every handler runs inside the error guard.
class TfPBA : public WorkWindow
{
    Q_OBJECT

public:
    // Made by the menu entry "PBAMaster"; a top-level window that shows itself maximised. Closing writes the
    // settings file and lets the window go (WorkWindow).
    explicit TfPBA(QWidget* owner = nullptr);
    ~TfPBA() override;

    Ui::TfPBA* ui() const { return m_ui.get(); }
    // The pages "자재불출요청서" and "구매의뢰서" (the latter kept hidden).
    requests::IssueRequestPage* issuePage() const { return m_issuePage; }
    requests::PurchaseRequestPage* purchasePage() const { return m_purchasePage; }
    // The pages " 입고작업" and "출고작업" (both kept hidden).
    requests::StockPage* stockInPage() const { return m_stockInPage; }
    requests::StockPage* stockOutPage() const { return m_stockOutPage; }
    // The page "재고실사" (a stock::StocktakePage, objectName "StocktakePage").
    QWidget* stocktakePage() const { return m_stocktakePage; }
    // "재고 이력" of the part chosen in the item list / the BOM grid.
    void btnStockHistoryClick();
    void btnBOMStockHistoryClick();
    // The part number and name of the chip chosen in the item list; empty when it lists no chips.
    void chosenChip(QString& code, QString& name) const;
    // The page "소요량 계획".
    requests::BuildPlanPage* planPage() const { return m_planPage; }
    // The page "재고 스캔" (a stock::ChipScanPage, objectName "pnlChipScan"): chips booked in and out with a
    // barcode scanner (TfPBAScan.cpp).
    QWidget* scanPage() const;
    // "라벨 인쇄" of the item list page: labels of the chips of the highlighted rows.
    void btnLabelPrintClick();
    LabelSettings& labelSettings() { return m_labels; }
    // "사용처" of the part chosen on the item-list page / in the search panel.
    void btnWhereUsedClick();
    void btnHistoryClick();
    void btnBOMHistoryClick();
    void btnBoardHistoryClick();
    void btnBOMCompareClick();
    // "BOM 비교" of one selected entry: its stored BOM against the pasted block or a workbook sheet, read as the
    // imports read them.
    void compareWithImport(const QString& code, const QString& name);
    void btnSearchWhereUsedClick();
    // The item list page's data grid model over FDQuery2.
    QueryModel* itemModel() const { return m_itemModel; }

    // --- board list and BOM view ------------------------------------------------------------------------------
    void BOMListOpen(const QString& filter, const QString& orderColumn);
    void lsbProductBOMClick();
    void PBAMultiBOMOpen(const QStringList& codes, const QStringList& names);
    void PBABOMOpen(const QString& boardName);
    // An empty numbered BOM grid of 10 rows.
    void clearBomGrid();

    // --- item list page ---------------------------------------------------------------------------------------
    void SearchItem(const QString& codeOrName, const QString& spec);
    void PBAProductsSearch(const QString& text);
    void ItemDBGridWidth();
    void openItemList(Query& q, const QString& table, const QStringList& origins);
    void ProductsDBGridWidth();

    // --- BOM editing ------------------------------------------------------------------------------------------
    void astgBOMApply(const QString& boardCode, const QString& boardName, const QString& type,
                      const QString& partNumber, const QString& reference, const QString& remark, qint64 quantity);
    // The quantity typed or loaded in row `row` of the BOM grid as a line can hold it (a whole number of at least
    // 0 within the column's range), or the Korean reason naming the cell.
    std::variant<qint64, QString> bomQuantityToSave(int row) const;
    void btnBOMApplyClick();
    void stgBOM2KeyPress(int col, int row);
    void btnBOMItemDelClick();
    void btnBOMDelClick();
    void btnBOMItemAddClick();
    void btnBOMUnCheckClick();
    void btnBOMtoExcelClick();

    // --- search panel -----------------------------------------------------------------------------------------
    ItemSearchPanel* searchPanel() const { return m_search; }
    void Search(const QString& text);
    void btnSearchClick();
    void btnSearchApplyClick();
    void btnSearchCloseClick();

    // --- settings file ----------------------------------------------------------------------------------------
    void UserInIOpen(const QString& path);
    void UserInIMaker(const QString& path);
    void aseFontSizeChange();
    void aseRowHeightChange();
    // The grids that keep their column widths in the settings file, by section name.
    QList<QPair<QString, StringGrid*>> settingsGrids() const;
    // The grids that follow the font-size and row-height spin edits.
    QList<StringGrid*> fontGrids() const;

    // --- window and other controls ----------------------------------------------------------------------------
    void FormShow() override;
    void FormClose() override;
    void edtBOMSearchKeyPress();
    void btnBOMRefreshClick();
    void btnProductsOrderByClick();
    void edtSearchCodeKeyPress();
    void edtSearchSpecKeyPress();
    void btnSearchItemClick();
    void edtProductsSearchKeyPress();
    void btnProductsSearchClick();
    void tabBOMResize();
    void btnStopClick();

    // The focused entry of the board list: the board every single-board operation works on. False when no
    // entry has the focus.
    bool selectedBoard(QString& code, QString& name) const;

    // Set by "중지"; the import loops clear it when they start and stop early when they find it set.
    bool Stop_flg = false;
    // The sort direction shared by every sorting grid of the window.
    bool Grid_Sort_flg = false;
    // The window's own statement for saving BOM lines and single-cell changes.
    Query* fdqUpdate;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The second question of every delete: the logged-in user's password in a masked box.
    bool passwordConfirmed();
    void setupSettings();
    // True when a board has the focus; otherwise tells the user and returns false.
    bool requireBoard(QString& code, QString& name);
    void setupGrids();
    void setupSearchPanel();
    void setupRequestPages();
    void setupPlanner();
    void setupHistory();
    void setupStocktake();
    void setupScanning();
    // The worksheets of the scan page, for the font and row-height spin edits.
    QList<StringGrid*> scanGrids() const;
    // What the request and stock pages reach of the search panel.
    requests::SearchPanelLink searchPanelLink();
    void PageControl1Change();
    void connectEvents();

    std::unique_ptr<Ui::TfPBA> m_ui;
    QueryModel* m_itemModel = nullptr;
    ItemSearchPanel* m_search = nullptr;
    CheckToggle* m_bomToggle = nullptr;
    WindowSettings m_settings;
    requests::IssueRequestPage* m_issuePage = nullptr;
    requests::PurchaseRequestPage* m_purchasePage = nullptr;
    requests::StockPage* m_stockInPage = nullptr;
    requests::StockPage* m_stockOutPage = nullptr;
    QWidget* m_stocktakePage = nullptr;
    requests::BuildPlanPage* m_planPage = nullptr;
    QWidget* m_scanPage = nullptr;
    LabelSettings m_labels;
};

} // namespace tarn
