#pragma once
// The vendor year close.

namespace TavrelGlobal {

// Asks, then moves every vendor's purchases into the prior year, all vendors in one
// transaction. A failure is reported and changes nothing.
void VendorClose();

}  // namespace TavrelGlobal
