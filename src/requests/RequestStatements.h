#pragma once

#include <QString>
#include <QStringList>

#include "requests/RequestPage.h"

// The statements of the issue-request and purchase-request pages, word for word, for both windows. Only the
// table names and the present filter conditions change a statement's text; every value is bound.
namespace tarn::requests {

struct RequestStatements
{
    QString table;         // ChipBulChul, ItemBulChul, ChipRequest, ItemRequest
    QString select;        // the list, up to the where part
    QString selectOne;     // N1 the key
    QString insert;
    QString update;        // N1 the key
    QString remove;        // N1 the key
    QString askColumn;     // the requester and stores/buyer columns the filters compare
    QString personColumn;
    QString completeColumn;
    QString dateColumn;
    QString dueDateColumn; // the purchase list's second order
};

RequestStatements issueStatements(Host host);
RequestStatements purchaseStatements(Host host);

// The filters of a request list as its toolbar holds them.
struct RequestFilter
{
    QString asker;
    QString askerHint;        // the edit's hint text: a filter equal to it imposes nothing
    QString person;
    QString personHint;
    QString completed;        // "완료", "미완료", "전체" or anything typed
};

// " Where" + the present conditions + the date range, as the lists build it: P1 requester, P2 stores person or
// buyer, N1 completion (bound only for "완료"/"미완료"), P3 and P4 the date range (always present).
QString requestWhere(const RequestStatements& s, const RequestFilter& f);
// Binds what requestWhere put into the statement.
void bindRequestFilter(Query& q, const RequestFilter& f, const QDateTime& from, const QDateTime& to);

} // namespace tarn::requests
