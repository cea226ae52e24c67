// Doubles of filter implementations and a calibrated TOF facade, shared by
// the filter tests.
#pragma once

#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/FilterBaseImp.h"
#include "toolbox/filters/FilterFactory.h"
#include "toolbox/filters/FilterParameters.h"
#include "wun/CalibrationServices.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace KORU::TEST::FILTERS
{

using namespace KORU::QOR;

inline CCalibrator TOFCalibrator()
{
    return CCalibrator(KORU::TEST::WUN::TOFConstants());
}

// A baseline of parameter class P: Filter records the calibration mode its
// parameter holds (0 for none) as the level and writes status 1.
template <class P> class CRecordingBaseLine : public CBaseLineFilterImp
{
public:
    CRecordingBaseLine() { m_pParameter = std::make_unique<P>(); }

    void Filter(const std::vector<double>*, std::vector<double>*, uint32_t* status) override
    {
        TransformatorPtr transformator;
        const auto& parameter = dynamic_cast<const CBaseFilterParameter&>(*m_pParameter);
        const bool held = parameter.GetCalibrationTransformator(transformator) && transformator;
        static_cast<CBaseLineResult&>(*m_pResult).SetLevel(held ? transformator->GetCalibrationMode() : 0.0);
        WriteStatus(status, 1);
    }
};

// A baseline whose Filter throws.
class CThrowingBaseLine : public CRecordingBaseLine<CTangentialBaseLineParameter>
{
public:
    void Filter(const std::vector<double>*, std::vector<double>*, uint32_t* status) override
    {
        WriteStatus(status, 1);
        throw std::runtime_error("filter failed");
    }
};

// A smoothing-like filter of row 1: it doubles y and counts its runs.
class CDoublingFilter : public CFilterBaseImp
{
public:
    CDoublingFilter() { m_pParameter = std::make_unique<CFeatureExtractionParameter>(); }

    void Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status) override
    {
        for (double& v : *y)
        {
            v *= 2.0;
        }
        WriteStatus(status, 1);
    }
    void SetParameter(const CParameter& parameter, uint32_t* status) override
    {
        AcceptParameter(parameter, status, kSmoothingParameterRefused);
    }
};

// A feature extraction with the wavelet result that counts its set-ups.
class CWaveletDouble : public CFeatureExtractionFilterImp
{
public:
    CWaveletDouble()
    {
        m_pParameter = std::make_unique<CWaveletFeatureExtractionParameter>();
        m_pResult = std::make_unique<CWaveletFeatureExtractionResult>();
    }

    void Filter(const std::vector<double>*, std::vector<double>*, uint32_t* status) override
    {
        WriteStatus(status, 1);
    }
    void Prepare(uint32_t*) override { ++m_nPrepared; }

    int m_nPrepared = 0;
};

// The value over [-1e6, 1e6] (function kind 1; the function objects must be
// registered).
inline CFunction ConstantFunction(double value)
{
    uint32_t status = 0;
    return CFunction(1, {-1e6, 1e6}, {value, value}, &status);
}

// (x - first) / step over [-1e6, 1e6] (function kind 2, linear).
inline CFunction LinearFunction(double first = 0.0, double step = 1.0)
{
    uint32_t status = 0;
    return CFunction(2, {-1e6, 1e6}, {(-1e6 - first) / step, (1e6 - first) / step}, &status);
}

// What the scripted baselines answer and what they saw, one script for all
// of them: the statuses of the three operations, the level and the two
// functions of the result; the filters made and run, the last parameter and
// spectrum.
struct SBaseLineScript
{
    uint32_t parameterStatus = 1;
    uint32_t filterStatus = 1;
    uint32_t resultStatus = 1;
    std::optional<double> level;
    std::optional<CFunction> baseline;
    std::optional<CFunction> noise;

    int made = 0;
    int runs = 0;
    std::shared_ptr<CParameter> parameter;
    const std::vector<double>* x = nullptr;
    std::vector<double>* y = nullptr;
};

inline SBaseLineScript& BaseLineScript()
{
    static SBaseLineScript script;
    return script;
}

// A baseline of parameter class P that follows the script.
template <class P> class CScriptedBaseLine : public CBaseLineFilterImp
{
public:
    CScriptedBaseLine()
    {
        m_pParameter = std::make_unique<P>();
        ++BaseLineScript().made;
    }

    void SetParameter(const CParameter& parameter, uint32_t* status) override
    {
        if (BaseLineScript().parameterStatus != 1)
        {
            WriteStatus(status, BaseLineScript().parameterStatus);
            return;
        }
        CBaseLineFilterImp::SetParameter(parameter, status);
    }
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override
    {
        SBaseLineScript& script = BaseLineScript();
        ++script.runs;
        script.parameter = m_pParameter->Clone();
        script.x = x;
        script.y = y;
        auto& result = static_cast<CBaseLineResult&>(*m_pResult);
        result = CBaseLineResult();
        if (script.level)
        {
            result.SetLevel(*script.level);
        }
        if (script.baseline)
        {
            result.SetBaselineFunction(*script.baseline);
        }
        if (script.noise)
        {
            result.SetNoiseFunction(*script.noise);
        }
        WriteStatus(status, script.filterStatus);
    }
    void GetResult(CBaseFilterResult& result, uint32_t* status) override
    {
        CBaseLineFilterImp::GetResult(result, status);
        if (BaseLineScript().resultStatus != 1)
        {
            WriteStatus(status, BaseLineScript().resultStatus);
        }
    }
};

// Puts the scripted baseline of parameter class P in the factory under the
// type id and starts a new script.
template <class P> void InstallScriptedBaseLine(uint32_t typeId)
{
    RegisterFilterCreator(typeId, [] { return std::make_unique<CScriptedBaseLine<P>>(); });
    BaseLineScript() = SBaseLineScript();
}

} // namespace KORU::TEST::FILTERS
