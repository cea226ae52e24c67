// The two services the fragment calibrators (KITE, Kite2) take from
// libraries that sit above this one: the statistical recalibration of a
// list of peak masses by the recalibration engine, and the search of one
// mass window of a profile spectrum with the annotating (WISP) peak finder.
// Each is a slot that the library above fills once at load time (from
// InitialiseToolbox), as the chemistry library fills the periodic-table
// slot, so that this library links nothing upward. While a slot is empty
// the operations that need it refuse with status 105 and change nothing.
#pragma once

#include "toolbox/core/WispRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CCalibrator;

// --- Statistical recalibration.

// Recalibrates the masses in place with a new recalibration engine in
// assignment mode 5, run in driver mode 1: each mass the engine assigns is
// replaced by its assigned value, the others stay; the list keeps its
// length. Returns the engine's result code.
using StatisticalMassRecalibration = uint32_t (*)(std::vector<double>& masses);

// Stores the function, replacing an earlier one; null empties the slot.
// Safe from several threads and more than once.
void SetStatisticalMassRecalibration(StatisticalMassRecalibration recalibration);
// The stored function, or null while no library has filled the slot.
StatisticalMassRecalibration GetStatisticalMassRecalibration();

// --- Reference peak search.

// The finder settings of the two calibrators. Both hand the calibrator
// facade to the finder parameters and set the signal-to-noise threshold 2.0,
// and give each window as the parameters' lower and upper mass bound.
// Kite2: the building-block strings are always handed on, Option3 is false
// and Option7 true, and each window sets Option1 to 10. KITE: the
// building-block strings are handed on only when there are any.
enum class ReferencePeakSearchSettings
{
    Kite2,
    KITE
};

// What one search is opened on. The vectors and the facade belong to the
// caller and outlive the search.
struct CReferencePeakSearchSetup
{
    CCalibrator& calibrator;
    // One mass per data point, the mass axis of the intensities.
    const std::vector<double>& masses;
    const std::vector<double>& intensities;
    const std::vector<std::string>& buildingBlocks;
    ReferencePeakSearchSettings settings;
};

// The WISP records found in one window, in the finder result's order of
// sort key 4 (absolute intensity, descending) and of sort key 8 (goodness,
// descending), with the statuses of the finder's SetParameter, Find and
// GetResult.
struct CReferencePeakSearchResult
{
    uint32_t parameterStatus = 1;
    uint32_t findStatus = 1;
    uint32_t resultStatus = 1;
    std::vector<tagWispFinderResult> byIntensity;
    std::vector<tagWispFinderResult> byGoodness;

    bool Succeeded() const { return parameterStatus == 1 && findStatus == 1 && resultStatus == 1; }
};

// One finder (type 2, WISP) with its parameters, made once for a whole
// assignment and run once per reference mass on the whole profile,
// restricted to the window [low, high].
class IReferencePeakSearch
{
public:
    virtual ~IReferencePeakSearch() = default;
    virtual CReferencePeakSearchResult Search(double low, double high) = 0;
};

using ReferencePeakSearchOpener = std::unique_ptr<IReferencePeakSearch> (*)(const CReferencePeakSearchSetup& setup);

// Stores the opener, replacing an earlier one; null empties the slot. Safe
// from several threads and more than once.
void SetReferencePeakSearchOpener(ReferencePeakSearchOpener opener);
// The stored opener, or null while no library has filled the slot.
ReferencePeakSearchOpener GetReferencePeakSearchOpener();

} // namespace KORU::QOR
