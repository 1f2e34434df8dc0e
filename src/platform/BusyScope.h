#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace tarn {

// Long work that pumps events (`delay`) between its records, for as long as the object lives.
//
// Every statement of the program runs on the data module's one connection. While a loop holds a transaction
// open and pumps, a save in any window would run inside that transaction and be rolled back with it by a later
// "중지" or failure, after having said it was saved. Such work is `Exclusive`: until it ends, every click, key,
// wheel turn and shortcut in every window is swallowed, except those reaching the work's own stop button and the
// boxes the work itself shows. Work without an open transaction (the ERP downloads) is `Shared`: other windows
// stay usable; only starting the same work again is refused.
//
// Exclusive work shows a busy cursor; either way a status line `lbeBusyStatus` naming the work appears at the
// bottom of the window that runs it (of every window while it is exclusive). Closing a window the work
// holds (any window while exclusive, the work's own window while shared) does not close it: the user is asked
// whether the work should stop, and a Yes asks the work to stop before its next record.
class BusyScope
{
public:
    enum class Input { Exclusive, Shared };

    // `what`: the work's name in the status line and the close question. `key`: the same key cannot run twice
    // (throws tarn::Error). `stop`: the button whose clicks still pass, may be null. `requestStop`: what a Yes to
    // the close question does besides setting stopRequested(), e.g. setting the window's stop flag.
    BusyScope(QWidget* owner, const QString& what, const QString& key, Input input, QAbstractButton* stop = nullptr,
              std::function<void()> requestStop = {});
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // True once the user answered Yes to "stop the work?" on closing a window.
    bool stopRequested() const { return m_stopRequested; }

    // Whether work of this key is running now.
    static bool running(const QString& key);
    // Whether some exclusive work is running now: other input is then swallowed.
    static bool exclusiveRunning();

    // The status line text shown while `what` runs.
    static QString statusText(const QString& what, Input input, bool hasStop);

private:
    friend class BusyFilter;
    void showStatus(QWidget* window);
    bool askStop(QWidget* closing);

    QPointer<QWidget> m_owner;
    QString m_what;
    QString m_key;
    Input m_input;
    QPointer<QAbstractButton> m_stop;
    std::function<void()> m_requestStop;
    bool m_stopRequested = false;
    bool m_asking = false;
    QList<QPointer<QLabel>> m_labels;
};

} // namespace tarn
