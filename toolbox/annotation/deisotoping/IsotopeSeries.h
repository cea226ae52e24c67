// Isotope series: long runs of peaks, over the whole peak list, that follow
// each other at the isotope spacing of one charge, and their grouping into
// runs that continue each other across a gap of a few spacings. The noise
// re-estimation of the main pass replaces the signal-to-noise values of the
// peaks of long groups by intensity over a low percentile of the group.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// One series: its charge and its members (peak indices ascending) with their
// masses.
struct CIsotopeSeries
{
    uint32_t m_uCharge = 0;
    std::vector<uint32_t> m_vPeaks;
    std::vector<double> m_vMasses;
};

class CIsotopeSeriesList
{
public:
    // link[p][q]: series q continues series p.
    using LinkTable = std::vector<std::vector<uint8_t>>;

    // Groups of series of one charge that continue each other: a gap of
    // fewer than maxGap + 2 spacings (times the charge) whose length is a
    // whole number of spacings within the tolerance (a mass, or ppm in
    // relative mode). Each group lists series indices, its first entry the
    // series it was started from, each series at most once. Fewer than two
    // series form no group.
    void GroupSeries(double tolerance, bool relative, uint32_t maxGap, double spacing,
                     std::vector<std::vector<uint32_t>>& groups) const;

    // Appends to the group, depth first, every series of a larger list index
    // reachable from r along the links, skipping the series `visited` marks
    // (and marking those it appends), so that dense link tables end and no
    // series weighs twice.
    static void CollectLinkedSeries(const LinkTable& link, uint32_t r, std::vector<uint32_t>& group,
                                    std::vector<uint8_t>& visited);

    std::vector<CIsotopeSeries> m_vSeries;
};

} // namespace KORU::QOR
