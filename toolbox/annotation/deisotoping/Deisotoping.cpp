/*
 * Carries one deisotoping run from the parameter block to the finished records. Run empties the
 * work state, sets the working parameters for one width model, finds peaks if it is handed none,
 * and lets the pattern search fill m_vResults. That list is the meeting point of the stages:
 * sorting, thresholds and mass range work on it, and WriteResults turns its accepted entries into
 * records. The chosen width model steers the parameter set-up, the peak search, the pattern search
 * and the overlap removal, so it has to be fixed before any of them. The functions at the end
 * decide which engine object callers receive.
 */
#include "toolbox/annotation/deisotoping/Deisotoping.h"

#include "toolbox/annotation/deisotoping/Wisp2Settings.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/recalibration/Deconvolution.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/numerics/IndexSort.h"
#include "toolbox/peaks/results/BasePeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>

namespace KORU::QOR
{

namespace
{

// Null stands for the engine's own constructor. The atomic allows one thread to install a creator
// while another is making an engine.
std::atomic<DeisotopingCreator> g_Creator{nullptr};

// Width models of the deisotoping, each with its own set-up and peak search.
enum EWidthModel : uint32_t
{
    kWidthDefinitionModel = 0,
    kIcrModel = 1,
    kTofTemperatureCompensatedModel = 2,
    kIonTrapModel = 3,
    kLinearModel = 4,
    kTofModel = 5,
};

// The width model that a calibration mode selects when the parameter block
// gives none: 1 TOF and 12 TOF2 -> 5; 2 ion trap -> 3; 3 ICR and 11 ICR
// with space-charge correction -> 1; 4 linear, 6 PSD, 7 KITE and 10 Kite2
// -> 4; 8, 9 and 13 temperature-compensated TOF -> 2; 5 (none) and every
// other mode -> 0.
uint32_t WidthModelOfMode(uint32_t mode)
{
    switch (mode)
    {
    case 1:
    case 12:
        return kTofModel;
    case 2:
        return kIonTrapModel;
    case 3:
    case 11:
        return kIcrModel;
    case 4:
    case 6:
    case 7:
    case 10:
        return kLinearModel;
    case 8:
    case 9:
    case 13:
        return kTofTemperatureCompensatedModel;
    default:
        // Model 0 takes its width from the parameter block's width definition, so these modes fail
        // with kNoWidthModel when the block holds none.
        return kWidthDefinitionModel;
    }
}

// Width-definition kinds.
constexpr int32_t kAbsoluteWidthKind = 1;
constexpr int32_t kRelativeWidthKind = 2;
constexpr int32_t kCalibratedWidthKind = 3;

// Defaults of unset parameter values.
constexpr double kDefaultThreshSN = 3.0;
// Positive, so a block without a charge carrier mass also selects positive polarity in
// WriteResults.
constexpr double kDefaultChargeCarrierMass = 1.0072764521889999;
constexpr uint32_t kDefaultDeconvolutionMode = 1;
// The deconvolution's tolerances: absolute 0.0, relative 200.0 ppm.
constexpr double kDeconvolutionAbsoluteTolerance = 0.0;
constexpr double kDeconvolutionRelativeTolerance = 200.0;
// Width model 5 removes records inside a stronger record's pattern below
// this fraction of its intensity.
constexpr double kOverlapFraction = 0.1;
// WISP sort key 4: absolute intensity, descending.
constexpr uint32_t kIntensityDescending = 4;

} // namespace

template <class TMass, class TIntensity>
CDeisotoping<TMass, TIntensity>::CDeisotoping()
    : m_vChargeGrid(DEISOTOPING::kChargeGridSize, 0.0), m_vChargeGridScores(DEISOTOPING::kChargeGridSize, 0.0)
{
}

template <class TMass, class TIntensity> CDeisotoping<TMass, TIntensity>::~CDeisotoping() = default;

template <class TMass, class TIntensity> void CDeisotoping<TMass, TIntensity>::ResetWorkState()
{
    m_IntensityQueue.Clear();
    m_MassIndex.clear();
    m_vResults.clear();
    m_vSortPermutation.clear();
    // Only the count goes back to zero; the two grid lists keep their size and their old values.
    m_nChargeGridCount = 0;
    m_nAcceptedPatterns = 0;
}

// Sorts indices rather than records: masses 500, 300, 400 give the permutation 1, 2, 0, and the
// records are then copied in that order.
template <class TMass, class TIntensity> void CDeisotoping<TMass, TIntensity>::SortResultsByMass()
{
    const size_t n = m_vResults.size();
    std::vector<double> masses(n);
    for (size_t i = 0; i < n; ++i)
    {
        masses[i] = m_vResults[i].GetMass();
    }
    m_vSortPermutation.resize(n);
    std::iota(m_vSortPermutation.begin(), m_vSortPermutation.end(), 0u);
    SortIndexByValue(m_vSortPermutation, masses, static_cast<uint32_t>(n), 0, true);
    // The sorted copy needs its own vector, as writing into m_vResults directly would overwrite
    // records that are still to be read.
    std::vector<CInternalResults> sorted;
    sorted.reserve(n);
    for (const uint32_t i : m_vSortPermutation)
    {
        sorted.push_back(m_vResults[i]);
    }
    m_vResults.swap(sorted);
}

template <class TMass, class TIntensity>
uint32_t CDeisotoping<TMass, TIntensity>::SetUpWidthModel(const CWisp2Parameter& parameter, CCalibrator& calibrator,
                                                          uint32_t count, uint32_t& widthModel)
{
    // A width model in the parameter block wins over the calibration mode. A value outside 1 to 5
    // is not rejected here: it takes the default branch below and needs a width definition like
    // model 0.
    if (!WISP2::GetWidthModel(parameter, widthModel))
    {
        widthModel = WidthModelOfMode(calibrator.GetCalibrationMode());
    }
    switch (widthModel)
    {
    case kIcrModel:
        m_InternalParameters.SetUpForIcr();
        break;
    case kTofTemperatureCompensatedModel:
        m_InternalParameters.SetUpForTofTemperatureCompensated();
        break;
    case kIonTrapModel:
        m_InternalParameters.SetUpForIonTrap();
        break;
    case kLinearModel:
        m_InternalParameters.SetUpForLinear();
        break;
    case kTofModel:
        m_InternalParameters.SetUpForTof();
        break;
    default: {
        m_InternalParameters.SetUpForWidthDefinition();
        WidthDefinition<double> definition;
        if (!parameter.GetWidthDefinition(definition))
        {
            return DEISOTOPING::kNoWidthModel;
        }
        switch (definition.GetKind())
        {
        case kAbsoluteWidthKind:
            m_InternalParameters.SetAbsoluteWidth(definition.GetValue());
            break;
        case kRelativeWidthKind:
            m_InternalParameters.SetRelativeWidth(definition.GetValue());
            break;
        case kCalibratedWidthKind:
            // Value times 1e6 times the mass of the middle point, as the
            // kind is defined; not divided by the mass.
            m_InternalParameters.SetRelativeWidth(definition.GetValue() * 1e6 * calibrator.IndexToMass(count / 2));
            break;
        default:
            return DEISOTOPING::kNoWidthModel;
        }
        break;
    }
    }
    // Applied on top of whichever model was set up above, so it has to stay after the switch. An
    // unset option counts as off.
    bool optionalSwitch = false;
    if (parameter.GetOptionalSwitch(optionalSwitch) && optionalSwitch)
    {
        m_InternalParameters.SetUpForOptionalSwitch();
    }
    return DEISOTOPING::kDone;
}

template <class TMass, class TIntensity>
uint32_t CDeisotoping<TMass, TIntensity>::SearchPeaks(uint32_t widthModel, bool optionalSwitch, const TMass* masses,
                                                      TIntensity* intensities, uint32_t count, PeakHolder& peaks,
                                                      const CWisp2Parameter& parameter)
{
    bool found = false;
    switch (widthModel)
    {
    case kIcrModel:
        found = FindPeaksIcr(intensities, count, peaks, parameter);
        break;
    case kTofTemperatureCompensatedModel:
    case kIonTrapModel:
        // The choice also decides what the main pass works on: the adaptive search writes
        // baseline-subtracted values into the intensities, the alternating one leaves them as they
        // were.
        found = optionalSwitch ? FindPeaksAlternating(masses, intensities, count, peaks, parameter)
                               : FindPeaksAdaptiveNoise(masses, intensities, count, peaks, parameter);
        break;
    case kLinearModel:
        found = FindPeaksSmoothedSum(masses, intensities, count, peaks, parameter);
        break;
    case kTofModel:
        // The in-place search works on whole vectors, so both start addresses and both lengths
        // must match the registered storage. A run on the first 1000 points of a 5000-point
        // vector, or on another spectrum while the storage is still set, takes the pointer version
        // instead.
        found = m_pMassStorage != nullptr && m_pIntensityStorage != nullptr &&
                        m_pMassStorage->data() == masses && m_pMassStorage->size() == count &&
                        m_pIntensityStorage->data() == intensities && m_pIntensityStorage->size() == count
                    ? FindPeaksTofInPlace(*m_pMassStorage, *m_pIntensityStorage, peaks, parameter)
                    : FindPeaksTof(masses, intensities, count, peaks, parameter);
        break;
    default:
        // Model 0 has no peak search of its own, so it can only run on a peak list that the caller
        // supplies.
        return DEISOTOPING::kNoWidthModel;
    }
    return found ? DEISOTOPING::kDone : DEISOTOPING::kPeakSearchFailed;
}

// Success does not imply records: an empty peak list and a main pass that finds no peaks both
// return kDone with an empty result. The emptying comes before the first early return, so failed
// runs leave no old records either.
template <class TMass, class TIntensity>
uint32_t CDeisotoping<TMass, TIntensity>::Run(const TMass* masses, TIntensity* intensities, uint32_t count,
                                              PeakHolder& peaks, const CWisp2Parameter& parameter,
                                              CWispResult& result)
{
    ResetWorkState();
    // The records of the previous run belong to another spectrum: no path
    // of this run may hand them out again. Their pattern records go with
    // them, as they point into the record list.
    result.Resize(0);
    result.GetPatternRecords().clear();

    std::unique_ptr<CCalibrator> calibrator;
    if (!parameter.GetCalibrator(calibrator) || !calibrator)
    {
        return DEISOTOPING::kNoCalibration;
    }

    // Gives the parameters a defined state while the building-block patterns are set up;
    // SetUpWidthModel then applies the set-up of the model in use.
    m_InternalParameters.SetUpForIcr();

    if (const uint32_t code = SetUpBuildingBlockPatterns(parameter); code != DEISOTOPING::kDone)
    {
        return code;
    }

    uint32_t widthModel = kWidthDefinitionModel;
    if (const uint32_t code = SetUpWidthModel(parameter, *calibrator, count, widthModel); code != DEISOTOPING::kDone)
    {
        return code;
    }
    bool optionalSwitch = false;
    // The getter fills the variable before the right-hand side reads it, so the operands must keep
    // this order.
    optionalSwitch = parameter.GetOptionalSwitch(optionalSwitch) && optionalSwitch;

    // With a list from the caller no search runs, and so no search subtracts a baseline from the
    // intensities.
    if (!peaks)
    {
        if (const uint32_t code = SearchPeaks(widthModel, optionalSwitch, masses, intensities, count, peaks, parameter);
            code != DEISOTOPING::kDone)
        {
            return code;
        }
    }

    std::vector<double> peakIntensities;
    if (peaks)
    {
        peaks->GetAbsIntensities(peakIntensities);
    }
    // Besides ending a run that has nothing to explain, this keeps max_element below from being
    // dereferenced on an empty range.
    if (peakIntensities.empty())
    {
        return DEISOTOPING::kDone;
    }
    // Taken before the pattern search, which receives the peak list as a modifiable holder, so the
    // relative threshold refers to the peaks as they were found.
    const double basePeak = *std::max_element(peakIntensities.begin(), peakIntensities.end());
    peakIntensities = {};

    // The results of this model skip the sort and both thresholds; only the mass range in
    // WriteResults can still reject them.
    if (widthModel == kLinearModel)
    {
        if (m_PatternSearchSeam)
        {
            m_PatternSearchSeam(*this, widthModel);
        }
        else
        {
            FinalFit(*peaks, m_pBuildingBlockPatterns, m_vResults, parameter);
        }
    }
    else
    {
        const int32_t code = m_PatternSearchSeam ? m_PatternSearchSeam(*this, widthModel)
                                                 : MainPass(masses, intensities, count, peaks, parameter);
        // Must be tested before the general check for a non-zero code, which would otherwise
        // report a spectrum without peaks as a failure.
        if (code == DEISOTOPING::kMainPassNoPeaks)
        {
            return DEISOTOPING::kDone;
        }
        if (code != 0)
        {
            return static_cast<uint32_t>(code);
        }
        SortResultsByMass();
        double threshSN = kDefaultThreshSN;
        parameter.GetThreshSN(threshSN);
        double relative = 0.0;
        parameter.GetRelativeThresholdBasePeak(relative);
        double minimum = 0.0;
        parameter.GetMinimumIntensity(minimum);
        // The relative threshold is a percentage of the base peak, and the stricter limit wins:
        // 0.5 with a base peak of 20000 gives 100, so a minimum of 150 raises the threshold to
        // 150.
        const double intensityThreshold = std::max(relative * 0.01 * basePeak, minimum);
        for (CInternalResults& r : m_vResults)
        {
            r.ApplyThresholds(threshSN, intensityThreshold);
        }
    }

    WriteResults(widthModel, parameter, *calibrator, result);
    return DEISOTOPING::kDone;
}

template <class TMass, class TIntensity>
void CDeisotoping<TMass, TIntensity>::WriteResults(uint32_t widthModel, const CWisp2Parameter& parameter,
                                                   CCalibrator& calibrator, CWispResult& result)
{
    double high = std::numeric_limits<double>::max();
    parameter.GetMassRangeHigh(high);
    double low = 0.0;
    parameter.GetMassRangeLow(low);
    for (CInternalResults& r : m_vResults)
    {
        // Both bounds are inclusive. A record outside them stays in the list and merely loses its
        // acceptance, which keeps it out of the conversion.
        if (r.GetMass() > high || r.GetMass() < low)
        {
            r.SetAccepted(false);
        }
    }
    // Returning here also skips the deconvolution, so the result gets no calibration from this
    // run. A list whose records are all rejected does not stop here.
    if (m_vResults.empty())
    {
        return;
    }

    ConvertResults(m_vResults, calibrator, result);
    // Comes before the cut to the maximum number of peaks, so records removed as overlaps do not
    // use up places in it.
    if (widthModel == kTofModel)
    {
        // RemoveOverlappedPeaks is the result's RemovePeaksWithinPatterns.
        result.RemoveOverlappedPeaks(kOverlapFraction);
    }
    // The cut below keeps the front of the list, so this order makes it keep the strongest: with
    // 500 records and a maximum of 100, the 100 most intense stay.
    result.SortByKey(kIntensityDescending);
    uint32_t maxPeaks = std::numeric_limits<uint32_t>::max();
    parameter.GetMaxNumberOfPeaks(maxPeaks);
    if (result.GetNumPeaks() > maxPeaks)
    {
        result.Resize(maxPeaks);
    }

    double carrier = kDefaultChargeCarrierMass;
    parameter.GetChargeCarrierMass(carrier);
    // The sign of the carrier mass encodes the polarity and must be read before fabs drops it:
    // -1.007 becomes negative polarity with a mass of 1.007. Zero counts as positive.
    const bool positive = !(carrier < 0.0);
    carrier = std::fabs(carrier);
    uint32_t mode = kDefaultDeconvolutionMode;
    WISP2::GetDeconvolutionMode(parameter, mode);
    uint32_t code = DECONVOLUTION::kDone;
    if (m_DeconvolutionSeam)
    {
        code = m_DeconvolutionSeam(result, calibrator, mode, carrier, positive, kDeconvolutionAbsoluteTolerance,
                                   kDeconvolutionRelativeTolerance);
    }
    else
    {
        // Deconvolve is the deconvolution's Calibrate.
        const CDeconvolution deconvolution;
        code = deconvolution.Deconvolve(result, calibrator, mode, carrier, positive, kDeconvolutionAbsoluteTolerance,
                                        kDeconvolutionRelativeTolerance);
    }
    // A failed fit is no failure of the run: the result keeps the
    // calibration it had.
    if (code == DECONVOLUTION::kDone)
    {
        result.SetCalibrationTransformator(calibrator);
    }
}

// The header declares this instantiation extern, so the code has to be generated here. It covers
// the members defined above; those defined in other source files, such as FinalFit, are
// instantiated there.
template class CDeisotoping<double, double>;

void SetDeisotopingCreator(DeisotopingCreator creator)
{
    g_Creator.store(creator);
}

std::shared_ptr<DeisotopingEngine> CreateDeisotoping()
{
    // Loaded once, so the null test and the call see the same pointer even if another thread
    // installs a different creator in between.
    const DeisotopingCreator creator = g_Creator.load();
    return creator != nullptr ? creator() : std::make_shared<DeisotopingEngine>();
}

} // namespace KORU::QOR
