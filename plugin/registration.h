// The registration block that the entry point hands to the host.
#pragma once

#include "hostapi/records.h"

extern XPRegBlock orvelRegBlock;
