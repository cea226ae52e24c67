/*
 * Runs the centroid picker over the intensities and keeps the peaks as columns of m_Result, which
 * FindPeakAtMass and GetResult then read. SetParameter goes first, since it sets the picker's
 * threshold factor and brings the calibration that Search uses for masses. Find and SetData share
 * Search, but only Find records how the search ended, and GetResult consults that record before
 * handing anything out. The overridden operations write through status unchecked, so it must not
 * be null; CFinder sees to that.
 */
#include "toolbox/peaks/finders/FTMSFinderImp.h"

#include "toolbox/peaks/results/PeakFinderResult.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

// Stands for a position that the result has no index for.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

CFTMSFinderImp::CFTMSFinderImp() : m_Picker(kInitialFactor) {}

CFTMSFinderImp::CFTMSFinderImp(const CFTMSPeakFinderParameter& parameter, uint32_t* status) : CFTMSFinderImp()
{
    uint32_t local = 1;
    // AdoptParameter writes through the pointer without a check, so a null status is replaced by a
    // local one.
    uint32_t* target = status != nullptr ? status : &local;
    *target = 1;
    AdoptParameter(parameter, target);
}

CFTMSFinderImp::CFTMSFinderImp(const CFTMSFinderImp& other)
    : CFinderBaseImp(other), m_Parameter(other.m_Parameter), m_Result(other.m_Result),
      m_Picker(kInitialFactor)
{
}

CFTMSFinderImp& CFTMSFinderImp::operator=(const CFTMSFinderImp& other)
{
    if (this != &other)
    {
        m_Parameter.Assign(other.m_Parameter);
        m_Result = other.m_Result;
    }
    return *this;
}

void CFTMSFinderImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    *status = 1;
    const auto* own = ParameterOfType<CFTMSPeakFinderParameter>(parameter, CFTMSPeakFinderParameter::kTypeId, kFTMSWrongParameter, status);
    if (own == nullptr)
    {
        return;
    }
    AdoptParameter(*own, status);
}

void CFTMSFinderImp::AdoptParameter(const CFTMSPeakFinderParameter& parameter, uint32_t* status)
{
    // The percentage is checked before anything is adopted: the quantile
    // exists only strictly between 0 and 1.
    double percent = 0.0;
    // The percentage wins over the signal-to-noise threshold when both are set.
    const bool hasPercent = parameter.GetOption1(percent);
    if (hasPercent && !(std::isfinite(percent) && percent > 0.0 && percent < 100.0))
    {
        *status = kFTMSBadPercentage;
        return;
    }
    m_Parameter.Assign(parameter);
    double threshold = 0.0;
    if (hasPercent)
    {
        const boost::math::normal_distribution<double> standard(0.0, 1.0);
        // 97.5 percent has the quantile 1.960 and gives a factor of about 2.905; 50 percent gives
        // 0, and anything below that a negative factor.
        m_Picker.SetThresholdFactor(boost::math::quantile(standard, percent / 100.0) * kSpreadPerSigma);
    }
    else if (m_Parameter.GetThreshSN(threshold))
    {
        // A threshold of 3 gives 3 * 1.482 = 4.446; the default factor equals a threshold of 2.
        m_Picker.SetThresholdFactor(threshold * kSpreadPerSigma);
    }
    else
    {
        m_Picker.SetThresholdFactor(kDefaultFactor);
        *status = kFTMSNoThreshold;
    }
}

void CFTMSFinderImp::SetData(const std::vector<double>* /*x*/, const std::vector<double>* y, uint32_t* status)
{
    // No recorder here, so the search status that GetResult checks stays as the last Find left it.
    Search(y, status);
}

void CFTMSFinderImp::Find(const std::vector<double>* /*x*/, std::vector<double>* y, uint32_t* status)
{
    // Must be constructed before Search: its destructor reads the final status, or notices an
    // exception, when this scope ends.
    const CSearchStatusRecorder recorder(*this, status);
    Search(y, status);
}

