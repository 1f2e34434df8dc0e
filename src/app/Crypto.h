#pragma once

#include <QString>

// The password scrambling of the `user` table and the remembered login. Not encryption: it keeps passwords out
// of plain sight, and every client of one database must use the same key.
namespace tarn::crypto {

// Two upper-case hex digits per character; a character above 255 is an error.
QString ValueToHex(const QString& s);
// Pairs of hex digits back to characters; a pair that is not hex is an error, an odd last digit is ignored.
QString HexToValue(const QString& s);
// At most 255 characters (more is an error); only each character's low byte survives.
QString Encrypt(const QString& s, quint16 key);
QString Decrypt(const QString& s, quint16 key);

} // namespace tarn::crypto
