// Vectors of a long spectrum's length (megabytes each) that a search takes
// fresh: their memory asks the system for large pages before it is first
// written, so that it is filled in a few large page faults instead of one
// small one per 4 KiB (see platform/LargePages.h). The values are those of
// std::vector's assign; only where the memory comes from differs.
#pragma once

#include "platform/LargePages.h"

#include <cstddef>
#include <iterator>
#include <vector>

namespace KORU::QOR
{

namespace LARGEVECTOR
{

// Gives v room for n values without writing any, with the hint on new
// memory. A vector with room enough keeps its memory; otherwise its old
// memory is given back before the new is taken.
template <class T>
void Reserve(std::vector<T>& v, std::size_t n)
{
    if (v.capacity() >= n)
    {
        return;
    }
    std::vector<T>().swap(v);
    v.reserve(n);
    KORU::PLATFORM::AdviseLargePages(v.data(), n * sizeof(T));
}

} // namespace LARGEVECTOR

// v = n copies of value.
template <class T>
void AssignLarge(std::vector<T>& v, std::size_t n, const T& value)
{
    LARGEVECTOR::Reserve(v, n);
    v.assign(n, value);
}

// v = a copy of [first, last).
template <class T, class Iterator>
void AssignLarge(std::vector<T>& v, Iterator first, Iterator last)
{
    LARGEVECTOR::Reserve(v, static_cast<std::size_t>(std::distance(first, last)));
    v.assign(first, last);
}

} // namespace KORU::QOR
