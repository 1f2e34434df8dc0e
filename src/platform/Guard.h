#pragma once

#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QApplication>
#include <QObject>
#include <QWidget>
#include <exception>
#include <utility>

namespace tarn {

// Drops every hourglass a handler left behind.
inline void restoreAllCursors()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Hourglass for the lifetime of the object.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs an event handler so that no exception crosses the Qt event loop: the cursor is restored and the error
// text shown in a box, as the original platform's default error message did.
template <class F>
void guard(QWidget* window, F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const Error& e) {
        restoreAllCursors();
        Dialogs::error(window, e.message());
    } catch (const std::exception& e) {
        restoreAllCursors();
        Dialogs::error(window, QString::fromUtf8(e.what()));
    } catch (...) {
        restoreAllCursors();
        Dialogs::error(window, QStringLiteral("Unknown error"));
    }
}

// connect() for a handler method of a window, run inside guard().
template <class Sender, class Signal, class Window>
QMetaObject::Connection onEvent(Sender* sender, Signal signal, Window* window, void (Window::*handler)())
{
    return QObject::connect(sender, signal, window, [window, handler] { guard(window, [&] { (window->*handler)(); }); });
}

} // namespace tarn
