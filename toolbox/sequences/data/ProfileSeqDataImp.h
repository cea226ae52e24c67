// The two containers of profile spectra behind the sequence data front.
//
// CVariableProfileSSDImp: spectra whose axes differ. On first use it builds
// an equidistant common axis over the range of all spectra with the
// tolerance as step, and resamples one spectrum at a time: each axis point
// g takes the largest intensity of the input points in [g, g + tolerance].
//
// CAllConstProfileSSDImp: spectra that share one axis, calibration and
// kind. The axis of the first spectrum is the common axis; intensities come
// straight from the access cache. Any other access is refused with 3034.
#pragma once

#include "toolbox/sequences/data/VariableSeqDataImp.h"

namespace KORU::QOR
{

class CVariableProfileSSDImp : public CVariableSSDImp
{
public:
    CVariableProfileSSDImp(CSpectraSeqAccess* cache, uint32_t samplingMode);

    std::unique_ptr<CSpectraSeqDataImp> Clone(CSpectraSeqAccess* cache) const override;

private:
    CVariableProfileSSDImp(const CVariableProfileSSDImp& other, CSpectraSeqAccess* cache);

    // Reports i / N to the progress receiver and asks the request every 500
    // spectra (3052 when it says stop: the axis stays unbuilt). 3035 when
    // the axis would need more than 10^8 points or its range is not finite.
    uint32_t BuildAxis() override;
    uint32_t FillBuffer(uint32_t index) override;
};

class CAllConstProfileSSDImp : public CSpectraSeqDataImp
{
public:
    CAllConstProfileSSDImp(CSpectraSeqAccess* cache, uint32_t samplingMode);

    std::unique_ptr<CSpectraSeqDataImp> Clone(CSpectraSeqAccess* cache) const override;

    uint32_t GetNumberOfSpectra(uint32_t* count) override;
    uint32_t GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y) override;
    uint32_t GetIntensities(uint32_t index, std::vector<double>& y) override;
    uint32_t GetNumberOfPoints(uint32_t* count) override;
    // The access cache's own list, without a copy.
    const std::vector<double>& GetIntensities(uint32_t index, uint32_t* status) override;
    uint32_t ReadIntensities(uint32_t index, std::vector<double>& y) override;
    uint32_t AddIntensities(uint32_t index, std::vector<double>& out, uint32_t copy, double weight,
                            double factor) override;
    // Sampling mode 1: the largest intensity within [x - 1.5 t, x + 0.5 t]
    // (t the tolerance); other modes: linear interpolation on the axis.
    uint32_t SampleAt(uint32_t index, const std::vector<double>& x, std::vector<double>& out, uint32_t combine,
                      double weight, double factor) override;
    // The access cache's trace at the point.
    uint32_t GetTrace(uint32_t point, std::vector<double>& out) override;

private:
    CAllConstProfileSSDImp(const CAllConstProfileSSDImp& other, CSpectraSeqAccess* cache);

    // The access cache's intensities of spectrum `index`; `read` gets the
    // status field when it is not 1, else the read's status.
    const std::vector<double>& Intensities(uint32_t index, uint32_t& read);

    // Handed out by reference while the container refuses its access.
    std::vector<double> m_NoValues;
};

} // namespace KORU::QOR
