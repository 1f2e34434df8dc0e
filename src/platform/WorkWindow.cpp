#include "platform/WorkWindow.h"

#include "platform/Guard.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QShowEvent>
#include <QThread>

#include <utility>

namespace tarn {

namespace {

// Destroys closed windows when the program next waits for input in its main event loop. That moment is the
// only one where no handler can still be running on a window: a handler that pumps events (a long job, a
// fetch with progress) never makes the loop wait, and a message box or menu runs a loop of its own, one level
// deeper.
class Releaser : public QObject
{
public:
    static Releaser& instance()
    {
        static QPointer<Releaser> releaser;
        if (!releaser)
            releaser = new Releaser(QCoreApplication::instance());
        return *releaser;
    }

    void add(QWidget* window)
    {
        m_pending.append(window);
        if (!m_hook)
            if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
                m_hook = connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &Releaser::idle);
    }

    int waiting() const
    {
        int n = 0;
        for (const QPointer<QWidget>& w : m_pending)
            if (w)
                ++n;
        return n;
    }

private:
    explicit Releaser(QObject* parent) : QObject(parent) {}

    // A dialog the window opened (이력, 사용처, BOM 비교) stays usable after its window closed; the window goes
    // with the last of them.
    static bool showsADialog(const QWidget* window)
    {
        const QList<QWidget*> children = window->findChildren<QWidget*>();
        for (const QWidget* c : children)
            if (c->isWindow() && c->isVisible())
                return true;
        return false;
    }

    void idle()
    {
        if (QThread::currentThread()->loopLevel() > 1)
            return;
        QList<QPointer<QWidget>> keep;
        const QList<QPointer<QWidget>> pending = std::exchange(m_pending, {});
        for (const QPointer<QWidget>& w : pending) {
            if (!w || w->isVisible())
                continue; // gone already, or shown again: it is open, not closed
            if (showsADialog(w)) {
                keep.append(w);
                continue;
            }
            delete w.data();
        }
        m_pending += keep;
        if (m_pending.isEmpty()) {
            disconnect(m_hook);
            m_hook = {};
        }
    }

    QList<QPointer<QWidget>> m_pending;
    QMetaObject::Connection m_hook;
};

} // namespace

WorkWindow::WorkWindow(QWidget* owner) : QWidget(owner, Qt::Window) {}

WorkWindow::~WorkWindow() = default;

int WorkWindow::waitingForRelease() { return Releaser::instance().waiting(); }

void WorkWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        m_closed = false;
        guard(this, [this] { FormShow(); });
    }
}

void WorkWindow::closeEvent(QCloseEvent* event)
{
    guard(this, [this] { FormClose(); });
    event->accept();
    if (!m_closed) {
        m_closed = true;
        if (m_releasedOnClose)
            Releaser::instance().add(this);
    }
}

void WorkWindow::closeAtExit() noexcept
{
    if (!isVisible())
        return;
    try {
        FormClose();
    } catch (...) {
    }
}

} // namespace tarn
