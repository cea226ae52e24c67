// Profile and line data of a generic spectrum: thin adapters over the
// reader's data objects that deliver intensities and the reader's masses,
// and recalibrated masses when the spectrum has a recalibration
// transformator.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/read/Spectrum.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PELO
{

using TransformatorPtr = KORU::OMRA::CalibrationTransformatorPtr;

// Profile data.
class ISpectrumRawData
{
public:
    // The reader's intensities; the result is the reader's.
    virtual uint32_t GetIntensities(std::vector<double>& values) = 0;
    // The masses of the reader's own calibration; the result is the reader's.
    virtual uint32_t GetMasses(std::vector<double>& values) = 0;
    // The reader's raw axis values converted by the recalibration
    // transformator. Without a transformator, or when the reader has no raw
    // axis values, the reader's masses; empty when there are no intensities
    // although a transformator exists.
    virtual void GetRecalibratedMasses(std::vector<double>& values) = 0;
    // The sum of the intensities in order, 0.0 for none.
    virtual void GetIntensitySum(double& sum) = 0;
    // The reader's point count when the reader reports it (status 2), else 0.
    virtual uint32_t GetCountValue(uint32_t& value) = 0;
    // The reader's pair of values of the data (its range).
    virtual uint32_t GetValuePair(double& first, double& second) = 0;
    virtual ~ISpectrumRawData() = default;
};

// Line data: the operations of the profile data but the count.
class ISpectrumReducedData
{
public:
    virtual uint32_t GetIntensities(std::vector<double>& values) = 0;
    virtual uint32_t GetMasses(std::vector<double>& values) = 0;
    virtual void GetRecalibratedMasses(std::vector<double>& values) = 0;
    virtual void GetIntensitySum(double& sum) = 0;
    virtual uint32_t GetValuePair(double& first, double& second) = 0;
    virtual ~ISpectrumReducedData() = default;
};

// The operations that profile and line data share, over a reader data
// object TReaderData. Every operation translates data-access failures; a
// failure of the transformator's conversion reaches the caller.
template <typename TInterface, typename TReaderData> class CSpectrumData : public TInterface
{
public:
    uint32_t GetIntensities(std::vector<double>& values) override;
    uint32_t GetMasses(std::vector<double>& values) override;
    void GetRecalibratedMasses(std::vector<double>& values) override;
    void GetIntensitySum(double& sum) override;
    uint32_t GetValuePair(double& first, double& second) override;

protected:
    // An empty data pointer throws PELOBaseException 1.
    CSpectrumData(std::shared_ptr<TReaderData> data, TransformatorPtr transformator);

    std::shared_ptr<TReaderData> m_pData;
    TransformatorPtr m_Transformator;
};

class COMRASpectrumRawData final
    : public CSpectrumData<ISpectrumRawData, KORU::OMRA::READ::IMSSpectrumRawData>
{
public:
    COMRASpectrumRawData(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumRawData> data,
                         TransformatorPtr transformator);
    uint32_t GetCountValue(uint32_t& value) override;
};

class COMRASpectrumReducedData final
    : public CSpectrumData<ISpectrumReducedData, KORU::OMRA::READ::IMSSpectrumReducedData>
{
public:
    COMRASpectrumReducedData(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumReducedData> data,
                             TransformatorPtr transformator);
};

} // namespace PELO
