#pragma once

#include <QWidget>

class QProgressBar;
class QTableView;
class QToolButton;

namespace tarn {

class QueryModel;

// The record navigator beside a data grid: first, prior, next, last, insert, delete, edit, post, cancel, refresh.
// clicked() is emitted after the button's own action, so a handler sees the inserted row.
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum NavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    Q_ENUM(NavigateBtn)

    explicit DBNavigator(QWidget* parent = nullptr);

    // Ties the navigator to a data grid; edits the model refuses are then shown in an error box.
    void setView(QTableView* view, QueryModel* model);
    QueryModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    // Presses a button as the user would (tests use it too).
    void click(NavigateBtn button);
    QToolButton* button(NavigateBtn button) const;

signals:
    void clicked(tarn::DBNavigator::NavigateBtn button);

private:
    void act(NavigateBtn button);
    // Writes an open cell editor's text into the model (Post acts on what the user sees).
    void commitEditor();
    int currentRow() const;
    void go(int row);

    QTableView* m_view = nullptr;
    QueryModel* m_model = nullptr;
    QToolButton* m_buttons[10] = {};
    QProgressBar* m_progress = nullptr;
    QMetaObject::Connection m_refused;
    QMetaObject::Connection m_readFailed;
    QMetaObject::Connection m_fetching;
};

} // namespace tarn
