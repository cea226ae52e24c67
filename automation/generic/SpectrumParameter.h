// Parameters of a generic spectrum: retention time, polarity, isolation
// mode, MS/MS stage, keyed values, and the precursor (isolation and
// fragmentation) data assembled from the reader's quick information, with a
// fallback on the spectrum's own parameters.
#pragma once

#include "dataaccess/SpectrumTypeKey.h"
#include "dataaccess/read/AcquiredData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PELO
{

// Isolation modes of the precursor lists.
enum IsolationMode : uint32_t
{
    IsolationOff = 0,
    IsolationOn = 1,
    IsolationUnknown = 255
};

// Fragmentation modes of the precursor lists.
enum FragmentationMode : uint32_t
{
    FragmentationOff = 0,
    FragmentationCID = 1,
    FragmentationETD = 2,
    FragmentationCIDOfCombined = 3,
    FragmentationETDOfCombined = 4,
    FragmentationInSourceCID = 5,
    FragmentationECD = 6,
    FragmentationIRMPD = 7,
    FragmentationPTR = 8,
    FragmentationUnknown = 255
};

// One mass list per precursor; the single value -1.0 means no mass.
using PrecursorMasses = std::vector<std::vector<double>>;

// The reader's quick information, fetched at most once for all spectra of
// one spectrum list (as long as the reader delivers one).
class CQuickInfoCache
{
public:
    explicit CQuickInfoCache(std::shared_ptr<KORU::OMRA::READ::IAcquiredData> reader)
        : m_pReader(std::move(reader))
    {
    }

    // Possibly empty.
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> GetQuickInfo();

private:
    std::shared_ptr<KORU::OMRA::READ::IAcquiredData> m_pReader;
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> m_pQuickInfo;
};

class ISpectrumParameter
{
public:
    // Replace modes and masses by the isolation / fragmentation lists of the
    // precursors (loaded on the first call of either).
    virtual void GetIsolationData(std::vector<uint32_t>& modes, PrecursorMasses& masses) = 0;
    virtual void GetFragmentationData(std::vector<uint32_t>& modes, PrecursorMasses& masses) = 0;
    // The number of precursor masses + 1.
    virtual void GetMSMSStage(uint32_t& stage) = 0;
    // Seconds; 0.0 unless the reader has the retention time. The result is
    // the reader's status.
    virtual uint32_t GetRetentionTime(double& time) = 0;
    // 0 positive, 1 negative, 255 unknown; the result is the reader's.
    virtual uint32_t GetPolarity(uint32_t& code) = 0;
    // IsolationMode from the scan-mode code; the result is the reader's.
    virtual uint32_t GetIsolationMode(uint32_t& code) = 0;
    // Append the reader's values, then those of the spectrum's segment for
    // the spectrum's type (when the type key is valid).
    virtual void GetStringValues(KORU::OMRA::StringValues& values) = 0;
    virtual void GetDoubleValues(KORU::OMRA::DoubleValues& values) = 0;
    virtual void GetIntValues(KORU::OMRA::IntValues& values) = 0;
    // Empties the list: no values of this kind exist.
    virtual void GetOtherValues(KORU::OMRA::DoubleListValues& values) = 0;
    virtual ~ISpectrumParameter() = default;
};

class COMRASpectrumParameter final : public ISpectrumParameter
{
public:
    // Empty reader parameters or an empty cache throw PELOBaseException 1.
    // The segment may be empty. Reads the spectrum type key from the reader
    // parameters (its status is not looked at); failures of the reader
    // here are not translated.
    COMRASpectrumParameter(std::shared_ptr<KORU::OMRA::READ::IMSSpectrumParameter> parameters,
                           std::shared_ptr<KORU::OMRA::READ::ISegment> segment,
                           std::shared_ptr<CQuickInfoCache> cache, uint32_t index);

    void GetIsolationData(std::vector<uint32_t>& modes, PrecursorMasses& masses) override;
    void GetFragmentationData(std::vector<uint32_t>& modes, PrecursorMasses& masses) override;
    void GetMSMSStage(uint32_t& stage) override;
    uint32_t GetRetentionTime(double& time) override;
    uint32_t GetPolarity(uint32_t& code) override;
    uint32_t GetIsolationMode(uint32_t& code) override;
    void GetStringValues(KORU::OMRA::StringValues& values) override;
    void GetDoubleValues(KORU::OMRA::DoubleValues& values) override;
    void GetIntValues(KORU::OMRA::IntValues& values) override;
    void GetOtherValues(KORU::OMRA::DoubleListValues& values) override;

private:
    void LoadPrecursorData();
    bool LoadFromQuickInfo();
    void LoadFromParameters();

    std::shared_ptr<KORU::OMRA::READ::IMSSpectrumParameter> m_pParameters;
    std::shared_ptr<CQuickInfoCache> m_pCache;
    uint32_t m_Index;
    std::vector<uint32_t> m_IsolationModes;
    PrecursorMasses m_IsolationMasses;
    std::vector<uint32_t> m_FragmentationModes;
    PrecursorMasses m_FragmentationMasses;
    bool m_PrecursorDataLoaded = false;
    std::shared_ptr<KORU::OMRA::READ::ISegment> m_pSegment;
    KORU::OMRA::SpectrumTypeKey m_Key;
};

} // namespace PELO
