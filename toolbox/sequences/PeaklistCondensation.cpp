/*
 * Turns a series of peak lists into one list of masses that recur across spectra. The three filter
 * entry points share Run, which checks the input, sets up the internal sequence filter on first
 * need, weights and thins the list, and feeds it on. Run also counts the spectra that filter
 * accepted, and GetResult divides the cluster counts by this number. At least one spectrum must
 * therefore have been accepted before a result can be fetched.
 */
#include "toolbox/sequences/PeaklistCondensation.h"

#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/SpectrumDataParameter.h"
#include "toolbox/sequences/SequenceFilterBase.h"
#include "toolbox/sequences/SequenceParameters.h"

#include <algorithm>
#include <typeinfo>

namespace KORU::QOR
{

CPeaklistCondensationParameter::CPeaklistCondensationParameter()
{
    StoreResetValues();
}

void CPeaklistCondensationParameter::Reset()
{
    CBaseFilterParameter::Reset();
    StoreResetValues();
}

// The 0.0 stored for both tolerances is a value their setters refuse. SetUp and GetResult bring
// their own starting values, 0.2 and -1.0, to the getters.
void CPeaklistCondensationParameter::StoreResetValues()
{
    m_CondensationMode.Store(1);
    m_MergeMode.Store(1);
    m_MinFrequency.Store(0.3);
    m_Tolerance.Store(0.0);
    m_TolerancePpm.Store(0.0);
}

bool CPeaklistCondensationParameter::SetMinFrequency(double value)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well. Both bounds are allowed, and a refused value leaves the held one unchanged.
    if (!(value >= 0.0 && value <= 1.0))
    {
        return false;
    }
    m_MinFrequency.Set(value);
    return true;
}

bool CPeaklistCondensationParameter::SetTolerance(double value)
{
    // Zero and NaN are both refused by this form of the test.
    if (!(value > 0.0))
    {
        return false;
    }
    m_Tolerance.Set(value);
    return true;
}

bool CPeaklistCondensationParameter::SetTolerancePpm(double value)
{
    if (!(value > 0.0))
    {
        return false;
    }
    m_TolerancePpm.Set(value);
    return true;
}

// The concrete types made here are what the static casts in Parameter and GetResult rely on.
CPeaklistCondensationImp::CPeaklistCondensationImp()
{
    m_pParameter = std::make_unique<CPeaklistCondensationParameter>();
    m_pResult = std::make_unique<CPeaklistCondensationResult>();
}

CPeaklistCondensationImp::~CPeaklistCondensationImp() = default;

const CPeaklistCondensationParameter& CPeaklistCondensationImp::Parameter() const
{
    return static_cast<const CPeaklistCondensationParameter&>(*m_pParameter);
}

void CPeaklistCondensationImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    // Compares the exact class, so a class derived from the parameter is refused too. This keeps
    // the cast in Parameter valid.
    if (typeid(parameter) != typeid(*m_pParameter))
    {
        WriteStatus(status, kCondensationParameterRefused);
        return;
    }
    AcceptParameter(parameter, status, kCondensationParameterRefused);
}

void CPeaklistCondensationImp::SetUp(uint32_t* status)
{
    WriteStatus(status, 1);
    // Once set up, the internal filter keeps its tolerances. A parameter changed later still
    // affects GetResult, which reads the tolerances again for merging, but no longer the
    // clustering.
    if (m_bSetUpDone)
    {
        return;
    }
    double absolute = 0.2;
    Parameter().GetTolerance(absolute);
    // A negative value stands for "no ppm tolerance"; the setter accepts only values above 0, so
    // the two cannot be confused.
    double ppm = -1.0;
    Parameter().GetTolerancePpm(ppm);
    auto sequence = std::make_unique<CFilter>(19u);
    CSpectraSeqOpParameter clustering;
    clustering.SetSubMode(3);
    clustering.SetOperation(3);
    clustering.SetAbsoluteWidth(absolute);
    if (ppm >= 0.0)
    {
        clustering.SetPpmWidth(ppm);
    }
    uint32_t local = 1;
    sequence->SetParameter(clustering, &local);
    WriteStatus(status, local);
    // The new filter is kept only on success; otherwise it is dropped and the next spectrum starts
    // afresh.
    if (local == 1)
    {
        m_pSequence = std::move(sequence);
        m_bSetUpDone = true;
    }
}

