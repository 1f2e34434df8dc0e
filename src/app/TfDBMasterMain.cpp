#include "app/TfDBMasterMain.h"

#include "app/UserAdmin.h"
#include "app/BackupCommands.h"
#include "app/Config.h"
#include "app/Crypto.h"
#include "app/PasswordPrompt.h"
#include "data/Session.h"
#include "app/WorkWindows.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "data/StockMoves.h"
#include "erp/IpLookup.h"
#include "erp/ErpDownload.h"
#include "erp/ErpClient.h"
#include "erp/ErpSession.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "data/StatementCheck.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/ScreenFit.h"
#include "platform/WorkWindow.h"
#include "tools/TFm_Update.h"

#include "ui_TfDBMasterMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QMouseEvent>

namespace tarn {

namespace {
TfDBMasterMain* g_main = nullptr;
const QString kMainSetting = QStringLiteral("MainSetting.ini");
const QString kNotLoggedIn = QStringLiteral("로그인되지 않았습니다.");
} // namespace

TfDBMasterMain::TfDBMasterMain(QWidget* parent)
    : QMainWindow(parent), FDQuser(new Query(this)), m_ui(std::make_unique<Ui::TfDBMasterMain>())
{
    m_ui->setupUi(this);
    registerWorkWindows();
    FDQuser->setObjectName(QStringLiteral("FDQuser"));
    m_userModel = new QueryModel(FDQuser, this);
    m_userModel->setEditMode(QueryModel::EditMode::Cached);
    m_ui->dbgVersion->setModel(m_userModel);
    m_ui->DBNavigator1->setView(m_ui->dbgVersion, m_userModel);

    onEvent(m_ui->btnLogin, &QPushButton::clicked, this, &TfDBMasterMain::btnLoginClick);
    onEvent(m_ui->btnPWChange, &QPushButton::clicked, this, &TfDBMasterMain::btnPWChangeClick);
    onEvent(m_ui->PBAMaster1, &QAction::triggered, this, &TfDBMasterMain::PBAMaster1Click);
    onEvent(m_ui->BOM1, &QAction::triggered, this, &TfDBMasterMain::BOM1Click);
    onEvent(m_ui->SalesWork, &QAction::triggered, this, &TfDBMasterMain::SalesWorkClick);
    onEvent(m_ui->N2, &QAction::triggered, this, &TfDBMasterMain::N2Click);
    onEvent(m_ui->N3, &QAction::triggered, this, &TfDBMasterMain::N3Click);
    onEvent(m_ui->N4, &QAction::triggered, this, &TfDBMasterMain::N4Click);
    onEvent(m_ui->Button5, &QPushButton::clicked, this, &TfDBMasterMain::togglePnlUser);
    onEvent(m_ui->btnItemInsertDB, &QPushButton::clicked, this, &TfDBMasterMain::btnItemInsertDBClick);
    onEvent(m_ui->Button4, &QPushButton::clicked, this, &TfDBMasterMain::Button4Click);
    onEvent(m_ui->btnStop, &QPushButton::clicked, this, &TfDBMasterMain::btnStopClick);
    onEvent(m_ui->btnUserInsert, &QPushButton::clicked, this, &TfDBMasterMain::btnUserInsertClick);
    onEvent(m_ui->btnUserDelete, &QPushButton::clicked, this, &TfDBMasterMain::btnUserDeleteClick);
    onEvent(m_ui->btnUserOpen, &QPushButton::clicked, this, &TfDBMasterMain::btnUserOpenClick);
    onEvent(m_ui->Button1, &QPushButton::clicked, this, &TfDBMasterMain::Button1Click);
    onEvent(m_ui->Button3, &QPushButton::clicked, this, &TfDBMasterMain::Button3Click);

    // The administration panel lies over the login panel: it paints its whole area, so nothing shows through.
    m_ui->pnlUser->setAutoFillBackground(true);
    m_ui->edtPW->installEventFilter(this);
    m_ui->edtPWChange->installEventFilter(this);
    m_ui->Panel3->installEventFilter(this);
    installBackupMenu(this);
    g_main = this;
}

TfDBMasterMain* fDBMasterMain() { return g_main; }

TfDBMasterMain::~TfDBMasterMain()
{
    if (g_main == this)
        g_main = nullptr;
    // Windows still open when the program ends go with the main window (each writes its settings as on close).
    for (const QPointer<QWidget>& w : std::as_const(m_workWindows))
        delete w.data();
}

void TfDBMasterMain::setStartupUpdateWindow(TFm_Update* window) { m_startupUpdate = window; }

QList<QWidget*> TfDBMasterMain::workWindows() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : m_workWindows)
        if (w)
            out << w.data();
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Showing and layout

void TfDBMasterMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        guard(this, [this] { FormShow(); });
    }
}

void TfDBMasterMain::FormShow()
{
    UserInIOpen(paths::programFile(kMainSetting));
    FindIPAddr();
    m_ui->mmoNotice->move(m_ui->pnlLogin->x() + m_ui->pnlLogin->width(), 0);
    CenterPanel();
}

void TfDBMasterMain::Logging(const Query& query, const QString& remark) { tarn::Logging(query, remark); }

void TfDBMasterMain::FindIPAddr()
{
    const IpAddresses found = tarn::FindIPAddr(config().externalIpUrl);
    session::ExtenalIP = found.external;
    if (!found.internal.isEmpty())
        session::InternalIP = found.internal;
}

void TfDBMasterMain::CenterPanel()
{
    QWidget* client = centralWidget();
    m_ui->pnlLogin->move((client->width() - m_ui->pnlLogin->width()) / 2,
                         (client->height() - m_ui->pnlLogin->height()) / 2);
}

void TfDBMasterMain::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program. The work windows close first, as if the user had closed them,
    // so each writes its settings file; the event loop then ends even though other windows (the version
    // window, a hidden panel) still exist.
    for (QWidget* w : workWindows())
        if (w->isVisible())
            w->close();
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

void TfDBMasterMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeBottomPanels();
}

void TfDBMasterMain::placeBottomPanels()
{
    QWidget* client = centralWidget();
    if (!m_userPanelMoved)
        m_ui->pnlUser->setGeometry(0, client->height() - m_ui->pnlUser->height(), client->width(),
                                   m_ui->pnlUser->height());
    m_ui->Panel3->resize(m_ui->pnlUser->width(), m_ui->Panel3->height());
    m_ui->Panel13->move(client->width() - m_ui->Panel13->width(), 0);
}

