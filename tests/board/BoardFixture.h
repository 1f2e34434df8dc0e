// Shared set-up of the board window tests: a logged-in user, the window opened through the main menu, rows
// put straight into the tables, and the clicks a user makes in the board list.
#pragma once

#include "TestEnv.h"
#include "app/Session.h"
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

inline const QString kUser = "kim";
inline const QString kPassword = "Pw-1234!";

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

class BoardFixture
{
public:
    BoardFixture()
    {
        env.addUser(kUser, kPassword);
        env.login(kUser, kPassword);
        session::ExtenalIP = "198.51.100.7";
        session::InternalIP = "10.0.0.7";
    }

    TestEnv env;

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

    int logCount() const { return env.scalar("SELECT COUNT(*) FROM Logging").toInt(); }
    // The change-log rows written after row `after`, oldest first: statement text and value text.
    QList<QPair<QString, QString>> logsAfter(int after) const
    {
        QList<QPair<QString, QString>> out;
        for (const QVariantList& r : env.rows("SELECT logQuery, logValue, logUserID, logExtIPadd, logIntIPadd "
                                              "FROM Logging WHERE logNo > ? ORDER BY logNo",
                                              {after}))
            out.append({r[0].toString(), r[1].toString()});
        return out;
    }
    int lastLogNo() const { return env.scalar("SELECT COALESCE(MAX(logNo), 0) FROM Logging").toInt(); }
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

inline QStringList listTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A click on a list entry; with Ctrl it adds the entry to the selection.
inline void clickEntry(QListWidget* list, int row, Qt::KeyboardModifiers mods = {})
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(item).center());
}

inline int entryRow(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

inline QStringList rowTexts(const StringGrid* grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->colCount(); ++c)
        out << grid->cells(c, row);
    return out;
}

// The data row whose column `col` holds `text`; -1 when none.
inline int findRow(const StringGrid* grid, int col, const QString& text)
{
    for (int r = 1; r < grid->rowCount(); ++r)
        if (grid->cells(col, r) == text)
            return r;
    return -1;
}

// A click on the check box of a cell, as the user ticks it.
inline void clickCheckBox(StringGrid* grid, int col, int row)
{
    const QModelIndex index = grid->model()->index(row - 1, col);
    grid->scrollTo(index);
    QStyleOptionViewItem opt;
    opt.initFrom(grid);
    opt.rect = grid->visualRect(index);
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}

// The open cell editor of a grid (closed ones wait hidden for their deletion).
inline QLineEdit* openEditor(const QAbstractItemView* view)
{
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types into a grid cell through its editor and presses Enter, as the user does.
inline void typeIntoCell(StringGrid* grid, int col, int row, const QString& text)
{
    grid->setFocus();
    grid->setCurrentCell(col, row);
    grid->edit(grid->currentIndex());
    if (QLineEdit* line = openEditor(grid)) {
        line->selectAll();
        line->insert(text);   // typed keys beyond ASCII cannot be simulated one by one
        QTest::keyClick(line, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
}

} // namespace tarn::test
