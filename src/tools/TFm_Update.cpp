/*
 * Compares the program's own version with the newest row of the Version table and hands over to an
 * upgrade program when the two differ. It also lets staff browse and add Version rows through a
 * posting model, and every statement that model runs goes into the change log. The constructor
 * connects the timer, buttons and navigator, then calls FormCreate, which centres and shows the
 * window and starts a 500 ms timer. The first tick checks the internet connection and runs
 * Btn_DowloadClick, which reloads the table and writes both versions to Version.ini. It then
 * either starts the upgrader and closes the main window or closes this window.
 */
#include "tools/TFm_Update.h"

#include "app/TfDBMasterMain.h"
#include "data/ChangeLog.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "grid/DBNavigator.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "ui_TFm_Update.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>

namespace tarn {

TFm_Update::TFm_Update(QWidget* owner)
    : QWidget(owner, Qt::Window), Timer1(new QTimer(this)), FDUpdate(new Query(this)),
      m_ui(std::make_unique<Ui::TFm_Update>())
{
    m_ui->setupUi(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    FDUpdate->setObjectName(QStringLiteral("FDUpdate"));
    m_model = new QueryModel(FDUpdate, this);
    // Posting mode with Version as the update table means edits in the grid are written back to
    // Version.
    m_model->setEditMode(QueryModel::EditMode::Posting);
    m_model->setUpdateTable(QStringLiteral("Version"));
    m_ui->dbgVersion->setModel(m_model);
    m_ui->DBNavigator1->setView(m_ui->dbgVersion, m_model);
    // Publishing a build changes shared data like any other window's edit: it goes into the change log.
    connect(m_model, &QueryModel::statementExecuted, this, [](Query& statement) { Logging(statement, QString()); });

    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    onEvent(m_ui->Btn_Dowload, &QPushButton::clicked, this, &TFm_Update::Btn_DowloadClick);
    onEvent(m_ui->Btn_Cancel, &QPushButton::clicked, this, &TFm_Update::Btn_CancelClick);
    connect(m_ui->DBNavigator1, &DBNavigator::clicked, this,
            [this](DBNavigator::NavigateBtn b) { guard(this, [&] { DBNavigator1Click(b); }); });
    FormCreate();
}

TFm_Update::~TFm_Update() = default;

void TFm_Update::FormCreate()
{
    // Centres on the available area of the primary screen. Without a primary screen the window
    // keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    show();
    // Lets the window paint before the timer starts, so the version check runs with the window
    // already on screen.
    QCoreApplication::processEvents();
    Timer1->start();
}

void TFm_Update::Timer1Timer()
{
    // Stopping first makes the timer act only once, even though it was started as a repeating
    // timer.
    Timer1->stop();
    try {
        if (!InternetCon()) {
            Dialogs::message(this, QStringLiteral("Internet is not connected."));
            close();
            return;
        }
        Btn_DowloadClick();
    } catch (const std::exception&) {
        restoreAllCursors();
        Dialogs::message(this, QStringLiteral("Download error."));
    }
}

bool TFm_Update::InternetCon() { return Desktop::internetConnected(); }

// Takes the text from index 3 up to the first dash. For example, "ABC1.2.3-Main" has its dash at
// 8, which gives mid(3, 5) = "1.2.3". A caption without a dash, or with its dash before index 3,
// gives an empty version.
QString TFm_Update::ownVersion(const QString& caption)
{
    const qsizetype dash = caption.indexOf(QLatin1Char('-'));
    if (dash < 3)
        return {};
    return caption.mid(3, dash - 3);
}

QString TFm_Update::upgraderPath()
{
    // The name with the extension is tried first, and the first one that exists as a file wins.
    for (const QString& name : {QStringLiteral("AutoUpgrade.exe"), QStringLiteral("AutoUpgrade")}) {
        const QString path = paths::programFile(name);
        const QFileInfo info(path);
        if (info.isFile())
            return path;
    }
    return {};
}

void TFm_Update::Btn_DowloadClick()
{
    FDUpdate->close();
    FDUpdate->clear();
    FDUpdate->add(QStringLiteral("Select * from Version"));
    FDUpdate->open();
    QHeaderView* header = m_ui->dbgVersion->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        header->resizeSection(c, c == 0 ? 50 : c <= 2 ? 150 : 200);
    // The last row returned by the query is taken as the newest version.
    FDUpdate->last();
    QString newest;
    QStringList files;
    if (FDUpdate->recordCount() > 0) {
        newest = FDUpdate->fieldByName(QStringLiteral("verVersion")).asString();
        files << FDUpdate->fieldByName(QStringLiteral("verFile1Link")).asString();
        m_ui->dbgVersion->setCurrentIndex(m_model->index(FDUpdate->recNo(), 0));
    } else {
        // An empty table still records one blank file, so Version.ini gets FileCnt 1 and an empty
        // File1.
        files << QString();
    }
    TfDBMasterMain* main = fDBMasterMain();
    // Without a main window the own version is empty.
    const QString own = ownVersion(main ? main->windowTitle() : QString());
    m_ui->lbeMsg->setText(QStringLiteral("최신 버전확인 중입니다. - ") + own);
    VersionInIMaker(own, newest, files, paths::programFile(QStringLiteral("Version.ini")));

    // Any difference, not only a higher version, offers the download. An empty table gives an
    // empty newest, so the window just closes.
    if (!newest.isEmpty() && newest != own) {
        if (!Dialogs::question(this, QStringLiteral("Do you want to download the new version?\r\n"),
                               DialogIcon::Warning))
            return;
        const QString upgrader = upgraderPath();
        if (!upgrader.isEmpty()) {
            EXEAutoUpdate(upgrader);
            return;
        }
        Dialogs::message(this, QStringLiteral("Can not find AutoUpgrade.exe"));
        close();
        return;
    }
    close();
}

// Writes [Version] Old and New, then [Files] FileCnt and File1 to FileN. For one link this gives
// FileCnt=1 and File1=that link. Nothing reaches the file before updateFile.
void TFm_Update::VersionInIMaker(const QString& own, const QString& newest, const QStringList& files,
                                 const QString& path)
{
    IniFile ini(path);
    ini.writeString(QStringLiteral("Version"), QStringLiteral("Old"), own);
    ini.writeString(QStringLiteral("Version"), QStringLiteral("New"), newest);
    ini.writeString(QStringLiteral("Files"), QStringLiteral("FileCnt"), QString::number(files.size()));
    for (int i = 0; i < files.size(); ++i)
        ini.writeString(QStringLiteral("Files"), QStringLiteral("File%1").arg(i + 1), files[i]);
    ini.updateFile();
}

qint64 TFm_Update::ExecNewProcess(const QString& program) { return Desktop::startProgram(program); }

void TFm_Update::EXEAutoUpdate(const QString& program)
{
    ExecNewProcess(program);
    // The upgrader replaces this program, so the program ends whether or not it could be started.
    if (TfDBMasterMain* main = fDBMasterMain())
        main->close();
}

void TFm_Update::Btn_CancelClick() { close(); }

// Acts only on the navigator's insert button and only when the model has at least three columns.
void TFm_Update::DBNavigator1Click(int button)
{
    if (button != DBNavigator::nbInsert || m_model->columnCount() < 3)
        return;
    const int row = m_ui->dbgVersion->currentIndex().row();
    if (m_model->isNewRow(row)) {
        QDateTime now = QDateTime::currentDateTime();
        // Drops the milliseconds, so the new row's column 2 gets the current time in whole
        // seconds.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        m_model->setNewRowValue(row, 2, now);
    }
}

} // namespace tarn
