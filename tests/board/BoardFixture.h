// Shared set-up of the board window tests: a logged-in user, the window opened through the main menu, rows
// put straight into the tables, and the clicks a user makes in the board list.
#pragma once

#include "TestEnv.h"
#include "WindowDriving.h"
#include "data/Session.h"
#include "app/TfDBMasterMain.h"
#include "board/TfPBA.h"
#include "grid/StringGrid.h"
#include "requests/IssueRequestPage.h"
#include "requests/PurchaseRequestPage.h"
#include "ui_TfDBMasterMain.h"
#include "ui_TfPBA.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace tarn::test {

// One chip of the master; numbers left invalid are stored as NULL.
struct Chip
{
    QString code;
    QString name = "칩저항";
    QString spec = "10K";
    QString package = "0603";
    QString type = "SMD";
    QVariant price = 10.0;       // pbaVender2
    QVariant stock = 100.0;      // pbaStock2
    QString manufacturer = "YAGEO";
    QVariant moq = 1000.0;
    QString remark;
};

class BoardFixture : public LoggedInFixture
{
public:
    // Opens a new board window through the main menu, as the user does.
    TfPBA* open()
    {
        TfDBMasterMain* main = env.mainWindow();
        const int before = int(main->workWindows().size());
        main->ui()->PBAMaster1->trigger();
        QCoreApplication::processEvents();
        const QList<QWidget*> windows = main->workWindows();
        if (windows.size() != before + 1)
            return nullptr;
        return qobject_cast<TfPBA*>(windows.last());
    }

    void addChip(const Chip& c) const
    {
        env.exec("INSERT INTO PBAChip (pbaType, pbaName, pbaSpec, pbaPackage, pbaCode, pbaManufacture, pbaVender2, "
                 "pbaStock2, pbaMOQ, pbaRemark, pbaPacking, pbaActivity) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                 {c.type, c.name, c.spec, c.package, c.code, c.manufacturer, c.price, c.stock, c.moq, c.remark,
                  "REEL", "Active"});
    }
    void addBoard(const QString& code, const QString& name) const
    {
        env.exec("INSERT INTO PBAProducts (pbaType, pbaCode, pbaName) VALUES ('PBA', ?, ?)", {code, name});
    }
    void addLine(const QString& boardCode, const QString& boardName, const QString& item, const QVariant& qty,
                 const QString& reference = {}, const QString& remark = {}) const
    {
        env.exec("INSERT INTO PBABOM (bomCode, bomName, bomType, bomItemCode, bomQtn, bomReference, bomRemark) "
                 "VALUES (?,?,'SMD',?,?,?,?)",
                 {boardCode, boardName, item, qty, reference, remark});
    }
};

// The controls of the request pages, found by their names as a user's script would.
struct RequestControls
{
    explicit RequestControls(const QWidget* w)
        : astgBulChulRequest(w->findChild<StringGrid*>("astgBulChulRequest")),
          astgGuMaeRequest(w->findChild<StringGrid*>("astgGuMaeRequest")),
          cbbBulChulAsker(w->findChild<QLineEdit*>("cbbBulChulAsker")),
          cbbBulChulRequested(w->findChild<QLineEdit*>("cbbBulChulRequested")),
          cbbGuMeaAsker(w->findChild<QLineEdit*>("cbbGuMeaAsker")),
          cbbGuMeaRequested(w->findChild<QLineEdit*>("cbbGuMeaRequested")),
          cbbBulChulCompleted(w->findChild<QComboBox*>("cbbBulChulCompleted")),
          cbbGuMeaCompleted(w->findChild<QComboBox*>("cbbGuMeaCompleted")),
          dtpBulChulFrom(w->findChild<QDateEdit*>("dtpBulChulFrom")),
          dtpBulChulTo(w->findChild<QDateEdit*>("dtpBulChulTo")),
          dtpFrom(w->findChild<QDateEdit*>("dtpFrom")),
          dtpTo(w->findChild<QDateEdit*>("dtpTo")),
          lbeBulChulCheckCnt(w->findChild<QLabel*>("lbeBulChulCheckCnt"))
    {
    }
    StringGrid* astgBulChulRequest;
    StringGrid* astgGuMaeRequest;
    QLineEdit* cbbBulChulAsker;
    QLineEdit* cbbBulChulRequested;
    QLineEdit* cbbGuMeaAsker;
    QLineEdit* cbbGuMeaRequested;
    QComboBox* cbbBulChulCompleted;
    QComboBox* cbbGuMeaCompleted;
    QDateEdit* dtpBulChulFrom;
    QDateEdit* dtpBulChulTo;
    QDateEdit* dtpFrom;
    QDateEdit* dtpTo;
    QLabel* lbeBulChulCheckCnt;
};

} // namespace tarn::test
