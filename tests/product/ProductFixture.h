// Shared set-up of the product window tests: a logged-in user, the window opened through the main menu, ERP
// items, products and BOM lines put straight into the tables.
#pragma once

#include "TestEnv.h"
#include "WindowDriving.h"
#include "app/TfDBMasterMain.h"
#include "grid/StringGrid.h"
#include "product/ProductBomPage.h"
#include "product/TfProducts.h"
#include "ui_ProductBomPage.h"
#include "ui_TfDBMasterMain.h"
#include "ui_TfProducts.h"

namespace tarn::test {

// One item of the ERP copy; prices are texts there, the stock a number (NULL when left invalid).
struct Item
{
    QString code;
    QString name = "볼트";
    QString size = "M3x10";
    QString supplier = "대한상사";   // CONT2
    QString unit = "EA";
    QString type = "원재료";
    QVariant inPrice = "100";
    QVariant stock = 50.0;
    QString location = "A-1";
    QString remark;
    QVariant outPrice = QVariant();
};

class ProductFixture : public LoggedInFixture
{
public:
    // Opens a new product window through the main menu, as the user does.
    TfProducts* open()
    {
        TfDBMasterMain* main = env.mainWindow();
        const int before = int(main->workWindows().size());
        main->ui()->BOM1->trigger();
        QCoreApplication::processEvents();
        const QList<QWidget*> windows = main->workWindows();
        if (windows.size() != before + 1)
            return nullptr;
        return qobject_cast<TfProducts*>(windows.last());
    }

    void addItem(const Item& i) const
    {
        env.exec("INSERT INTO ECOUNTItem (PROD_CD, PROD_DES, SIZE_DES, CONT2, UNIT, PROD_TYPE, IN_PRICE, BAL_QTY, "
                 "CHANGGO, REMARKS, OUT_PRICE) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                 {i.code, i.name, i.size, i.supplier, i.unit, i.type, i.inPrice, i.stock, i.location, i.remark,
                  i.outPrice});
    }
    void addProduct(const QString& code, const QString& name, double semi = 0, double stock = 0,
                    double material = 0) const
    {
        env.exec("INSERT INTO Products (proType, proCode, proName, proSpec, proBOMflg, proBanStock, proStock, "
                 "proChangGo, proJaeRyoBi, proInGunBi, proOutPrice, proReMark) VALUES ('완제품',?,?,'SPEC',1,?,?,'B-2',?,"
                 "0,0,'')",
                 {code, name, semi, stock, material});
    }
    void addLine(const QString& code, const QString& name, const QString& item, const QVariant& qty,
                 const QString& remark = {}) const
    {
        env.exec("INSERT INTO ProductBOM (bomCode, bomName, bomType, bomItemCode, bomQtn, bomRemark) "
                 "VALUES (?,?,'부품',?,?,?)",
                 {code, name, item, qty, remark});
    }
    int bomLines(const QString& code, const QString& name) const
    {
        return env.scalar("SELECT COUNT(*) FROM ProductBOM WHERE bomCode = ? AND bomName = ?", {code, name}).toInt();
    }
};

inline Ui::ProductBomPage* bomUi(TfProducts* w) { return w->bomPage()->ui(); }

// Selects list entries by their texts, the first with a plain click and the others with Ctrl, in that order.
inline void selectEntries(QListWidget* list, const QStringList& entries)
{
    for (int i = 0; i < entries.size(); ++i)
        clickEntry(list, entryRow(list, entries.at(i)), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
}

} // namespace tarn::test
