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

}  // namespace TavrelGlobal
