
#include "data/DataModule.h"
#include "data/SaveConflicts.h"
#include "platform/Error.h"

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

constexpr int kLockWaitTimeout = 1205;
constexpr int kDeadlock = 1213;

// Scopes open on the one user-interface thread; only the outermost one changes the session.
int g_depth = 0;

const QString kNothingSaved = u"이 작업의 내용은 하나도 저장되지 않았습니다."_s;

} // namespace

bool isLockConflict(int nativeCode)
{
    return nativeCode == kLockWaitTimeout || nativeCode == kDeadlock;
}

QString lockConflictReason()
{
    return u"다른 사용자가 같은 자료를 저장하고 있습니다."_s;
}

QString connectionLostReason()
{
    return u"데이터베이스 서버와의 연결이 끊어졌습니다."_s;
}

QString lockConflictMessage()
{
    return lockConflictReason() + u"\r\n"_s + kNothingSaved + u" 잠시 후 다시 하세요."_s;
}

namespace {
const QString kLoginAgain = u"다시 쓰려면 메인 창에서 다시 로그인해야 합니다."_s;
}

QString connectionLostMessage()
{
    return connectionLostReason() + u"\r\n"_s + kNothingSaved + u"\r\n"_s + kLoginAgain;
}

QString conflictText(int nativeCode, bool inTransaction)
{
    if (isLockConflict(nativeCode))
        return lockConflictMessage();
    if (DataModule::isLostConnection(nativeCode))
        return inTransaction ? connectionLostMessage() : connectionLostReason() + u"\r\n"_s + kLoginAgain;
    return {};
}

QString conflictReasonOr(int nativeCode, const QString& message)
{
    if (isLockConflict(nativeCode))
        return lockConflictReason();
    if (DataModule::isLostConnection(nativeCode))
        return connectionLostReason() + u" "_s + kLoginAgain;
    return message;
}

ShortLockWait::ShortLockWait(DataModule* dm) : m_dm(dm ? dm : DataModule::instance())
{
    if (g_depth > 0 || !m_dm) {
        ++g_depth;
        return;
    }
    // The session's own value is kept on the server beside it: one round trip to set, one to restore.
    try {
        m_dm->run(u"SET @tarn_saved_lock_wait = @@SESSION.innodb_lock_wait_timeout, "
                  u"SESSION innodb_lock_wait_timeout = "_s + QString::number(kShortLockWaitSeconds),
                  {});
    } catch (const Error& e) {
        const QString text = conflictText(e.nativeCode(), true);
        throw Error(text.isEmpty() ? e.message() : text, e.nativeCode(), e.serverText());
    }
    ++g_depth;
    m_connection = m_dm->connectionSerial();
}

ShortLockWait::~ShortLockWait()
{
    --g_depth;
    if (m_connection == 0 || !m_dm->isConnected() || m_dm->connectionSerial() != m_connection)
        return;   // a new connection starts with the server's own wait
    try {
        m_dm->run(u"SET SESSION innodb_lock_wait_timeout = @tarn_saved_lock_wait"_s, {});
    } catch (const Error&) {
        // The link went while the save ended: the session and its setting went with it.
    }
}

} // namespace tarn