void CFTMSFinderImp::Search(const std::vector<double>* y, uint32_t* status)
{
    *status = 1;
    // Marked before the old rows go, so that an exception further down is recorded as a failed
    // search and not taken for one that left the result alone.
    MarkResultReplaced();
    m_Result.Clear();
    std::vector<WORKFLOW::MSPeak> peaks;
    // Without data the code below still runs and stores columns of length zero.
    if (y != nullptr && !y->empty())
    {
        m_Picker.Run(y->data(), y->data() + y->size(), &peaks);
    }
    const size_t count = peaks.size();
    std::vector<double> index(count);
    std::vector<double> height(count);
    std::vector<double> fwhm(count);
    std::vector<double> signalToNoise(count);
    for (size_t i = 0; i < count; ++i)
    {
        index[i] = peaks[i].position;
        height[i] = static_cast<double>(peaks[i].height);
        fwhm[i] = static_cast<double>(peaks[i].width);
        signalToNoise[i] = static_cast<double>(peaks[i].signalToNoise);
    }

    TransformatorPtr transformator;
    // Without a calibration no mass column is stored and the widths stay in points.
    if (m_Parameter.GetCalibrationTransformator(transformator) && transformator)
    {
        std::vector<double> masses;
        transformator->DIndicesToMasses(index, masses);
        std::vector<double> right(count);
        for (size_t i = 0; i < count; ++i)
        {
            // The calibration need not be linear, so a width cannot be converted alone. A peak at
            // 1000 with width 4 is converted at 1000 and 1004; masses 500.00 and 500.02 give a
            // width of 0.02.
            right[i] = index[i] + fwhm[i];
        }
        std::vector<double> rightMasses;
        transformator->DIndicesToMasses(right, rightMasses);
        // Checked before the loop indexes both vectors. The throw leaves m_Result empty, as no
        // column has been set yet.
        if (masses.size() != count || rightMasses.size() != count)
        {
            throw std::length_error("the calibration did not give one mass per position");
        }
        // The width becomes the mass difference between the top and the
        // point one width to its right.
        for (size_t i = 0; i < count; ++i)
        {
            fwhm[i] = rightMasses[i] - masses[i];
        }
        m_Result.SetColumn(SumColumn::Mass, masses);
    }
    m_Result.SetColumn(SumColumn::DoubleIndex, index);
    m_Result.SetColumn(SumColumn::AbsIntensity, height);
    m_Result.SetColumn(SumColumn::Fwhm, fwhm);
    // Search computes no areas; the zeros keep this column as long as the others.
    m_Result.SetColumn(SumColumn::Area, std::vector<double>(count, 0.0));
    m_Result.SetColumn(SumColumn::SignalToNoise, signalToNoise);
}

bool CFTMSFinderImp::FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status)
{
    *status = 1;
    // Tested before anything else, so that a result of another class is left untouched.
    if (AsPeakList(result) == nullptr && AsSumResult(result) == nullptr)
    {
        *status = kFTMSWrongResult;
        return false;
    }
    std::vector<double> masses;
    m_Result.GetMasses(masses);
    // Limits the search to rows that have both a mass and a peak entry.
    const size_t rows = std::min<size_t>(masses.size(), m_Result.GetNumPeaks());
    const auto first = masses.begin();
    const auto last = masses.begin() + static_cast<std::ptrdiff_t>(rows);
    // The rows ascend by mass: both window ends by bisection.
    const auto lo = std::partition_point(first, last, [&](double m) { return m < mass - kMassWindow; });
    // Both borders belong to the window: for mass 500, rows at exactly 499.5 and 500.5 are still
    // candidates.
    const auto hi = std::partition_point(lo, last, [&](double m) { return !(m > mass + kMassWindow); });
    if (lo == hi)
    {
        result.Clear();
        return false;
    }
    auto best = lo;
    for (auto it = lo; it != hi; ++it)
    {
        // The strict comparison keeps the earlier row on a tie: for 500, the row at 499.75 beats
        // the one at 500.25.
        if (std::fabs(*it - mass) < std::fabs(*best - mass))
        {
            best = it;
        }
    }
    const auto row = static_cast<uint32_t>(best - first);

    tagPeakFinderResult record;
    record.SetMass(m_Result.GetMass(row));
    record.SetAbsIntensity(m_Result.GetAbsIntensity(row));
    record.SetFwhm(m_Result.GetFwhm(row));
    record.SetArea(m_Result.GetArea(row));
    record.SetSignalToNoise(m_Result.GetSignalToNoise(row));
    std::vector<double> indexes;
    m_Result.GetDoubleIndexes(indexes);
    record.SetDoubleIndex(row < indexes.size() ? indexes[row] : kNaN);
    CPeakFinderResult one;
    one.AppendPeak(record);
    // The class was checked at the start, so one of the two forms fits and this answers true.
    return HandOutPeakList(one, result);
}

void CFTMSFinderImp::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    // A result of another class is not refused here but falls through to the last branch below,
    // which reports 1453.
    if (RefuseAfterFailedSearch(result, status))
    {
        return;
    }
    *status = 1;
    if (CPeakFinderResult* list = AsPeakList(result))
    {
        list->AssignFromSumResult(m_Result);
    }
    else if (CSumPeakFinderResult* sum = AsSumResult(result))
    {
        *sum = m_Result;
    }
    else
    {
        *status = kFTMSWrongResult;
    }
}

} // namespace KORU::QOR
