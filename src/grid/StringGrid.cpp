/*
 * Gives the work windows a (col, row) grid on a QTableView, with a model and delegate that it
 * creates as its own children; row 0 is the header. Most calls forward to StringGridModel, whose
 * accessors already take grid rows; only where the view deals in QModelIndex (clicks, the current
 * cell, Enter) is the row shifted by 1, since model index row r shows grid row r + 1. Number
 * reading prefers the exact value kept behind a cell and otherwise parses its text, and
 * numberToSave turns a refused or a forbidden empty cell into an Error. Enter is caught in the
 * view, so the windows get enterPressed and enterReleased instead of the view's own handling.
 */
#include "grid/StringGrid.h"

#include "grid/StringGridDelegate.h"
#include "grid/StringGridModel.h"
#include "platform/Error.h"
#include "platform/Formats.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {
// Starting width in pixels of every column.
constexpr int kDefaultColWidth = 64;

bool isEnter(const QKeyEvent* event)
{
    // Both the main Return key and the keypad Enter count.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
} // namespace

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent), m_model(new StringGridModel(this)), m_delegate(new StringGridDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);

    // Uniform, fixed row heights keep layout work independent of the row count.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    // Fixed sizes spare the view any per-row size computation; a minimum of 1 lets
    // setDefaultRowHeight go down to 1 px.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(m_rowHeight);

    QHeaderView* cols = horizontalHeader();
    cols->setSectionResizeMode(QHeaderView::Interactive);
    // A minimum of 0 lets setColWidth hide a column by giving it no width.
    cols->setMinimumSectionSize(0);
    cols->setDefaultSectionSize(kDefaultColWidth);
    cols->setHighlightSections(false);
    cols->setSectionsClickable(true);
    cols->setSortIndicatorShown(false);
    cols->setStretchLastSection(false);

    // The view never sorts itself; rows change order only through permuteRows, which moves each
    // row's state with it.
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Contiguous selection keeps any selection a single rectangle.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // AnyKeyPressed starts an edit as soon as the user types into a cell.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);

    // A click on the header row ends an edit first, as the original grid did, so a sort sees the typed text.
    connect(cols, &QHeaderView::sectionClicked, this, [this](int col) {
        finishEditing();
        // Emitted only after finishEditing, so a handler reads the committed cell texts.
        emit headerClicked(col);
    });
    connect(cols, &QHeaderView::sectionDoubleClicked, this, &StringGrid::headerDoubleClicked);
    // The model index row is one less than the grid row, hence + 1.
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit cellClicked(index.column(), index.row() + 1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cellDoubleClicked(index.column(), index.row() + 1); });
    // The model reports user toggles and edits; the grid re-emits them under its own signals.
    connect(m_model, &StringGridModel::checkBoxClicked, this, &StringGrid::checkBoxClicked);
    connect(m_model, &StringGridModel::cellEdited, this, &StringGrid::cellEdited);
}

// Model and delegate are QObject children of the view and are deleted with it.
StringGrid::~StringGrid() = default;

// --- texts and shape ----------------------------------------------------------------------------------------

QString StringGrid::cells(int col, int row) const
{
    return m_model->cell(col, row);
}

void StringGrid::setCells(int col, int row, const QString& text)
{
    m_model->setCell(col, row, text);
}

int StringGrid::rowCount() const
{
    return m_model->gridRowCount();
}

void StringGrid::setRowCount(int rows)
{
    m_model->setGridRowCount(rows);
}

int StringGrid::colCount() const
{
    return m_model->gridColCount();
}

void StringGrid::setColCount(int cols)
{
    m_model->setGridColCount(cols);
}

void StringGrid::clear()
{
    m_model->clearAll();
}

int StringGrid::addRow()
{
    return m_model->appendRow();
}

void StringGrid::insertRow(int row)
{
    m_model->insertGridRow(row);
}

void StringGrid::removeRow(int row)
{
    m_model->removeGridRow(row);
}

