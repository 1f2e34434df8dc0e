// Shared set-up of the sales window tests: the logged-in user and the helpers of the board tests, the window
// opened through the main menu, priced items, tiers and customer rows put straight into the tables.
#pragma once

#include "BoardFixture.h"
#include "product/ProductBomPage.h"
#include "product/SelectedProducts.h"
#include "sales/TfSales.h"
#include "ui_ProductBomPage.h"
#include "ui_TfSales.h"

#include <QLineSeries>

namespace tarn::test {

struct Item
{
    QString code;
    QString name;
    QVariant material = 0.0, labour = 0.0, cost = 0.0, standard = 0.0, minimum = 0.0, overseas = 0.0, agent = 0.0;
    QString remark;
};

class SalesFixture : public BoardFixture
{
public:
    SalesFixture()
    {
        product::CodeList.clear();
        product::NameList.clear();
    }

    // Opens a new sales window through the main menu, as the user does.
    TfSales* openSales()
    {
        TfDBMasterMain* main = env.mainWindow();
        const int before = int(main->workWindows().size());
        main->ui()->SalesWork->trigger();
        QCoreApplication::processEvents();
        const QList<QWidget*> windows = main->workWindows();
        if (windows.size() != before + 1)
            return nullptr;
        return qobject_cast<TfSales*>(windows.last());
    }

    void addItem(const Item& i) const
    {
        env.exec("INSERT INTO ItemPrice (ItemCode, ItemName, ItemJaeRyoBi, ItemInGunBi, ItemWonGa, ItemPyoJunPanGa, "
                 "ItemMinPanGa, ItemDollarPanGa, ItemDollarAgent, ItemPriceRemark) VALUES (?,?,?,?,?,?,?,?,?,?)",
                 {i.code, i.name, i.material, i.labour, i.cost, i.standard, i.minimum, i.overseas, i.agent, i.remark});
    }
    void addTier(const QString& code, const QString& name, double moq, double finalPrice, double target,
                 double dollar = 0, const QString& remark = {}) const
    {
        env.exec("INSERT INTO ItemMOQPrice (proCode, proName, MOQ, PriceWon, ImsiPriceWon, PriceDollar, Remark) "
                 "VALUES (?,?,?,?,?,?,?)",
                 {code, name, moq, finalPrice, target, dollar, remark});
    }

    // Shows only the entries matching `filter` and clicks them in order (Ctrl for all but the first).
    void select(TfSales* w, const QStringList& entries) const
    {
        QListWidget* list = w->ui()->lsbProductBOM;
        for (int i = 0; i < entries.size(); ++i)
            clickEntry(list, entryRow(list, entries[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    // Lists every item (the window starts with the "QW" filter).
    void listAll(TfSales* w) const
    {
        w->ui()->edtBOMSearch->setText(QString());
        QTest::keyClick(w->ui()->edtBOMSearch, Qt::Key_Return);
    }
};

inline QList<QPointF> seriesPoints(const TfSales* w, int index)
{
    return w->series(index)->points();
}

} // namespace tarn::test
