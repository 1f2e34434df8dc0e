// Takes the screenshot of the main window's "백업/복원" menu for the documentation, run by hand under a virtual
// display (the demo database as for the other screenshots):
//   xvfb-run -a -s "-screen 0 1280x800x24" backup_screenshot SOCKET board_demo docs/screenshots/backup-menu.png
// Makes a backup of the demo database into a temporary folder, as the menu's "백업" does, then opens the menu
// with the time of that backup and saves the screen as PNG.
#include "ScreenshotKit.h"
#include "app/BackupCommands.h"
#include "app/Config.h"
#include "app/TfDBMasterMain.h"
#include "data/Backup.h"
#include "ui_TfDBMasterMain.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

using namespace tarn;
using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const auto shot = bench::startScreenshot(app, argc, argv, 4, "backup_screenshot SOCKET SCHEMA OUT.png");
    if (!shot)
        return 2;
    QTemporaryDir data;
    paths::setDataDir(data.path());
    const QString file = data.filePath(u"demo.sql.gz"_s);
    backup::writeBackup(shot->dm->settings(), file);
    BackupState state;
    state.lastTime = QDateTime::currentDateTime();
    state.lastFile = file;
    state.save();

    auto* w = new TfDBMasterMain();
    w->resize(1000, 640);
    w->show();
    w->ui()->lbeLoginMsg->setText(u"TarnDB에 로그인 되었습니다."_s);
    const QString out = QString::fromLocal8Bit(argv[3]);
    int rc = 1;
    QTimer::singleShot(500, &app, [&] {
        auto* menu = w->findChild<QMenu*>(u"mnuBackup"_s);
        w->ui()->MainMenu1->setActiveAction(menu->menuAction());
    });
    QTimer::singleShot(1500, &app, [&] {
        const QRect r = w->frameGeometry();
        rc = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(out) ? 0 : 1;
        std::printf("%s\n", qPrintable(out));
        app.quit();
    });
    app.exec();
    delete w;
    return rc;
}
