// Doubles of the deisotoping tests: a recording top-hat baseline (filter
// type 29) and recording finders (types 4 and 6) in the factories, counting
// steps of the representative pattern, a counting pattern container, and a
// real TOF facade with its parameter block.
#pragma once

#include "tests/wun/WunTestSupport.h"
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/chemistry/isotopes/IsotopePattern.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/filters/FilterBaseImp.h"
#include "toolbox/filters/FilterFactory.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KORU::TEST::DEISOTOPING
{

using namespace KORU::QOR;

// One filter or finder call as the double saw it.
struct SCall
{
    std::string what;
    uint32_t type = 0;
    std::shared_ptr<CParameter> parameter;
    bool hadX = false;
    std::vector<double> x;
    std::vector<double> y;
};

// What the doubles answer and what they saw.
struct SSearchScript
{
    // The filter: statuses of SetParameter, Filter and GetResult; Filter
    // subtracts `subtract` from y (only with a status of 1 and 3 or more
    // points, as the real filter refuses shorter data with 1904) and puts
    // the functions into its result.
    uint32_t filterParameterStatus = 1;
    uint32_t filterStatus = 1;
    uint32_t filterResultStatus = 1;
    double subtract = 0.0;
    std::optional<CFunction> baseline;
    std::optional<CFunction> noise;
    // The finders: statuses of their three calls and the peaks they hand
    // out (mass and intensity columns).
    uint32_t finderParameterStatus = 1;
    uint32_t findStatus = 1;
    uint32_t finderResultStatus = 1;
    std::vector<double> peakMasses;
    std::vector<double> peakIntensities;

    std::vector<SCall> calls;

    // The calls of one kind ("filter.Filter", "finder.SetParameter", ...).
    std::vector<const SCall*> Of(const std::string& what) const
    {
        std::vector<const SCall*> out;
        for (const SCall& c : calls)
        {
            if (c.what == what)
            {
                out.push_back(&c);
            }
        }
        return out;
    }
    std::vector<std::string> Sequence() const
    {
        std::vector<std::string> out;
        for (const SCall& c : calls)
        {
            out.push_back(c.what);
        }
        return out;
    }
};

inline SSearchScript& Script()
{
    static SSearchScript script;
    return script;
}

inline void Record(const std::string& what, uint32_t type, const CParameter* parameter, const std::vector<double>* x,
                   const std::vector<double>* y)
{
    SCall call;
    call.what = what;
    call.type = type;
    if (parameter != nullptr)
    {
        call.parameter = parameter->Clone();
    }
    call.hadX = x != nullptr;
    if (x != nullptr)
    {
        call.x = *x;
    }
    if (y != nullptr)
    {
        call.y = *y;
    }
    Script().calls.push_back(std::move(call));
}

class CRecordingTopHat : public CBaseLineFilterImp
{
public:
    CRecordingTopHat() { m_pParameter = std::make_unique<CTopHatBaseLineParameter>(); }

    void SetParameter(const CParameter& parameter, uint32_t* status) override
    {
        Record("filter.SetParameter", 29, &parameter, nullptr, nullptr);
        CBaseLineFilterImp::SetParameter(parameter, status);
        if (Script().filterParameterStatus != 1)
        {
            WriteStatus(status, Script().filterParameterStatus);
        }
    }
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override
    {
        SSearchScript& s = Script();
        Record("filter.Filter", 29, m_pParameter.get(), x, y);
        auto& result = static_cast<CBaseLineResult&>(*m_pResult);
        result = CBaseLineResult();
        if (y == nullptr || y->size() < 3 || (x != nullptr && x->size() != y->size()))
        {
            WriteStatus(status, 1904);
            return;
        }
        if (s.filterStatus != 1)
        {
            WriteStatus(status, s.filterStatus);
            return;
        }
        for (double& v : *y)
        {
            v -= s.subtract;
        }
        if (s.baseline)
        {
            result.SetBaselineFunction(*s.baseline);
        }
        if (s.noise)
        {
            result.SetNoiseFunction(*s.noise);
        }
        WriteStatus(status, 1);
    }
    void GetResult(CBaseFilterResult& result, uint32_t* status) override
    {
        Record("filter.GetResult", 29, nullptr, nullptr, nullptr);
        CBaseLineFilterImp::GetResult(result, status);
        if (Script().filterResultStatus != 1)
        {
            WriteStatus(status, Script().filterResultStatus);
        }
    }
};

class CRecordingFinder final : public CFinderBaseImp
{
public:
    explicit CRecordingFinder(uint32_t type) : m_nType(type) {}

    void SetParameter(const CParameter& parameter, uint32_t* status) override
    {
        Record("finder.SetParameter", m_nType, &parameter, nullptr, nullptr);
        *status = Script().finderParameterStatus;
    }
    void SetData(const std::vector<double>*, const std::vector<double>*, uint32_t* status) override { *status = 1; }
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override
    {
        Record("finder.Find", m_nType, nullptr, x, y);
        *status = Script().findStatus;
    }
    bool FindPeakAtMass(double, CBasePeakFinderResult&, uint32_t* status) override
    {
        *status = 1;
        return false;
    }
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override
    {
        Record("finder.GetResult", m_nType, nullptr, nullptr, nullptr);
        result.SetMasses(Script().peakMasses);
        result.SetAbsIntensities(Script().peakIntensities);
        *status = Script().finderResultStatus;
    }
    std::unique_ptr<CFinderBaseImp> Clone() const override { return std::make_unique<CRecordingFinder>(*this); }

private:
    uint32_t m_nType;
};

// The doubles under filter type 29 and finder types 4 and 6, and a new
// script. Every test program that calls it uses only the doubles there.
inline void InstallSearchDoubles()
{
    RegisterFunctionObjects();
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterFilterCreator(29, [] { return std::make_unique<CRecordingTopHat>(); });
    RegisterFinderCreator(4, [] { return std::make_unique<CRecordingFinder>(4); });
    RegisterFinderCreator(6, [] { return std::make_unique<CRecordingFinder>(6); });
    Script() = SSearchScript();
}

// The representative pattern's three steps, counted, without computing;
// a step can be made to fail (a status) or throw.
class CCountingSteps : public CRepresentativePatternSteps
{
public:
    uint32_t SetUp(CRepresentativeIsotopePattern& pattern, const std::string& first, const std::string& second,
                   double minimum, double maximum, double step, double growth) override
    {
        ++setUps;
        seenFirst = first;
        seenSecond = second;
        range = {minimum, maximum, step, growth};
        table = pattern.m_pPerioTab;
        if (throwInSetUp)
        {
            throw std::runtime_error("set-up failed");
        }
        return setUpStatus;
    }
    uint32_t Distributions(CRepresentativeIsotopePattern&) override
    {
        ++distributions;
        if (throwInDistributions)
        {
            throw std::runtime_error("distributions failed");
        }
        return distributionStatus;
    }
    uint32_t LookupTables(CRepresentativeIsotopePattern&, double binWidth) override
    {
        ++lookupTables;
        seenBinWidth = binWidth;
        return lookupStatus;
    }

    int setUps = 0;
    int distributions = 0;
    int lookupTables = 0;
    uint32_t setUpStatus = 0;
    uint32_t distributionStatus = 0;
    uint32_t lookupStatus = 0;
    bool throwInSetUp = false;
    bool throwInDistributions = false;
    std::string seenFirst;
    std::string seenSecond;
    std::vector<double> range;
    double seenBinWidth = 0.0;
    std::shared_ptr<CPerioTab> table;
};

// A pattern container that counts the cache tests and the string stores.
class CCountingContainer : public CIsotopePatternsContainer
{
public:
    bool HasBuildingBlockStrings(const std::vector<std::string>& strings) const override
    {
        ++cacheTests;
        return CIsotopePatternsContainer::HasBuildingBlockStrings(strings);
    }
    void SetBuildingBlockStrings(const std::vector<std::string>& strings) override
    {
        ++stores;
        CIsotopePatternsContainer::SetBuildingBlockStrings(strings);
    }

    mutable int cacheTests = 0;
    int stores = 0;
};

// The value over [-1e6, 1e6] (function kind 1; InstallSearchDoubles
// registers the function objects).
inline CFunction ConstantFunction(double value)
{
    uint32_t status = 0;
    return CFunction(1, {-1e6, 1e6}, {value, value}, &status);
}

// A parameter of a call as its class.
template <class P> const P& ParameterOf(const SCall* call)
{
    return dynamic_cast<const P&>(*call->parameter);
}

inline CCalibrator TofCalibrator()
{
    return CCalibrator(KORU::TEST::WUN::TOFConstants());
}

// A parameter block with the calibration of the facade.
inline CWisp2Parameter ParameterWith(const CCalibrator& calibrator)
{
    CWisp2Parameter p;
    p.SetCalibrator(calibrator);
    return p;
}

// A column-wise peak list of the masses and intensities (S/N 10, FWHM 0.1).
inline std::shared_ptr<CBasePeakFinderResult> PeakList(const std::vector<double>& masses,
                                                       const std::vector<double>& intensities)
{
    auto list = std::make_shared<CSumPeakFinderResult>();
    list->SetMasses(masses);
    list->SetAbsIntensities(intensities);
    list->SetFwhms(std::vector<double>(masses.size(), 0.1));
    list->SetSignalToNoises(std::vector<double>(masses.size(), 10.0));
    return list;
}

// An accepted single-peak record.
inline CInternalResults Found(double mass, double intensity, double signalToNoise = 10.0, double area = 1.0)
{
    CInternalResults r(mass, intensity, 0.1, signalToNoise, area);
    r.SetAccepted(true);
    return r;
}

} // namespace KORU::TEST::DEISOTOPING
