// The deconvolution calibration's shift and scale fits, their objectives
// and the moving of peak masses from one calibration to another.
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/calibration/recalibration/Deconvolution.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/numerics/BrentSolver.h"
#include "toolbox/peaks/results/WispResult.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

using namespace DECONVOLUTION;

namespace
{

// The minimiser's tolerance; the residue pairs' signal-to-noise floor; the
// smallest number of residue pairs a scale fit takes.
constexpr double kFitTolerance = 0.01;
constexpr double kResidueSignalToNoise = 4.0;
constexpr size_t kFewestResiduePairs = 4;

// The search starts at the middle of the interval, the current constant,
// so that a search that does not converge leaves the constant where it is.
// True when the search converged on a value below the one at the current
// constant: a minimum no better than where it started is nothing to move
// to, and a flat objective (no multi-member pattern, no residue pair with
// weight) would otherwise send the constant anywhere in the interval. Else
// x is the middle. `value` is the objective at x, evaluated last, so that
// what an objective keeps of its last evaluation is that of x.
bool Minimize(double low, double high, CDoubleFunctor& objective, double& x, double& value)
{
    const double middle = 0.5 * (low + high);
    x = middle;
    uint32_t status = 0;
    CBrentSolver().Minimize(low, high, objective, kFitTolerance, x, status);
    if (status == 1)
    {
        const double atMiddle = objective.Value(middle);
        value = objective.Value(x);
        if (value < atMiddle)
        {
            return true;
        }
    }
    x = middle;
    value = objective.Value(x);
    return false;
}

// Minimises the objective over [low, high]; a fit that converged sets the
// constant through `set` and moves every peak to the new calibration.
// `value` is the objective at the constant kept.
template <class Set>
void FitConstant(const CDeconvolution& deconvolution, CWispResult& result, CCalibrator& calibrator,
                 double low, double high, CDoubleFunctor& objective, Set set, double& value)
{
    double x = 0.0;
    if (Minimize(low, high, objective, x, value))
    {
        const CCalibrator start(calibrator);
        set(calibrator, x);
        deconvolution.ApplyCalibrationChange(result, start, calibrator, false);
    }
}

// The records and pattern records of a result, all that an objective moves
// and evaluates: the intensity vectors and the peak list are not copied
// with them at every evaluation.
CWispResult RecordsAndPatterns(const CWispResult& result)
{
    CWispResult lean;
    lean.GetWispPeaks() = result.GetWispPeaks();
    lean.GetPatternRecords() = result.GetPatternRecords();
    return lean;
}

uint32_t ValuesOf(CDoubleFunctor& f, const std::vector<double>& x, std::vector<double>& out)
{
    for (size_t i = 0; i < x.size() && i < out.size(); ++i)
    {
        out[i] = f.Value(x[i]);
    }
    return 1;
}

} // namespace

void CDeconvolution::ApplyCalibrationChange(CWispResult& result, const CCalibrator& from, const CCalibrator& to,
                                            bool membersOnly) const
{
    const CCalibrationTools tools;
    if (!membersOnly)
    {
        tools.TransferPeakResult(result, from, to);
        return;
    }
    // Both facades are converted once for all members.
    const CalibrationTransformatorPtr source = Koru::WUN::Transformation::ToTransformator(from);
    const CalibrationTransformatorPtr target = Koru::WUN::Transformation::ToTransformator(to);
    std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    for (const tagWispPatternRecord& pattern : result.GetPatternRecords())
    {
        if (!pattern.m_bHasPeakPositions || pattern.m_vPeakPositions.size() < 2)
        {
            continue;
        }
        for (uint32_t index : pattern.m_vPeakPositions)
        {
            if (index < records.size())
            {
                tools.TransferPosition(records[index].m_dMass, source, target);
            }
        }
    }
}

