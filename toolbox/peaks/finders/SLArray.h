// CSLArray<T>: the ordered growable vector that the standard peak search
// keeps its peak entries in. A thin wrapper of std::vector: contiguous
// storage, index access, append at the end, erase of a range, resize, size
// and clear; entries keep the order in which they were appended.
#pragma once

#include <cstddef>
#include <vector>

namespace KORU::QOR
{

template <class T> class CSLArray
{
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    size_t size() const { return m_vItems.size(); }
    bool empty() const { return m_vItems.empty(); }
    T& operator[](size_t i) { return m_vItems[i]; }
    const T& operator[](size_t i) const { return m_vItems[i]; }
    T* data() { return m_vItems.data(); }
    const T* data() const { return m_vItems.data(); }
    iterator begin() { return m_vItems.begin(); }
    iterator end() { return m_vItems.end(); }
    const_iterator begin() const { return m_vItems.begin(); }
    const_iterator end() const { return m_vItems.end(); }

    void push_back(const T& item) { m_vItems.push_back(item); }
    void reserve(size_t count) { m_vItems.reserve(count); }
    void resize(size_t count) { m_vItems.resize(count); }
    void clear() { m_vItems.clear(); }
    // Removes the items first .. last - 1; a range beyond the end is cut to
    // it.
    void erase(size_t first, size_t last)
    {
        const size_t n = m_vItems.size();
        last = last < n ? last : n;
        if (first < last)
        {
            m_vItems.erase(m_vItems.begin() + static_cast<std::ptrdiff_t>(first),
                           m_vItems.begin() + static_cast<std::ptrdiff_t>(last));
        }
    }

private:
    std::vector<T> m_vItems;
};

} // namespace KORU::QOR
