#pragma once

#include <QString>

class QWidget;

namespace tarn {

// The second question before shared data is deleted: the logged-in user's password in a masked input box
// with the window's own caption and prompt. A wrong or cancelled entry shows "패스워드가 맞지 않습니다." and
// returns false.
bool confirmLoginPassword(QWidget* window, const QString& caption, const QString& prompt);

} // namespace tarn