CDeCALFunctor::CDeCALFunctor(const CWispResult& result, const CCalibrator& calibrator, double carrier,
                             bool positive)
    : m_pResult(std::make_unique<CWispResult>(RecordsAndPatterns(result))), m_Calibrator(calibrator),
      m_dCarrier(carrier), m_bPositive(positive)
{
}

CDeCALFunctor::~CDeCALFunctor() = default;

double CDeCALFunctor::Value(double x)
{
    CCalibrator trial(m_Calibrator);
    trial.Set_DeCALConstant(x);
    CWispResult result(*m_pResult);
    const CDeconvolution deconvolution;
    deconvolution.ApplyCalibrationChange(result, m_Calibrator, trial, true);
    double massSpread = 0.0;
    double relativeSpread = 0.0;
    deconvolution.EvaluatePatterns(result, m_dCarrier, m_bPositive, massSpread, relativeSpread);
    return massSpread;
}

uint32_t CDeCALFunctor::Values(const std::vector<double>& x, std::vector<double>& out)
{
    return ValuesOf(*this, x, out);
}

uint32_t CDeconvolution::FitShift(CWispResult& result, CCalibrator& calibrator, double& quality, double carrier,
                                  bool positive) const
{
    double low = 0.0;
    double high = 0.0;
    if (calibrator.Get_DeCALConstantRange(low, high) != 1)
    {
        return kNoShiftRange;
    }
    CDeCALFunctor objective(result, calibrator, carrier, positive);
    FitConstant(
        *this, result, calibrator, low, high, objective,
        [](CCalibrator& c, double x) { c.Set_DeCALConstant(x); }, quality);
    return kDone;
}

void CDeconvolution::GetResidueMasses(std::vector<double>& masses)
{
    masses = {57.021464,  71.037114,  87.032028,  97.052764,  99.068414,  101.047678, 103.009184, 113.047678,
              113.084064, 114.042927, 115.026943, 128.058578, 128.094963, 129.042593, 131.040485, 137.058912,
              147.068414, 156.101111, 163.063329, 165.990534, 180.006184, 186.079313, 242.021834};
}

void CDeconvolution::CollectResidueDistances(const CWispResult& result, const NeutralMassMap& map,
                                             const std::vector<double>& residues,
                                             std::vector<double>& acceptedResidues, ResiduePairs& acceptedPairs,
                                             double w1, double w2) const
{
    acceptedResidues.clear();
    acceptedPairs.clear();
    if (residues.empty() || map.empty())
    {
        return;
    }
    std::vector<double> candidateResidues;
    std::vector<double> deviations;
    ResiduePairs candidatePairs;
    candidateResidues.reserve(500);
    deviations.reserve(500);
    candidatePairs.reserve(500);
    const auto [smallest, largest] = std::minmax_element(residues.begin(), residues.end());
    const double low = *smallest - 0.5;
    const double high = *largest + 0.5;
    const std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    for (const auto& [ma, ia] : map)
    {
        for (const auto& [mb, ib] : map)
        {
            const double d = std::fabs(mb - ma);
            if (!(low < d && d < high) || ia >= records.size() || ib >= records.size())
            {
                continue;
            }
            const tagWispFinderResult& a = records[ia];
            const tagWispFinderResult& b = records[ib];
            if (!(a.m_dSignalToNoise > kResidueSignalToNoise && b.m_dSignalToNoise > kResidueSignalToNoise) ||
                a.m_nCharge != b.m_nCharge)
            {
                continue;
            }
            const double relative = w2 * 1e-6 * mb;
            double tolerance = relative > w1 ? relative : w1;
            const double* best = nullptr;
            for (const double& r : residues)
            {
                if (tolerance >= std::fabs(d - r))
                {
                    best = &r;
                    tolerance = std::fabs(d - r);
                }
            }
            if (best != nullptr)
            {
                candidateResidues.push_back(*best);
                deviations.push_back(std::fabs(d - *best));
                candidatePairs.emplace_back(ia, ib);
            }
        }
    }
    // Without candidates there is no threshold to take.
    if (deviations.empty())
    {
        return;
    }
    double threshold = 0.0;
    CCentralService service;
    if (service.GetPercentile(deviations, static_cast<uint32_t>(deviations.size()), threshold, 0.5) != 1)
    {
        double squares = 0.0;
        for (double d : deviations)
        {
            squares += d * d;
        }
        threshold = std::sqrt(squares / static_cast<double>(deviations.size()));
    }
    acceptedResidues.reserve(deviations.size());
    acceptedPairs.reserve(deviations.size());
    for (size_t k = 0; k < deviations.size(); ++k)
    {
        if (deviations[k] < threshold)
        {
            acceptedResidues.push_back(candidateResidues[k]);
            acceptedPairs.push_back(candidatePairs[k]);
        }
    }
}

