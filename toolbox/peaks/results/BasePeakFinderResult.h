// The common interface of the toolbox's peak results (the peak list, the
// WISP and the column-wise sum result), through which finders, annotation,
// deisotoping, recalibration and the calibrators read, sort, trim and change
// any of them. Peaks are addressed by position, 0 to the count - 1.
//
// Sort keys: 0/1 mass, 2/3 area, 4/5 absolute intensity, 6/7 signal-to-noise
// ratio, 8/9 goodness, 10/11 fractional position; an even key sorts
// descending, an odd key ascending; 12 and above name no property. A new or
// cleared result is unsorted with key 8.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/core/Parameter.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Result type ids.
inline constexpr uint32_t kPeakListResultType = 1;
inline constexpr uint32_t kWispResultType = 2;
inline constexpr uint32_t kSumPeakResultType = 4;

// The sort key of a new or cleared result, and the last key that names a
// property.
inline constexpr uint32_t kDefaultSortKey = 8;
inline constexpr uint32_t kLastSortKey = 11;

// RemovePeaks: a listed position at or beyond the number of peaks.
inline constexpr uint32_t kPeakPositionOutside = 1460;
// The clean-ups: sorting by ascending mass failed; an FT-ICR clean-up was
// given a transformator of another calibration mode; the intensity column
// does not hold one value per mass.
inline constexpr uint32_t kMassSortFailed = 1150;
inline constexpr uint32_t kNotFTICRCalibration = 103;
inline constexpr uint32_t kColumnLengthsDiffer = 3100;

using PeakTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

class CBasePeakFinderResult : public CResult
{
public:
    virtual uint32_t GetNumPeaks() const = 0;
    // Truncates, or appends peaks with every value unset.
    virtual void Resize(uint32_t count) = 0;
    // No peaks, not sorted, key 8.
    virtual void Clear() = 0;
    virtual void SetSortKey(uint32_t key) = 0;
    virtual uint32_t GetSortKey() const = 0;
    // At least one peak, a key of 0 to 11, and the first peak has the key's
    // property.
    virtual bool IsSortKeyUsable() const = 0;
    virtual bool SortByKey(uint32_t key) = 0;
    // Keeps the first count peaks in the key's order.
    virtual bool SortAndTruncate(uint32_t key, uint32_t count) = 0;
    virtual bool IsSorted() const = 0;
    virtual void SetSorted(bool sorted) = 0;

    // Removes the listed peaks and keeps the order of the others. The list
    // is left sorted and without repetitions. 1, or 1460 (nothing changed,
    // the list included) when a position is not below the count.
    virtual uint32_t RemovePeaks(std::vector<uint32_t>& positions);
    // Every value and flag of peak `from` over peak `to`; nothing when they
    // are equal or either is not below the count.
    virtual void CopyPeak(uint32_t from, uint32_t to) = 0;

    // Clean-ups shared by every result (PeakCleanUps.cpp). Each puts the
    // peaks into ascending mass order, walks them strongest first and
    // removes what it found with one RemovePeaks, whose status it returns.
    // Weak satellites inside [m - left, m + right] of a stronger peak, below
    // percent of its intensity.
    virtual uint32_t RemoveSatellitePeaks(double leftWindow, double rightWindow, double percent);
    // Weak neighbours inside a symmetric window; with a neighbour factor
    // above 0 through the shoulder test.
    virtual uint32_t RemoveMinorNeighbourPeaks(double window, double percent, double neighbourFactor);
    // FT-ICR side peaks (calibration modes 3 and 11; 103 otherwise).
    virtual uint32_t RemoveSidePeaks(PeakTransformatorPtr transformator, double window);
    // FT-ICR side peaks, close weak peaks and the third harmonic.
    virtual uint32_t RemoveSidePeaksByMode(PeakTransformatorPtr transformator, double closeWindow, uint32_t estimate,
                                           uint32_t mode);

    // The shoulder test of a candidate j against a reference of mass m:
    // false when the scan in this direction ends; `removable` when j may go
    // (threshold then lowered to 1.4 times its intensity).
    bool IsShoulderPeak(uint32_t j, bool& removable, double m, double window, double& threshold, double factor,
                        bool wide) const;
    // False when j lies outside the window; else removable below the
    // threshold (1.5 times it when wide), the threshold then lowered to 1.2
    // times j's intensity.
    bool IsWeakNeighbour(uint32_t j, bool& removable, double m, double window, double& threshold, bool wide) const;

    // One property of one peak: NaN when the position is not below the count
    // or the property is unset; a setter does nothing outside the count.
    virtual double GetMass(uint32_t position) const = 0;
    virtual void SetMass(uint32_t position, double value) = 0;
    virtual double GetFwhm(uint32_t position) const = 0;
    virtual void SetFwhm(uint32_t position, double value) = 0;
    virtual double GetAbsIntensity(uint32_t position) const = 0;
    virtual void SetAbsIntensity(uint32_t position, double value) = 0;
    virtual double GetArea(uint32_t position) const = 0;
    virtual void SetArea(uint32_t position, double value) = 0;
    virtual double GetSignalToNoise(uint32_t position) const = 0;
    virtual void SetSignalToNoise(uint32_t position, double value) = 0;

    // Columns of one property in position order; status 1, or 2 when the
    // output cannot be sized.
    virtual uint32_t GetMasses(std::vector<double>& out) const = 0;
    virtual void SetMasses(const std::vector<double>& values) = 0;
    virtual uint32_t GetFwhms(std::vector<double>& out) const = 0;
    virtual void SetFwhms(const std::vector<double>& values) = 0;
    virtual uint32_t GetAbsIntensities(std::vector<double>& out) const = 0;
    virtual void SetAbsIntensities(const std::vector<double>& values) = 0;
    virtual uint32_t GetAreas(std::vector<double>& out) const = 0;
    virtual void SetAreas(const std::vector<double>& values) = 0;
    virtual uint32_t GetSignalToNoises(std::vector<double>& out) const = 0;
    virtual void SetSignalToNoises(const std::vector<double>& values) = 0;

    // Left and right border intensities from the spectrum's intensities.
    virtual void FillBorderIntensities(const std::vector<double>* intensities) = 0;

    // Names other parts of the toolbox use for the same operations.
    uint32_t GetPeakCount() const { return GetNumPeaks(); }
    uint32_t GetCount() const { return GetNumPeaks(); }
    bool KeepFirstByKey(uint32_t key, uint32_t count) { return SortAndTruncate(key, count); }
    bool PartialSortByKey(uint32_t key, uint32_t count) { return SortAndTruncate(key, count); }
    void SetBorderIntensities(const std::vector<double>* intensities) { FillBorderIntensities(intensities); }
    bool Sort(uint32_t key) { return SortByKey(key); }
    double GetAbsoluteIntensity(uint32_t position) const { return GetAbsIntensity(position); }
    void SetAbsoluteIntensity(uint32_t position, double value) { SetAbsIntensity(position, value); }

protected:
    CBasePeakFinderResult() = default;
    CBasePeakFinderResult(const CBasePeakFinderResult&) = default;
    CBasePeakFinderResult& operator=(const CBasePeakFinderResult&) = default;
};

} // namespace KORU::QOR
