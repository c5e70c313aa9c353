#pragma once
// The report dialogs' helpers live in core/forms, where every subsystem's dialogs reach them.
#include "core/forms/ReportDialogs.h"
