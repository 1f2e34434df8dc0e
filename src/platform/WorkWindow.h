#pragma once

#include <QWidget>

namespace tarn {

// The life cycle the board, product and sales windows and the change-log viewer share: the window reads its
// settings when the program shows it (FormShow), writes them when it is closed (FormClose), and then lets go of
// everything it holds. Staff keep the program open all day and open these windows many times; a closed window
// kept until the end of the run would keep its grids and pages too.
//
// A closed window is destroyed once the program is back in its main event loop with nothing of the window still
// on the screen: not inside a handler that is still running (a long job pumps events between records, and its
// window may be closed meanwhile), not inside a message box, and not while a dialog it opened (이력, 사용처, BOM
// 비교) is still open. Closing a window whose long work is running is refused first by that work (BusyScope asks
// whether to stop it), so such a window is neither closed nor destroyed under its work.
class WorkWindow : public QWidget
{
    Q_OBJECT

public:
    explicit WorkWindow(QWidget* owner = nullptr);
    ~WorkWindow() override;

    // The program shows the window (not a restore from the task bar): read the settings file, load the lists.
    virtual void FormShow() {}
    // The window is closed: write the settings file.
    virtual void FormClose() {}

    // Whether a close destroys the window (as below). The main menu's windows are; a window made elsewhere (a
    // test's, a bench's) is only hidden, as a plain widget is.
    void setReleasedOnClose(bool on) { m_releasedOnClose = on; }
    bool releasedOnClose() const { return m_releasedOnClose; }
    // Whether the window was closed (and, when released on close, only waits to be destroyed).
    bool isClosed() const { return m_closed; }

    // How many closed windows still wait to be destroyed (for tests and the memory bench).
    static int waitingForRelease();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // For the destructors of the windows: a window still open when the program ends writes its settings as if it
    // had been closed. (The base class cannot do it: by its destructor the window's own parts are gone.)
    void closeAtExit() noexcept;

private:
    bool m_releasedOnClose = false;
    bool m_closed = false;
};

} // namespace tarn
