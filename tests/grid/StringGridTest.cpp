// The string grid widget itself: cell store, row state travelling with its rows, keys, header clicks, drawing, look.

#include "grid/StringGrid.h"
#include "grid/StringGridModel.h"
#include "platform/Formats.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <numeric>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;
using tarn::StringGrid;

namespace {

// A grid of `cols` columns and `rows` rows; cell (c, r) holds "c:r", row 0 "H<c>".
void fill(StringGrid& grid, int cols, int rows)
{
    grid.setColCount(cols);
    grid.setRowCount(rows);
    for (int c = 0; c < cols; ++c)
        grid.setCells(c, 0, u"H%1"_s.arg(c));
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.setCells(c, r, u"%1:%2"_s.arg(c).arg(r));
}

QRect cellRect(const StringGrid& grid, int col, int row)
{
    return grid.visualRect(grid.stringModel()->index(row - 1, col));
}

// Bounding box of pixels darker than `threshold` (sum of channels) inside `area`.
QRect inkBox(const QImage& image, const QRect& area, int threshold = 3 * 160)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < threshold)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Types `text` into the current cell as a user would: the first key opens the editor, the rest go to it.
void typeText(StringGrid& grid, const QString& text)
{
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    QTest::keyClick(&grid, text.at(0).toLatin1());
    QWidget* editor = QApplication::focusWidget();
    if (editor && editor != &grid && text.size() > 1)
        QTest::keyClicks(editor, text.mid(1));
}

int countColor(const QImage& image, const QRect& area, QRgb rgb)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF) ? 1 : 0;
    return n;
}

} // namespace

class StringGridTest : public QObject
{
    Q_OBJECT

private slots:
    void cellsAndShape();
    void headerRowIsTheColumnHeader();
    void rowStateTravelsWithItsRow();
    void numbersBehindTexts();
    void totalsRowHasNoBox();
    void removingRowsTakesTheirBoxes_data();
    void removingRowsTakesTheirBoxes();
    void insertAndAppendRows();
    void userToggleSignalsProgrammaticDoesNot();
    void enterWhileEditingCommitsFirst();
    void enterWithoutEditorAndOtherKeys();
    void headerAndCellClicks();
    void editingCanBeSwitchedOff();
    void totalsRowIsBold();
    void customDrawing();
    void fontRowHeightAndWidths();
    void viewFollowsLoads();
    void modelKeepsQtsContract();
    void rowsKeepTheirStateThroughSortsAndShapeChanges();
};

void StringGridTest::cellsAndShape()
{
    StringGrid grid;
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.colCount(), 1);
    fill(grid, 4, 6);
    QCOMPARE(grid.rowCount(), 6);
    QCOMPARE(grid.colCount(), 4);
    QCOMPARE(grid.cells(3, 5), u"3:5"_s);
    QCOMPARE(grid.cells(2, 0), u"H2"_s);
    // Outside the grid: reads are empty, writes change nothing.
    QCOMPARE(grid.cells(4, 1), QString());
    QCOMPARE(grid.cells(0, 6), QString());
    QCOMPARE(grid.cells(-1, 1), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"outside the grid"_s));
    grid.setCells(9, 9, u"x"_s);
    QCOMPARE(grid.rowCount(), 6);

    // Shrinking drops rows and columns with their texts and boxes; growing again gives empty cells.
    grid.addCheckBox(1, 5, true);
    grid.setRowCount(4);
    grid.setColCount(2);
    QCOMPARE(grid.cells(1, 3), u"1:3"_s);
    grid.setRowCount(6);
    grid.setColCount(4);
    QCOMPARE(grid.cells(1, 5), QString());
    QCOMPARE(grid.cells(3, 1), QString());
    QVERIFY(!grid.hasCheckBox(1, 5));
    QCOMPARE(grid.cells(1, 2), u"1:2"_s);

    // At least the header row and one column remain.
    grid.setRowCount(0);
    grid.setColCount(-3);
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.colCount(), 1);
    QCOMPARE(grid.cells(0, 0), u"H0"_s);

    fill(grid, 3, 3);
    grid.addCheckBox(0, 1, true);
    grid.setAlignment(1, 1, Qt::AlignRight);
    grid.clear();
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.cells(0, 0), QString());
    QCOMPARE(grid.cells(1, 1), QString());
    QVERIFY(!grid.hasCheckBox(0, 1));
    QCOMPARE(grid.alignment(1, 1), Qt::AlignLeft);
}

