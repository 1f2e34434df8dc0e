/*
 * Adds a user through the data module's shared FDQCombo query. It looks the ID up first and
 * returns before any write when a row has it; otherwise it inserts the row with the scrambled
 * password, the current local time as join date, and the active flag set.
 */
#include "app/UserAdmin.h"

#include "app/Config.h"
#include "app/Crypto.h"
#include "data/DataModule.h"
#include "data/Query.h"

#include <QDateTime>

namespace tarn {

bool insertUser(const QString& id, const QString& password, const QString& access, const QString& remark)
{
    // Scramble first: an over-long password is refused before anything is read or written.
    const QString scrambled = crypto::Encrypt(password, config().scrambleKey);
    Query* q = DataModule::instance()->FDQCombo;
    q->close();
    q->clear();
    q->add(QStringLiteral("Select * from user where ID =:N1"));
    q->paramByName(QStringLiteral("N1")).setText(id);
    q->open();
    // An existing ID returns here, so the query still holds the lookup's rows.
    if (q->recordCount() > 0)
        return false;
    q->close();
    q->clear();
    q->add(QStringLiteral("Insert into user (ID,password,Access, JoinDate,Active,etc) values(:P2,:P3,:P4,:P5,:P6,:P7) "));
    q->paramByName(QStringLiteral("P2")).setText(id);
    q->paramByName(QStringLiteral("P3")).setText(scrambled);
    q->paramByName(QStringLiteral("P4")).setText(access);
    q->paramByName(QStringLiteral("P5")).setValue(QDateTime::currentDateTime());
    q->paramByName(QStringLiteral("P6")).setValue(true);
    q->paramByName(QStringLiteral("P7")).setText(remark);
    q->execSql();
    return true;
}

} // namespace tarn
