#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace Ui {
class TfDBMasterMain;
}

namespace tarn {

class ErpSession;
class Query;
class QueryModel;
class TFm_Update;

// The main window: login panel, ERP download panel, the menu that opens the work windows, and the hidden user
// administration panel.
class TfDBMasterMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfDBMasterMain(QWidget* parent = nullptr);
    ~TfDBMasterMain() override;

    Ui::TfDBMasterMain* ui() const { return m_ui.get(); }

    // Login and passwords
    bool UserLogin(const QString& id, const QString& pw);
    // Indexes the change-log rows that have no record keys yet (once per database, with progress).
    void PrepareHistoryIndex();
    void PrepareStockLedger();
    void UserInIOpen(const QString& path);
    void UserInIMaker(const QString& path);
    void btnLoginClick();
    void btnPWChangeClick();
    // The ERP login of the login button (step 4.3): obtains and keeps an ERP session.
    void EcountLogin();

    // Menu
    void PBAMaster1Click();
    void BOM1Click();
    void SalesWorkClick();
    void N2Click();
    void N3Click();
    void N4Click();

    // The change log of every data change a window makes (see data/ChangeLog.h).
    void Logging(const Query& query, const QString& remark);
    // Finds the machine's external and internal addresses for the change log (once, at the first showing).
    void FindIPAddr();

    // The administration panel (shown by Ctrl+Enter in the new-password field, for a logged-in user)
    void btnUserInsertClick();
    void btnUserDeleteClick();
    void btnUserOpenClick();
    void Button1Click();
    void Button3Click();

    void CenterPanel();
    void FormShow();

    // The version window made at start-up ("버전" switches its check off).
    void setStartupUpdateWindow(TFm_Update* window);
    // Work windows opened from the menu and not yet let go of, in order. A closed board, product or sales window
    // or change-log viewer goes soon after its close; a version window stays until the end of the run.
    QList<QWidget*> workWindows() const;

    // The ERP request object shared by the login and the item download; made on first use from config.ini.
    ErpSession& erpSession();
    // ERP downloads into ECOUNTItem
    void btnItemInsertDBClick();
    void Button4Click();
    void btnStopClick();

    Query* FDQuser;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openWorkWindow(const QString& menuEntry);
    void togglePnlUser();
    void refreshUserGrid();
    // "SQLOpen" / "ExecSQL": the statement typed in edtSQL, on FDQuser
    void runPanelStatement(bool returnsRows);
    void placeBottomPanels();
    void showErpSessionEnd();

    std::unique_ptr<Ui::TfDBMasterMain> m_ui;
    QueryModel* m_userModel = nullptr;
    QPointer<TFm_Update> m_startupUpdate;
    QList<QPointer<QWidget>> m_workWindows;
    bool m_shown = false;
    bool m_userPanelMoved = false;
    QPoint m_dragOffset;
    std::unique_ptr<ErpSession> m_erp;
};

// The main window of the run (the most recently created one).
TfDBMasterMain* fDBMasterMain();

} // namespace tarn
