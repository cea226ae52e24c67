// Read interfaces of processed data (processed spectra and their peak
// lists), which only the TORVE folder format serves. Their own operations
// are declared with that format; the rest of the system holds them only
// through the creator registry.
#pragma once

#include "dataaccess/read/Spectrum.h"

namespace KORU::OMRA::READ
{

class IProcessedData
{
public:
    virtual ~IProcessedData() = default;
};

class IProcessedDataMetaInfo
{
public:
    virtual ~IProcessedDataMetaInfo() = default;
};

class IMSProcSpectrum
{
public:
    virtual ~IMSProcSpectrum() = default;
};

class IMSProcSpectrumParameter
{
public:
    virtual ~IMSProcSpectrumParameter() = default;
};

// A processed profile: the data arrays of IMSSpectrumData.
class IMSProcSpectrumProfileData : public IMSSpectrumData
{
public:
    ~IMSProcSpectrumProfileData() override = default;
};

class IMSPeakList
{
public:
    virtual ~IMSPeakList() = default;
};

} // namespace KORU::OMRA::READ
