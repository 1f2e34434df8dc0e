/*
 * Keeps every running BusyScope on one global stack and, while any runs, passes every application
 * event through a single shared filter. A scope refuses a duplicate key before it registers,
 * installs the filter when it is the first scope, pushes itself last and puts up its status
 * labels. Its destructor deletes those labels, restores the cursor for exclusive work and removes
 * the filter once the stack is empty. The filter takes the innermost exclusive scope to swallow
 * input aimed elsewhere, and turns a close of a held window into a stop question asked through the
 * holding scope.
 */
#include "platform/BusyScope.h"

#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>

#include <vector>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {
// Scopes in construction order, so scanning from the back meets the most recently started scope
// first.
std::vector<BusyScope*> g_scopes; // innermost last
} // namespace

// One application-wide filter for all running scopes, installed while any runs.
class BusyFilter : public QObject
{
public:
    // Created on first use and parented to qApp, so the same object is installed and removed each
    // time and Qt deletes it with the application.
    static BusyFilter* instance()
    {
        static BusyFilter* filter = nullptr;
        if (!filter)
            filter = new BusyFilter(qApp);
        return filter;
    }

    // An exception from filterEvent, for instance out of the close question's dialog, lets the
    // event through unchanged instead of leaving the filter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        try {
            return filterEvent(watched, event);
        } catch (...) {
            return false; // no exception crosses the event loop
        }
    }

private:
    explicit BusyFilter(QObject* parent) : QObject(parent) {}

    // Only these kinds count as user input; paint, timer, resize and other events pass even during
    // exclusive work, so windows keep redrawing.
    static bool isInput(QEvent::Type t)
    {
        switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
        }
    }

    // The innermost exclusive work, if any runs.
    static BusyScope* exclusiveScope()
    {
        // With nested exclusive scopes, the latest one decides which stop button passes.
        for (auto it = g_scopes.rbegin(); it != g_scopes.rend(); ++it)
            if ((*it)->m_input == BusyScope::Input::Exclusive)
                return *it;
        return nullptr;
    }

    // Input that still reaches its target: the work's stop button and the boxes shown over everything (the
    // work's own messages, the close question).
    static bool allowed(const BusyScope* scope, QObject* watched)
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        // The stop button and any widget inside it pass.
        if (scope->m_stop && (w == scope->m_stop || scope->m_stop->isAncestorOf(w)))
            return true;
        // While a modal box is up, only input to that box's window passes, which covers the work's
        // own messages and the close question; with no modal box everything else is swallowed.
        if (QWidget* modal = QApplication::activeModalWidget())
            return w->window() == modal;
        return false;
    }

    // Dialogs and the active modal box are never intercepted, so the close question and message
    // boxes can still be dismissed.
    static bool isClosableWindow(QObject* watched)
    {
        auto* w = qobject_cast<QWidget*>(watched);
        return w && w->isWindow() && !qobject_cast<QDialog*>(w) && w != QApplication::activeModalWidget();
    }

    bool filterEvent(QObject* watched, QEvent* event)
    {
        // Nothing is filtered when no scope runs.
        if (g_scopes.empty())
            return false;
        const QEvent::Type type = event->type();
        // Events reach the native window before its widget; the widget's own event decides.
        if (!watched->isWidgetType() && type != QEvent::Shortcut)
            return false;
        // Null while only shared work runs; then only closes of an owner's window are held.
        BusyScope* exclusive = exclusiveScope();
        if (type == QEvent::Close) {
            if (!isClosableWindow(watched))
                return false;
            auto* w = static_cast<QWidget*>(watched);
            // Exclusive work holds every closable window; otherwise the innermost shared scope
            // whose owner lives in this window holds it, and a destroyed owner reads as null and
            // is skipped.
            BusyScope* holder = exclusive;
            if (!holder)
                for (auto it = g_scopes.rbegin(); it != g_scopes.rend() && !holder; ++it)
                    if ((*it)->m_owner && (*it)->m_owner->window() == w)
                        holder = *it;
            if (!holder)
                return false;
            // Ignoring the close and returning true keeps the window open; the user closes it
            // again once the work has stopped.
            event->ignore();
            holder->askStop(w);
            return true;
        }
        // Non-input events, and all input while only shared work runs, reach their targets.
        if (!exclusive || !isInput(type))
            return false;
        if (allowed(exclusive, watched))
            return false;
        event->ignore();
        return true;
    }
};

