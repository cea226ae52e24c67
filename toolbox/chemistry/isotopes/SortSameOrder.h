// Sorting companion sequences in the same order: a caller sorts an index
// vector by the values of one sequence, then reorders every companion
// sequence (masses, intensities, formula strings, records) by it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

namespace KORU::QOR
{

// Reorders [first, last) in place so that position i afterwards holds the
// element that stood at order[i] before. The elements are only swapped;
// apart from a copy of the order nothing is allocated. A length that
// differs from the order's throws std::out_of_range before anything moves.
template <typename Iterator>
void SortSameOrder(const std::vector<size_t>& order, Iterator first, Iterator last)
{
    const size_t n = order.size();
    if (static_cast<size_t>(std::distance(first, last)) != n)
    {
        throw std::out_of_range("SortSameOrder(): Argument length differs from reference length");
    }
    if (n < 2)
    {
        return;
    }
    // work[i] is where the element that stood at i has gone.
    std::vector<size_t> work(order);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        size_t j = work[i];
        // The element that belonged at order[i] was moved by earlier swaps;
        // the chain through work finds where it is now.
        while (j < i)
        {
            j = work[j];
        }
        if (j != i)
        {
            using std::swap;
            swap(*std::next(first, static_cast<std::ptrdiff_t>(i)), *std::next(first, static_cast<std::ptrdiff_t>(j)));
        }
        work[i] = j;
    }
}

// Compares two indices by the values at them.
template <typename ValueIterator>
class CompareIndexByValueDescending
{
public:
    explicit CompareIndexByValueDescending(ValueIterator values) : m_Values(values) {}
    bool operator()(size_t a, size_t b) const
    {
        return *std::next(m_Values, static_cast<std::ptrdiff_t>(a)) >
               *std::next(m_Values, static_cast<std::ptrdiff_t>(b));
    }

private:
    ValueIterator m_Values;
};

template <typename ValueIterator>
class CompareIndexByValueAscending
{
public:
    explicit CompareIndexByValueAscending(ValueIterator values) : m_Values(values) {}
    bool operator()(size_t a, size_t b) const
    {
        return *std::next(m_Values, static_cast<std::ptrdiff_t>(a)) <
               *std::next(m_Values, static_cast<std::ptrdiff_t>(b));
    }

private:
    ValueIterator m_Values;
};

// The index vector 0 .. n-1 of [first, last), sorted by the values it
// names, largest or smallest first; equal values keep no defined order.
template <typename ValueIterator>
void SortIndicesDescending(std::vector<size_t>& index, ValueIterator first, ValueIterator last)
{
    index.resize(static_cast<size_t>(std::distance(first, last)));
    std::iota(index.begin(), index.end(), size_t{0});
    std::sort(index.begin(), index.end(), CompareIndexByValueDescending<ValueIterator>(first));
}

template <typename ValueIterator>
void SortIndicesAscending(std::vector<size_t>& index, ValueIterator first, ValueIterator last)
{
    index.resize(static_cast<size_t>(std::distance(first, last)));
    std::iota(index.begin(), index.end(), size_t{0});
    std::sort(index.begin(), index.end(), CompareIndexByValueAscending<ValueIterator>(first));
}

} // namespace KORU::QOR
