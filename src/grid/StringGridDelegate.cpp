/*
 * Paints and edits the cells of a StringGrid through the grid's model, where view row r is grid
 * row r + 1 because grid row 0 holds the headers. Cells that the grid's draw rules leave alone are
 * painted by the standard styled delegate. The rest get the usual background and a hand-placed
 * text whose font, colour and alignment come from the rules. Return or Enter in an editor commits
 * the text before StringGrid::editorEnter is called.
 */
#include "grid/StringGridDelegate.h"

#include "grid/StringGrid.h"
#include "grid/StringGridModel.h"
#include "platform/Formats.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace tarn {

StringGridDelegate::StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void StringGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Bold comes from the model's BoldRole, so only totals rows while bold totals are on; the
    // custom path in paint calls this too, so both paths show it.
    option->font.setBold(index.data(StringGridModel::BoldRole).toBool());
}

void StringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridDrawRules& rules = m_grid->drawRules();
    const StringGridModel* model = m_grid->stringModel();
    const int col = index.column();
    const int row = index.row() + 1;
    // Standard painting is used when the draw rules are off, for column 0, for listed plain
    // columns and for cells that carry a check box.
    if (!rules.custom || col == 0 || rules.plainColumns.contains(col) || model->hasCheckBox(col, row)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as usual; the text is placed by hand below.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // Text is struck out when the strike column of the same row reads as 0 through cellToInt; a
    // totals row is never struck.
    const bool struck = rules.strikeColumn >= 0 && !model->isTotalsRow(row)
                        && cellToInt(model->cell(rules.strikeColumn, row)) == 0;
    QFont font = opt.font;
    font.setStrikeOut(struck);
    QColor color(Qt::black);
    // Grey for struck text wins over the selection colour.
    if (struck)
        color = QColor(0x80, 0x80, 0x80);
    else if (opt.state & QStyle::State_Selected)
        color = opt.palette.color(QPalette::Active, QPalette::HighlightedText);

    // Alignment comes from the draw rules by column; the model's per-cell alignment is not used on
    // this path.
    Qt::Alignment align = Qt::AlignLeft;
    if (rules.centred.contains(col))
        align = Qt::AlignHCenter;
    else if (rules.right.contains(col))
        align = Qt::AlignRight;

    // save/restore keeps the clip, font and pen from reaching the next cell painted.
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(font);
    painter->setPen(color);
    // Text is inset 2 px from the left and 4 px from the top, and only one line is drawn.
    painter->drawText(opt.rect.adjusted(2, 4, 0, 0), int(align | Qt::AlignTop | Qt::TextSingleLine), text);
    painter->restore();
}

QWidget* StringGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Held in a QPointer, so openEditor returns null once the editor has been destroyed.
    m_editor = editor;
    return editor;
}

bool StringGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Commit synchronously (the base class would do it later) so the window's Enter handler reads
            // the typed text from the cell.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_grid->editorEnter();
            // Returning true keeps the base class from handling the same key a second time.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace tarn
