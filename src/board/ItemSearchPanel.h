#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace tarn {

class CheckToggle;
class PanelDrag;
class Query;
class StringGrid;

// The controls of a window's floating search panel, as its .ui names them.
struct SearchPanelControls
{
    QWidget* panel = nullptr;              // pnlSearch, a sibling lying over the page control
    QWidget* title = nullptr;              // the title strip the panel is dragged by
    QAbstractButton* checkToggle = nullptr; // "Check Or Uncheck"
    QLineEdit* searchText = nullptr;       // edtSearchItem
    QAbstractButton* search = nullptr;     // btnSearch
    QLineEdit* setQuantity = nullptr;      // edtSearchSetQtn
    QAbstractButton* apply = nullptr;      // btnSearchApply
    QAbstractButton* close = nullptr;      // btnSearchClose
    StringGrid* grid = nullptr;            // astgSearch
    QTabWidget* pages = nullptr;           // the page control whose showing page "적용" acts on
    QLabel* checkCounter = nullptr;        // where check-all writes "체크수:" + n (board window only)
};

// What differs between the board window's panel (chip master) and the product window's (ERP items).
struct SearchPanelVariant
{
    int checkColumn = 0;          // the column holding the rows' check boxes
    bool clearOnClose = true;     // "닫기" also empties the grid
    QSize initialSize;
    QString searchHint;           // hint of the search box
    QString quantityHint;         // hint of the quantity box
    // Puts the window's search statement for `text` into the (closed, cleared) query, parameters bound.
    std::function<void(Query& query, const QString& text)> prepareSearch;
    // Fills the grid from the opened query, which reads on demand: the rows may go straight from the result into
    // the grid (the query is closed then).
    std::function<void(StringGrid& grid, Query& query)> fillGrid;
    // When set, tried first: fills the grid straight from the statement the closed query holds, returning false
    // (nothing read) when it cannot, and fillGrid runs on the opened query then.
    std::function<bool(StringGrid& grid, const Query& query)> fillGridDirect;
    // Copies one search row into a BOM row that has just been appended.
    std::function<void(StringGrid& bom, int bomRow, const StringGrid& search, int searchRow)> copyToBom;
};

// The floating item search panel both BOM windows own: search, check all, drag, close, and "적용", which puts
// the checked rows into the grid of the page that is showing. The BOM page is wired here; a request or stock
// page registers its own target, which takes the rows with its own rules (checkedRows(), setQuantity()).
// Handlers run inside the window's error guard.
class ItemSearchPanel : public QObject
{
    Q_OBJECT

public:
    ItemSearchPanel(QWidget* window, const SearchPanelControls& controls, SearchPanelVariant variant);

    // "아이템추가" and the request pages' buttons: shows the panel over the pages, ready for typing.
    void showPanel();
    bool isShown() const;
    // Places the panel `top` pixels from its parent's top (the windows do this when shown).
    void placeAtTop(int top);

    // Runs the window's search with `text` on the data module's fdqSearch and fills the grid.
    void search(const QString& text);
    // "적용": acts on the page showing now; pages without a target ignore it.
    void apply();
    // "닫기".
    void close();

    // The BOM page: "적용" appends each checked row as a numbered, checked row of `bom`.
    void setBomTarget(QWidget* page, StringGrid* bom);
    // Another page: "적용" while it shows runs `take`.
    void setPageTarget(QWidget* page, std::function<void()> take);
    // A further widget the panel can be dragged by once the mouse has travelled (a grid), as its own grid.
    void addDragArea(QWidget* area);

    // The data rows whose check box is set, top to bottom.
    std::vector<int> checkedRows() const;
    // The quantity box as a whole number, 0 when empty.
    int setQuantity() const;
    // Unchecks every row and resets the check-all toggle's icon to "check3".
    void uncheckAll();
    // Appends every checked row to `bom` as a numbered, checked row; returns how many.
    int appendCheckedTo(StringGrid& bom) const;

    const SearchPanelVariant& variant() const { return m_variant; }
    const SearchPanelControls& controls() const { return m_controls; }
    CheckToggle* toggle() const { return m_toggle; }

private:
    struct Target
    {
        QPointer<QWidget> page;
        StringGrid* bom = nullptr;
        std::function<void()> take;
    };

    QWidget* m_window;
    SearchPanelControls m_controls;
    SearchPanelVariant m_variant;
    PanelDrag* m_drag = nullptr;
    CheckToggle* m_toggle = nullptr;
    std::vector<Target> m_targets;
};

} // namespace tarn
