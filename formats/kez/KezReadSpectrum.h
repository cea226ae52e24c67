// The spectra of a KEZ analysis: one CKezReadSpectrum per record of the
// spectrum table, and the data object that serves a spectrum's parameters,
// profile and line data from one object (each block read and decoded once,
// also when two threads ask first at the same time).
#pragma once

#include "dataaccess/read/Spectrum.h"
#include "formats/kez/KezInstrumentInfo.h"
#include "formats/kez/KezReadAnalysis.h"
#include "formats/kez/KezSpectrumTable.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace KORU::OMRA::KEZ
{

// Points a profile block may claim; more is a damaged block.
inline constexpr int64_t kMaxProfilePoints = int64_t{1} << 25;
inline constexpr uint32_t kZeroRunEncoding = 0x80030001u;

namespace DETAIL
{

// The two data interfaces share their eight operations through one base;
// these adaptors give them distinct names so that one object can answer
// them differently for the profile and the line data.
class IReadMSSpectrumParameterAdaptor : public READ::IMSSpectrumParameter
{
};

class IReadMSSpectrumRawDataAdaptor : public READ::IMSSpectrumRawData
{
public:
    uint32_t GetDataType() final { return RawDataIntensityType(); }
    uint32_t GetIntensity(std::vector<double>& v) final { return RawDataIntensities(v); }
    uint32_t GetIntensityReal32(std::vector<float>& v) final { return RawDataIntensitiesFloat(v); }
    uint32_t GetIntensityOther(std::vector<uint32_t>& v) final { return RawDataIntensitiesUInt32(v); }
    uint32_t GetIntensityInt32(std::vector<int32_t>& v) final { return RawDataIntensitiesInt32(v); }
    uint32_t GetMZ(std::vector<double>& v) final { return RawDataMasses(v); }
    uint32_t GetRawAxis(std::vector<double>& v) final { return RawDataAxisValues(v); }
    uint32_t GetRange(double& a, double& b) final { return RawDataIntensityRange(a, b); }

    virtual uint32_t RawDataIntensityType() = 0;
    virtual uint32_t RawDataIntensities(std::vector<double>& v) = 0;
    virtual uint32_t RawDataIntensitiesFloat(std::vector<float>& v) = 0;
    virtual uint32_t RawDataIntensitiesInt32(std::vector<int32_t>& v) = 0;
    virtual uint32_t RawDataIntensitiesUInt32(std::vector<uint32_t>& v) = 0;
    virtual uint32_t RawDataMasses(std::vector<double>& v) = 0;
    virtual uint32_t RawDataAxisValues(std::vector<double>& v) = 0;
    virtual uint32_t RawDataIntensityRange(double& a, double& b) = 0;
};

class IReadMSSpectrumReducedDataAdaptor : public READ::IMSSpectrumReducedData
{
public:
    uint32_t GetDataType() final { return ReducedDataIntensityType(); }
    uint32_t GetIntensity(std::vector<double>& v) final { return ReducedDataIntensities(v); }
    uint32_t GetIntensityReal32(std::vector<float>& v) final { return ReducedDataIntensitiesFloat(v); }
    uint32_t GetIntensityOther(std::vector<uint32_t>& v) final { return ReducedDataIntensitiesUInt32(v); }
    uint32_t GetIntensityInt32(std::vector<int32_t>& v) final { return ReducedDataIntensitiesInt32(v); }
    uint32_t GetMZ(std::vector<double>& v) final { return ReducedDataMasses(v); }
    uint32_t GetRawAxis(std::vector<double>& v) final { return ReducedDataAxisValues(v); }
    uint32_t GetRange(double& a, double& b) final { return ReducedDataIntensityRange(a, b); }

    virtual uint32_t ReducedDataIntensityType() = 0;
    virtual uint32_t ReducedDataIntensities(std::vector<double>& v) = 0;
    virtual uint32_t ReducedDataIntensitiesFloat(std::vector<float>& v) = 0;
    virtual uint32_t ReducedDataIntensitiesUInt32(std::vector<uint32_t>& v) = 0;
    virtual uint32_t ReducedDataIntensitiesInt32(std::vector<int32_t>& v) = 0;
    virtual uint32_t ReducedDataMasses(std::vector<double>& v) = 0;
    virtual uint32_t ReducedDataAxisValues(std::vector<double>& v) = 0;
    virtual uint32_t ReducedDataIntensityRange(double& a, double& b) = 0;
};

} // namespace DETAIL

// What a checked profile block holds: its points first..first + points - 1,
// its words and their encoding, and the transformator of its calibration.
struct ProfileLayout
{
    int32_t m_First = 0;
    int64_t m_Points = 0;
    bool m_bZeroRun = false;
    uint64_t m_DataStart = 0;
    uint64_t m_Words = 0;
    CalibrationTransformatorPtr m_Transformator;
};

// Checks a profile block (plain or zero-run 32-bit words over the points
// first..last) and makes the transformator the compatibility factory makes
// from (first, the argument at offset 72), without decoding its values.
// Inconsistent blocks are content exceptions 100; a block whose calibration
// the factory refuses is COMRACalibrationException 66.
ProfileLayout CheckProfileBlock(const KORU::DRL::GENERIC::CBinary& block);
// The intensities of a checked block, written straight into intensities.
void DecodeProfileIntensities(const KORU::DRL::GENERIC::CBinary& block, const ProfileLayout& layout,
                              std::vector<double>& intensities);
// The masses of a checked block's points, written straight into masses.
void ProfileMasses(const ProfileLayout& layout, std::vector<double>& masses);

// The transformator the compatibility factory makes of (first, second);
// empty when the factory refuses the numbers. The factory's exceptions
// (none registered, a failure of its own) pass on.
CalibrationTransformatorPtr MakeCompatibilityTransformator(double first, double second);

class CKezReadSpectrumImpl : public DETAIL::IReadMSSpectrumParameterAdaptor,
                             public DETAIL::IReadMSSpectrumRawDataAdaptor,
                             public DETAIL::IReadMSSpectrumReducedDataAdaptor,
                             public std::enable_shared_from_this<CKezReadSpectrumImpl>
{
public:
    static std::shared_ptr<CKezReadSpectrumImpl> Create(const TamrinPtr& tamrin, const SpectrumTablePtr& table,
                                                        uint64_t index, const std::shared_ptr<ParameterTypeMap>& types);
    CKezReadSpectrumImpl(const TamrinPtr& tamrin, const SpectrumTablePtr& table, uint64_t index,
                         const std::shared_ptr<ParameterTypeMap>& types);

    std::shared_ptr<READ::IMSSpectrumParameter> ParameterView();
    // Empty when the spectrum has no such block.
    std::shared_ptr<READ::IMSSpectrumRawData> ProfileView();
    std::shared_ptr<READ::IMSSpectrumReducedData> LineView();

    // 0 not loaded, 1 absent, 2 decoded.
    uint32_t GetProfileState() const { return m_ProfileState; }
    uint32_t GetLineState() const { return m_LineState; }
    void LoadData(bool profile);

    // ---- parameters ----
    uint32_t GetStringListValues(StringListValues&) override { return 0; }
    uint32_t GetDoubleListValues(DoubleListValues&) override { return 0; }
    uint32_t GetIntListValues(IntListValues&) override { return 0; }
    uint32_t GetStringValues(StringValues&) override { return 0; }
    uint32_t GetDoubleValues(DoubleValues& values) override;
    uint32_t GetIntValues(IntValues& values) override;
    uint32_t GetCalibrationTransformator(CalibrationTransformatorPtr& transformator) override;
    uint32_t GetPrecursorMasses(std::vector<double>& masses) override;
    uint32_t GetRetentionTime(double& seconds) override;
    uint32_t GetSpectrumList1(std::vector<double>&) override { return 0; }
    uint32_t GetPolarity(uint32_t& code) override;
    uint32_t GetScanModeCode(uint32_t& code) override;
    uint32_t GetAcquisitionModeCode(uint32_t& code) override;
    uint32_t GetSpectrumKey(SpectrumTypeKey& key) override;
    uint32_t GetSpectrumList2(std::vector<double>&) override { return 0; }
    uint32_t GetSpectrumList3(std::vector<double>&) override { return 0; }
    uint32_t GetSpectrumList4(std::vector<double>&) override { return 0; }

    // ---- profile ----
    uint32_t RawDataIntensityType() override { return READ::IntensityInt32; }
    uint32_t RawDataIntensities(std::vector<double>& v) override;
    uint32_t RawDataIntensitiesFloat(std::vector<float>& v) override;
    uint32_t RawDataIntensitiesInt32(std::vector<int32_t>& v) override;
    uint32_t RawDataIntensitiesUInt32(std::vector<uint32_t>& v) override;
    uint32_t RawDataMasses(std::vector<double>& v) override;
    uint32_t RawDataAxisValues(std::vector<double>& v) override;
    uint32_t RawDataIntensityRange(double& low, double& high) override;
    uint32_t GetPointCount(uint32_t&) override { return 0; }

    // ---- line ----
    uint32_t ReducedDataIntensityType() override { return READ::IntensityInt32; }
    uint32_t ReducedDataIntensities(std::vector<double>& v) override;
    uint32_t ReducedDataIntensitiesFloat(std::vector<float>& v) override;
    uint32_t ReducedDataIntensitiesUInt32(std::vector<uint32_t>& v) override;
    uint32_t ReducedDataIntensitiesInt32(std::vector<int32_t>& v) override;
    uint32_t ReducedDataMasses(std::vector<double>& v) override;
    uint32_t ReducedDataAxisValues(std::vector<double>& v) override;
    uint32_t ReducedDataIntensityRange(double& low, double& high) override;
    uint32_t GetLineLayout(uint32_t& layout) override;
    uint32_t GetLineValuesA(std::vector<double>& v) override;
    uint32_t GetLineValuesB(std::vector<double>& v) override;
    uint32_t GetLineValuesC(std::vector<double>& v) override;
    uint32_t GetLineValuesD(std::vector<double>& v) override;
    uint32_t GetPositionRange(double& first, double& last) override;

private:
    // Decoded from the table at each call.
    OMRAQuickInfo Record() const;
    void DecodeLineBlock(const KORU::DRL::GENERIC::CBinary& block);
    // Loads the line block when needed and reads its variable values when
    // the list asked for is empty.
    void EnsureLineValues(bool empty);

    std::recursive_mutex m_Mutex;
    SpectrumTablePtr m_pTable;
    uint64_t m_Index;
    TamrinPtr m_pTamrin;
    uint32_t m_LineState = 0;
    uint32_t m_ProfileState = 0;
    // The profile block and its layout: masses and intensities are decoded
    // straight into the caller's arrays on each request.
    KORU::DRL::GENERIC::CBinary m_ProfileBlock;
    ProfileLayout m_ProfileLayout;
    std::vector<double> m_LineMasses;
    std::vector<double> m_LineIntensities;
    uint32_t m_PeakCount = 0;
    KORU::DRL::GENERIC::CBinary m_LineBlock;
    uint32_t m_Polarity = 255;
    uint32_t m_ScanMode = 255;
    FloatValueList m_FloatValues;
    IntValueList m_IntValues;
    std::shared_ptr<ParameterTypeMap> m_pTypes;
    CalibrationTransformatorPtr m_Transformator;
    bool m_bProfileCalibrated = true;
};

class CKezReadSpectrum : public READ::IMSSpectrum
{
public:
    static std::shared_ptr<READ::IMSSpectrum> Create(const TamrinPtr& tamrin, const SpectrumTablePtr& table,
                                                     uint64_t index, const std::shared_ptr<ParameterTypeMap>& types);
    CKezReadSpectrum(const TamrinPtr& tamrin, const SpectrumTablePtr& table, uint64_t index,
                     const std::shared_ptr<ParameterTypeMap>& types);

    uint32_t GetSegmentIndex(uint32_t&) override { return 1; }
    uint32_t GetSpectrumParameter(std::shared_ptr<READ::IMSSpectrumParameter>& parameter) override;
    uint32_t GetRawData(std::shared_ptr<READ::IMSSpectrumRawData>& data) override;
    uint32_t GetReducedData(std::shared_ptr<READ::IMSSpectrumReducedData>& data) override;

private:
    std::shared_ptr<CKezReadSpectrumImpl> DataObject();

    std::mutex m_Mutex;
    SpectrumTablePtr m_pTable;
    uint64_t m_Index;
    TamrinPtr m_pTamrin;
    std::weak_ptr<CKezReadSpectrumImpl> m_DataObject;
    std::shared_ptr<ParameterTypeMap> m_pTypes;
};

} // namespace KORU::OMRA::KEZ
