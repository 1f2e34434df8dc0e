/*
 * Compares two bills of materials part by part and shows the result in a filterable grid dialog. A
 * BOM comes either from the database, through the `stored…` readers, or from the caller as a ready
 * `BomSide`. `compareBoms` merges both sides into one `BomDiffRow` per part code.
 * `BomCompareDialog` keeps one or more A/B pairs: `showPair` recomputes the rows for the chosen
 * pair, and `refill` redraws the grid from those rows through the state checkboxes.
 * `compareSelectedBoms` and `confirmBomReplace` are the entry points windows use to open the
 * dialog, non-modal or modal.
 */
#include "requests/BomCompare.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "requests/GridExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn {

// Same and any value outside the enum both end up as "같음".
QString bomChangeText(BomChange change)
{
    switch (change) {
    case BomChange::Added: return u"추가"_s;
    case BomChange::Removed: return u"삭제"_s;
    case BomChange::Changed: return u"수량 변경"_s;
    case BomChange::Same: break;
    }
    return u"같음"_s;
}

// Merges both sides into one row per part. The key is the trimmed code in upper case, and the
// first spelling seen is the one displayed. Quantities of repeated lines are summed. Example: A
// has "r1" 2 and "R1 " 3 and B has "R1" 5, which gives one row with quantityA 5 (timesA 2) and
// quantityB 5 (timesB 1), state Same.
std::vector<BomDiffRow> compareBoms(const BomSide& a, const BomSide& b)
{
    std::vector<BomDiffRow> rows;
    QHash<QString, size_t> at;
    auto take = [&](const BomSide& side, bool isA) {
        for (const BomLine& line : side.lines) {
            const QString code = line.code.trimmed();
            // Lines with a blank code belong to no part and are left out of the comparison.
            if (code.isEmpty())
                continue;
            const QString key = code.toUpper();
            auto it = at.find(key);
            if (it == at.end()) {
                it = at.insert(key, rows.size());
                rows.push_back({code, line.name.trimmed()});
            }
            BomDiffRow& r = rows[*it];
            // The name comes from the first line that has one, on either side.
            if (r.name.isEmpty())
                r.name = line.name.trimmed();
            const double q = cellToFloat(line.quantity);
            (isA ? r.quantityA : r.quantityB) += q;
            ++(isA ? r.timesA : r.timesB);
        }
    };
    take(a, true);
    take(b, false);
    for (BomDiffRow& r : rows) {
        if (r.timesA == 0)
            r.state = BomChange::Added;
        else if (r.timesB == 0)
            r.state = BomChange::Removed;
        else if (std::fabs(r.quantityA - r.quantityB) > 1e-9 * std::max(1.0, std::fabs(r.quantityA)))
            r.state = BomChange::Changed;
        else
            r.state = BomChange::Same;
    }
    // States sort in enum order (Added, Removed, Changed, Same), and within a state by code
    // ignoring case.
    std::sort(rows.begin(), rows.end(), [](const BomDiffRow& x, const BomDiffRow& y) {
        if (x.state != y.state)
            return int(x.state) < int(y.state);
        return x.code.compare(y.code, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

namespace {

// Binds code to :N1 and name to :N2, then reads columns 0 to 2 as code, name and quantity text;
// the caption is "[code] name".
BomSide storedBom(const QString& statement, const QString& code, const QString& name)
{
    BomSide side{u"["_s + code + u"] "_s + name, {}};
    Query q(nullptr, DataModule::instance());
    q.add(statement);
    q.paramByName(u"N1"_s).setText(code);
    q.paramByName(u"N2"_s).setText(name);
    q.open();
    side.lines.reserve(size_t(q.recordCount()));
    for (int r = 0; r < q.recordCount(); ++r)
        side.lines.push_back({FieldValue(q.value(r, 0)).asString(), FieldValue(q.value(r, 1)).asString(),
                              FieldValue(q.value(r, 2)).asString()});
    return side;
}

} // namespace

BomSide storedBoardBom(const QString& code, const QString& name)
{
    return storedBom(u"Select B.bomItemCode, C.pbaName, B.bomQtn From PBABOM B Left Join PBAChip C "
                     u"On C.pbaCode = B.bomItemCode Where B.bomCode = :N1 AND B.bomName = :N2"_s,
                     code, name);
}

BomSide storedBoardBomByName(const QString& code, const QString& name)
{
    // Only :N1 is bound, to the name; the code appears only in the caption.
    BomSide side{u"["_s + code + u"] "_s + name, {}};
    Query q(nullptr, DataModule::instance());
    q.add(u"Select B.bomItemCode, C.pbaName, B.bomQtn From PBABOM B Left Join PBAChip C "
          u"On C.pbaCode = B.bomItemCode Where B.bomName = :N1"_s);
    q.paramByName(u"N1"_s).setText(name);
    q.open();
    side.lines.reserve(size_t(q.recordCount()));
    for (int r = 0; r < q.recordCount(); ++r)
        side.lines.push_back({FieldValue(q.value(r, 0)).asString(), FieldValue(q.value(r, 1)).asString(),
                              FieldValue(q.value(r, 2)).asString()});
    return side;
}

BomSide storedProductBom(const QString& code, const QString& name)
{
    return storedBom(u"Select B.bomItemCode, E.PROD_DES, B.bomQtn From ProductBOM B Left Join ECOUNTItem E "
                     u"On E.PROD_CD = B.bomItemCode Where B.bomCode = :N1 AND B.bomName = :N2"_s,
                     code, name);
}

BomCompareDialog::BomCompareDialog(BomSide a, BomSide b, QWidget* parent)
    : BomCompareDialog(std::vector<BomPair>{{std::move(a), std::move(b)}}, parent)
{}

BomCompareDialog::BomCompareDialog(std::vector<BomPair> pairs, QWidget* parent)
    : QDialog(parent), m_pairs(std::move(pairs))
{
    // An empty list gets one default pair, so showPair(0) below always has something to show.
    if (m_pairs.empty())
        m_pairs.emplace_back();
    setObjectName(u"dlgBomCompare"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);
    auto* column = new QVBoxLayout(this);
    // The chooser appears only for several pairs. Each entry's counts come from running
    // compareBoms on every pair up front, with indices 0 to 2 following the enum order.
    if (m_pairs.size() > 1) {
        m_chooser = new QComboBox(this);
        m_chooser->setObjectName(u"cbbCompareBom"_s);
        for (const BomPair& p : m_pairs) {
            int counts[4] = {0, 0, 0, 0};
            for (const BomDiffRow& r : compareBoms(p.first, p.second))
                ++counts[int(r.state)];
            m_chooser->addItem(p.second.caption + u"  (추가 "_s + QString::number(counts[0]) + u", 삭제 "_s +
                               QString::number(counts[1]) + u", 수량 변경 "_s + QString::number(counts[2]) + u")"_s);
        }
        column->addWidget(m_chooser);
        connect(m_chooser, &QComboBox::currentIndexChanged, this, [this](int index) { showPair(index); });
    }
    m_sides = new QLabel(this);
    m_sides->setObjectName(u"lbeCompareSides"_s);
    column->addWidget(m_sides);
    auto* filters = new QHBoxLayout;
    // Checkbox s matches BomChange(s), so refill can index m_show by state. Toggling one redraws
    // the grid from m_rows without comparing again.
    const char* names[4] = {"ckbCompareAdded", "ckbCompareRemoved", "ckbCompareChanged", "ckbCompareSame"};
    for (int s = 0; s < 4; ++s) {
        m_show[s] = new QCheckBox(bomChangeText(BomChange(s)), this);
        m_show[s]->setObjectName(QString::fromLatin1(names[s]));
        m_show[s]->setChecked(true);
        filters->addWidget(m_show[s]);
        connect(m_show[s], &QCheckBox::toggled, this, [this] { refill(); });
    }
    filters->addStretch(1);
    column->addLayout(filters);
    m_grid = new StringGrid(this);
    m_grid->setObjectName(u"stgBomCompare"_s);
    column->addWidget(m_grid, 1);
    auto* bottom = new QHBoxLayout;
    m_counts = new QLabel(this);
    m_counts->setObjectName(u"lbeCompareCounts"_s);
    bottom->addWidget(m_counts, 1);
    addExportCloseButtons(this, bottom, m_grid, u"Compare"_s);
    column->addLayout(bottom);
    // Called last because refill needs m_show, m_grid and m_counts to exist.
    showPair(0);
}

void BomCompareDialog::showPair(int index)
{
    // An index outside the pairs is ignored, e.g. the -1 a combobox can report.
    if (index < 0 || size_t(index) >= m_pairs.size())
        return;
    const BomPair& p = m_pairs[size_t(index)];
    setWindowTitle(u"BOM 비교 - A: "_s + p.first.caption + u" / B: "_s + p.second.caption);
    m_sides->setText(u"A: "_s + p.first.caption + u"    B: "_s + p.second.caption);
    m_rows = compareBoms(p.first, p.second);
    refill();
}

void BomCompareDialog::refill()
{
    // The counts cover every row, hidden or not; only rows of checked states are drawn.
    int counts[4] = {0, 0, 0, 0};
    std::vector<const BomDiffRow*> shown;
    shown.reserve(m_rows.size());
    for (const BomDiffRow& r : m_rows) {
        ++counts[int(r.state)];
        if (m_show[int(r.state)]->isChecked())
            shown.push_back(&r);
    }
    StringGrid* g = m_grid;
    g->clear();
    g->setColCount(8);
    // Row 0 holds the headers, so data rows run from 1 to the shown count.
    g->setRowCount(int(shown.size()) + 1);
    const QStringList headers = {u"NO"_s, u"품목코드"_s, u"품목명"_s, u"수량 A"_s, u"수량 B"_s, u"차이"_s, u"상태"_s, u"비고"_s};
    const QList<int> widths = {40, 160, 220, 80, 80, 80, 80, 140};
    for (int c = 0; c < headers.size(); ++c) {
        g->setCells(c, 0, headers[c]);
        g->setColWidth(c, widths[c]);
    }
    const QString picture = u"#,##0.####"_s;
    for (size_t i = 0; i < shown.size(); ++i) {
        const BomDiffRow& r = *shown[i];
        const int row = int(i) + 1;
        g->setCells(0, row, QString::number(row));
        g->setCells(1, row, r.code);
        g->setCells(2, row, r.name);
        // A side that lacks the part leaves its quantity cell empty. The difference B−A is always
        // written, so a removed part with A = 3 shows -3.
        if (r.timesA > 0)
            g->setNumber(3, row, r.quantityA, picture);
        if (r.timesB > 0)
            g->setNumber(4, row, r.quantityB, picture);
        g->setNumber(5, row, r.quantityB - r.quantityA, picture);
        for (int c = 3; c <= 5; ++c)
            g->setAlignment(c, row, Qt::AlignRight);
        g->setCells(6, row, bomChangeText(r.state));
        QStringList note;
        if (r.timesA > 1)
            note << u"A에 "_s + QString::number(r.timesA) + u"줄 (합계)"_s;
        if (r.timesB > 1)
            note << u"B에 "_s + QString::number(r.timesB) + u"줄 (합계)"_s;
        g->setCells(7, row, note.join(u", "_s));
        g->setRowKey(row, r.code);
    }
    m_counts->setText(u"추가 "_s + QString::number(counts[0]) + u"  /  삭제 "_s + QString::number(counts[1])
                      + u"  /  수량 변경 "_s + QString::number(counts[2]) + u"  /  같음 "_s
                      + QString::number(counts[3]) + u"  (표시 "_s + QString::number(shown.size()) + u"건)"_s);
}

bool confirmBomReplace(QWidget* window, const QString& text, const std::function<std::vector<BomPair>()>& changes,
                       DialogIcon icon)
{
    const QStringList answers = {u"예"_s, u"아니오"_s, u"변경 내용 보기"_s};
    for (;;) {
        // Only answer 2 loops; any other answer ends the confirmation, and only 0 returns true.
        const int answer = Dialogs::choice(window, text, answers, icon);
        if (answer != 2)
            return answer == 0;
        std::vector<BomPair> pairs;
        {
            WaitCursor wait;
            pairs = changes();
        }
        // An empty result shows nothing and asks the question again.
        if (pairs.empty())
            continue;
        // Looked at before the answer: the question comes back once the comparison is closed.
        BomCompareDialog dialog(std::move(pairs), window);
        // The dialog lives on the stack, so deletion on close, which the constructor turns on, is
        // switched off here.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.exec();
    }
}

// The highlighted entries decide the mode: one goes to compareOne, two are read through stored and
// shown non-modal, and any other count shows chooseText.
void compareSelectedBoms(QWidget* window, const QListWidget& list, const QString& chooseText,
                         const std::function<BomSide(const QString& code, const QString& name)>& stored,
                         const std::function<void(const QString& code, const QString& name)>& compareOne)
{
    QStringList codes, names;
    readSelectedEntries(list, codes, names);
    if (codes.size() == 1) {
        compareOne(codes[0], names[0]);
        return;
    }
    if (codes.size() != 2) {
        Dialogs::message(window, chooseText);
        return;
    }
    auto* dialog = new BomCompareDialog(stored(codes[0], names[0]), stored(codes[1], names[1]), window);
    dialog->show();
}

} // namespace tarn
