// The registration block that the entry point hands to the host.
#pragma once

#include "host/records.h"

extern XPRegBlock orvelRegBlock;
