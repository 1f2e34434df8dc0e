#pragma once

#include <QString>

// The process-wide state of one run: who is logged in, the ERP session, the machine's addresses, and the stop
// flag of the ERP downloads. Empty or false at start.
namespace tarn::session {

inline bool DBLOGIN_OK = false;
inline bool ECOUNTLOGIN_OK = false;
inline QString DBID;
inline QString DBPW;
inline QString SESSIONID;
inline QString ExtenalIP;
inline QString InternalIP;
// Stop requested: set by the main window's "중지" and the sales window's refresh button, tested by the ERP
// downloads once per record.
inline bool Stop_flg = false;

// Back to the state of a fresh start (tests run many sessions in one process).
inline void reset()
{
    DBLOGIN_OK = false;
    ECOUNTLOGIN_OK = false;
    DBID.clear();
    DBPW.clear();
    SESSIONID.clear();
    ExtenalIP.clear();
    InternalIP.clear();
    Stop_flg = false;
}

} // namespace tarn::session
