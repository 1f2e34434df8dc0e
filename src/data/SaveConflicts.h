#pragma once

#include <QString>

namespace tarn {

class DataModule;

// Several users save into one server. A save that meets a row another user's unfinished save holds must not
// freeze the window for the server's own lock wait (50 s by default) and must not end in the server's English:
// every interactive write (an Enter save, "적용", "체크적용", a delete, an import) runs inside a ShortLockWait,
// and the statements' errors (Query) turn a lock time-out, a deadlock or a lost link into the words below.
//
//     ShortLockWait shortWait;              // before the transaction of the save
//     Transaction tx(dm);
//     ... statements and their Logging ...
//     tx.commit();
//
// The failed statement's transaction is rolled back by its Transaction, so "nothing of this action was saved"
// holds for a save that is one transaction (or one statement). Work that commits row by row says what it kept
// itself and uses the short reasons.

// Seconds a save waits for a row another user's connection holds.
inline constexpr int kShortLockWaitSeconds = 3;

// A lock wait that ran out (1205) or a deadlock the server broke by rolling this transaction back (1213).
bool isLockConflict(int nativeCode);

// "다른 사용자가 같은 자료를 저장하고 있습니다.": why a row was not saved.
QString lockConflictReason();
// "데이터베이스 서버와의 연결이 끊어졌습니다.": why a row was not saved.
QString connectionLostReason();
// The one message of a save that met another user's save: the reason, that nothing of it was saved, try again.
QString lockConflictMessage();
// The one message of a save whose link to the server was lost: the reason, that nothing of it was saved, and
// that the user has to log in again (the menu opens windows only after a login).
QString connectionLostMessage();
// The text a failed statement shows for a lock conflict or a lost link; empty for other errors, which keep the
// server's own text. A lost link says that nothing was saved only inside a transaction (the server takes all of
// it back); a statement of its own may have been carried out before the link went.
QString conflictText(int nativeCode, bool inTransaction);
// For work that commits row by row: the short reason of a conflict or a lost link, else `message`.
QString conflictReasonOr(int nativeCode, const QString& message);

// For its lifetime, this connection waits at most kShortLockWaitSeconds for a row lock; the session's own wait
// comes back afterwards. Scopes nest (the innermost does nothing). A link lost meanwhile takes the session and
// its setting with it; nothing is restored then.
class ShortLockWait
{
public:
    explicit ShortLockWait(DataModule* dm = nullptr);
    ~ShortLockWait();
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

private:
    DataModule* m_dm = nullptr;
    qint64 m_connection = 0;   // the server connection whose setting was changed; 0: this scope changed nothing
};

} // namespace tarn