CDistCALFunctor::CDistCALFunctor(const CWispResult& result, const CCalibrator& calibrator,
                                 const std::vector<double>& residues, const ResiduePairs& pairs, double carrier,
                                 bool positive)
    : m_Result(result), m_Calibrator(calibrator), m_vResidues(residues), m_vPairs(pairs), m_dCarrier(carrier),
      m_bPositive(positive)
{
}

double CDistCALFunctor::Value(double x)
{
    CCalibrator trial(m_Calibrator);
    trial.Set_DistCALConstant(x);
    CWispResult result = RecordsAndPatterns(m_Result);
    CDeconvolution().ApplyCalibrationChange(result, m_Calibrator, trial, true);
    const std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    double deviation = 0.0;
    double weights = 0.0;
    double squares = 0.0;
    for (size_t k = 0; k < m_vPairs.size() && k < m_vResidues.size(); ++k)
    {
        const auto [a, b] = m_vPairs[k];
        if (a >= records.size() || b >= records.size())
        {
            continue;
        }
        const double ia = records[a].m_dAbsIntensity;
        const double ib = records[b].m_dAbsIntensity;
        // A pair without positive intensities has no weight to give.
        if (!(ia > 0.0 && ib > 0.0))
        {
            continue;
        }
        double ma = 0.0;
        double mb = 0.0;
        NeutralMassOf(records[a], m_dCarrier, m_bPositive, ma);
        NeutralMassOf(records[b], m_dCarrier, m_bPositive, mb);
        const double d = std::fabs(ma - mb);
        const double w = d * d / (1.0 / ia + 1.0 / ib);
        const double e = d - m_vResidues[k];
        weights += w;
        squares += e * e * w;
        deviation += e * w;
    }
    if (weights == 0.0)
    {
        m_dMeanDeviation = 0.0;
        return 0.0;
    }
    m_dMeanDeviation = deviation / weights;
    return squares / weights;
}

uint32_t CDistCALFunctor::Values(const std::vector<double>& x, std::vector<double>& out)
{
    return ValuesOf(*this, x, out);
}

uint32_t CDeconvolution::FitScale(CWispResult& result, const NeutralMassMap& map, CCalibrator& calibrator,
                                  double& fitValue, double& meanDeviation, double carrier, bool positive, double w1,
                                  double w2) const
{
    std::vector<double> residues;
    GetResidueMasses(residues);
    std::vector<double> accepted;
    ResiduePairs pairs;
    CollectResidueDistances(result, map, residues, accepted, pairs, w1, w2);
    if (pairs.size() < kFewestResiduePairs)
    {
        return kTooFewResiduePairs;
    }
    double low = 0.0;
    double high = 0.0;
    if (calibrator.Get_DistCALConstantRange(low, high) != 1)
    {
        return kNoScaleRange;
    }
    CDistCALFunctor objective(result, calibrator, accepted, pairs, carrier, positive);
    FitConstant(
        *this, result, calibrator, low, high, objective,
        [](CCalibrator& c, double x) { c.Set_DistCALConstant(x); }, fitValue);
    meanDeviation = objective.GetMeanDeviation();
    return kDone;
}

} // namespace KORU::QOR