int StringGrid::removeCheckedRows(int col)
{
    // The predicate reads the box in `col` of each data row; the totals row reports no box, so it
    // is never removed.
    return m_model->removeGridRowsIf([this, col](int row) { return m_model->checkBoxState(col, row); });
}

void StringGrid::permuteRows(const std::vector<int>& order)
{
    m_model->permuteRows(order);
}

// --- row state ------------------------------------------------------------------------------------------------

void StringGrid::setRowKey(int row, const QVariant& key)
{
    m_model->setRowKey(row, key);
}

QVariant StringGrid::rowKey(int row) const
{
    return m_model->rowKey(row);
}

void StringGrid::setNumber(int col, int row, double value, const QString& picture)
{
    // The text is written first because new text drops the number kept behind a cell; setting the
    // value afterwards keeps it.
    m_model->setCell(col, row, formatFloat(picture, value));
    m_model->setCellValue(col, row, value);
}

void StringGrid::setNumberText(int col, int row, const QString& text, double value)
{
    // Same order as setNumber, so the exact value survives the text write.
    m_model->setCell(col, row, text);
    m_model->setCellValue(col, row, value);
}

double StringGrid::number(int col, int row) const
{
    // A cell set with setNumber(…, 0.0625, picture) that shows "0.063" returns 0.0625; a typed
    // "1,250" has no kept value and is read from the text as 1250.
    if (const std::optional<double> v = m_model->cellValue(col, row))
        return *v;
    return cellToFloat(m_model->cell(col, row));
}

bool StringGrid::hasNumber(int col, int row) const
{
    return m_model->cellValue(col, row).has_value();
}

StringGrid::SavedNumber StringGrid::savedNumber(int col, int row, NumberRule rule) const
{
    // An untouched cell is accepted with its stored value whatever the rule says.
    if (const std::optional<double> v = m_model->cellValue(col, row))
        return {true, *v};
    // Typed text: readTypedNumber yields the value, or nothing for an empty cell, and a fault when
    // the text breaks the rule.
    const TypedNumber typed = readTypedNumber(m_model->cell(col, row), rule);
    return {typed.ok(), typed.value, typed.fault};
}

std::optional<double> StringGrid::numberToSave(int col, int row, NumberRule rule, bool emptyAllowed) const
{
    const SavedNumber n = savedNumber(col, row, rule);
    if (!n.ok)
        throw Error(refusedNumberText(col, row, n.fault));
    // !n.value means an empty cell, not zero: a typed "0" passes here.
    if (!n.value && !emptyAllowed)
        throw Error(notANumberText(col, row));
    return n.value;
}

QString StringGrid::refusedNumberText(int col, int row, NumberFault fault) const
{
    // The header text is the column's cell in row 0; for column "수량" and row 3 the prefix is "[수량]
    // 3행: ", followed by the shared text for the cell's content and fault.
    return u"["_s + m_model->cell(col, 0) + u"] "_s + QString::number(row) + u"행: "_s
           + tarn::refusedNumberText(m_model->cell(col, row), fault);
}


// --- check boxes ----------------------------------------------------------------------------------------------

void StringGrid::addCheckBox(int col, int row, bool checked)
{
    m_model->addCheckBox(col, row, checked);
}

void StringGrid::removeCheckBox(int col, int row)
{
    m_model->removeCheckBox(col, row);
}

bool StringGrid::hasCheckBox(int col, int row) const
{
    return m_model->hasCheckBox(col, row);
}

void StringGrid::setCheckBoxState(int col, int row, bool checked)
{
    m_model->setCheckBoxState(col, row, checked);
}

bool StringGrid::getCheckBoxState(int col, int row) const
{
    return m_model->checkBoxState(col, row);
}

int StringGrid::checkedCount(int col) const
{
    int n = 0;
    // Only data rows are counted; the totals row reports no box and adds nothing.
    for (int r = 1; r < rowCount(); ++r)
        n += m_model->checkBoxState(col, r) ? 1 : 0;
    return n;
}

// --- look ---------------------------------------------------------------------------------------------------

