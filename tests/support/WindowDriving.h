// What every window test needs: a logged-in user with the machine's addresses set, the change-log rows written
// after a point, and the user's clicks and typing in lists and grids.
#pragma once

#include "TestEnv.h"
#include "data/Session.h"
#include "grid/StringGrid.h"

#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tarn::test {

// Runs `action` once, from the event loop that long work pumps, as soon as `ready()` holds; `ready` is polled every
// `intervalMs`.
class WhenReady : public QObject
{
public:
    WhenReady(std::function<bool()> ready, std::function<void()> action, int intervalMs = 0)
        : m_ready(std::move(ready)), m_action(std::move(action))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_done || !m_ready())
                return;
            m_done = true;
            m_timer.stop();
            m_action();
        });
        m_timer.start(intervalMs);
    }
    bool fired() const { return m_done; }

private:
    QTimer m_timer;
    std::function<bool()> m_ready;
    std::function<void()> m_action;
    bool m_done = false;
};

inline const QString kUser = "kim";
inline const QString kPassword = "Pw-1234!";

class LoggedInFixture
{
public:
    LoggedInFixture()
    {
        env.addUser(kUser, kPassword);
        env.login(kUser, kPassword);
        session::ExtenalIP = "198.51.100.7";
        session::InternalIP = "10.0.0.7";
    }

    TestEnv env;

    int logCount() const { return env.scalar("SELECT COUNT(*) FROM Logging").toInt(); }
    // The change-log rows written after row `after`, oldest first: statement text and value text.
    QList<QPair<QString, QString>> logsAfter(int after) const
    {
        QList<QPair<QString, QString>> out;
        for (const QVariantList& r : env.rows("SELECT logQuery, logValue, logUserID, logExtIPadd, logIntIPadd "
                                              "FROM Logging WHERE logNo > ? ORDER BY logNo",
                                              {after}))
            out.append({r[0].toString(), r[1].toString()});
        return out;
    }
    int lastLogNo() const { return env.scalar("SELECT COALESCE(MAX(logNo), 0) FROM Logging").toInt(); }
};

inline QStringList listTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A click on a list entry; with Ctrl it adds the entry to the selection.
inline void clickEntry(QListWidget* list, int row, Qt::KeyboardModifiers mods = {})
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(item).center());
}

inline int entryRow(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

inline QStringList rowTexts(const StringGrid* grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->colCount(); ++c)
        out << grid->cells(c, row);
    return out;
}

// The data row whose column `col` holds `text`; -1 when none.
inline int findRow(const StringGrid* grid, int col, const QString& text)
{
    for (int r = 1; r < grid->rowCount(); ++r)
        if (grid->cells(col, r) == text)
            return r;
    return -1;
}

// A click on the check box of a cell, as the user ticks it.
inline void clickCheckBox(StringGrid* grid, int col, int row)
{
    const QModelIndex index = grid->model()->index(row - 1, col);
    grid->scrollTo(index);
    QStyleOptionViewItem opt;
    opt.initFrom(grid);
    opt.rect = grid->visualRect(index);
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}

// The open cell editor of a grid (closed ones wait hidden for their deletion).
inline QLineEdit* openEditor(const QAbstractItemView* view)
{
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types into a grid cell through its editor and presses Enter, as the user does.
inline void typeIntoCell(StringGrid* grid, int col, int row, const QString& text)
{
    grid->setFocus();
    grid->setCurrentCell(col, row);
    grid->edit(grid->currentIndex());
    if (QLineEdit* line = openEditor(grid)) {
        line->selectAll();
        line->insert(text);   // typed keys beyond ASCII cannot be simulated one by one
        QTest::keyClick(line, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
}

} // namespace tarn::test
