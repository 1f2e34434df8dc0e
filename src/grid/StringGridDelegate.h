#pragma once

#include <QPointer>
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
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

    // The editor currently open, if any.
    QWidget* openEditor() const { return m_editor; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    StringGrid* m_grid;
    mutable QPointer<QWidget> m_editor;
};

} // namespace tarn
