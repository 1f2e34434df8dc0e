#pragma once

#include <QStyledItemDelegate>

namespace tarn {

class StringGrid;

// Paints and edits the cells of a StringGrid: bold totals rows, the grid's custom drawing rules, and Enter in
// an open editor (the text is written to the cell before the grid reports the key).
class StringGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit StringGridDelegate(StringGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    StringGrid* m_grid;
};

} // namespace tarn