bool TfDBMasterMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (watched == m_ui->edtPW && enter) {
            guard(this, [this] { btnLoginClick(); });
            return true;
        }
        if (watched == m_ui->edtPWChange && enter && mods == Qt::ControlModifier) {
            guard(this, [this] { togglePnlUser(); });
            return true;
        }
    }
    if (watched == m_ui->Panel3) {
        // Dragging the title strip moves the whole administration panel inside the window.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(event);
            m_dragOffset = m->globalPosition().toPoint() - m_ui->pnlUser->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->buttons() & Qt::LeftButton) {
                m_ui->pnlUser->move(m->globalPosition().toPoint() - m_dragOffset);
                m_userPanelMoved = true;
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfDBMasterMain::togglePnlUser()
{
    // The administration panel runs any statement against the shared database and lists the stored passwords:
    // only for a logged-in user who knows the administrator password, asked each time it opens.
    if (!m_ui->pnlUser->isVisible()) {
        if (!session::DBLOGIN_OK) {
            Dialogs::message(this, kNotLoggedIn);
            return;
        }
        if (!confirmAdminPassword(this))
            return;
    }
    m_ui->pnlUser->setVisible(!m_ui->pnlUser->isVisible());
    if (m_ui->pnlUser->isVisible())
        m_ui->pnlUser->raise();
}

// ---------------------------------------------------------------------------------------------------------------
// Login

bool TfDBMasterMain::UserLogin(const QString& id, const QString& pw)
{
    FDQuser->close();
    FDQuser->clear();
    FDQuser->add(QStringLiteral("Select * from user where ID =:N1 and password =:N2"));
    FDQuser->paramByName(QStringLiteral("N1")).setText(id);
    FDQuser->paramByName(QStringLiteral("N2")).setText(crypto::Encrypt(pw, config().scrambleKey));
    FDQuser->open();
    return FDQuser->recordCount() == 1;
}

void TfDBMasterMain::UserInIOpen(const QString& path)
{
    IniFile ini(path);
    m_ui->edtID->setText(ini.readString(QStringLiteral("Login"), QStringLiteral("ID")));
    // A remembered password that is not valid hex text cannot be used: the field stays empty.
    try {
        m_ui->edtPW->setText(
            crypto::Decrypt(ini.readString(QStringLiteral("Login"), QStringLiteral("PW")), config().scrambleKey));
    } catch (const Error&) {
        m_ui->edtPW->clear();
    }
}

void TfDBMasterMain::UserInIMaker(const QString& path)
{
    IniFile ini(path);
    ini.writeString(QStringLiteral("Login"), QStringLiteral("ID"), m_ui->edtID->text());
    ini.writeString(QStringLiteral("Login"), QStringLiteral("PW"),
                    crypto::Encrypt(m_ui->edtPW->text(), config().scrambleKey));
    ini.setOwnerOnly(true);
    ini.updateFile();
}

void TfDBMasterMain::btnLoginClick()
{
    // Any failure (server unreachable, ERP request failed, an over-long password) ends the login silently,
    // leaving labels, flags and fields as far as they got.
    try {
        m_ui->pgbLogin->setValue(0);
        if (!session::DBLOGIN_OK) {
            if (UserLogin(m_ui->edtID->text(), m_ui->edtPW->text())) {
                session::DBID = m_ui->edtID->text();
                session::DBPW = m_ui->edtPW->text();
                session::DBLOGIN_OK = true;
                if (m_ui->ckbIDPWSave->isChecked())
                    UserInIMaker(paths::programFile(kMainSetting));
                m_ui->edtPW->clear();
                m_ui->lbeLoginMsg->setText(QStringLiteral("TarnDB에 로그인 되었습니다."));
                PrepareHistoryIndex();
                PrepareStockLedger();
            } else {
                session::DBLOGIN_OK = false;
                m_ui->edtPW->clear();
                m_ui->lbeLoginMsg->setText(QStringLiteral("TarnDB에 로그인 되지 않았습니다."));
            }
        }
        if (session::DBLOGIN_OK && m_ui->ckbECOUNTLogin->isChecked())
            m_ui->pgbLogin->setValue(50);
        else if (session::DBLOGIN_OK)
            m_ui->pgbLogin->setValue(100);

        if (session::DBLOGIN_OK) {
            if (!m_ui->ckbECOUNTLogin->isChecked()) {
                m_ui->lbeEcountLoginMsg->setText(QStringLiteral("이카운트에 로그인 되지 않았습니다."));
            } else if (session::ECOUNTLOGIN_OK) {
                Dialogs::message(this, QStringLiteral("이미 이카운트에 로그인 되어 있습니다."));
            } else {
                EcountLogin();
                m_ui->lbeEcountLoginMsg->setText(QStringLiteral("이카운트에 로그인 되었습니다."));
                m_ui->pgbLogin->setValue(100);
            }
        }
    } catch (const std::exception& e) {
        restoreAllCursors();
        // Failures of the login stay quiet, all but one: an ERP address that sends the credentials on to another
        // host is something the user must hear about.
        if (const auto* error = dynamic_cast<const Error*>(&e); error && error->nativeCode() == kRedirectRefused)
            Dialogs::message(this, error->message());
    }
}

void TfDBMasterMain::PrepareHistoryIndex()
{
    // The record history needs every change-log row indexed by its keys; rows written before this program had
    // the index (or by an older client) are indexed once here, with the login bar showing how far it got. A
    // failure leaves the login as it is and is said once; the next login carries on where this one stopped.
    DataModule* dm = DataModule::instance();
    try {
        history::ensureTables(dm);
        if (history::pendingCount(dm) == 0)
            return;
        WaitCursor wait;
        const QString before = m_ui->lbeLoginMsg->text();
        const int value = m_ui->pgbLogin->value();
        history::fill(dm, [this](int done, int total) {
            m_ui->pgbLogin->setValue(total > 0 ? int(qint64(done) * 100 / total) : 100);
            m_ui->lbeLoginMsg->setText(QStringLiteral("변경 이력 색인을 만드는 중입니다... %1 / %2").arg(done).arg(total));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        });
        m_ui->lbeLoginMsg->setText(before);
        m_ui->pgbLogin->setValue(value);
    } catch (const std::exception& e) {
        restoreAllCursors();
        Dialogs::message(this, QStringLiteral("변경 이력 색인을 만들지 못했습니다. 이력 조회에 예전 기록이 빠질 수 있습니다.\n%1")
                                   .arg(QString::fromUtf8(e.what())));
    }
}

void TfDBMasterMain::PrepareStockLedger()
{
    // A database made before the stock ledger gets its tables here; without them every stock write would fail,
    // so a failure is said at once rather than at the first save.
    try {
        stock::ensureTables(DataModule::instance());
    } catch (const std::exception& e) {
        restoreAllCursors();
        Dialogs::message(this, QStringLiteral("재고 이력 테이블을 만들지 못했습니다. 재고를 바꾸는 저장이 실패할 수 있습니다.\n%1")
                                   .arg(QString::fromUtf8(e.what())));
    }
}

ErpSession& TfDBMasterMain::erpSession()
{
    if (!m_erp) {
        const Config& c = config();
        m_erp = std::make_unique<ErpSession>(
            ErpSettings{c.erpZoneHost, c.erpHost, c.erpComCode, c.erpUserId, c.erpApiCertKey, c.erpTimeoutMs});
    }
    return *m_erp;
}

void TfDBMasterMain::btnItemInsertDBClick()
{
    const auto label = qScopeGuard([this] { showErpSessionEnd(); });
    tarn::btnItemInsertDBClick(this, erpSession(), m_ui->cbbProType, m_ui->pgbItemInsertDB);
}

void TfDBMasterMain::Button4Click()
{
    const auto label = qScopeGuard([this] { showErpSessionEnd(); });
    const Config& c = config();
    tarn::Button4Click(this, ErpSettings{c.erpZoneHost, c.erpHost, c.erpComCode, c.erpUserId, c.erpApiCertKey, c.erpTimeoutMs},
                       m_ui->pgbItemInsertDB);
}

void TfDBMasterMain::showErpSessionEnd()
{
    // A download the ERP refused for an unknown session ends the session: the label says so.
    if (!session::ECOUNTLOGIN_OK)
        m_ui->lbeEcountLoginMsg->setText(QStringLiteral("이카운트에 로그인 되지 않았습니다."));
}

void TfDBMasterMain::btnStopClick() { tarn::btnStopClick(m_ui->pgbItemInsertDB); }

void TfDBMasterMain::EcountLogin()
{
    // A failed attempt leaves no session id behind and the flag as it was.
    session::SESSIONID.clear();
    session::SESSIONID = erpSession().EcountLogin();
    session::ECOUNTLOGIN_OK = !session::SESSIONID.isEmpty();
}

void TfDBMasterMain::btnPWChangeClick()
{
    if (m_ui->edtID->text().isEmpty() || m_ui->edtPW->text().isEmpty() || m_ui->edtPWChange->text().isEmpty()) {
        Dialogs::message(this, QStringLiteral("ID, PW, 새로운 PW를 모두 입력해야 합니다."));
        return;
    }
    if (!UserLogin(m_ui->edtID->text(), m_ui->edtPW->text())) {
        Dialogs::message(this, QStringLiteral("사용자 ID, PW정보를 찾지 못했습니다."));
        return;
    }
    Query* q = DataModule::instance()->FDQCombo;
    q->close();
    q->clear();
    q->add(QStringLiteral("Update user Set password =:P1 "));
    q->add(QStringLiteral(" Where ID =:N1"));
    q->paramByName(QStringLiteral("P1")).setText(crypto::Encrypt(m_ui->edtPWChange->text(), config().scrambleKey));
    q->paramByName(QStringLiteral("N1")).setText(m_ui->edtID->text());
    q->execSql();
    session::DBLOGIN_OK = false;
    m_ui->edtPW->clear();
    m_ui->edtPWChange->clear();
    Dialogs::message(this, QStringLiteral("다시 로그인 하세요."));
}

// ---------------------------------------------------------------------------------------------------------------
// Administration panel. Its actions are not logged. The panel opens only for a logged-in user; each action checks
// again, because the login can fall (lost connection) while the panel stays open.

namespace {
bool requireLogin(QWidget* window)
{
    if (session::DBLOGIN_OK)
        return true;
    Dialogs::message(window, kNotLoggedIn);
    return false;
}
} // namespace

void TfDBMasterMain::btnUserInsertClick()
{
    if (!requireLogin(this))
        return;
    if (!insertUser(m_ui->edtNewID->text(), m_ui->edtNewPW->text(), m_ui->edtUserRight->text(),
                    m_ui->edtUserRemark->text())) {
        Dialogs::message(this, QStringLiteral("ID가 중복 됩니다."));
        return;
    }
    refreshUserGrid();
}

void TfDBMasterMain::btnUserDeleteClick()
{
    if (!requireLogin(this))
        return;
    const QString id = m_ui->edtNewID->text();
    if (!Dialogs::question(this, QStringLiteral("[ ") + id + QStringLiteral(" ]을 삭제 하겠습니까? "),
                           DialogIcon::Warning))
        return;
    Query* q = DataModule::instance()->FDQCombo;
    q->close();
    q->clear();
    q->add(QStringLiteral("Delete from user where ID =:N1"));
    q->paramByName(QStringLiteral("N1")).setText(id);
    q->execSql();
    refreshUserGrid();
}

void TfDBMasterMain::refreshUserGrid()
{
    // With no query typed there is nothing to show again; an error box after a finished change would read as
    // if the change had failed.
    if (isReadOnlyStatement(m_ui->edtSQL->text()))
        btnUserOpenClick();
}

void TfDBMasterMain::runPanelStatement(bool returnsRows)
{
    if (!requireLogin(this))
        return;
    // A changing statement typed into SQLOpen would run before its missing result could be noticed.
    if (returnsRows && !isReadOnlyStatement(m_ui->edtSQL->text()))
        throw Error(kReadOnlyRefusal);
    FDQuser->close();
    FDQuser->clear();
    FDQuser->add(m_ui->edtSQL->text());
    if (returnsRows) {
        // The administrator's query may list users with their stored passwords, but it still only reads: the
        // server refuses a change inside a read-only transaction, whatever the text hides from the check.
        DataModule* dm = FDQuser->module() ? FDQuser->module() : DataModule::instance();
        dm->runReadOnly([this] { FDQuser->open(); });
    } else {
        FDQuser->execSql();
    }
}

void TfDBMasterMain::btnUserOpenClick() { runPanelStatement(true); }

void TfDBMasterMain::Button1Click() { runPanelStatement(false); }

void TfDBMasterMain::Button3Click()
{
    if (!requireLogin(this))
        return;
    m_ui->Memo2->appendPlainText(QStringLiteral("External IP: ") + GetMyIP(config().externalIpUrl));
    for (const NetworkAdapter& a : networkAdapters())
        if (!a.description.isEmpty() && a.firstIPv4 != QLatin1String("0.0.0.0"))
            m_ui->Memo2->appendPlainText(QStringLiteral("Internal IP: ") + a.firstIPv4);
}

// ---------------------------------------------------------------------------------------------------------------
// Menu

void TfDBMasterMain::openWorkWindow(const QString& menuEntry)
{
    if (!session::DBLOGIN_OK) {
        Dialogs::message(this, kNotLoggedIn);
        return;
    }
    const WindowMaker maker = workWindowMaker(menuEntry);
    if (!maker)
        return;
    WaitCursor wait;
    QWidget* w = maker();
    if (w) {
        m_workWindows.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
        m_workWindows.append(w);
        // Not Qt's delete-on-close: that would destroy the window under a handler of its own that is still
        // pumping events (see WorkWindow).
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto* work = qobject_cast<WorkWindow*>(w))
            work->setReleasedOnClose(true);
        // "Maximised" is a request to the window manager; without one (a bare X server, a kiosk session) the
        // window keeps its designed size, which may be larger than the screen and hide its right-hand tools.
        // This window's frame is what the window manager will put around the new one.
        fitToScreen(w, w->size(), frameGeometry().size() - size());
    }
}

void TfDBMasterMain::PBAMaster1Click() { openWorkWindow(QStringLiteral("PBAMaster1")); }
void TfDBMasterMain::BOM1Click() { openWorkWindow(QStringLiteral("BOM1")); }
void TfDBMasterMain::SalesWorkClick() { openWorkWindow(QStringLiteral("SalesWork")); }
void TfDBMasterMain::N4Click() { openWorkWindow(QStringLiteral("N4")); }

void TfDBMasterMain::N2Click()
{
    if (!session::DBLOGIN_OK) {
        Dialogs::message(this, kNotLoggedIn);
        return;
    }
    if (m_startupUpdate)
        m_startupUpdate->Timer1->stop();
    auto* w = new TFm_Update(this);
    m_workWindows.append(w);
}

void TfDBMasterMain::N3Click()
{
    if (!session::DBLOGIN_OK)
        Dialogs::message(this, kNotLoggedIn);
}

} // namespace tarn