void StringGridTest::headerRowIsTheColumnHeader()
{
    StringGrid grid;
    fill(grid, 3, 4);
    QAbstractItemModel* model = grid.model();
    // The view sees the data rows only; row 0 is its column header.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"H1"_s);
    QCOMPARE(model->index(0, 2).data().toString(), u"2:1"_s);

    QSignalSpy header(model, &QAbstractItemModel::headerDataChanged);
    grid.setCells(1, 0, u"수량"_s);
    QTRY_VERIFY(!header.isEmpty());
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"수량"_s);

    // A grid with only its header row shows no data row.
    grid.setRowCount(1);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(grid.cells(1, 0), u"수량"_s);
}

void StringGridTest::rowStateTravelsWithItsRow()
{
    StringGrid grid;
    fill(grid, 3, 5);
    for (int r = 1; r < 5; ++r)
        grid.addCheckBox(0, r, r == 2);
    grid.addCheckBox(2, 3, true);

    QVERIFY(grid.hasCheckBox(0, 1));
    QVERIFY(!grid.hasCheckBox(1, 1));
    QVERIFY(grid.getCheckBoxState(0, 2));
    QCOMPARE(grid.checkedCount(0), 1);
    QCOMPARE(grid.checkedCount(2), 1);

    // Setting the state of a cell without a box adds none.
    grid.setCheckBoxState(1, 1, true);
    QVERIFY(!grid.hasCheckBox(1, 1));
    QVERIFY(!grid.getCheckBoxState(1, 1));

    // Replacing a text keeps the box; rearranging rows takes every box, key and alignment along.
    grid.setCells(0, 2, u"new"_s);
    grid.setRowKey(2, 42);
    grid.setRowKey(4, u"R4"_s);
    grid.setAlignment(1, 4, Qt::AlignRight);
    QVERIFY(grid.getCheckBoxState(0, 2));
    QVERIFY(grid.isStoredRow(2));
    QVERIFY(!grid.isStoredRow(1));
    grid.permuteRows({4, 3, 2, 1});
    QCOMPARE(grid.cells(0, 1), u"0:4"_s);
    QCOMPARE(grid.cells(0, 3), u"new"_s);
    QCOMPARE(grid.cells(2, 4), u"2:1"_s);
    QVERIFY(!grid.getCheckBoxState(0, 2));
    QVERIFY(grid.getCheckBoxState(0, 3));       // the ticked row went from 2 to 3
    QVERIFY(grid.getCheckBoxState(2, 2));       // and the one of row 3 to 2
    QVERIFY(!grid.getCheckBoxState(2, 3));
    QCOMPARE(grid.rowKey(3), QVariant(42));
    QCOMPARE(grid.rowKey(1), QVariant(u"R4"_s));
    QVERIFY(!grid.isStoredRow(2));
    QCOMPARE(grid.alignment(1, 1), Qt::AlignRight);
    QCOMPARE(grid.alignment(1, 4), Qt::AlignLeft);

    // Inserting and removing rows keeps each row's state with it.
    grid.insertRow(1);
    QCOMPARE(grid.rowKey(2), QVariant(u"R4"_s));
    QVERIFY(!grid.isStoredRow(1));
    QVERIFY(grid.getCheckBoxState(0, 4));
    grid.removeRow(2);
    QCOMPARE(grid.rowKey(3), QVariant(42));
    QVERIFY(grid.getCheckBoxState(0, 3));
    QCOMPARE(grid.removeCheckedRows(0), 1);
    QCOMPARE(grid.rowCount(), 4);
    QVERIFY(!grid.isStoredRow(1) && !grid.isStoredRow(2) && !grid.isStoredRow(3));
    grid.clear();
    QVERIFY(!grid.isStoredRow(1));
    fill(grid, 3, 5);
    for (int r = 1; r < 5; ++r)
        grid.addCheckBox(0, r, r == 2);
    grid.permuteRows({4, 3, 2, 1});

    // A list that is not a permutation of the data rows is refused.
    grid.permuteRows({1, 1, 2, 3});
    grid.permuteRows({1, 2});
    QCOMPARE(grid.cells(0, 1), u"0:4"_s);
    QCOMPARE(grid.cells(0, 2), u"0:3"_s);
    QVERIFY(grid.getCheckBoxState(0, 3));

    grid.removeCheckBox(0, 3);
    QVERIFY(!grid.hasCheckBox(0, 3));
    QVERIFY(!grid.getCheckBoxState(0, 3));
}

