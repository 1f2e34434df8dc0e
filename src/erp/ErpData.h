#pragma once

#include "erp/ErpFields.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn {

// Paths of the ERP's open API. The two list paths end with the session id's query key: the id follows.
namespace erp_path {
inline constexpr QLatin1String Zone("/OAPI/V2/Zone");
inline constexpr QLatin1String Login("/OAPI/V2/OAPILogin");
inline constexpr QLatin1String ItemList("/OAPI/V2/InventoryBasic/GetBasicProductsList?SESSION_ID=");
inline constexpr QLatin1String StockList("/OAPI/V2/InventoryBalance/GetListInventoryBalanceStatus?SESSION_ID=");
} // namespace erp_path

// True when some element of list equals s exactly.
bool ArrayContains(const QStringList& list, const QString& s);

// The item-type request value of a type list entry, taken from its first character: "A : 전체" → "" (all
// types), "2 : 반제품" → "2". Nothing for an entry that does not start with one of A, 0, 1, 2, 3, 4, 7.
std::optional<QString> erpItemTypeCode(const QString& entryText);

// Body of the item-list request, exactly {"PROD_CD":"","PROD_TYPE":"<type>"}.
QByteArray itemListRequestBody(const QString& type);

// The stock request's BASE_DATE: the day after now, as yyyyMMdd.
QString stockBaseDate(const QDateTime& now);
// Body of the stock request, exactly
// {"PROD_CD":"","WH_CD":"P001","ZERO_FLAG":"Y","BAL_FLAG":"Y","DEL_GUBUN":"N","BASE_DATE":"<stockBaseDate>"}.
QByteArray stockRequestBody(const QDateTime& now);

// The text stored for an ERP value: a string as its decoded text (Korean and escapes restored, without the
// surrounding quotes), null as "null", true/false as such, a number as its shortest JSON text ("12.5", "100"),
// an object or array as its JSON text without double quotes.
QString erpValueText(const QJsonValue& value);

// The answer's root object; throws tarn::Error when it is not a JSON object.
QJsonObject erpResponseObject(const QByteArray& response);
// parent's member name, which must be an object; throws tarn::Error naming the member otherwise (with the ERP's
// own error message when root carries one).
QJsonObject erpMemberObject(const QJsonObject& parent, const QString& name, const QJsonObject& root);

// What the ERP itself said when it refused a request: its error object's message ("[code] message"); empty
// when the answer carries no error.
QString erpMessage(const QJsonObject& root);

// Whether the ERP refused the request because it does not know the session id (the session ended on its side):
// an answer without "Data" whose error has code 100 or a message asking to log in.
bool erpSessionRefused(const QByteArray& response);

// The "Result" array inside "Data" of a list answer (item list, stock balances); throws tarn::Error when the
// answer is not JSON or lacks either member.
QJsonArray erpResultArray(const QByteArray& response);

// The 82 value texts of one item of the item list, in field order. Throws tarn::Error when the item is not an
// object or lacks a field; index (0-based) only serves the message.
QStringList erpItemValues(const QJsonValue& item, qsizetype index = -1);

// One balance of the stock list.
struct ErpStockBalance
{
    QString code;
    double qty = 0;
};

// PROD_CD and BAL_QTY of one balance, the quantity through erpQuantity. Throws tarn::Error when the entry is
// not an object or lacks one of them.
ErpStockBalance erpStockBalance(const QJsonValue& item, qsizetype index = -1);

// A quantity text in the program's number format ("." decimal point, no thousands separators); 0 for anything
// that is not a finite number, such as "1,234".
double erpQuantity(const QString& text);

} // namespace tarn
