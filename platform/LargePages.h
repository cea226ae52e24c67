// A hint to the system that a large block of memory, not yet written, be
// backed by large pages (2 MiB on x86-64 Linux) when it is first written.
// A fresh block of several megabytes is otherwise filled one 4 KiB page
// fault at a time, and each fault costs microseconds: for the arrays of a
// long spectrum that is a good part of a search. Only the whole large pages
// inside the block are named, so that no byte outside the block becomes
// resident and the block takes the same memory as without the hint.
// Systems without the hint, or set to refuse it, take the block in small
// pages as before.
#pragma once

#include <cstddef>

namespace KORU::PLATFORM
{

// The size of one large page, or 0 where the system offers none.
std::size_t LargePageBytes() noexcept;

// Hints that the whole large pages within [data, data + bytes) be backed by
// large pages. Nothing happens when the block holds none; the contents of
// the block are not changed. Never fails: a refused hint is ignored.
void AdviseLargePages(void* data, std::size_t bytes) noexcept;

} // namespace KORU::PLATFORM
