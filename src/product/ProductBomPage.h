#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QProgressBar;

namespace Ui {
class ProductBomPage;
}

namespace tarn {

class CheckToggle;
class StringGrid;
namespace product {
struct BomTotals;
}

// What differs between the product window's page "BOM" and the sales window's.
struct BomPageVariant
{
    // The header grid's objectName: "astgProducts" in the product window, "astgProducts2" in the sales window.
    QString headerGridName = QStringLiteral("astgProducts");
    // Header-click sort and the bold totals row.
    bool sortAndBoldTotals = true;
    // Check, delete, add, apply, export and stock overview act; without them only the cost roll-up does: the
    // check, delete, add, apply and stock-file controls are not shown, export and stock overview show unusable.
    bool editTools = true;
    // Enter in the header row saves the product record. The sales window's header row saves nothing: it shows a
    // product, while that window's list holds priced items.
    bool headerEnterSaves = true;
    // The loads keep each line's stock in product::NowStockArray for the product window's stock pages; the
    // sales window has no such pages and keeps its own, so that its loads never change what those pages use.
    bool sharesStockList = true;
};

// What the page needs from the window hosting it.
struct BomPageHost
{
    QWidget* window = nullptr;
    // The window's list: its focused entry is the product of the Enter edits and of the roll-up's reload.
    QListWidget* list = nullptr;
    QProgressBar* progress = nullptr;   // advanced row by row while a combined BOM loads
    bool* sortFlag = nullptr;           // the window's one sort-direction flag
    // Whether this page is the one showing (the totals' cost split and the header's material cost need it).
    std::function<bool()> isShowing;
    // "아이템추가": shows the window's search panel.
    std::function<void()> showSearchPanel;
};

// The page "BOM" over products: the product header row, the BOM grid of the selected products with its totals,
// and its editing. The product window hosts it on tabBOM; the sales window hosts the same class on its own page
// "BOM" with its own variant:
//
//     m_bomPage = new ProductBomPage({.window = this, .list = ui->lsbProductBOM, .progress = ...,
//                                     .sortFlag = &Grid_Sort_flg, .isShowing = [this] { ... },
//                                     .showSearchPanel = {}},
//                                    {.headerGridName = "astgProducts2", .sortAndBoldTotals = false,
//                                     .editTools = false, .headerEnterSaves = false}, ui->tabBOM);
//     ui->tabBOM->layout()->addWidget(m_bomPage);
//     // on a list click, page "BOM" showing:
//     readSelectedEntries(*ui->lsbProductBOM, product::CodeList, product::NameList);
//     m_bomPage->loadSelected(product::CodeList, product::NameList);
//
// Every handler runs inside the window's error guard.
class ProductBomPage : public QWidget
{
    Q_OBJECT

public:
    ProductBomPage(const BomPageHost& host, const BomPageVariant& variant, QWidget* parent = nullptr);
    ~ProductBomPage() override;

    Ui::ProductBomPage* ui() const { return m_ui.get(); }
    StringGrid* headerGrid() const;
    StringGrid* bomGrid() const;
    const BomPageVariant& variant() const { return m_variant; }

    // A click in the list while this page shows: the header row for the last selected product and the combined
    // BOM of all of them. With none selected both are emptied and no statement runs.
    void loadSelected(const QStringList& codes, const QStringList& names);

    void ProductsOpen2(const QString& code, const QString& name);
    void ProductsMultiBOMOpen(const QStringList& codes, const QStringList& names);
    void ProductsBOMOpen(const QString& code, const QString& name);
    // Empty header row with its headers.
    void clearHeader();
    // An empty numbered BOM grid of 10 rows.
    void clearBomGrid();
    // The page is shown again: headers and 10 rows; the texts of the first nine data rows stay.
    void pageShown();

    // --- editing ----------------------------------------------------------------------------------------------
    void astgBOMApply(const QString& code, const QString& name, const QString& type, const QString& itemCode,
                      double quantity, const QString& remark);
    void btnBOMApplyClick();
    void stgBOM2KeyPress(int col, int row);
    void btnBOMItemDelClick();
    void btnBOMItemAddClick();
    void astgProductsKeyPress(int col, int row);
    void btnJeaRyoInGunBiClick();
    void btnBOMtoExcelClick();
    void btnExcelStockOpenClick();
    void btnStockExcelFileClick();

    // The product of the header row; false when it shows none.
    bool currentProduct(QString& code, QString& name) const;

    // The message of "재료비,인건비 적용" when the sums do not belong to exactly one product.
    static QString costRollUpNeedsOneProduct();
    // Its message when the sums were totalled for another product than the header row's.
    static QString costRollUpOtherProduct(const QString& sumsCode, const QString& headerCode);

private:
    bool requireCurrentProduct(QString& code, QString& name);
    void reloadSelected();
    void connectEvents();
    // Enter in 현재고 with `typed` read from the cell (see the definition for the rule).
    void saveTypedStock(int row, double typed);

    BomPageHost m_host;
    BomPageVariant m_variant;
    std::unique_ptr<Ui::ProductBomPage> m_ui;
    CheckToggle* m_toggle = nullptr;
    std::vector<double>& stockList();
    std::vector<double> m_ownStocks;
    void showSums(const product::BomTotals& totals, const QString& code, int products);
    void clearSums();
    // The material and labour sums in the two boxes, and what they were totalled over: how many products, and
    // the code of the one product when it is one. Cleared whenever the BOM on screen is no longer theirs.
    struct Sums
    {
        double material = 0;
        double labour = 0;
        int products = 0;
        QString code;
    };
    Sums m_sums;
};

} // namespace tarn
