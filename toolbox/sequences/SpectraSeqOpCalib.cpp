/*
 * Sums spectra fed one per call while aligning them on shared reference masses. The peaks of a new
 * spectrum first update the list of recurring masses, then the running sum and the spectrum are
 * each recalibrated against that list, and the spectrum is added to the sum. Type 19 sequence
 * filters do the combining: one lives as long as this object and clusters the peak lists of
 * successive calls, another is created for a single addition. The peaks found in the sum at the
 * end of a call recalibrate it in the next one, so the steps depend on their order and on the call
 * count.
 */
#include "toolbox/sequences/SpectraSeqOpCalib.h"

#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/calibration/recalibration/ReCalibration.h"
#include "toolbox/core/TransformatorClone.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/sequences/PeaklistCondensation.h"

#include <cmath>
#include <numeric>

namespace KORU::QOR
{

namespace
{

// The finder type of the sum peak finder.
constexpr uint32_t kSumPeakFinder = 4;
// The recalibration method of both passes: one iteration on the given
// reference masses.
constexpr uint32_t kRecalibrationMethod = 4;

// The list must not be empty, as the size is the divisor; the callers test for that and fall back
// to 1000.
double Mean(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

} // namespace

CSpectraSeqOpCalibImp::CSpectraSeqOpCalibImp()
{
    m_pParameter = std::make_unique<CSpectraSeqOpCalibParameter>();
}

CSpectraSeqOpCalibImp::~CSpectraSeqOpCalibImp() = default;

const CSpectraSeqOpCalibParameter& CSpectraSeqOpCalibImp::Parameter() const
{
    // SetParameter accepts only this class.
    return static_cast<const CSpectraSeqOpCalibParameter&>(*m_pParameter);
}

// Read afresh on each call. The has flags record whether a parameter was set, and the later choice
// of tolerance kind rests on them rather than on the values.
CSpectraSeqOpCalibImp::Settings CSpectraSeqOpCalibImp::ReadSettings() const
{
    const CSpectraSeqOpCalibParameter& parameter = Parameter();
    Settings settings;
    parameter.GetAbsoluteTolerance(settings.tolAbs);
    settings.hasPpm = parameter.GetPpmTolerance(settings.tolPpm);
    settings.hasRecip = parameter.GetReciprocalTolerance(settings.tolRecip);
    settings.hasRefine = parameter.GetRefinementWidth(settings.refine);
    parameter.GetPeakWidth(settings.width);
    settings.hasResolution = parameter.GetResolution(settings.resolution);
    parameter.GetThresholdSN(settings.threshold);
    uint32_t source = 0;
    settings.referencesGiven = parameter.GetReferenceSource(source) && source == 1;
    return settings;
}

// One number serves as both operation selector and sub-mode. 3 gives tolerance clustering with
// each sum divided by its own weight sum; 2 gives interpolation onto a common axis with plain
// sums. The absolute width is passed along even when a ppm or reciprocal width is set.
CSpectraSeqOpParameter CSpectraSeqOpCalibImp::SequenceParameter(uint32_t selector, const Settings& settings)
{
    CSpectraSeqOpParameter parameter;
    parameter.SetSubMode(selector);
    parameter.SetOperation(selector);
    parameter.SetAbsoluteWidth(settings.tolAbs);
    if (settings.hasPpm)
    {
        parameter.SetPpmWidth(settings.tolPpm);
    }
    if (settings.hasRecip)
    {
        parameter.SetReciprocalWidth(settings.tolRecip);
    }
    return parameter;
}

// Runs its body once, while m_bPrepared is unset. The clustering filter and any given reference
// masses therefore keep the settings of that moment, whereas the peak search, the recalibration
// and the addition follow the settings of the current call.
void CSpectraSeqOpCalibImp::Prepare(uint32_t*)
{
    if (m_bPrepared)
    {
        return;
    }
    m_bPrepared = true;
    m_dWeightSum = 0.0;
    const Settings settings = ReadSettings();
    m_pMerge = std::make_unique<CFilter>(19u);
    uint32_t ignored = 1;
    m_pMerge->SetParameter(SequenceParameter(3, settings), &ignored);
    if (settings.referencesGiven)
    {
        Parameter().GetReferenceMasses(m_ReferenceMasses);
    }
}

// Expresses the tolerance in ppm at mass m, with ppm taking precedence over reciprocal and
// reciprocal over absolute. An absolute 0.1 at m = 1000 gives 0.1 * 1e6 / 1000 = 100; a reciprocal
// 1e-7 at 1000 also gives 1e-7 * 1e6 * 1000 = 100. The absolute case divides by m, so m must not
// be 0.
double CSpectraSeqOpCalibImp::Tolerance(const Settings& settings, double m)
{
    if (settings.hasPpm)
    {
        return settings.tolPpm;
    }
    if (settings.hasRecip)
    {
        return settings.tolRecip * 1e6 * m;
    }
    return settings.tolAbs * 1e6 / m;
}

// Here m is the mass at which the tolerance is converted to ppm. The arguments passes and second
// matter only when a refinement width is set; otherwise the engine gets 3 and a sixth of the
// tolerance, for example 100 / 6 = 16.7. The reference masses are handed over here, so they must
// be up to date before this call.
void CSpectraSeqOpCalibImp::Configure(CReCalibration& engine, const Settings& settings, double m,
                                      uint32_t passes, bool second) const
{
    engine.SetSpanLimits(0.0, 0.0);
    const double tolerance = Tolerance(settings, m);
    engine.SetTolerance(tolerance);
    engine.SetIterationParameters(3, tolerance / 6.0, tolerance / 6.0);
    if (settings.hasRefine)
    {
        engine.SetIterationParameters(passes, settings.refine, settings.refine);
        engine.SetMinMatches(4, 10);
        if (second)
        {
            engine.SetToleranceFactor(0.7);
        }
    }
    engine.SetReferenceMasses(0, m_ReferenceMasses);
    engine.SetIterationMode(0);
    engine.SetFitOption(2);
}

// Replaces the contents of masses and intensities with the peaks found, at most 100 of them
// requested. The search runs on copies of x and y, so the caller's spectrum stays as it is. Only
// the status of fetching the result reaches the caller; those of setting the parameter and of
// searching stay local.
void CSpectraSeqOpCalibImp::FindPeaks(const std::vector<double>& x, const std::vector<double>& y,
                                      const Settings& settings, const TransformatorPtr& calibration,
                                      std::vector<double>& masses, std::vector<double>& intensities,
                                      uint32_t* status)
{
    CSumPeakFinderParameter search;
    // A set resolution takes the place of the peak width; the two are not combined.
    if (settings.hasResolution)
    {
        search.SetOption1(settings.resolution, 3);
    }
    else
    {
        search.SetPeakWidth(settings.width);
    }
    search.SetThreshSN(settings.threshold);
    search.SetMaxNumberOfPeaks(100);
    search.SetOption9(6);
    if (calibration)
    {
        search.SetCalibrationTransformator(calibration);
    }
    CMedianBaseLineParameter baseline;
    baseline.SetCalibrationTransformator(calibration);
    // The qualified name selects the base class's SetOption1, whatever the derived class declares
    // under that name.
    baseline.CBaseLineParameter::SetOption1(0.2);
    search.SetBaseLineParameter(&baseline);

    CFinder finder(kSumPeakFinder);
    uint32_t local = 1;
    finder.SetParameter(search, &local);
    std::vector<double> positions = x;
    std::vector<double> heights = y;
    finder.Find(&positions, &heights, &local);
    CPeakFinderResult peaks;
    finder.GetResult(peaks, status);
    peaks.SortByKey(1);
    masses.clear();
    intensities.clear();
    for (const tagPeakFinderResult& peak : peaks.GetPeaks())
    {
        masses.push_back(peak.m_dMass);
        intensities.push_back(peak.m_dAbsIntensity);
    }
}

// Changes calibration and positions together or not at all. The engine works on a clone and the
// positions are moved in a copy, so a failure in either step leaves the caller's pair matching.
// The transformator object passed in is not modified; on success the pointer is redirected to the
// clone.
bool CSpectraSeqOpCalibImp::Recalibrate(CReCalibration& engine, std::vector<double> peaks,
                                        TransformatorPtr& calibration, std::vector<double>& positions)
{
    TransformatorPtr recalibrated = CloneCalibrationTransformator(calibration);
    std::vector<double> moved = positions;
    const CCalibrationTools tools;
    if (engine.RecalibrateTransformator(kRecalibrationMethod, peaks, recalibrated) != 1 ||
        tools.TransferPositions(moved, calibration, recalibrated) != 1)
    {
        return false;
    }
    positions = std::move(moved);
    calibration = recalibrated;
    return true;
}

// Feeds one peak list to the lasting clustering filter and rebuilds the references from everything
// it has merged so far. The current spectrum is already part of the references it is then
// recalibrated against.
void CSpectraSeqOpCalibImp::UpdateReferences(const Settings& settings, const std::vector<double>& masses,
                                             const std::vector<double>& intensities)
{
    uint32_t ignored = 1;
    std::vector<double> fed = intensities;
    m_pMerge->Filter(&masses, &fed, &ignored);
    CSpectraSeqFilterResult merged;
    m_pMerge->GetResult(merged, &ignored);
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> occurrences;
    merged.GetXValues(x);
    merged.GetYValues(y);
    merged.GetOccurrences(occurrences);
    // A peak recurs when more than a third of the spectra so far hold it.
    const auto threshold = static_cast<double>(m_nCalls / 3);
    // The integer division above loses nothing for whole counts: after 7 calls the threshold is 2,
    // so a peak needs 3 occurrences. In the first two calls it is 0, and one occurrence is enough.
    std::vector<double> recurring;
    std::vector<double> heights;
    const size_t n = std::min({x.size(), y.size(), occurrences.size()});
    for (size_t k = 0; k < n; ++k)
    {
        if (!(occurrences[k] > threshold))
        {
            continue;
        }
        if (recurring.empty())
        {
            recurring.push_back(x[k]);
            heights.push_back(y[k]);
            continue;
        }
        // Peaks closer than three tolerances to the last kept one compete with it, and the higher
        // survives. With an absolute tolerance of 0.1 the gap is 0.3: 500.2 of height 20 replaces
        // 500.0 of height 10, and 500.4 of height 5 is then dropped, being only 0.2 from 500.2.
        // This relies on ascending masses.
        double d = x[k] - recurring.back();
        double g = 3.0 * settings.tolAbs;
        if (settings.hasPpm)
        {
            g = 3.0 * settings.tolPpm * x[k] / 1e6;
        }
        else if (settings.hasRecip)
        {
            // The reciprocal difference is taken in this order so that it is positive for
            // ascending masses, like the plain difference.
            d = 1.0 / recurring.back() - 1.0 / x[k];
            g = 3.0 * settings.tolRecip;
        }
        if (d > g)
        {
            recurring.push_back(x[k]);
            heights.push_back(y[k]);
        }
        else if (y[k] > heights.back())
        {
            recurring.back() = x[k];
            heights.back() = y[k];
        }
    }
    // References supplied by the caller are left as Prepare loaded them.
    if (!settings.referencesGiven)
    {
        m_ReferenceMasses = recurring;
    }
}

// Adds one spectrum to the running sum, or starts the sum on the first counted call. On failure it
// returns false with the reason in status, and the weight sum does not grow.
bool CSpectraSeqOpCalibImp::AddToSum(const std::vector<double>& x, const std::vector<double>& y, double weight,
                                     const TransformatorPtr& calibration, const Settings& settings,
                                     uint32_t* status)
{
    if (m_nCalls == 1)
    {
        m_SumX = x;
        m_SumY = y;
        // The weight goes into the stored intensities here, which is why the sum later enters the
        // adding filter with weight 1.0. Intensity 10 at weight 2 is stored as 20; a matching
        // point of 5 at weight 3 brings it to 35 with a weight sum of 5.
        for (double& value : m_SumY)
        {
            value *= weight;
        }
        m_pSumCalibration = CloneCalibrationTransformator(calibration);
        m_dWeightSum = weight;
        return true;
    }
    CSpectraSeqOpParameter adding = SequenceParameter(2, settings);
    // A sum without calibration keeps its own axis: the adding filter gets
    // the linear calibration of the summed x, not an axis stepped by the
    // tolerance, which would sample a profile far more coarsely than it was
    // measured. The sum stays without calibration.
    const bool calibrated = static_cast<bool>(m_pSumCalibration);
    adding.SetCalibrationTransformator(calibrated ? m_pSumCalibration
                                                  : CreateLinearCalibrationFromAxis(&m_SumX, m_SumX.size()));
    CFilter filter(19u);
    uint32_t step = 1;
    filter.SetParameter(adding, &step);
    CSpectrumDataParameter sum;
    sum.SetCalibrationTransformator(m_pSumCalibration);
    sum.SetWeight(1.0);
    uint32_t first = 1;
    filter.FilterWithData(&m_SumX, &m_SumY, sum, &first);
    CSpectrumDataParameter spectrum;
    spectrum.SetCalibrationTransformator(calibration);
    spectrum.SetWeight(weight);
    uint32_t second = 1;
    std::vector<double> intensities = y;
    filter.FilterWithData(&x, &intensities, spectrum, &second);
    CSpectraSeqFilterResult result;
    uint32_t fetched = 1;
    filter.GetResult(result, &fetched);
    std::vector<double> sumX;
    std::vector<double> sumY;
    result.GetXValues(sumX);
    result.GetYValues(sumY);
    // A failed step or an empty sum keeps the sum of the earlier spectra.
    for (const uint32_t s : {step, first, second, fetched})
    {
        if (s != 1)
        {
            *status = s;
            return false;
        }
    }
    if (sumX.empty() || sumX.size() != sumY.size())
    {
        *status = kSequenceRefused;
        return false;
    }
    m_SumX = std::move(sumX);
    m_SumY = std::move(sumY);
    TransformatorPtr summed;
    // The calibration is taken from the result because the axis may have grown, which moves its
    // index offset. For an uncalibrated sum the linear helper calibration is dropped again.
    if (calibrated && result.GetCalibrationTransformator(summed))
    {
        m_pSumCalibration = summed;
    }
    m_dWeightSum += weight;
    return true;
}

// The shared body of both filter entry points. A null writable means that the recalibrated
// transformator is not handed back; the sum gets the same contribution either way.
void CSpectraSeqOpCalibImp::Run(const std::vector<double>* x, const std::vector<double>* y,
                                const CParameter& data, CSpectrumDataParameter* writable, uint32_t* status)
{
    uint32_t local = 1;
    uint32_t* s = status != nullptr ? status : &local;
    *s = 1;
    if (x == nullptr || y == nullptr)
    {
        *s = kSequenceMissingVector;
        return;
    }
    if (x->size() != y->size())
    {
        *s = kSequenceBadRange;
        return;
    }
    // An empty spectrum leaves with status 1 before anything is prepared or counted, so it can
    // neither start the sum nor raise the recurrence threshold.
    if (x->empty())
    {
        return;
    }
    const CSpectrumDataParameter& spectrum = SpectrumDataOf(data);
    const Settings settings = ReadSettings();
    uint32_t ignored = 1;
    Prepare(&ignored);
    // Must come before the reference update and the addition, which both read the count. A
    // spectrum whose addition fails later still counts.
    ++m_nCalls;
    double weight = 1.0;
    spectrum.GetWeight(weight);
    TransformatorPtr calibration;
    if (!spectrum.GetCalibrationTransformator(calibration))
    {
        calibration.reset();
    }

    std::vector<double> found;
    std::vector<double> heights;
    FindPeaks(*x, *y, settings, calibration, found, heights, s);
    std::vector<double> kept;
    std::vector<double> keptHeights;
    CPeaklistCondensationImp::ThinPeakList(found, heights, kept, keptHeights);
    UpdateReferences(settings, kept, keptHeights);

    // The sum of the earlier spectra, recalibrated against the references
    // through the peaks it showed at the end of the previous call.
    if (m_nCalls >= 2 && m_pSumCalibration)
    {
        CReCalibration engine;
        Configure(engine, settings, 1000.0, 10, false);
        if (!m_PreviousPeaks.empty())
        {
            // Converts the tolerance at the mean mass of the sum's peaks instead of at 1000: an
            // absolute 0.1 becomes 200 ppm for a mean of 500.
            engine.SetTolerance(Tolerance(settings, Mean(m_PreviousPeaks)));
        }
        Recalibrate(engine, m_PreviousPeaks, m_pSumCalibration, m_SumX);
    }

    // The mass for converting the spectrum's tolerance: the mean of its own peaks in the first
    // call, later that of the sum's previous peaks. Given references override both, and 1000
    // stands in for an empty list.
    double m2 = 1000.0;
    if (m_nCalls == 1 && !kept.empty())
    {
        m2 = Mean(kept);
    }
    else if (m_nCalls >= 2 && !m_PreviousPeaks.empty())
    {
        m2 = Mean(m_PreviousPeaks);
    }
    if (settings.referencesGiven)
    {
        m2 = m_ReferenceMasses.empty() ? 1000.0 : Mean(m_ReferenceMasses);
    }
    m_dLastReferenceMass = m2;

    // The spectrum itself, recalibrated against the same references through
    // its own peaks.
    std::vector<double> x2 = *x;
    // A spectrum without a calibration cannot be recalibrated and enters the sum at its measured
    // masses. The same holds for the given masses and calibration when recalibration fails.
    if (calibration)
    {
        CReCalibration engine;
        Configure(engine, settings, m2, 20, true);
        if (Recalibrate(engine, kept, calibration, x2) && writable != nullptr)
        {
            writable->SetCalibrationTransformator(calibration);
        }
    }

    uint32_t added = 1;
    const bool summed = AddToSum(x2, *y, weight, calibration, settings, &added);

    // The peaks of the sum, for the next call's recalibration of the sum.
    FindPeaks(m_SumX, m_SumY, settings, m_pSumCalibration, m_PreviousPeaks, heights, s);
    // Set last, so that the failed addition's code is reported rather than that of the peak search
    // before it.
    if (!summed)
    {
        *s = added;
    }
}

void CSpectraSeqOpCalibImp::FilterWithData(const std::vector<double>* x, std::vector<double>* y,
                                           const CParameter& data, uint32_t* status)
{
    Run(x, y, data, nullptr, status);
}

void CSpectraSeqOpCalibImp::FilterWithWritableData(const std::vector<double>* x, std::vector<double>* y,
                                                   CParameter& data, uint32_t* status)
{
    // Any other parameter class gives null: the spectrum is still processed, but no calibration is
    // written back.
    auto* writable = data.GetType() == CSpectrumDataParameter::kTypeId ? dynamic_cast<CSpectrumDataParameter*>(&data)
                                                                        : nullptr;
    Run(x, y, data, writable, status);
}

// Rebuilds the result from the running sum without changing the sum, so it can be called between
// spectra and repeatedly.
void CSpectraSeqOpCalibImp::GetResult(CBaseFilterResult& result, uint32_t* status)
{
    CSpectraSeqFilterResult& own = OwnResult();
    own.Reset();
    own.SetCalibrationTransformator(m_pSumCalibration);
    own.SetXValues(m_SumX);
    uint32_t mode = 0;
    const bool averaged = Parameter().GetResultMode(mode) && (mode == 1 || mode == 3);
    // Modes 1 and 3 divide by the total weight, so a sum of 35 with weight 5 is reported as 7. A
    // weight sum within 1e-8 of zero yields the undivided sum instead of a division by almost
    // nothing.
    if (averaged && std::fabs(m_dWeightSum) > 1e-8)
    {
        std::vector<double> y = m_SumY;
        for (double& value : y)
        {
            value *= 1.0 / m_dWeightSum;
        }
        own.SetYValues(y);
    }
    else
    {
        own.SetYValues(m_SumY);
    }
    own.SetReferenceMasses(m_ReferenceMasses);
    own.CopyTo(result, status);
}

} // namespace KORU::QOR