// Example: masses 100, 101, 105, 120 with intensities 10, 100, 500, 50. 100 is a shoulder of 101
// and is dropped, 101 is kept, 105 lies within 10 but exceeds 4 times 100 and replaces it, and 120
// is kept as the last peak. The result is 105 and 120.
void CPeaklistCondensationImp::ThinPeakList(const std::vector<double>& x, const std::vector<double>& y,
                                            std::vector<double>& thinnedX, std::vector<double>& thinnedY)
{
    // The outputs are emptied before the inputs are read, so they must not be the same vectors.
    thinnedX.clear();
    thinnedY.clear();
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
    {
        const bool last = i + 1 == n;
        // Testing for the last peak first keeps the look at the next one inside the list.
        const bool shoulder = !last && x[i + 1] - x[i] <= 1.5 && y[i] <= 0.3 * y[i + 1];
        if (last)
        {
            thinnedX.push_back(x[i]);
            thinnedY.push_back(y[i]);
        }
        else if (thinnedX.empty() || x[i] - thinnedX.back() > 10.0)
        {
            if (!shoulder)
            {
                thinnedX.push_back(x[i]);
                thinnedY.push_back(y[i]);
            }
        }
        else if (y[i] > 4.0 * thinnedY.back() && !shoulder)
        {
            thinnedX.back() = x[i];
            thinnedY.back() = y[i];
        }
    }
}

bool CPeaklistCondensationImp::Run(const std::vector<double>* x, const std::vector<double>* y,
                                   const CParameter& data, std::vector<double>& thinnedX,
                                   std::vector<double>& thinnedY, uint32_t* status)
{
    // The status steers the flow below, so a local one stands in when the caller passes null.
    uint32_t local = 1;
    uint32_t* s = status != nullptr ? status : &local;
    *s = 1;
    if (x == nullptr || y == nullptr || x->size() != y->size())
    {
        *s = kCondensationLengthsDiffer;
        return false;
    }
    const auto* spectrum = data.GetType() == CSpectrumDataParameter::kTypeId
                               ? dynamic_cast<const CSpectrumDataParameter*>(&data)
                               : nullptr;
    if (spectrum == nullptr)
    {
        *s = kCondensationNoSpectrumData;
        return false;
    }
    uint32_t mode = 1;
    Parameter().GetCondensationMode(mode);
    SetUp(s);
    if (*s != 1)
    {
        return false;
    }
    // Works on a copy, so the caller's intensities stay as they are in Filter and FilterWithData.
    std::vector<double> weighted = *y;
    double weight = 1.0;
    // The thinning compares only ratios of intensities, so a common positive weight leaves the
    // choice of peaks unchanged apart from rounding. It does scale the intensities that reach the
    // clusters.
    if (spectrum->GetWeight(weight))
    {
        for (double& value : weighted)
        {
            value *= weight;
        }
    }
    if (mode == 1)
    {
        ThinPeakList(*x, weighted, thinnedX, thinnedY);
    }
    else
    {
        thinnedX = *x;
        thinnedY = std::move(weighted);
    }
    // The sequence filter counts every peak with weight 1. A spectrum counts
    // only when it took the list.
    uint32_t fed = 1;
    m_pSequence->Filter(&thinnedX, &thinnedY, &fed);
    if (fed == 1)
    {
        ++m_nSpectra;
    }
    else
    {
        *s = fed;
    }
    return true;
}

void CPeaklistCondensationImp::FilterWithData(const std::vector<double>* x, std::vector<double>* y,
                                              const CParameter& data, uint32_t* status)
{
    std::vector<double> thinnedX;
    std::vector<double> thinnedY;
    Run(x, y, data, thinnedX, thinnedY, status);
}