void StringGridTest::numbersBehindTexts()
{
    StringGrid grid;
    fill(grid, 4, 4);
    // A value the picture rounds keeps its exact number behind the text.
    grid.setNumber(2, 1, 16777217.25, u"#,##0"_s);
    grid.setNumber(2, 2, 0.1234, u"#,##0.#"_s);
    QCOMPARE(grid.cells(2, 1), u"16,777,217"_s);
    QCOMPARE(grid.number(2, 1), 16777217.25);
    QCOMPARE(grid.cells(2, 2), u"0.1"_s);
    QCOMPARE(grid.number(2, 2), 0.1234);
    // Without a number behind it, the text is read by the conventions.
    grid.setCells(3, 1, u"1,200.5"_s);
    QCOMPARE(grid.number(3, 1), 1200.5);
    QCOMPARE(grid.number(3, 2), 0.0);   // "3:2" is no number

    // The numbers move with their rows, also when columns are added.
    grid.permuteRows({2, 3, 1});
    QCOMPARE(grid.number(2, 3), 16777217.25);
    QCOMPARE(grid.number(2, 1), 0.1234);
    grid.setColCount(6);
    grid.insertRow(1);
    QCOMPARE(grid.number(2, 4), 16777217.25);
    grid.setRowCount(10);
    QCOMPARE(grid.number(2, 2), 0.1234);
    QCOMPARE(grid.number(2, 9), 0.0);

    // A new text, set or typed, drops the number behind the cell.
    grid.setCells(2, 2, u"7"_s);
    QCOMPARE(grid.number(2, 2), 7.0);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(2, 4);
    typeText(grid, u"55"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(grid.cells(2, 4), u"55"_s);
    QCOMPARE(grid.number(2, 4), 55.0);
}

void StringGridTest::totalsRowHasNoBox()
{
    StringGrid grid;
    fill(grid, 10, 5);
    for (int r = 1; r < 5; ++r)
        grid.addCheckBox(0, r, true);
    grid.setCells(9, 4, u"재료비"_s);
    grid.setTotalsMarker(9, u"재료비"_s);
    // The totals row neither shows nor reports a box, nor takes a tick.
    QVERIFY(!grid.hasCheckBox(0, 4));
    QVERIFY(!grid.getCheckBoxState(0, 4));
    QCOMPARE(grid.checkedCount(0), 3);
    grid.setCheckBoxState(0, 4, true);
    QVERIFY(!grid.getCheckBoxState(0, 4));
    QAbstractItemModel* model = grid.model();
    QVERIFY(!model->index(3, 0).data(Qt::CheckStateRole).isValid());
    QVERIFY(!(model->flags(model->index(3, 0)) & Qt::ItemIsUserCheckable));
    QVERIFY(!model->setData(model->index(3, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(grid.removeCheckedRows(0), 3);
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.cells(9, 1), u"재료비"_s);
    // A row that stops being the totals row (its marker replaced) is an ordinary numbered row again.
    grid.setCells(9, 1, u"x"_s);
    QVERIFY(grid.hasCheckBox(0, 1));
}

void StringGridTest::removingRowsTakesTheirBoxes_data()
{
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("none") << 5 << QList<int>{} << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    QTest::newRow("rows 2 and 3") << 5 << QList<int>{2, 3} << QStringList{u"1"_s, u"4"_s, u"5"_s};
    QTest::newRow("first and last") << 5 << QList<int>{1, 5} << QStringList{u"2"_s, u"3"_s, u"4"_s};
    QTest::newRow("all") << 5 << QList<int>{1, 2, 3, 4, 5} << QStringList{};
    // Many separate blocks take the one-pass path of the model.
    QList<int> odd;
    QStringList even;
    for (int r = 1; r <= 40; ++r) {
        if (r % 2)
            odd << r;
        else
            even << QString::number(r);
    }
    QTest::newRow("every other of 40") << 40 << odd << even;
}

void StringGridTest::removingRowsTakesTheirBoxes()
{
    QFETCH(int, dataRows);
    QFETCH(QList<int>, checked);
    QFETCH(QStringList, left);
    StringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(dataRows + 1);
    for (int r = 1; r <= dataRows; ++r) {
        grid.setCells(0, r, QString::number(r));
        grid.setCells(1, r, u"text %1"_s.arg(r));
        grid.addCheckBox(0, r, checked.contains(r));
        grid.addCheckBox(2, r, r % 3 == 0);   // a second box column travels with its row too
    }
    QCOMPARE(grid.removeCheckedRows(0), checked.size());
    QCOMPARE(grid.rowCount(), left.size() + 1);
    QCOMPARE(grid.model()->rowCount(), left.size());
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QString number = left[r - 1];
        QCOMPARE(grid.cells(0, r), number);
        QCOMPARE(grid.cells(1, r), u"text "_s + number);
        QVERIFY(grid.hasCheckBox(0, r));
        QVERIFY(!grid.getCheckBoxState(0, r));
        QCOMPARE(grid.getCheckBoxState(2, r), number.toInt() % 3 == 0);
    }
}

void StringGridTest::insertAndAppendRows()
{
    StringGrid grid;
    fill(grid, 2, 3);
    grid.addCheckBox(0, 2, true);
    QCOMPARE(grid.addRow(), 3);
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.cells(0, 3), QString());
    grid.insertRow(1);
    QCOMPARE(grid.cells(0, 1), QString());
    QCOMPARE(grid.cells(0, 2), u"0:1"_s);
    QVERIFY(grid.getCheckBoxState(0, 3));   // the box moved down with its row
    grid.removeRow(1);
    QCOMPARE(grid.cells(0, 1), u"0:1"_s);
    QVERIFY(grid.getCheckBoxState(0, 2));
    grid.removeRow(0);   // the header row cannot be removed
    grid.removeRow(99);
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.cells(0, 0), u"H0"_s);
}

