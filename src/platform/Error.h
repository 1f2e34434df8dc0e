#pragma once

#include <QString>
#include <stdexcept>

namespace tarn {

// The one exception type of the program. Handlers let it reach the guard (Guard.h), which shows its text;
// the data layer adds the server's error number so callers can tell a lost link from a rejected statement.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message, int nativeCode = 0, const QString& serverText = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode),
          m_serverText(serverText)
    {
    }
    const QString& message() const noexcept { return m_message; }
    int nativeCode() const noexcept { return m_nativeCode; }
    // The database server's own text of a failed statement (the message starts with a line of ours); empty
    // for other errors.
    const QString& serverText() const noexcept { return m_serverText; }

private:
    QString m_message;
    int m_nativeCode;
    QString m_serverText;
};

} // namespace tarn
