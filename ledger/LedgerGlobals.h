#pragma once
// State of the chart of accounts kept for the whole run.
#include <QtGlobal>

namespace TavrelGlobal {

// Highest numeric category key seen this run; never lowered. A new key is this plus one.
extern qint16 gCategoryKey;

}  // namespace TavrelGlobal
