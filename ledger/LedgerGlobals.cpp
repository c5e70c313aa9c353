/*
 * Defines the run-wide category key mark, which starts at 0.
 */
#include "ledger/LedgerGlobals.h"

namespace TavrelGlobal {

qint16 gCategoryKey = 0;

}  // namespace TavrelGlobal