void StringGridTest::userToggleSignalsProgrammaticDoesNot()
{
    StringGrid grid;
    fill(grid, 3, 4);
    for (int r = 1; r < 4; ++r)
        grid.addCheckBox(0, r);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &StringGrid::checkBoxClicked);

    grid.setCheckBoxState(0, 1, true);
    QCOMPARE(spy.count(), 0);

    // Click on the indicator of row 2, as a user would.
    const QRect rect = cellRect(grid, 0, 2);
    QStyleOptionViewItem opt;
    opt.initFrom(&grid);
    opt.rect = rect;
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect indicator = grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &grid);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, indicator.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QCOMPARE(spy.at(0).at(1).toInt(), 2);
    QCOMPARE(spy.at(0).at(2).toBool(), true);
    QVERIFY(grid.getCheckBoxState(0, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, indicator.center());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(2).toBool(), false);
    QVERIFY(!grid.getCheckBoxState(0, 2));
    QVERIFY(grid.getCheckBoxState(0, 1));
}

void StringGridTest::enterWhileEditingCommitsFirst()
{
    StringGrid grid;
    fill(grid, 3, 4);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.setCurrentCell(1, 2);

    QString seen;
    int seenCol = -1;
    int seenRow = -1;
    connect(&grid, &StringGrid::enterPressed, &grid, [&](int col, int row) {
        seenCol = col;
        seenRow = row;
        seen = grid.cells(col, row);
    });
    QSignalSpy edited(&grid, &StringGrid::cellEdited);

    // Typing starts the editor (replacing the text), Enter writes it and reports the cell.
    typeText(grid, u"1200"_s);
    QTRY_VERIFY(grid.isEditing());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(seenCol, 1);
    QCOMPARE(seenRow, 2);
    QCOMPARE(seen, u"1200"_s);
    QCOMPARE(grid.cells(1, 2), u"1200"_s);
    QCOMPARE(edited.count(), 1);
    QVERIFY(!grid.isEditing());
    QCOMPARE(grid.currentRow(), 2);   // Enter alone does not move the cursor

    // The keypad Enter does the same.
    grid.setCurrentCell(2, 3);
    typeText(grid, u"x"_s);
    QTRY_VERIFY(grid.isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(seenRow, 3);
    QCOMPARE(seen, u"x"_s);
}

void StringGridTest::enterWithoutEditorAndOtherKeys()
{
    StringGrid grid;
    fill(grid, 3, 5);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.setCurrentCell(2, 1);
    QSignalSpy pressed(&grid, &StringGrid::enterPressed);
    QSignalSpy released(&grid, &StringGrid::enterReleased);

    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), 2);
    QCOMPARE(pressed.at(0).at(1).toInt(), 1);
    QVERIFY(!grid.isEditing());
    QCOMPARE(grid.cells(2, 1), u"2:1"_s);

    // Other keys keep the grid's own behaviour and do not report Enter.
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(grid.currentCol(), 2);
    QCOMPARE(pressed.count(), 1);

    // No current cell (no data rows): nothing to report.
    grid.setRowCount(1);
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(grid.currentRow(), -1);
}

