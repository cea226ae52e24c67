// A list of shared objects whose places can be filled later: a place is
// either given at once (push_back, assign) or made by a maker function when
// it is first asked for. Listing the spectra of a large analysis then costs
// one pointer per spectrum instead of a graph of objects per spectrum.
//
// operator[] makes a missing object and keeps it, so the same place always
// gives the same object. Peek gives the kept object when there is one and
// otherwise a new one that is not kept: for callers that use an object for
// one call and let go of it, so that reading a whole list does not grow it
// into the graph again. A copy of a list shares what was made on request:
// the copy and the list give the same object at such a place.
//
// Like the analysis objects it serves, a list is used by one thread at a
// time; asking for a place changes what the list keeps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace KORU::DRL::GENERIC
{

template <typename T> class CLazyList
{
public:
    using value_type = std::shared_ptr<T>;
    using size_type = std::size_t;
    // Makes the object of a place from the place's position in the list.
    // It may throw; the place then stays empty and the next request asks
    // again.
    using Maker = std::function<value_type(uint32_t position)>;

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::shared_ptr<T>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        const_iterator(const CLazyList* list, size_type position) : m_pList(list), m_Position(position) {}

        value_type operator*() const { return (*m_pList)[m_Position]; }
        const_iterator& operator++()
        {
            ++m_Position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_Position;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_Position == other.m_Position; }
        bool operator!=(const const_iterator& other) const { return m_Position != other.m_Position; }

    private:
        const CLazyList* m_pList = nullptr;
        size_type m_Position = 0;
    };
    using iterator = const_iterator;

    CLazyList() = default;
    CLazyList(std::initializer_list<value_type> items)
    {
        for (const value_type& item : items)
        {
            push_back(item);
        }
    }
    // count given places, empty.
    explicit CLazyList(size_type count)
    {
        for (size_type i = 0; i < count; ++i)
        {
            push_back(nullptr);
        }
    }
    // The size follows from the runs (no run is empty), so a list moved
    // from is empty like the vector of its runs.
    size_type size() const
    {
        return m_Segments.empty() ? 0 : m_Segments.back().m_First + Count(m_Segments.back());
    }
    bool empty() const { return m_Segments.empty(); }
    // Room for count places in all when the list ends in given places:
    // those added later then move no objects. Elsewhere a hint that is
    // not needed, as a run of given places starts with its first place.
    void reserve(size_type count)
    {
        if (!m_Segments.empty() && !m_Segments.back().m_pStore && count > size())
        {
            std::vector<value_type>& given = m_Segments.back().m_Given;
            given.reserve(given.size() + (count - size()));
        }
    }
    void clear() { m_Segments.clear(); }

    void push_back(value_type item)
    {
        if (m_Segments.empty() || m_Segments.back().m_pStore)
        {
            CSegment segment;
            segment.m_First = size();
            m_Segments.push_back(std::move(segment));
        }
        m_Segments.back().m_Given.push_back(std::move(item));
    }
    template <typename It> void assign(It first, It last)
    {
        clear();
        for (; first != last; ++first)
        {
            push_back(*first);
        }
    }
    // Drops the last place.
    void pop_back()
    {
        if (m_Segments.empty())
        {
            return;
        }
        CSegment& last = m_Segments.back();
        if (last.m_pStore)
        {
            --last.m_Count;
        }
        else
        {
            last.m_Given.pop_back();
        }
        if (Count(last) == 0)
        {
            m_Segments.pop_back();
        }
    }

    // Adds count places behind the present ones, made by maker from their
    // position when first asked for. A list of more than 2^32 - 1 places is
    // refused (positions are 32-bit).
    void AppendMade(size_type count, Maker maker)
    {
        if (count == 0)
        {
            return;
        }
        if (!maker || size() > UINT32_MAX || count > UINT32_MAX - size())
        {
            throw std::length_error("CLazyList::AppendMade");
        }
        auto store = std::make_shared<CStore>();
        store->m_Maker = std::move(maker);
        store->m_Made.resize(count);
        CSegment segment;
        segment.m_First = size();
        segment.m_Count = count;
        segment.m_pStore = std::move(store);
        m_Segments.push_back(std::move(segment));
    }

    // The object at the position, made and kept when it is missing.
    // Positions beyond the list throw std::out_of_range.
    value_type operator[](size_type position) const { return Get(position, true); }
    value_type at(size_type position) const { return (*this)[position]; }
    value_type front() const { return (*this)[0]; }
    value_type back() const { return (*this)[size() - 1]; }

    // The kept object at the position, or a new one that is not kept.
    value_type Peek(size_type position) const { return Get(position, false); }
    // Whether the place is filled by a maker rather than given.
    bool IsMadeOnRequest(size_type position) const
    {
        return static_cast<bool>(Find(position).first->m_pStore);
    }

    // Equal lists hold the same objects at each place; places are made (and
    // kept) to compare them.
    friend bool operator==(const CLazyList& a, const CLazyList& b)
    {
        if (a.size() != b.size())
        {
            return false;
        }
        for (size_type i = 0; i < a.size(); ++i)
        {
            if (a[i] != b[i])
            {
                return false;
            }
        }
        return true;
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    // The objects a maker made, one place each. A copy of the list shares
    // it, so that the copy and the list give the same object at a place.
    struct CStore
    {
        Maker m_Maker;
        std::vector<value_type> m_Made;
    };
    // A run of places: given ones (held in m_Given) or made ones (in the
    // store, from its first place on).
    struct CSegment
    {
        size_type m_First = 0;
        size_type m_Count = 0;
        std::shared_ptr<CStore> m_pStore;
        std::vector<value_type> m_Given;
    };

    static size_type Count(const CSegment& segment)
    {
        return segment.m_pStore ? segment.m_Count : segment.m_Given.size();
    }

    // The segment of the position and the place's offset in it.
    std::pair<const CSegment*, size_type> Find(size_type position) const
    {
        if (position >= size())
        {
            throw std::out_of_range("CLazyList: position beyond the list");
        }
        // The last segment that starts at or before the position.
        const auto behind = std::upper_bound(m_Segments.begin(), m_Segments.end(), position,
                                             [](size_type p, const CSegment& s) { return p < s.m_First; });
        const CSegment& segment = *std::prev(behind);
        return {&segment, position - segment.m_First};
    }

    // The object at the position; one that a maker makes is kept when keep.
    value_type Get(size_type position, bool keep) const
    {
        const auto [segment, offset] = Find(position);
        if (!segment->m_pStore)
        {
            return segment->m_Given[offset];
        }
        value_type& made = segment->m_pStore->m_Made[offset];
        if (made)
        {
            return made;
        }
        value_type item = segment->m_pStore->m_Maker(static_cast<uint32_t>(position));
        if (keep)
        {
            made = item;
        }
        return item;
    }

    // Runs of places in order, none of them empty.
    std::vector<CSegment> m_Segments;
};

} // namespace KORU::DRL::GENERIC
