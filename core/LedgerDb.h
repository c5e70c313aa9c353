#pragma once
// The one way to the open ledger database for every layer; raises, as an unset object would,
// when none is open, so no caller dereferences gLedgerDb unchecked.
#include "core/TavrelGlobal.h"
#include "platform/Error.h"

namespace TavrelGlobal {

inline db::Database& ledgerDb()
{
    if (!gLedgerDb || !gLedgerDb->isOpen())
        throw AppError::objectNotSet();
    return *gLedgerDb;
}

inline bool hasLedgerDb() { return gLedgerDb && gLedgerDb->isOpen(); }

// The counter that ends every ledger table without a key of its own (distribution and payables
// lines, template lines, account ranges, statement definitions, journal layouts): it keeps the
// rows in the order they were written, on either engine. Never shown to the user.
inline const QString RowOrderField = QStringLiteral("Seq");

inline db::FieldDef rowOrderCounter()
{
    db::FieldDef f;
    f.name = RowOrderField;
    f.type = db::FieldType::Counter;
    return f;
}

}  // namespace TavrelGlobal
