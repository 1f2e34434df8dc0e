#pragma once

#include <QString>

class QWidget;

namespace tarn {

// The second question before shared data is deleted: the logged-in user's password in a masked input box
// with the window's own caption and prompt. A wrong or cancelled entry shows "패스워드가 맞지 않습니다." and
// returns false.
bool confirmLoginPassword(QWidget* window, const QString& caption, const QString& prompt);

// The administrator password ([Security] AdminPassword) in a masked box titled "Admin 패스워드입력" with the
// prompt "Admin PW". Anything else, Cancel included, shows "패스워드가 맞지 않습니다." and returns false; with no
// administrator password configured nobody passes.
bool confirmAdminPassword(QWidget* window);

} // namespace tarn
