#pragma once
// State a list window hands to the detail window it opens: add or edit, and the record.
#include "platform/Db.h"

namespace TavrelGlobal {

// True: the detail window adds a new record; false: it edits the one in the shared recordset.
extern bool gAddMode;
// Highest numeric category key seen this run; never lowered. A new key is this plus one.
extern qint16 gCategoryKey;
extern db::Recordset gCategoryRs;
extern db::Recordset gAccountRs;
extern db::Recordset gCompanyRs;
extern db::Recordset gDepartmentRs;

}  // namespace TavrelGlobal
