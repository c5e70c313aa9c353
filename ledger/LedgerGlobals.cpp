#include "ledger/LedgerGlobals.h"

namespace TavrelGlobal {

bool gAddMode = false;
qint16 gCategoryKey = 0;
db::Recordset gCategoryRs;
db::Recordset gAccountRs;
db::Recordset gCompanyRs;
db::Recordset gDepartmentRs;

}  // namespace TavrelGlobal
