// Loading a GPX file into a CacheDatabase (CacheDatabase::load): the file is
// read in chunks of kGpxChunkSize bytes, made safe by GpxInputFilter and
// parsed on the caller's thread by a GpxReader of the load's own; a large
// file that can be cut is read in parts side by side, a reader and a filter
// each (gpx_parallel_loader.cpp), with the same result.
#pragma once

#include <cstddef>

#include "cachedb/gpx_input_filter.h"

// Expat is fed the file in pieces of this size.
inline constexpr size_t kGpxChunkSize = 16382;

// The processors this process may run on (taskset narrows them): the
// threads a parallel read or pass over the caches uses.
size_t usableProcessorCount();
