#include "platform/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace KORU::PLATFORM
{

std::size_t LargePageBytes() noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE) && (defined(__x86_64__) || defined(__aarch64__))
    // The transparent large page of both architectures with 4 KiB base
    // pages.
    return std::size_t{1} << 21;
#else
    return 0;
#endif
}

void AdviseLargePages(void* data, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::size_t page = LargePageBytes();
    if (page == 0 || data == nullptr || bytes < page)
    {
        return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (begin > UINTPTR_MAX - bytes)
    {
        return;
    }
    const std::uintptr_t first = (begin + page - 1) & ~(std::uintptr_t{page} - 1);
    const std::uintptr_t last = (begin + bytes) & ~(std::uintptr_t{page} - 1);
    if (last > first)
    {
        // A refusal (no large pages configured, an old kernel) leaves the
        // block as it was.
        static_cast<void>(::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
    }
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

} // namespace KORU::PLATFORM
