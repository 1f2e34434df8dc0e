/*
 * Builds a strip of ten tool buttons plus a hidden progress bar that drive a QueryModel shown in a
 * QTableView. Each click passes through guard into act, which moves the view's current index or
 * calls the model's append, delete, post, cancel, fetch or refresh; afterwards it emits clicked.
 * Until setView supplies a model, act does nothing. setView also routes the model's refusal and
 * read-failure messages to error dialogs, and its fetch progress to the bar.
 */
#include "grid/DBNavigator.h"

#include "data/QueryModel.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QAbstractItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace tarn {

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Both arrays are indexed by the same i that is cast to NavigateBtn, so their order must
    // follow the enum, from First at 0 to Refresh at 9.
    static const char* const glyphs[] = {"|◀", "◀", "▶", "▶|", "+", "−", "▲", "✓", "✕", "↻"};
    static const char* const names[] = {"First", "Prior", "Next", "Last", "Insert", "Delete",
                                        "Edit",  "Post",  "Cancel", "Refresh"};
    for (int i = 0; i < 10; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(glyphs[i]));
        b->setToolTip(QString::fromLatin1(names[i]));
        b->setObjectName(QStringLiteral("nb") + QString::fromLatin1(names[i]));
        b->setAutoRaise(true);
        b->setMinimumWidth(24);
        layout->addWidget(b);
        m_buttons[i] = b;
        const auto which = NavigateBtn(i);
        // which is captured by value so each lambda keeps its own button; the click runs inside
        // guard with this widget as the parent.
        connect(b, &QToolButton::clicked, this, [this, which] { guard(this, [&] { click(which); }); });
    }
    // Reading the rest of a long result (the last record, a sort) shows how far it has come.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("fetchProgress"));
    m_progress->setMaximumWidth(200);
    m_progress->hide();
    layout->addWidget(m_progress);
    layout->addStretch();
}

void DBNavigator::setView(QTableView* view, QueryModel* model)
{
    m_view = view;
    m_model = model;
    // Dropping the earlier connections first keeps a previous model's signals from still reaching
    // this navigator; disconnecting an empty handle does nothing.
    disconnect(m_refused);
    disconnect(m_readFailed);
    disconnect(m_fetching);
    if (model) {
        m_refused = connect(model, &QueryModel::editRefused, this,
                            [this](const QString& message) { Dialogs::error(window(), message); });
        // shown once the view has finished the layout that asked for the rows
        m_readFailed = connect(
            model, &QueryModel::readFailed, this, [this](const QString& message) { Dialogs::error(window(), message); },
            Qt::QueuedConnection);
        m_fetching = connect(model, &QueryModel::fetchProgress, this, [this](int done, int total) {
            // Once done reaches total the bar hides; for example, 300 of 1000 shows it at 30
            // percent.
            if (done >= total) {
                m_progress->hide();
                return;
            }
            m_progress->setRange(0, total);
            m_progress->setValue(done);
            m_progress->show();
        });
    }
}

void DBNavigator::commitEditor()
{
    if (!m_view)
        return;
    const QModelIndex index = m_view->currentIndex();
    QWidget* editor = index.isValid() ? m_view->indexWidget(index) : nullptr;
    QAbstractItemDelegate* delegate = index.isValid() ? m_view->itemDelegateForIndex(index) : nullptr;
    // With no editor open at the current cell, there is nothing to commit.
    if (!editor || !delegate)
        return;
    // What the user typed is the row's content: it goes into the model before the row is posted.
    emit delegate->commitData(editor);
    // NoHint closes the editor without moving the current cell to another one.
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QToolButton* DBNavigator::button(NavigateBtn b) const { return m_buttons[int(b)]; }

int DBNavigator::currentRow() const
{
    if (!m_view || !m_view->currentIndex().isValid())
        return -1;
    return m_view->currentIndex().row();
}

void DBNavigator::go(int row)
{
    if (!m_view || !m_model || m_model->rowCount() == 0)
        return;
    // The clamp keeps Prior at row 0 and Next past the end on the last row; with 5 rows, go(7)
    // lands on row 4, and go(-2) lands on row 0.
    row = qBound(0, row, m_model->rowCount() - 1);
    // The column is kept so moving between rows does not jump back to the first column.
    const int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    m_view->setCurrentIndex(m_model->index(row, col));
}

void DBNavigator::click(NavigateBtn b)
{
    // act runs first, so anything connected to clicked already sees the moved row or the posted
    // data.
    act(b);
    emit clicked(b);
}

void DBNavigator::act(NavigateBtn b)
{
    if (!m_model)
        return;
    // The row is -1 when nothing is current, so Next then goes to row 0 and Delete, Post and
    // Cancel do nothing.
    const int row = currentRow();
    switch (b) {
    case nbFirst: go(0); break;
    case nbPrior: go(row - 1); break;
    case nbNext:
        // At the last loaded row, Next first asks the model for another batch, so stepping can go
        // past what has been read so far.
        if (row + 1 >= m_model->rowCount() && m_model->canFetchMore({}))
            m_model->fetchMore({});
        go(row + 1);
        break;
    case nbLast:
        // fetchAll reads the rest of the result before moving, so Last reaches the true last
        // record.
        m_model->fetchAll();
        go(m_model->rowCount() - 1);
        break;
    // The row number that appendRow returns becomes the current row.
    case nbInsert: go(m_model->appendRow()); break;
    case nbDelete:
        // Deletion happens only after the user confirms, and only when a row is current.
        if (row >= 0 && Dialogs::question(this, QStringLiteral("선택한 행을 삭제하겠습니까?"), DialogIcon::Question))
            m_model->deleteRow(row);
        break;
    case nbEdit:
        if (m_view && m_view->currentIndex().isValid())
            m_view->edit(m_view->currentIndex());
        break;
    case nbPost:
        commitEditor();
        if (row >= 0)
            m_model->post(row);
        break;
    case nbCancel:
        if (row >= 0)
            m_model->cancel(row);
        break;
    case nbRefresh: m_model->refresh(); break;
    }
}

} // namespace tarn
