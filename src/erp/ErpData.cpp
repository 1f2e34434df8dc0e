/*
 * Builds the ERP request bodies and turns ERP answers into program values. Request bodies are
 * fixed JSON text with only the variable values quoted through jsonQuoted. An answer is parsed by
 * erpResponseObject, then erpMemberObject and erpResultArray descend to Data.Result, whose entries
 * erpItemValues and erpStockBalance turn into texts and quantities through erpValueText and
 * erpQuantity. Each failure throws tarn::Error naming the member or entry, with the ERP's own
 * message from erpMessage added where one is available; erpSessionRefused reads the answer without
 * throwing.
 */
#include "erp/ErpData.h"

#include "platform/Error.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

// A text as a JSON string literal, quotes included.
QByteArray jsonQuoted(const QString& text)
{
    // QJsonDocument serialises only arrays and objects, so the text goes into a one-element array:
    // a"b gives ["a\"b"], and dropping the first and last byte leaves "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QString erpMessage(const QJsonObject& root)
{
    const QJsonValue error = root.value(u"Error"_s);
    if (error.isObject()) {
        const QJsonObject e = error.toObject();
        QString message = e.value(u"Message"_s).toString();
        const QString code = erpValueText(e.value(u"Code"_s));
        // Code 100 with Message "x" gives "[100] x"; a missing or empty code leaves the message as
        // it is, and trimmed() turns an empty message after a code into "[100]".
        if (!code.isEmpty() && e.contains(u"Code"_s))
            message = u"[%1] %2"_s.arg(code, message);
        return message.trimmed();
    }
    if (error.isString())
        return error.toString();
    return {};
}

namespace {

// "ERP 품목 3번째 (PROD_CD A-1)": which entry of a list a message is about.
QString entryName(const QString& noun, const QJsonValue& entry, qsizetype index)
{
    QString name = noun;
    // index is 0-based but shown 1-based (0 → "1번째"); a negative index leaves the position out.
    if (index >= 0)
        name += u" %1번째"_s.arg(index + 1);
    if (entry.isObject()) {
        const QJsonValue code = entry.toObject().value(u"PROD_CD"_s);
        // A present but null PROD_CD is still named, as "null".
        if (!code.isUndefined())
            name += u" (PROD_CD %1)"_s.arg(erpValueText(code));
    }
    return name;
}

} // namespace

bool ArrayContains(const QStringList& list, const QString& s)
{
    for (const QString& e : list)
        if (e == s)
            return true;
    return false;
}

std::optional<QString> erpItemTypeCode(const QString& entryText)
{
    static const QStringList types = {u"A"_s, u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"7"_s};
    const QString first = entryText.left(1);
    // An empty entry has an empty first character, which is not in the list, so it yields nothing.
    if (!ArrayContains(types, first))
        return std::nullopt;
    // "A" maps to the empty type, which the item-list request takes as all types.
    return first == u"A"_s ? QString() : first;
}

QByteArray itemListRequestBody(const QString& type)
{
    return "{\"PROD_CD\":\"\",\"PROD_TYPE\":" + jsonQuoted(type) + '}';
}

QString stockBaseDate(const QDateTime& now)
{
    // The date is taken in now's own time spec, so the day after depends on the QDateTime passed.
    return now.date().addDays(1).toString(u"yyyyMMdd"_s);
}

QByteArray stockRequestBody(const QDateTime& now)
{
    return "{\"PROD_CD\":\"\",\"WH_CD\":\"P001\",\"ZERO_FLAG\":\"Y\",\"BAL_FLAG\":\"Y\",\"DEL_GUBUN\":\"N\","
           "\"BASE_DATE\":"
           + jsonQuoted(stockBaseDate(now)) + '}';
}

QString erpValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        // The same one-element array trick as jsonQuoted: 12.5 becomes [12.5], then 12.5.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }
    case QJsonValue::Array:
        // Every double quote is removed: ["a",1] becomes [a,1].
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)).remove(u'"');
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)).remove(u'"');
    }
    return {};
}

