/*
 * Masked password checks before protected actions: one against the logged-in user's password, one
 * against the administrator password from config. Both show the same message and return false on a
 * mismatch.
 */
#include "app/PasswordPrompt.h"

#include "app/Config.h"
#include "data/Session.h"
#include "platform/Dialogs.h"

using namespace Qt::StringLiterals;

namespace tarn {

bool confirmLoginPassword(QWidget* window, const QString& caption, const QString& prompt)
{
    const QString typed = Dialogs::inputBox(window, caption, prompt, QString(), true);
    // Nobody logged in has no password to match, not even an empty one.
    if (session::DBPW.isEmpty() || typed != session::DBPW) {
        Dialogs::message(window, u"패스워드가 맞지 않습니다."_s);
        return false;
    }
    return true;
}

bool confirmAdminPassword(QWidget* window)
{
    // A cancelled dialog gives an empty string, which cannot match the non-empty password the next
    // check requires.
    const QString typed = Dialogs::input(window, u"Admin 패스워드입력"_s, u"Admin PW"_s, QString(), true).value_or(QString());
    const QString& admin = config().adminPassword;
    // With no administrator password configured, every entry is refused.
    if (admin.isEmpty() || typed != admin) {
        Dialogs::message(window, u"패스워드가 맞지 않습니다."_s);
        return false;
    }
    return true;
}

} // namespace tarn
