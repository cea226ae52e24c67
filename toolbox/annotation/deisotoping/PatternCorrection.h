// Removal of an assigned isotope pattern from the data before the main pass
// takes its next seed: from the peak list (keeping the seed queue in step),
// from the profile spectrum, and from the queue around a mass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace KORU::QOR
{

class CCalibrator;

// The seed queue of the main pass: peaks by the intensity they had when
// queued (equal keys in insertion order; the last entry is the next seed),
// with a second index of the same entries by peak index. The peaks' masses
// ascend with their index, so that index is mass-ordered and a mass range
// of queued peaks is found without walking the whole queue.
class CIntensityQueue
{
public:
    using Entries = std::multimap<double, uint32_t>;

    bool Empty() const { return m_Entries.empty(); }
    size_t Size() const { return m_Entries.size(); }
    const Entries& GetEntries() const { return m_Entries; }
    void Clear();

    // Queues the peak after the entries of equal key.
    void Insert(double key, uint32_t peak);
    // The last entry (largest key; of equal keys the one queued last).
    // Undefined on an empty queue.
    const Entries::value_type& Last() const { return *m_Entries.rbegin(); }
    void EraseLast();
    // Removes the first entry of key `key` for the peak; false when there
    // is none.
    bool Erase(double key, uint32_t peak);
    // Removes every entry whose peak mass lies in [low, high]; the masses
    // are the peak list's, ascending.
    void EraseMassRange(const std::vector<double>& masses, double low, double high);

private:
    Entries m_Entries;
    std::multimap<uint32_t, Entries::iterator> m_ByPeak;
};

template <class TMass, class TIntensity> class CPatternCorrection
{
public:
    CPatternCorrection() = default;
    virtual ~CPatternCorrection() = default;

    // Lowers the peaks first..last nearest (within w) to the pattern's
    // peaks, shifted down by r, by the pattern intensity plus 8 % of the
    // pattern's largest one; signal-to-noise values and areas follow the
    // intensity, and a queued peak that keeps a signal-to-noise above 1 is
    // queued again under its new intensity. Any of queue, areas and
    // signal-to-noise may be absent (null). 0; 3 without intensities; 2
    // without masses; 4 when seed, first and last do not lie in the lists
    // or in order, or the pattern's two lists differ in length (nothing
    // changed then).
    int CorrectPeakList(CIntensityQueue* queue, const std::vector<TMass>* masses,
                        std::vector<TIntensity>* intensities, std::vector<double>* areas,
                        std::vector<double>* signalToNoise, uint32_t first, uint32_t last, int32_t seed,
                        const std::vector<double>& patternMasses,
                        const std::vector<double>& patternIntensities, double w, double r);

    // Scales the profile peak under every pattern peak, from its top down
    // both flanks to the first rise, by 1 - pattern intensity / profile
    // height at the pattern mass. Profile points first..last of `count`;
    // a pattern peak whose fractional index is not a number or lies outside
    // (first, last) is skipped; a flag other than 0 changes nothing.
    // Always 0.
    int CorrectProfile(TIntensity* profile, uint32_t count, int32_t first, int32_t last,
                       CCalibrator& calibrator, const std::vector<double>& patternMasses,
                       const std::vector<double>& patternIntensities, uint32_t flag);

    // Drops every queue entry whose peak mass lies within half width of the
    // centre (both ends included).
    void RemoveQueuedPeaks(CIntensityQueue& queue, const std::vector<TMass>& masses, double centre,
                           double halfWidth);
};

extern template class CPatternCorrection<double, double>;

} // namespace KORU::QOR
