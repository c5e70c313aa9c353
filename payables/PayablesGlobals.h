#pragma once
// The shared payables procedures of TavrelGlobal, one header per concern. New code includes the
// header it needs; this one keeps older includes building.
#include "payables/EntryText.h"
#include "payables/InvoiceBook.h"
#include "payables/InvoiceLookups.h"
#include "payables/InvoicePayment.h"
#include "payables/InvoicePosting.h"
#include "payables/Memos.h"
#include "payables/VendorClose.h"
