#pragma once

#include "platform/Dialogs.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace tarn {

class StringGrid;

// One line of a BOM as stored or as it comes from a sheet or a pasted block: the quantity as text, read as a
// number the way a grid cell is (thousands separators removed; 0.25 and "0.250" are the same).
struct BomLine
{
    QString code;
    QString name;
    QString quantity;
};

struct BomSide
{
    QString caption; // "[PBA-A] 메인보드", "붙여넣은 BOM"
    std::vector<BomLine> lines;
};

enum class BomChange { Added, Removed, Changed, Same };

// One part of either BOM. A part listed more than once in one BOM is summed and its count kept, so the grid
// can flag it; a part code is matched without regard to letter case or surrounding blanks, as the server does.
struct BomDiffRow
{
    QString code;
    QString name;
    double quantityA = 0;
    double quantityB = 0;
    int timesA = 0; // how many lines of A list it (0: not in A)
    int timesB = 0;
    BomChange state = BomChange::Same;
};

// Every part of A and B; changed rows first (추가, 삭제, 수량 변경), then 같음; by code within each state.
std::vector<BomDiffRow> compareBoms(const BomSide& a, const BomSide& b);
QString bomChangeText(BomChange change); // "추가", "삭제", "수량 변경", "같음"

// The stored BOMs, read with their quantities as stored.
BomSide storedBoardBom(const QString& code, const QString& name);
BomSide storedProductBom(const QString& code, const QString& name);
// Every stored line of the boards named `name`, whatever their code: what a board BOM import deletes.
BomSide storedBoardBomByName(const QString& code, const QString& name);

// The BOM before (A) and after (B) of one board or product.
using BomPair = std::pair<BomSide, BomSide>;

// "BOM 비교": the comparison of A (before, left) and B (after, right) in a grid with the counts of each state in
// the bottom line, a filter per state and "엑셀저장". Non-modal and deleted when closed unless `modal` use.
class BomCompareDialog : public QDialog
{
    Q_OBJECT

public:
    BomCompareDialog(BomSide a, BomSide b, QWidget* parent);
    // Several boards or products at once (an import of many): `cbbCompareBom` chooses the one shown.
    BomCompareDialog(std::vector<BomPair> pairs, QWidget* parent);

    StringGrid* grid() const { return m_grid; }
    QLabel* counts() const { return m_counts; }
    QComboBox* chooser() const { return m_chooser; }
    const std::vector<BomDiffRow>& rows() const { return m_rows; }
    void showPair(int index);
    void refill();

private:
    std::vector<BomPair> m_pairs;
    std::vector<BomDiffRow> m_rows;
    StringGrid* m_grid = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_sides = nullptr;
    QComboBox* m_chooser = nullptr;
    QCheckBox* m_show[4] = {};
};

// "BOM 비교" of the entries highlighted in a window's list: two are compared as `stored` reads them, one is handed
// to `compareOne` (against a pasted block or a sheet), any other count is refused with `chooseText`.
void compareSelectedBoms(QWidget* window, const QListWidget& list, const QString& chooseText,
                         const std::function<BomSide(const QString& code, const QString& name)>& stored,
                         const std::function<void(const QString& code, const QString& name)>& compareOne);

// The confirmation of an import that replaces BOMs: `text` with the answers "예", "아니오" and "변경 내용 보기".
// The third shows the comparison of what is stored and what the import would write (`changes`, read only when
// asked; empty after it has said why there is nothing to compare) and asks again. True for "예".
bool confirmBomReplace(QWidget* window, const QString& text, const std::function<std::vector<BomPair>()>& changes,
                       DialogIcon icon);

} // namespace tarn
