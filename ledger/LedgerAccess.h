#pragma once
// The open ledger database for the ledger's procedures; raises, as an unset object would,
// when none is open.
#include "core/TavrelGlobal.h"
#include "platform/Error.h"

namespace TavrelGlobal {

inline db::Database& ledgerDb()
{
    if (!gLedgerDb || !gLedgerDb->isOpen())
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    return *gLedgerDb;
}

}  // namespace TavrelGlobal
