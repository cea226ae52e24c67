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

} // namespace KORU::TEST::FILTERS
