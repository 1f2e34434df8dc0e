/*
 * Builds the statement sets of the issue-request and purchase-request lists for either window, and
 * the filtered where part those lists append to their select. Each builder picks a table pair by
 * host: the chip master PBAChip or the ERP items ECOUNTItem, joined to the request table. It then
 * derives the single-record select, the delete and the qualified filter columns from the chosen
 * table name, so they always name the same table as the list. requestWhere and bindRequestFilter
 * must be given the same filter. The first decides which placeholders the text holds, and the
 * second binds exactly those, always including the P3/P4 date range.
 */
#include "requests/RequestStatements.h"

#include "data/Query.h"
#include "platform/Error.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace tarn::requests {

// Board pages request chips against PBAChip, and any other host gets the ERP item table. The board
// insert and update carry a thirteenth parameter for the issued quantity (bulBulChulQtn), while
// the product statements stop at P12.
RequestStatements issueStatements(Host host)
{
    RequestStatements s;
    if (host == Host::Board) {
        s.table = u"ChipBulChul"_s;
        s.select =
            u"SELECT ChipBulChul.bulNo AS NO, PBAChip.pbaType AS `Type`, PBAChip.pbaName AS `종류`, PBAChip.pbaSpec "
            u"AS `규격`, PBAChip.pbaPackage AS `package`,PBAChip.pbaCode AS `Part Number`,PBAChip.pbaManufacture AS "
            u"`제조사`, ChipBulChul.bulQtn AS  `요청수량`,ChipBulChul.bulBulChulQtn AS  `불출수량`,ChipBulChul.bulDate "
            u"AS `요청일`, ChipBulChul.bulDueDate AS `요청기한`, ChipBulChul.bulDoneDate AS `불출완료일`, "
            u"ChipBulChul.bulAskPerson AS `신청인`, ChipBulChul.bulReqPerson AS `불출담당` , ChipBulChul.bulComplete "
            u"AS `불출완료`, ChipBulChul.bulReturnQtn AS `반납수량`, ChipBulChul.bulReturnDate AS `반납완료일`,  "
            u"ChipBulChul.bulRemark AS `비고` From PBAChip INNER JOIN ChipBulChul ON ChipBulChul.bulCode = "
            u"PBAChip.pbaCode "_s;
        // The P1…P13 order follows the insert's column list, and the update below binds the same
        // names to the same columns. One set of bindings therefore serves both statements, with N1
        // added only for an update.
        s.insert = u"insert into ChipBulChul (bulCode,bulName,bulQtn,bulDate,bulDueDate,bulDoneDate,bulAskPerson,"
                   u"bulReqPerson,bulComplete,bulReturnQtn,bulReturnDate,bulRemark,bulBulChulQtn) "
                   u"values(:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9,:P10,:P11,:P12,:P13)"_s;
        s.update = u"Update ChipBulChul Set bulCode =:P1,bulName=:P2,bulQtn=:P3,bulDate=:P4,bulDueDate=:P5,"
                   u"bulDoneDate=:P6,bulAskPerson=:P7,bulReqPerson=:P8,bulComplete=:P9,bulReturnQtn=:P10, "
                   u"bulReturnDate =:P11, bulRemark =:P12,bulBulChulQtn =:P13"_s
                   + u" Where bulNo = :N1 "_s;
    } else {
        s.table = u"ItemBulChul"_s;
        s.select =
            u"SELECT ItemBulChul.bulNo AS NO,ECOUNTItem.PROD_CD AS `Code`, ECOUNTItem.PROD_DES AS `품목명`, "
            u"ECOUNTItem.SIZE_DES AS `규격`, ECOUNTItem.CONT2 AS `거래처`, ECOUNTItem.UNIT AS `단위`, "
            u"ItemBulChul.bulQtn AS  `불출수량`,ItemBulChul.bulDate AS `요청일`, ItemBulChul.bulDueDate AS "
            u"`요청기한`, ItemBulChul.bulDoneDate AS `불출완료일`, ItemBulChul.bulAskPerson AS `신청인`, "
            u"ItemBulChul.bulReqPerson AS `불출담당` , ItemBulChul.bulComplete AS `불출완료`, "
            u"ItemBulChul.bulReturnQtn AS `반납수량`, ItemBulChul.bulReturnDate AS `반납완료일`,  "
            u"ItemBulChul.bulRemark AS `비고` From ECOUNTItem INNER JOIN ItemBulChul ON ItemBulChul.bulCode = "
            u"ECOUNTItem.PROD_CD "_s;
        s.insert = u"insert into ItemBulChul (bulCode,bulName,bulQtn,bulDate,bulDueDate,bulDoneDate,bulAskPerson,"
                   u"bulReqPerson,bulComplete,bulReturnQtn,bulReturnDate,bulRemark) "
                   u"values(:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9,:P10,:P11,:P12)"_s;
        s.update = u"Update ItemBulChul Set bulCode =:P1,bulName=:P2,bulQtn=:P3,bulDate=:P4,bulDueDate=:P5,"
                   u"bulDoneDate=:P6,bulAskPerson=:P7,bulReqPerson=:P8,bulComplete=:P9,bulReturnQtn=:P10, "
                   u"bulReturnDate =:P11, bulRemark =:P12"_s
                   + u" Where bulNo = :N1 "_s;
    }
    // Derived from the table chosen above, so the single-record select, the delete and the filter
    // columns never disagree with the list. The issue builder leaves dueDateColumn empty.
    s.selectOne = u"SELECT * from "_s + s.table + u" where bulNo =:N1"_s;
    s.remove = u"Delete From "_s + s.table + u" where bulNo = :N1"_s;
    s.askColumn = s.table + u".bulAskPerson"_s;
    s.personColumn = s.table + u".bulReqPerson"_s;
    s.completeColumn = s.table + u".bulComplete"_s;
    s.dateColumn = s.table + u".bulDate"_s;
    return s;
}