void CPeaklistCondensationImp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    // A default spectrum data parameter satisfies the type check in Run.
    const CSpectrumDataParameter data;
    FilterWithData(x, y, data, status);
}

void CPeaklistCondensationImp::FilterAxis(std::vector<double>* x, std::vector<double>* y, const CParameter* data,
                                          uint32_t* status)
{
    const CSpectrumDataParameter none;
    std::vector<double> thinnedX;
    std::vector<double> thinnedY;
    // The lists are replaced once the spectrum got as far as the thinning,
    // also when the internal filter then refused it.
    if (Run(x, y, data != nullptr ? *data : none, thinnedX, thinnedY, status))
    {
        *x = std::move(thinnedX);
        *y = std::move(thinnedY);
    }
}

void CPeaklistCondensationImp::GetResult(CBaseFilterResult& target, uint32_t* status)
{
    uint32_t local = 1;
    uint32_t* s = status != nullptr ? status : &local;
    *s = 1;
    const CPeaklistCondensationParameter& parameter = Parameter();
    double fraction = 0.3;
    parameter.GetMinFrequency(fraction);
    double absolute = 0.2;
    parameter.GetTolerance(absolute);
    double ppm = -1.0;
    parameter.GetTolerancePpm(ppm);
    if (m_nSpectra == 0 || !m_pSequence)
    {
        *s = kCondensationNothingFiltered;
        return;
    }
    uint32_t merge = 1;
    parameter.GetMergeMode(merge);
    CSpectraSeqFilterResult clusters;
    m_pSequence->GetResult(clusters, s);
    // Returning here leaves both the held result and the target untouched.
    if (*s != 1)
    {
        return;
    }
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<uint32_t> counts;
    clusters.GetXValues(masses);
    clusters.GetYValues(intensities);
    clusters.GetCountsRounded(counts);
    // Held as a double so that the division below gives a fraction instead of a truncated integer.
    const double spectra = m_nSpectra;
    std::vector<double> keptMasses;
    std::vector<double> keptIntensities;
    std::vector<double> frequencies;
    const size_t n = std::min({masses.size(), intensities.size(), counts.size()});
    for (size_t i = 0; i < n; ++i)
    {
        const double count = counts[i];
        // With 10 spectra and a fraction of 0.3, a cluster needs a count of 3; one with 2 is
        // skipped and plays no part in the merging either.
        if (!(count >= spectra * fraction))
        {
            continue;
        }
        const double frequency = count / spectra;
        bool startsEntry = merge != 1 || keptMasses.empty();
        if (!startsEntry)
        {
            // The gap runs from the mass kept last, so the merging counts on clusters in ascending
            // order. After a replacement it runs from the new mass, which lets a chain of close
            // clusters collapse into one entry.
            const double gap = masses[i] - keptMasses.back();
            // Clusters merge up to three tolerances apart: 0.6 for an absolute 0.2, or 0.03 at
            // mass 1000 for 10 ppm. A given ppm value replaces the absolute one entirely.
            startsEntry = ppm < 0.0 ? gap > 3.0 * absolute : gap * 1e6 > 3.0 * ppm * masses[i];
        }
        if (startsEntry)
        {
            keptMasses.push_back(masses[i]);
            keptIntensities.push_back(intensities[i]);
            frequencies.push_back(frequency);
        }
        else if (intensities[i] > keptIntensities.back())
        {
            // The stronger cluster supplies all three values; intensities and frequencies are not
            // added up. On equal intensity the earlier cluster stays.
            keptMasses.back() = masses[i];
            keptIntensities.back() = intensities[i];
            frequencies.back() = frequency;
        }
    }
    auto& own = static_cast<CPeaklistCondensationResult&>(*m_pResult);
    own.SetMasses(keptMasses);
    own.SetIntensities(keptIntensities);
    own.SetFrequencies(frequencies);
    own.CopyTo(target, s);
}

} // namespace KORU::QOR
