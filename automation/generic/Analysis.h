// The generic analysis layer: the format-neutral view of one opened analysis
// that the analysis access adapter works with. OpenAnalysis opens a folder
// through the data-access core, loads its calibration file and turns the
// reader's objects into the layer's analysis, meta information and spectra.
//
// Operations that talk to the reader translate data-access failures into
// this layer's exceptions (PeloException.h) unless said otherwise.
#pragma once

#include "automation/generic/ParameterDefinition.h"
#include "automation/generic/Spectrum.h"
#include "calibrationfiles/CalibratorAmiInterface.h"
#include "dataaccess/read/AcquiredData.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PELO
{

// Instrument family codes of this layer.
enum InstrumentFamilyCode : uint32_t
{
    FamilyAlder = 1,
    FamilyBirch = 17,
    FamilyBirchQ = 18,
    FamilyVireo = 19,
    FamilySorrel = 33,
    FamilySorrelQ = 34,
    FamilyLarch = 49,
    FamilyRowan = 65,
    FamilyUnknown = 255
};

// The family code of this layer for the reader's instrument family code.
uint32_t MapInstrumentFamily(uint32_t readerCode);

class IAnalysisMetaInfo
{
public:
    // Insert the definitions that have a group, an enumeration or a format
    // (and whose format is not "MS") into the map, which is not emptied
    // first; a key present already throws PELOContentsException 20.
    virtual void GetStringParameterDefinitions(StringParameterDefinitions& definitions) = 0;
    virtual void GetDoubleParameterDefinitions(DoubleParameterDefinitions& definitions) = 0;
    virtual void GetIntParameterDefinitions(IntParameterDefinitions& definitions) = 0;
    // Empties the map: no definitions of this kind exist.
    virtual void GetOtherParameterDefinitions(OtherParameterDefinitions& definitions) = 0;
    // The text getters empty the text, let the reader fill it and return the
    // reader's result.
    virtual uint32_t GetAnalysisName(std::string& text) = 0;
    virtual uint32_t GetOperatorName(std::string& text) = 0;
    virtual uint32_t GetAnalysisDateTimeIsoString(std::string& text) = 0;
    // One of InstrumentFamilyCode; the result is the reader's.
    virtual uint32_t GetInstrumentFamily(uint32_t& code) = 0;
    virtual uint32_t GetInstrumentDescription(std::string& text) = 0;
    virtual uint32_t GetMethodName(std::string& text) = 0;
    virtual uint32_t GetSampleName(std::string& text) = 0;
    virtual uint32_t GetAnalysisDescription(std::string& text) = 0;
    // The same as GetAnalysisDescription.
    virtual uint32_t GetDescription(std::string& text) = 0;
    virtual ~IAnalysisMetaInfo() = default;
};

class COMRAAnalysisMeta final : public IAnalysisMetaInfo
{
public:
    // An empty pointer throws PELOBaseException 1.
    explicit COMRAAnalysisMeta(std::shared_ptr<KORU::OMRA::READ::IAcquiredDataMetaInfo> metaInfo);

    void GetStringParameterDefinitions(StringParameterDefinitions& definitions) override;
    void GetDoubleParameterDefinitions(DoubleParameterDefinitions& definitions) override;
    void GetIntParameterDefinitions(IntParameterDefinitions& definitions) override;
    void GetOtherParameterDefinitions(OtherParameterDefinitions& definitions) override;
    uint32_t GetAnalysisName(std::string& text) override;
    uint32_t GetOperatorName(std::string& text) override;
    uint32_t GetAnalysisDateTimeIsoString(std::string& text) override;
    uint32_t GetInstrumentFamily(uint32_t& code) override;
    uint32_t GetInstrumentDescription(std::string& text) override;
    uint32_t GetMethodName(std::string& text) override;
    uint32_t GetSampleName(std::string& text) override;
    uint32_t GetAnalysisDescription(std::string& text) override;
    uint32_t GetDescription(std::string& text) override;

private:
    template <typename T> void FillDefinitions(ParameterDefinitions<T>& definitions);

    std::shared_ptr<KORU::OMRA::READ::IAcquiredDataMetaInfo> m_pMetaInfo;
};

// The generic spectra of a list are made when first asked for (see
// LazyList.h); the reader's spectra behind them likewise.
using SpectrumVector = KORU::DRL::GENERIC::CLazyList<ISpectrum>;
// Spectra in ascending order of retention time; spectra with equal
// retention times keep one entry each, in the order of the index.
using SpectraByRetentionTime = std::multimap<double, std::shared_ptr<ISpectrum>>;

class IAnalysis
{
public:
    // Empty when the reader has no meta information; a new object per call.
    virtual std::shared_ptr<IAnalysisMetaInfo> GetMetaInfo() = 0;
    virtual bool IsAcquiring() = 0;
    // Whether a calibration-state identifier is known (the first state the
    // reader lists; kept once found). Failures are not translated.
    virtual bool HasCalibrationState() = 0;
    virtual void GetSpectraByRetentionTime(SpectraByRetentionTime& spectra) = 0;
    // All spectra in the reader's order.
    virtual void GetSpectra(SpectrumVector& spectra) = 0;
    // The spectra of the known calibration state; the output stays untouched
    // when none is known. Failures are not translated.
    virtual void GetSpectraForCalibrationState(SpectrumVector& spectra) = 0;
    // Whether the last spectrum list read was a retention-time series.
    virtual bool IsRetentionTimeSeries() = 0;
    // The quick information taken when the analysis was opened (possibly
    // empty).
    virtual std::shared_ptr<KORU::OMRA::READ::IQuickInfo> GetQuickInfo() = 0;
    virtual ~IAnalysis() = default;
};

class CSpectrumMaker;

class COMRAAnalysis final : public IAnalysis
{
public:
    // Opens the reader for the path, takes its segments and quick
    // information and loads the folder's calibration file.
    explicit COMRAAnalysis(const std::string& path);

    std::shared_ptr<IAnalysisMetaInfo> GetMetaInfo() override;
    bool IsAcquiring() override;
    bool HasCalibrationState() override;
    void GetSpectraByRetentionTime(SpectraByRetentionTime& spectra) override;
    void GetSpectra(SpectrumVector& spectra) override;
    void GetSpectraForCalibrationState(SpectrumVector& spectra) override;
    bool IsRetentionTimeSeries() override;
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> GetQuickInfo() override;

private:
    // What the generic spectra of one list share: the segments, the
    // calibration file, a quick-information cache and the meta information.
    CSpectrumMaker NewSpectrumMaker();
    // Makes the list's places over the reader's list, which it takes.
    void CreateSpectra(SpectrumVector& spectra, KORU::OMRA::READ::SpectrumList& list);

    std::shared_ptr<KORU::OMRA::READ::IAcquiredData> m_pReader;
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> m_pQuickInfo;
    std::shared_ptr<CCalibratorAmiInterface> m_pCalibrationFile;
    // Shared by the analysis's spectra.
    std::shared_ptr<const KORU::OMRA::READ::SegmentList> m_pSegments;
    uint32_t m_LastSeriesKind = KORU::OMRA::READ::SeriesNone;
    KORU::DRL::GENERIC::CGuid m_CalibrationState;
};

// Opens the analysis folder at the path. A path that is not a folder throws
// PELOFileException 257 before the data-access core is asked; failures of
// the core and of the reader arrive translated; any other failure becomes
// PELOBaseException 2.
std::shared_ptr<IAnalysis> OpenAnalysis(const std::string& path);

} // namespace PELO
