/*
 * Supplies the field comparisons of the peak list, all through one three-way helper, and the
 * removal of repeated positions. Choosing a sort key only records it and returns the matching
 * comparison; the entries are not reordered.
 */
#include "toolbox/peaks/finders/MSPeakList.h"

namespace KORU::QOR
{

namespace
{

int32_t Compare(double a, double b)
{
    if (b > a)
    {
        return -1;
    }
    return a > b ? 1 : 0;
}

} // namespace

CMSPeakList::CompareFunction CMSPeakList::SetSortKey(uint32_t key)
{
    switch (key)
    {
    case kSortByPosition:
        m_SortKey = key;
        return &ComparePosition;
    case kSortByIntensity:
        m_SortKey = key;
        return &CompareIntensity;
    case kSortByWidth:
        m_SortKey = key;
        return &CompareWidth;
    default:
        m_SortKey = kNoSortKey;
        return nullptr;
    }
}

int32_t CMSPeakList::ComparePosition(const CMSPeakEntry* a, const CMSPeakEntry* b)
{
    return Compare(a->m_dPosition, b->m_dPosition);
}

int32_t CMSPeakList::CompareIntensity(const CMSPeakEntry* a, const CMSPeakEntry* b)
{
    return Compare(a->m_dIntensity, b->m_dIntensity);
}

int32_t CMSPeakList::CompareWidth(const CMSPeakEntry* a, const CMSPeakEntry* b)
{
    return Compare(a->m_dWidth, b->m_dWidth);
}

// Only neighbours are compared, by exact equality: 5, 5, 5, 7 becomes 5, 7, but 5, 7, 5 stays
// unless sorted first.
bool CMSPeakList::RemoveDuplicatePositions()
{
    size_t i = 1;
    while (i < size())
    {
        if ((*this)[i].m_dPosition == (*this)[i - 1].m_dPosition)
        {
            // The index stays put, so the entry moving up is compared with the same kept
            // predecessor.
            erase(i, i + 1);
        }
        else
        {
            ++i;
        }
    }
    return true;
}

} // namespace KORU::QOR