// The branch tests Product here, the reverse of issueStatements. The product window's purchases go
// to ItemRequest with a second remark (P11), and any other host goes to ChipRequest with ten
// parameters.
RequestStatements purchaseStatements(Host host)
{
    RequestStatements s;
    if (host == Host::Product) {
        s.table = u"ItemRequest"_s;
        s.select =
            u"SELECT ItemRequest.buyNo AS NO,ECOUNTItem.PROD_CD AS `Code`, ECOUNTItem.PROD_DES AS `품목명`, "
            u"ECOUNTItem.SIZE_DES AS `규격`, ECOUNTItem.CONT2 AS `거래처`, ECOUNTItem.UNIT AS `단위`, "
            u"ECOUNTItem.IN_PRICE AS  `입고가`,ItemRequest.buyQtn AS `발주수량`, ItemRequest.buyDate AS `요청일`, "
            u"ItemRequest.buyDueDate AS `입고요청일`, ItemRequest.buyDoneDate AS `입고완료일`, "
            u"ItemRequest.buyAskPerson AS `신청인`, ItemRequest.buyGuMeaPerson AS `구매담당자` , "
            u"ItemRequest.buyComplete AS `발주완료`, ItemRequest.buyRemark AS `비고`, ItemRequest.buyRemark2 AS "
            u"`비고2`, ECOUNTItem.BAL_QTY AS `재고` From ECOUNTItem INNER JOIN ItemRequest ON ItemRequest.buyCode "
            u"= ECOUNTItem.PROD_CD "_s;
        s.insert = u"insert into ItemRequest (buyCode,buyName,buyQtn,buyDate,buyDueDate,buyDoneDate,buyAskPerson,"
                   u"buyGuMeaPerson,buyComplete,buyRemark,buyRemark2) "
                   u"values(:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9,:P10,:P11)"_s;
        s.update = u"Update ItemRequest Set buyCode =:P1,buyName=:P2,buyQtn=:P3,buyDate=:P4,buyDueDate=:P5,"
                   u"buyDoneDate=:P6,buyAskPerson=:P7,buyGuMeaPerson=:P8,buyComplete=:P9,buyRemark=:P10,"
                   u"buyRemark2=:P11"_s
                   + u" Where buyNo = :N1 "_s;
    } else {
        s.table = u"ChipRequest"_s;
        s.select =
            u"SELECT ChipRequest.buyNo AS NO,PBAChip.pbaCode AS `Part Number`, PBAChip.pbaName AS `종류`, "
            u"PBAChip.pbaSpec AS `규격`, PBAChip.pbaManufacture AS `제조사`, PBAChip.pbaPacking AS `단위`, "
            u"PBAChip.pbaVender2 AS  `단가`,ChipRequest.buyQtn AS `발주수량`, ChipRequest.buyDate AS `요청일`, "
            u"ChipRequest.buyDueDate AS `입고요청일`, ChipRequest.buyDoneDate AS `입고완료일`, "
            u"ChipRequest.buyAskPerson AS `신청인`, ChipRequest.buyGuMeaPerson AS `구매담당자` , "
            u"ChipRequest.buyComplete AS `발주완료`, ChipRequest.buyRemark AS `비고` From PBAChip INNER JOIN "
            u"ChipRequest ON ChipRequest.buyCode = PBAChip.pbaCode "_s;
        s.insert = u"insert into ChipRequest (buyCode,buyName,buyQtn,buyDate,buyDueDate,buyDoneDate,buyAskPerson,"
                   u"buyGuMeaPerson,buyComplete,buyRemark) values(:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9,:P10)"_s;
        s.update = u"Update ChipRequest Set buyCode =:P1,buyName=:P2,buyQtn=:P3,buyDate=:P4,buyDueDate=:P5,"
                   u"buyDoneDate=:P6,buyAskPerson=:P7,buyGuMeaPerson=:P8,buyComplete=:P9,buyRemark=:P10"_s
                   + u" Where buyNo = :N1 "_s;
    }
    s.selectOne = u"SELECT * from "_s + s.table + u" where buyNo =:N1"_s;
    s.remove = u"Delete From "_s + s.table + u" where buyNo = :N1"_s;
    s.askColumn = s.table + u".buyAskPerson"_s;
    s.personColumn = s.table + u".buyGuMeaPerson"_s;
    s.completeColumn = s.table + u".buyComplete"_s;
    s.dateColumn = s.table + u".buyDate"_s;
    s.dueDateColumn = s.table + u".buyDueDate"_s;
    return s;
}

