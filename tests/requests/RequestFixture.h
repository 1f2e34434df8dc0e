// Shared set-up of the request page tests: the board fixture with a few chips, stored requests put straight into
// the tables, and the page controls found by their names.
#pragma once

#include "../board/BoardFixture.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPlainTextEdit>

namespace tarn::test {

struct IssueRow
{
    QString code;
    QVariant quantity = 10.0;
    QVariant date;              // QDate or text; default today
    QString asker = "김철수";
    QString person = "박창고";
    bool complete = false;
    QVariant issued;
    QVariant dueDate;
    QString remark;
};

inline void seedChips(const BoardFixture& f)
{
    f.addChip({.code = "RES-0001", .name = "칩저항", .spec = "10K", .price = 1.5});
    f.addChip({.code = "CAP-0100", .name = "칩콘덴서", .spec = "100nF", .package = "1608", .price = 2.25});
    f.addChip({.code = "IC-7805", .name = "레귤레이터", .spec = "5V 1A", .type = "IC", .price = 350.0});
}

inline qint64 addIssue(const BoardFixture& f, const IssueRow& r)
{
    f.env.exec("INSERT INTO ChipBulChul (bulCode, bulName, bulQtn, bulBulChulQtn, bulDate, bulDueDate, bulAskPerson, "
               "bulReqPerson, bulComplete, bulRemark, bulReturnQtn) VALUES (?,?,?,?,?,?,?,?,?,?,0)",
               {r.code, "이름", r.quantity, r.issued, r.date.isValid() ? r.date : QVariant(QDate::currentDate()),
                r.dueDate, r.asker, r.person, r.complete, r.remark});
    return f.env.scalar("SELECT MAX(bulNo) FROM ChipBulChul").toLongLong();
}

template <class T = QWidget>
T* named(const QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

inline void click(const QWidget* w, const char* name)
{
    auto* b = named<QAbstractButton>(w, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The part numbers of the data rows (the totals row left out), top to bottom.
inline QStringList codesOf(const StringGrid* g, int codeCol)
{
    QStringList out;
    for (int r = 1; r < g->rowCount(); ++r)
        if (!g->isTotalsRow(r))
            out << g->cells(codeCol, r);
    return out;
}

} // namespace tarn::test
