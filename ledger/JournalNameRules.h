#pragma once
// The names a user can pick as a ledger line's journal (table JournalNames), kept by the
// "Journal Names" window. A name is stored trimmed; it must not be blank, must fit the 20
// characters a staging row pads it to, and must differ from every other name once both are
// trimmed, without regard to case, since readers compare journals trimmed.
#include "platform/Db.h"
#include <QString>
#include <QStringList>

namespace JournalNameRules {

inline const QString Title = QStringLiteral("Journal Names");

enum class Refusal { None, Blank, TooLong, Duplicate };

// The names as stored (a missing name as empty text), ordered by name.
QStringList names(db::Database& d);

// Why the name may not be stored; replacing names the stored name that is being changed
// (null when adding), which the name may of course equal.
Refusal check(db::Database& d, const QString& name, const QString& replacing = QString());
QString refusalText(Refusal refusal, const QString& name);

// Each shows the refusal or the database's error and returns false when nothing was written.
bool add(db::Database& d, const QString& name);
// Changes one row holding the stored name (one of several, should older data hold duplicates).
bool rename(db::Database& d, const QString& stored, const QString& name);
bool remove(db::Database& d, const QString& stored);

}  // namespace JournalNameRules