void StringGrid::setAlignment(int col, int row, Qt::Alignment horizontal)
{
    m_model->setAlignment(col, row, horizontal);
}

Qt::Alignment StringGrid::alignment(int col, int row) const
{
    return m_model->alignment(col, row);
}

void StringGrid::setTotalsMarker(int col, const QString& text)
{
    m_model->setTotalsMarker(col, text);
}

bool StringGrid::isTotalsRow(int row) const
{
    return m_model->isTotalsRow(row);
}

void StringGrid::setBoldTotals(bool bold)
{
    m_model->setBoldTotals(bold);
}

void StringGrid::setDrawRules(const GridDrawRules& rules)
{
    m_rules = rules;
    // The rules live in the view, so the viewport is repainted to show them at once.
    viewport()->update();
}

void StringGrid::setFontSize(int points)
{
    // Zero or negative sizes are ignored and the font stays as it is.
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

int StringGrid::fontSize() const
{
    return font().pointSize();
}

void StringGrid::setDefaultRowHeight(int pixels)
{
    // Clamped to at least 1 px, the minimum section size set in the constructor.
    m_rowHeight = std::max(pixels, 1);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    // The header row is a grid row like the others and follows the same height.
    horizontalHeader()->setFixedHeight(m_rowHeight);
}

int StringGrid::defaultRowHeight() const
{
    return m_rowHeight;
}

int StringGrid::colWidth(int col) const
{
    // A column outside the grid reports width 0 instead of querying the header.
    if (col < 0 || col >= colCount())
        return 0;
    return horizontalHeader()->sectionSize(col);
}

void StringGrid::setColWidth(int col, int pixels)
{
    if (col < 0 || col >= colCount())
        return;
    // A negative width is taken as 0.
    horizontalHeader()->resizeSection(col, std::max(pixels, 0));
}

// --- editing and cursor --------------------------------------------------------------------------------

void StringGrid::setEditable(bool editable)
{
    m_model->setEditable(editable);
    // Both the model's flag and the view's triggers change, so on a read-only grid neither typing
    // nor a double click opens an editor.
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

void StringGrid::setReadOnlyColumns(const QList<int>& cols)
{
    m_model->setReadOnlyColumns(cols);
}

bool StringGrid::isEditable() const
{
    return m_model->isEditable();
}

int StringGrid::currentCol() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() : -1;
}

int StringGrid::currentRow() const
{
    const QModelIndex index = currentIndex();
    // Grid row, one more than the model index row.
    return index.isValid() ? index.row() + 1 : -1;
}

void StringGrid::setCurrentCell(int col, int row)
{
    // Grid row to model row; row 0 or a row past the end gives an invalid index and the cursor
    // stays where it was.
    const QModelIndex index = m_model->index(row - 1, col);
    if (index.isValid())
        setCurrentIndex(index);
}

void StringGrid::finishEditing()
{
    QWidget* editor = m_delegate->openEditor();
    // The delegate tracks its open editor; the state check skips an editor the view is no longer
    // editing with.
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    // The text is committed before closing, so it is in the cell before the editor goes away.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Called by the delegate when Enter is pressed in an open editor, giving the same signal as Enter
// on a cell.
void StringGrid::editorEnter()
{
    const QModelIndex index = currentIndex();
    if (index.isValid())
        emit enterPressed(index.column(), index.row() + 1);
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event)) {
        // The windows act on Enter themselves; the key goes no further.
        event->accept();
        const QModelIndex index = currentIndex();
        if (index.isValid())
            emit enterPressed(index.column(), index.row() + 1);
        return;
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases fall through to the base class, so holding Enter emits enterReleased
    // only for the real release.
    if (isEnter(event) && !event->isAutoRepeat()) {
        event->accept();
        const QModelIndex index = currentIndex();
        if (index.isValid())
            emit enterReleased(index.column(), index.row() + 1);
        return;
    }
    QTableView::keyReleaseEvent(event);
}

} // namespace tarn