namespace {

// A filter applies only when its text is non-empty and differs from the edit's hint, so a box
// still showing its hint filters nothing.
bool filters(const QString& text, const QString& hint)
{
    return !text.isEmpty() && text != hint;
}

} // namespace

// Conditions are collected first and joined with AND, then the date range is appended with or
// without a leading AND. Example: asker set, person empty and completed "완료" on ChipBulChul give "
// Where (ChipBulChul.bulAskPerson =:P1)  AND  (ChipBulChul.bulComplete =:N1)  AND
// (ChipBulChul.bulDate BETWEEN :P3 AND :P4) ".
QString requestWhere(const RequestStatements& s, const RequestFilter& f)
{
    QStringList conditions;
    if (filters(f.asker, f.askerHint))
        conditions << u" ("_s + s.askColumn + u" =:P1) "_s;
    if (filters(f.person, f.personHint))
        conditions << u" ("_s + s.personColumn + u" =:P2) "_s;
    // Any value other than "전체" adds the N1 condition, a typed word included. bindRequestFilter
    // throws for such a word, so the statement is not run with N1 unbound.
    if (f.completed != u"전체"_s)
        conditions << u" ("_s + s.completeColumn + u" =:N1) "_s;
    QString where = u" Where"_s + conditions.join(u" AND "_s);
    const QString range = u" ("_s + s.dateColumn + u" BETWEEN :P3 AND :P4) "_s;
    // With no conditions the join yields an empty string and the text is still the bare " Where",
    // so the range must follow without AND.
    if (where == u" Where"_s)
        where += range;
    else
        where += u" AND"_s + range;
    return where;
}

// Each bind repeats the test that put its placeholder into requestWhere's text, so the same filter
// must be passed to both; then every placeholder present gets a value and none absent is bound.
void bindRequestFilter(Query& q, const RequestFilter& f, const QDateTime& from, const QDateTime& to)
{
    if (filters(f.asker, f.askerHint))
        q.paramByName(u"P1"_s).setText(f.asker);
    if (filters(f.person, f.personHint))
        q.paramByName(u"P2"_s).setText(f.person);
    if (f.completed == u"완료"_s)
        q.paramByName(u"N1"_s).setValue(true);
    else if (f.completed == u"미완료"_s)
        q.paramByName(u"N1"_s).setValue(false);
    else if (f.completed != u"전체"_s)
        // A typed word would leave the condition without a value; say so instead of running it.
        throw Error(u"완료 여부는 \"완료\", \"미완료\", \"전체\" 중에서 고르세요: \""_s + f.completed + u"\""_s);
    // The start is bound unchanged, time of day included, while the end is widened to the last
    // second of its day. A "to" at 10:00 on some day becomes 23:59:59 of that day.
    q.paramByName(u"P3"_s).setValue(from);
    // The last day is taken whole: requests stamped with a time of day on it are in the range.
    q.paramByName(u"P4"_s).setValue(QDateTime(to.date(), QTime(23, 59, 59)));
}

} // namespace tarn::requests
