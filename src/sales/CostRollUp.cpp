/*
 * Writes a product's material and labour sums into its stored record, but only when exactly one
 * product is selected. Otherwise the refusal message is shown and the call returns false.
 */
#include "sales/CostRollUp.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "sales/SalesStatements.h"

using namespace Qt::StringLiterals;

namespace tarn {

QString costRollUpNeedsOneProduct()
{
    return u"재료비,인건비는 제품을 하나만 선택했을 때 적용할 수 있습니다.\r\n여러 제품의 합계를 한 제품에 넣지 않도록 "
           u"제품 하나만 선택하세요."_s;
}

bool applyCostRollUp(QWidget* window, int selectedProducts, const QString& productCode, const QString& materialText,
                     const QString& labourText)
{
    if (selectedProducts != 1) {
        Dialogs::message(window, costRollUpNeedsOneProduct());
        return false;
    }
    Query q(nullptr, DataModule::instance());
    q.add(sales::kRollUpSelect);
    q.paramByName(u"proCode"_s).setText(productCode);
    q.open();
    // The update runs only if the product code is found. A code with no record writes nothing, yet
    // the call still returns true.
    if (q.recordCount() >= 1) {
        q.close();
        q.clear();
        q.add(sales::kRollUpUpdate);
        q.paramByName(u"proJaeRyoBi"_s).setValue(cellToFloat(materialText));
        q.paramByName(u"proInGunBi"_s).setValue(cellToFloat(labourText));
        q.paramByName(u"proCode"_s).setText(productCode);
        q.execSql();
        Logging(q, QString());
    }
    return true;
}

} // namespace tarn