void StringGridTest::headerAndCellClicks()
{
    StringGrid grid;
    fill(grid, 4, 5);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy header(&grid, &StringGrid::headerClicked);
    QSignalSpy cell(&grid, &StringGrid::cellClicked);

    QHeaderView* h = grid.horizontalHeader();
    const QPoint onCol2(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onCol2);
    QCOMPARE(header.count(), 1);
    QCOMPARE(header.at(0).at(0).toInt(), 2);
    QCOMPARE(cell.count(), 0);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellRect(grid, 3, 4).center());
    QCOMPARE(cell.count(), 1);
    QCOMPARE(cell.at(0).at(0).toInt(), 3);
    QCOMPARE(cell.at(0).at(1).toInt(), 4);
    QCOMPARE(header.count(), 1);

    // A header click ends an open edit first, with the typed text kept.
    grid.setFocus();
    grid.setCurrentCell(1, 1);
    typeText(grid, u"typed"_s);
    QTRY_VERIFY(grid.isEditing());
    QString atClick;
    connect(&grid, &StringGrid::headerClicked, &grid, [&] { atClick = grid.cells(1, 1); });
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onCol2);
    QCOMPARE(atClick, u"typed"_s);
    QVERIFY(!grid.isEditing());
}

void StringGridTest::editingCanBeSwitchedOff()
{
    StringGrid grid;
    fill(grid, 3, 3);
    grid.addCheckBox(0, 1);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setEditable(false);
    QVERIFY(!grid.isEditable());
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
    grid.setFocus();
    grid.setCurrentCell(1, 1);
    QTest::keyClicks(&grid, u"zz"_s);
    QVERIFY(!grid.isEditing());
    QCOMPARE(grid.cells(1, 1), u"1:1"_s);
    // Check boxes stay clickable in a read-only grid.
    QVERIFY(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsUserCheckable);
    grid.setEditable(true);
    QVERIFY(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
}

void StringGridTest::totalsRowIsBold()
{
    StringGrid grid;
    fill(grid, 10, 5);
    grid.setCells(9, 4, u"재료비"_s);
    QAbstractItemModel* model = grid.model();
    auto bold = [&](int row) { return model->index(row - 1, 3).data(tarn::StringGridModel::BoldRole).toBool(); };

    grid.setTotalsMarker(9, u"재료비"_s);
    QVERIFY(grid.isTotalsRow(4));
    QVERIFY(!grid.isTotalsRow(3));
    QVERIFY(!grid.isTotalsRow(0));
    QVERIFY(!bold(4));   // recognised, but this grid does not draw it bold
    grid.setBoldTotals(true);
    QVERIFY(bold(4));
    QVERIFY(!bold(1));
    QVERIFY(!bold(3));
    // The marker travels with its row: after moving the rows the bold row follows.
    grid.permuteRows({4, 1, 2, 3});
    QVERIFY(bold(1));
    QVERIFY(!bold(4));
    grid.setTotalsMarker(-1, {});
    QVERIFY(!bold(1));
}

void StringGridTest::customDrawing()
{
    StringGrid grid;
    grid.setColCount(5);
    grid.setRowCount(5);
    grid.setColWidth(1, 120);
    grid.setColWidth(2, 120);
    grid.setColWidth(3, 120);
    grid.setDefaultRowHeight(24);
    grid.setTotalsMarker(4, u"재료비"_s);
    // Rows 1..4: quantity 5, 0, 1.5, totals with quantity empty.
    const QStringList qty{u"5"_s, u"0"_s, u"1.5"_s, QString()};
    for (int r = 1; r <= 4; ++r) {
        grid.setCells(0, r, QString::number(r));
        grid.setCells(1, r, u"WWW"_s);
        grid.setCells(2, r, u"WWW"_s);
        grid.setCells(3, r, u"WWW"_s);
        grid.setCells(4, r, qty[r - 1]);
    }
    grid.setCells(4, 4, u"재료비"_s);
    tarn::GridDrawRules rules;
    rules.custom = true;
    rules.centred = {2};
    rules.right = {3};
    rules.strikeColumn = 4;
    grid.setDrawRules(rules);
    grid.resize(600, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.clearSelection();
    grid.setCurrentIndex({});
    const QImage image = grid.viewport()->grab().toImage();

    // Row 1 (quantity 5): black text, inset 2 px from the left and 4 px from the top.
    const QRect left1 = cellRect(grid, 1, 1);
    const QRect ink = inkBox(image, left1.adjusted(0, 0, -1, -1));
    QVERIFY(!ink.isNull());
    QVERIFY2(ink.left() >= left1.left() + 2 && ink.left() <= left1.left() + 5,
             qPrintable(u"ink at x=%1, cell at %2"_s.arg(ink.left()).arg(left1.left())));
    QVERIFY2(ink.top() >= left1.top() + 4, qPrintable(u"ink at y=%1, cell at %2"_s.arg(ink.top()).arg(left1.top())));
    QCOMPARE(countColor(image, left1, 0x808080), 0);

    // Centred and right-aligned columns.
    const QRect mid = cellRect(grid, 2, 1);
    const QRect midInk = inkBox(image, mid.adjusted(0, 0, -1, -1));
    const int centreOffset = (midInk.center().x() - (mid.left() + 2 + mid.right()) / 2);
    QVERIFY2(qAbs(centreOffset) <= 2, qPrintable(QString::number(centreOffset)));
    const QRect right = cellRect(grid, 3, 1);
    const QRect rightInk = inkBox(image, right.adjusted(0, 0, -1, -1));
    QVERIFY2(rightInk.right() >= right.right() - 4, qPrintable(u"%1 vs %2"_s.arg(rightInk.right()).arg(right.right())));
    QVERIFY(rightInk.left() > mid.right());

    // Rows whose quantity is not a whole number other than 0 are grey; the totals row is not.
    for (int r : {2, 3}) {
        const QRect c = cellRect(grid, 1, r);
        QVERIFY2(countColor(image, c, 0x808080) > 0, qPrintable(u"row %1"_s.arg(r)));
        QCOMPARE(inkBox(image, c, 3 * 100).isNull(), true);   // no black ink
    }
    QCOMPARE(countColor(image, cellRect(grid, 1, 4), 0x808080), 0);
    QVERIFY(!inkBox(image, cellRect(grid, 1, 4), 3 * 100).isNull());

    // Column 0 keeps the standard drawing: the number is not struck grey.
    QCOMPARE(countColor(image, cellRect(grid, 0, 2), 0x808080), 0);

    // Switching the custom drawing off gives the standard look: no grey text anywhere.
    grid.setDrawRules({});
    const QImage plain = grid.viewport()->grab().toImage();
    QCOMPARE(countColor(plain, cellRect(grid, 1, 2), 0x808080), 0);
}

void StringGridTest::fontRowHeightAndWidths()
{
    StringGrid grid;
    fill(grid, 5, 30);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFontSize(7);
    QCOMPARE(grid.fontSize(), 7);
    QCOMPARE(grid.font().pointSize(), 7);
    grid.setFontSize(11);
    QCOMPARE(grid.fontSize(), 11);
    grid.setFontSize(0);   // ignored
    QCOMPARE(grid.fontSize(), 11);

    grid.setDefaultRowHeight(19);
    QCOMPARE(grid.defaultRowHeight(), 19);
    QCOMPARE(grid.rowHeight(0), 19);
    QCOMPARE(grid.rowHeight(28), 19);
    QCOMPARE(grid.horizontalHeader()->height(), 19);
    grid.setDefaultRowHeight(12);
    QCOMPARE(grid.rowHeight(10), 12);

    QCOMPARE(grid.colWidth(2), 64);   // the default width
    grid.setColWidth(2, 150);
    grid.setColWidth(0, 0);
    QCOMPARE(grid.colWidth(2), 150);
    QCOMPARE(grid.colWidth(0), 0);
    QCOMPARE(grid.colWidth(7), 0);    // no such column
    grid.setColWidth(7, 10);          // ignored
    // Widths survive loads that keep the column count.
    grid.setRowCount(3);
    grid.setRowCount(100);
    QCOMPARE(grid.colWidth(2), 150);
}

void StringGridTest::viewFollowsLoads()
{
    // After a load the view shows the new texts once control returns to the event loop.
    StringGrid grid;
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    grid.setColCount(3);
    grid.setRowCount(200);
    for (int r = 1; r < 200; ++r)
        for (int c = 0; c < 3; ++c)
            grid.setCells(c, r, u"v%1"_s.arg(r));
    QCOMPARE(changed.count(), 0);   // coalesced
    QTRY_COMPARE(changed.count(), 1);
    const QModelIndex topLeft = changed.at(0).at(0).value<QModelIndex>();
    const QModelIndex bottomRight = changed.at(0).at(1).value<QModelIndex>();
    QCOMPARE(topLeft.row(), 0);
    QCOMPARE(bottomRight.row(), 198);
    QCOMPARE(bottomRight.column(), 2);
    QCOMPARE(grid.model()->index(198, 1).data().toString(), u"v199"_s);
}

void StringGridTest::modelKeepsQtsContract()
{
    // Every change of shape and text, watched by Qt's own model checker (it fails the test on a breach).
    StringGrid grid;
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(grid, 4, 10);
    grid.setColCount(6);
    grid.setColCount(2);
    grid.setRowCount(30);
    for (int r = 1; r < 30; ++r)
        grid.addCheckBox(0, r, r == 2 || r == 3 || r == 9);
    grid.removeCheckedRows(0);   // a few blocks, removed one by one
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setCheckBoxState(0, r, r % 2 == 0);
    grid.insertRow(3);
    grid.addRow();
    grid.removeRow(5);
    grid.removeCheckedRows(0);
    grid.permuteRows([&] {
        std::vector<int> order;
        for (int r = grid.rowCount() - 1; r >= 1; --r)
            order.push_back(r);
        return order;
    }());
    grid.clear();
    grid.setRowCount(1);
    grid.setRowCount(5);
    grid.setCells(1, 2, u"x"_s);
    QCoreApplication::processEvents();
    QVERIFY(!QTest::currentTestFailed());
}

void StringGridTest::rowsKeepTheirStateThroughSortsAndShapeChanges()
{
    // Sorts only reorder the rows' positions; every later change of shape must still find each row's texts,
    // box, alignment, key and number. A plain list of rows, changed alongside, says what the grid must hold.
    struct Row
    {
        QStringList texts;
        bool box = false, ticked = false, right = false;
        QVariant key;
        std::optional<double> number;   // behind column 1
    };
    int cols = 4;
    std::vector<Row> rows;   // data rows 1 … n
    StringGrid grid;
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setColCount(cols);
    QRandomGenerator rng(7);
    int serial = 0;
    auto newRow = [&] {
        Row row;
        for (int c = 0; c < cols; ++c)
            row.texts << u"t%1"_s.arg(++serial);
        row.box = rng.bounded(3) != 0;
        row.ticked = row.box && rng.bounded(2) == 0;
        row.right = rng.bounded(2) == 0;
        if (rng.bounded(2))
            row.key = serial;
        if (rng.bounded(2))
            row.number = serial + 0.0625;
        return row;
    };
    auto write = [&](int r, const Row& row) {
        for (int c = 0; c < cols; ++c)
            grid.setCells(c, r, row.texts[c]);
        if (row.box)
            grid.addCheckBox(0, r, row.ticked);
        else
            grid.removeCheckBox(0, r);
        grid.setAlignment(2, r, row.right ? Qt::AlignRight : Qt::AlignLeft);
        grid.setRowKey(r, row.key);
        if (row.number)
            grid.setNumber(1, r, *row.number, u"#,##0"_s);
        else
            grid.setCells(1, r, row.texts[1]);
    };
    auto check = [&](const char* step) {
        QCOMPARE(grid.rowCount(), int(rows.size()) + 1);
        QCOMPARE(grid.model()->rowCount(), int(rows.size()));
        for (int r = 1; r < grid.rowCount(); ++r) {
            const Row& row = rows[std::size_t(r - 1)];
            for (int c = 0; c < cols; ++c) {
                const QString want = c == 1 && row.number ? tarn::formatFloat(u"#,##0"_s, *row.number) : row.texts[c];
                QVERIFY2(grid.cells(c, r) == want, step);
            }
            QVERIFY2(grid.hasCheckBox(0, r) == row.box, step);
            QVERIFY2(grid.getCheckBoxState(0, r) == row.ticked, step);
            QVERIFY2((grid.alignment(2, r) == Qt::AlignRight) == row.right, step);
            QVERIFY2(grid.rowKey(r) == row.key, step);
            QVERIFY2(grid.hasNumber(1, r) == row.number.has_value(), step);
            if (row.number)
                QVERIFY2(grid.number(1, r) == *row.number, step);
        }
    };
    for (int step = 0; step < 400 && !QTest::currentTestFailed(); ++step) {
        const int n = int(rows.size());
        switch (rng.bounded(8)) {
        case 0: {   // a sort: any order of the data rows
            std::vector<int> order(static_cast<std::size_t>(n));
            std::iota(order.begin(), order.end(), 1);
            std::shuffle(order.begin(), order.end(), std::mt19937(rng.generate()));
            grid.permuteRows(order);
            std::vector<Row> moved;
            for (int from : order)
                moved.push_back(rows[std::size_t(from - 1)]);
            rows = std::move(moved);
            check("sort");
            break;
        }
        case 1: {   // insert
            const int at = 1 + int(rng.bounded(n + 1));
            grid.insertRow(at);
            const Row row = newRow();
            write(at, row);
            rows.insert(rows.begin() + (at - 1), row);
            check("insert");
            break;
        }
        case 2: {   // append
            const int at = grid.addRow();
            const Row row = newRow();
            write(at, row);
            rows.push_back(row);
            check("append");
            break;
        }
        case 3:   // remove one
            if (n > 0) {
                const int at = 1 + int(rng.bounded(n));
                grid.removeRow(at);
                rows.erase(rows.begin() + (at - 1));
                check("remove");
            }
            break;
        case 4: {   // row count down or up
            const int keep = int(rng.bounded(n + 6));
            grid.setRowCount(keep + 1);
            if (keep < n)
                rows.resize(std::size_t(keep));
            for (int r = n + 1; r <= keep; ++r) {
                const Row row = newRow();
                write(r, row);
                rows.push_back(row);
            }
            check("row count");
            break;
        }
        case 5: {   // remove the ticked rows
            int ticked = 0;
            for (const Row& row : rows)
                ticked += row.ticked ? 1 : 0;
            QCOMPARE(grid.removeCheckedRows(0), ticked);
            std::erase_if(rows, [](const Row& row) { return row.ticked; });
            check("remove ticked");
            break;
        }
        case 6: {   // a column more or fewer (never below the three the state lives in)
            const int to = cols == 4 ? 5 : 4;
            grid.setColCount(to);
            for (Row& row : rows) {
                if (to > cols)
                    row.texts << QString();
                else
                    row.texts.removeLast();
            }
            cols = to;
            check("columns");
            break;
        }
        default:   // grow a little
            for (int i = 0; i < 3; ++i) {
                const int at = grid.addRow();
                const Row row = newRow();
                write(at, row);
                rows.push_back(row);
            }
            check("grow");
            break;
        }
    }
}

QTEST_MAIN(StringGridTest)
#include "StringGridTest.moc"
