// How the tool asks glibc's allocator to serve a large load.
#pragma once

// A load of a large file makes a few hundred thousand small allocations, and
// the page faults of the memory they take were a fifth of its time. glibc's
// allocator takes that memory in large steps and in huge pages when
// GLIBC_TUNABLES says so, which it reads only as a process starts: so, when
// an argument names a file of at least `largeBytes`, the tool runs itself
// again at once with those settings (unless tunables were given: they are
// the caller's). In the process run again the setting is taken out of the
// environment, so programs the tool starts do not inherit it. Returns only
// when the tool goes on in this process.
void tuneAllocatorForLargeInput(char** argv, unsigned long long largeBytes);

// The tunables it sets.
inline constexpr const char* kLargeInputTunables = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216";
