// A loop function built also for AVX-512 and AVX2 beside the default
// build, with the version that the processor can run picked when the
// program is loaded. Only for loops whose results do not depend on the
// version: the same operations in the same order, no fused multiply-add.
//
// ThreadSanitizer instruments the resolver that picks the version, and the
// resolver runs while the program is loaded, before the sanitizer's run
// time has started: the thread-sanitizer build keeps the default loop
// alone.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define KORU_LOOP_CLONES
#else
#define KORU_LOOP_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