QJsonObject erpResponseObject(const QByteArray& response)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(response, &err);
    if (err.error != QJsonParseError::NoError)
        throw Error(u"ERP 응답을 읽을 수 없습니다(JSON 오류: %1, %2번째 바이트)."_s.arg(err.errorString()).arg(err.offset));
    if (!doc.isObject())
        throw Error(u"ERP 응답이 JSON 객체가 아닙니다."_s);
    return doc.object();
}

QJsonObject erpMemberObject(const QJsonObject& parent, const QString& name, const QJsonObject& root)
{
    const QJsonValue v = parent.value(name);
    if (v.isObject())
        return v.toObject();
    // Absent and null both count as missing; any other non-object type is reported as not an
    // object.
    QString message = v.isUndefined() || v.isNull() ? u"ERP 응답에 \"%1\" 항목이 없습니다."_s.arg(name)
                                                    : u"ERP 응답의 \"%1\" 항목이 객체가 아닙니다."_s.arg(name);
    if (const QString said = erpMessage(root); !said.isEmpty())
        message += u" ERP 메시지: "_s + said;
    throw Error(message);
}

bool erpSessionRefused(const QByteArray& response)
{
    // An answer that does not parse gives an empty object, so this returns false instead of
    // throwing; any answer with a Data object is never a refusal.
    const QJsonObject root = QJsonDocument::fromJson(response).object();
    const QJsonValue error = root.value(u"Error"_s);
    if (root.value(u"Data"_s).isObject() || !error.isObject())
        return false;
    const QJsonObject e = error.toObject();
    const QString message = e.value(u"Message"_s).toString();
    // The code is compared as text, so both the number 100 and the string "100" match.
    return erpValueText(e.value(u"Code"_s)) == u"100"_s || message.contains(u"login"_s, Qt::CaseInsensitive)
           || message.contains(u"로그인"_s);
}

QJsonArray erpResultArray(const QByteArray& response)
{
    const QJsonObject root = erpResponseObject(response);
    const QJsonObject data = erpMemberObject(root, u"Data"_s, root);
    const QJsonValue result = data.value(u"Result"_s);
    if (result.isArray())
        return result.toArray();
    throw Error(result.isUndefined() || result.isNull() ? u"ERP 응답에 \"Result\" 항목이 없습니다."_s
                                                        : u"ERP 응답의 \"Result\" 항목이 목록이 아닙니다."_s);
}

QStringList erpItemValues(const QJsonValue& item, qsizetype index)
{
    if (!item.isObject())
        throw Error(entryName(u"ERP 품목"_s, item, index) + u"이(가) 객체가 아닙니다."_s);
    const QJsonObject o = item.toObject();
    QStringList values;
    values.reserve(ecountItemFields().size());
    for (const QString& field : ecountItemFields()) {
        const QJsonValue v = o.value(field);
        // Only an absent field throws; a null field is stored as "null".
        if (v.isUndefined())
            throw Error(entryName(u"ERP 품목"_s, item, index) + u"에 \"%1\" 항목이 없습니다."_s.arg(field));
        values << erpValueText(v);
    }
    return values;
}

ErpStockBalance erpStockBalance(const QJsonValue& item, qsizetype index)
{
    if (!item.isObject())
        throw Error(entryName(u"ERP 재고"_s, item, index) + u"이(가) 객체가 아닙니다."_s);
    const QJsonObject o = item.toObject();
    // contains() accepts null members, so a null BAL_QTY becomes the text "null" and then quantity
    // 0.
    for (const QString& field : {u"PROD_CD"_s, u"BAL_QTY"_s})
        if (!o.contains(field))
            throw Error(entryName(u"ERP 재고"_s, item, index) + u"에 \"%1\" 항목이 없습니다."_s.arg(field));
    return ErpStockBalance{erpValueText(o.value(u"PROD_CD"_s)), erpQuantity(erpValueText(o.value(u"BAL_QTY"_s)))};
}

double erpQuantity(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace tarn