// The duplicate-key check runs before anything is registered, so a throw leaves the stack, the
// filter and the cursor untouched.
BusyScope::BusyScope(QWidget* owner, const QString& what, const QString& key, Input input, QAbstractButton* stop,
                     std::function<void()> requestStop)
    : m_owner(owner), m_what(what), m_key(key), m_input(input), m_stop(stop), m_requestStop(std::move(requestStop))
{
    if (running(key))
        throw Error(u"\""_s + what + u"\" 작업이 이미 실행 중입니다."_s);
    // One installation serves all nested scopes; the destructor removes it when the last scope
    // ends.
    if (g_scopes.empty())
        qApp->installEventFilter(BusyFilter::instance());
    g_scopes.push_back(this);
    // The override cursor pushed here is popped once in the destructor, paired per exclusive
    // scope.
    if (input == Input::Exclusive) {
        // Shared work keeps the normal cursor: the other windows are usable meanwhile.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // Only windows visible now that are plain or tool windows and not dialogs get a status
        // line; windows opened later get none.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QDialog*>(w) &&
                (w->windowType() == Qt::Window || w->windowType() == Qt::Tool))
                showStatus(w);
    } else if (owner) {
        // Shared work labels only its owner's window; a null owner shows no status line.
        showStatus(owner->window());
    }
}

BusyScope::~BusyScope()
{
    // A label whose window was destroyed went with it and reads as a null QPointer, and deleting
    // null does nothing.
    for (const QPointer<QLabel>& label : std::as_const(m_labels))
        delete label.data();
    if (m_input == Input::Exclusive)
        QApplication::restoreOverrideCursor();
    // Removal by value keeps the stack right whatever order nested scopes end in.
    std::erase(g_scopes, this);
    if (g_scopes.empty())
        qApp->removeEventFilter(BusyFilter::instance());
}

bool BusyScope::running(const QString& key)
{
    for (const BusyScope* s : g_scopes)
        if (s->m_key == key)
            return true;
    return false;
}

bool BusyScope::exclusiveRunning()
{
    for (const BusyScope* s : g_scopes)
        if (s->m_input == Input::Exclusive)
            return true;
    return false;
}

// Joins three parts: the work's name, an extra sentence only for exclusive work, then either the
// stop-button hint or the close hint depending on hasStop.
QString BusyScope::statusText(const QString& what, Input input, bool hasStop)
{
    QString text = u"작업 중: "_s + what;
    if (input == Input::Exclusive)
        text += u" — 끝날 때까지 다른 입력은 받지 않습니다."_s;
    text += hasStop ? u" 멈추려면 \"중지\"를 누르세요."_s : u" 창을 닫으면 멈출지 묻습니다."_s;
    return text;
}

void BusyScope::showStatus(QWidget* window)
{
    // A child of the window, so it is destroyed with the window if that closes first.
    auto* label = new QLabel(statusText(m_what, m_input, m_stop != nullptr), window);
    label->setObjectName(u"lbeBusyStatus"_s);
    label->setStyleSheet(u"QLabel { background: #fff3b0; color: black; border-top: 1px solid #a08000; "
                         u"padding: 3px 8px; }"_s);
    // Clicks fall through to the widgets beneath, where the filter decides on them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int h = label->sizeHint().height();
    // Placed once as a full-width strip at the bottom from the window's current size; a later
    // resize does not move it. The max keeps it on screen when the window is shorter than the
    // label.
    label->setGeometry(0, std::max(0, window->height() - h), window->width(), h);
    label->show();
    label->raise();
    m_labels.append(label);
}

bool BusyScope::askStop(QWidget* closing)
{
    // The question pumps events, so a second close while it is open returns false without a second
    // box; after a Yes every later close returns true without asking.
    if (m_asking || m_stopRequested)
        return m_stopRequested;
    m_asking = true;
    const bool yes = Dialogs::question(closing,
                                       u"\""_s + m_what + u"\" 작업이 진행 중입니다.\r\n작업을 중지하시겠습니까? "
                                                         u"중지된 뒤에 창을 다시 닫으세요."_s,
                                       DialogIcon::Warning);
    m_asking = false;
    // The flag is set before the callback runs; a No leaves the scope unchanged, so the next close
    // asks again.
    if (yes) {
        m_stopRequested = true;
        if (m_requestStop)
            m_requestStop();
    }
    return yes;
}

} // namespace tarn
