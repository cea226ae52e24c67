/*
 * Runs a filter on a spectrum and controls how its parameter is exchanged. FilterWithData and
 * FilterAxis end in the derived class's Filter, and spectrum data may first pass its calibration
 * to the held parameter. AcceptParameter compares type ids with the parameter already held, so a
 * derived filter must install a default in m_pParameter before SetParameter can succeed.
 */
#include "toolbox/filters/FilterBaseImp.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/parameters/FilterParameter.h"
#include "toolbox/filters/SpectrumDataParameter.h"

namespace KORU::QOR
{

CFilterBaseImp::~CFilterBaseImp()
{
    // The parameter first, then the result.
    m_pParameter.reset();
    m_pResult.reset();
}

void CFilterBaseImp::FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                                    uint32_t* status)
{
    auto* parameter = dynamic_cast<CBaseFilterParameter*>(m_pParameter.get());
    // The exact type id is required as well as the cast, so a derived class that reports another
    // id counts as no spectrum data.
    const auto* spectrumData = data.GetType() == CSpectrumDataParameter::kTypeId
                                   ? dynamic_cast<const CSpectrumDataParameter*>(&data)
                                   : nullptr;
    std::unique_ptr<CCalibrator> calibrator;
    // If any of these conditions fails, Filter still runs, with whatever calibration the parameter
    // already holds.
    if (parameter != nullptr && spectrumData != nullptr && spectrumData->CreateCalibrator(calibrator) && calibrator)
    {
        parameter->SetCalibrator(*calibrator);
    }
    Filter(x, y, status);
}

void CFilterBaseImp::FilterAxis(std::vector<double>* x, std::vector<double>* y, const CParameter* data,
                                uint32_t* status)
{
    if (data != nullptr)
    {
        FilterWithData(x, y, *data, status);
    }
    else
    {
        Filter(x, y, status);
    }
}

void CFilterBaseImp::GetResult(CBaseFilterResult& result, uint32_t* status)
{
    // Without a result the status is not written either, so the caller's variable keeps its
    // earlier value.
    if (m_pResult)
    {
        m_pResult->CopyTo(result, status);
    }
}

bool CFilterBaseImp::AcceptParameter(const CParameter& parameter, uint32_t* status, uint32_t refusal, bool rethrow)
{
    if (!m_pParameter || m_pParameter->GetType() != parameter.GetType())
    {
        WriteStatus(status, refusal);
        return false;
    }
    WriteStatus(status, 1);
    try
    {
        // The clone is made before the held parameter goes, so that a
        // failed clone leaves the filter with its old parameter.
        std::unique_ptr<CParameter> clone = parameter.Clone();
        m_pParameter = std::move(clone);
    }
    catch (...)
    {
        if (rethrow)
        {
            // Replaces the 1 written before the try; the exception leaves this method whether or
            // not rethrow is set.
            WriteStatus(status, kFilterException);
        }
        throw;
    }
    return true;
}

CBaseLineFilterImp::CBaseLineFilterImp()
{
    m_pResult = std::make_unique<CBaseLineResult>();
}

void CBaseLineFilterImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    AcceptParameter(parameter, status, kBaseLineParameterRefused);
}

void CFeatureExtractionFilterImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    if (AcceptParameter(parameter, status, kFeatureParameterRefused))
    {
        // Runs after the exchange, so an override can read the new m_pParameter; after a refusal
        // the earlier setup stays.
        Prepare(status);
    }
}

void CFeatureExtractionFilterImp::Prepare(uint32_t*) {}

} // namespace KORU::QOR
