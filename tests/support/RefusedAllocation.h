// A replacement of the global operator new and delete for test programs that
// check how code answers an allocation it cannot make: while
// g_nRefusedAllocationSize is not 0, an allocation of exactly that many bytes
// throws std::bad_alloc; every other one is served by malloc.
//
// The replacement functions cannot be inline: include this header in exactly
// one source file of a test program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace KORU::TEST
{

inline std::atomic<size_t> g_nRefusedAllocationSize{0};

inline void* AllocateUnlessRefused(size_t size)
{
    if (size != 0 && size == g_nRefusedAllocationSize.load())
    {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
    {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace KORU::TEST

void* operator new(size_t size)
{
    return KORU::TEST::AllocateUnlessRefused(size);
}
void* operator new[](size_t size)
{
    return KORU::TEST::AllocateUnlessRefused(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
