#pragma once

#include <QString>

namespace tarn {

class Query;

// Adds a user as the administration panel's "Insert" does: refuses an existing ID, stores the password
// scrambled. Runs on the data module's FDQCombo. False (nothing written) when the ID exists.
bool insertUser(const QString& id, const QString& password, const QString& access, const QString& remark);

} // namespace tarn
