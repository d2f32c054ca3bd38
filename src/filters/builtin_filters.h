// The nine filters the cache list owns, created once in a fixed order with
// fixed ids; saved settings only ever overwrite them.
#pragma once

#include "filters/cache_filter.h"

// Adds the built-in filters to `manager` in id order 0 to 8.
void createBuiltinFilters(FilterManager& manager);
