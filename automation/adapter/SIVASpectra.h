// The spectra adapter: serves the spectra of one opened analysis to the
// automation classes by index (counts, mass and intensity arrays, data
// kinds, MS/MS stage, precursor data, retention time, polarity and the
// spectrum parameters as a flat list of single parameters).
//
// Per-spectrum operations never fail on a bad index: an index outside the
// spectrum list, a spectrum without a parameter object or without the data
// object its has-data test promised gives the operation's default (false,
// an empty list, stage 1, retention time 0.0, polarity 255, precursor lists
// untouched). Every other failure leaves as an adapter exception
// (SIVAException.h) naming the operation.
#pragma once

#include "automation/adapter/SingleParameter.h"
#include "automation/generic/Analysis.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::HALBERDACCESS
{

// Spectrum data kinds of GetXYValuesForSpectrum and HasSpectrumType.
enum SpectrumDataKind : uint32_t
{
    SpectrumDataLine = 1,
    SpectrumDataProfile = 2
};

using SingleParameterList = std::vector<std::unique_ptr<ISingleParameter>>;

class ISpectra
{
public:
    virtual ~ISpectra() = default;
    virtual int64_t GetNumberOfSpectra() = 0;
    // Fills yValues with the intensities and xValues with the masses
    // (recalibrated when asked and available) of the line (1) or profile (2)
    // data; false, with both arrays untouched, when the spectrum has no such
    // data or the kind is another.
    virtual bool GetXYValuesForSpectrum(uint32_t type, int32_t index, std::vector<double>& xValues,
                                        std::vector<double>& yValues, bool recalibrated) = 0;
    virtual bool HasSpectrumType(uint32_t type, int32_t index) = 0;
    virtual bool HasRecalibratedData(int32_t index) = 0;
    // "Instrument Type" (group "Other") first, then the integer, double and
    // text values whose keys have a definition of their type.
    virtual SingleParameterList GetSpectrumParameters(int32_t index) = 0;
    virtual uint32_t GetMSMSStage(int32_t index) = 0;
    // Precursor isolation data: the mass lists and their isolation modes.
    virtual void GetParents(int32_t index, PELO::PrecursorMasses& precursors,
                            std::vector<PELO::IsolationMode>& modes) = 0;
    // Precursor fragmentation data: the mass lists and their fragmentation
    // modes.
    virtual void GetParents(int32_t index, PELO::PrecursorMasses& precursors,
                            std::vector<PELO::FragmentationMode>& modes) = 0;
    // Seconds; 0.0 for an analysis of exactly one spectrum.
    virtual double GetRetentionTime(int32_t index) = 0;
    // 0 positive, 1 negative, 255 unknown.
    virtual uint32_t GetPolarity(int32_t index) = 0;
    // Forgets the spectrum list; the next indexed operation rebuilds it.
    virtual void Refresh() = 0;
};

class SIVASpectra final : public ISpectra
{
public:
    // Takes the spectrum list of the analysis, and from the meta information
    // (may be empty) the instrument description and the integer, double and
    // text parameter definitions. Failures are not mapped here; an empty
    // analysis throws SIVAUnexpectedException.
    SIVASpectra(std::shared_ptr<PELO::IAnalysis> analysis, std::shared_ptr<PELO::IAnalysisMetaInfo> metaInfo,
                std::string path);
    SIVASpectra(const SIVASpectra&) = delete;
    SIVASpectra& operator=(const SIVASpectra&) = delete;

    int64_t GetNumberOfSpectra() override;
    bool GetXYValuesForSpectrum(uint32_t type, int32_t index, std::vector<double>& xValues,
                                std::vector<double>& yValues, bool recalibrated) override;
    bool HasSpectrumType(uint32_t type, int32_t index) override;
    bool HasRecalibratedData(int32_t index) override;
    SingleParameterList GetSpectrumParameters(int32_t index) override;
    uint32_t GetMSMSStage(int32_t index) override;
    void GetParents(int32_t index, PELO::PrecursorMasses& precursors,
                    std::vector<PELO::IsolationMode>& modes) override;
    void GetParents(int32_t index, PELO::PrecursorMasses& precursors,
                    std::vector<PELO::FragmentationMode>& modes) override;
    double GetRetentionTime(int32_t index) override;
    uint32_t GetPolarity(int32_t index) override;
    void Refresh() override;

private:
    // Refills the spectrum list from the analysis when it is empty.
    void EnsureSpectra();
    // The spectrum at the index, or empty when the index lies outside the
    // list (negative, not below the count, or a list of 2^31 entries or
    // more).
    std::shared_ptr<PELO::ISpectrum> SpectrumAt(int32_t index) const;
    // The spectrum's parameter object, or empty.
    std::shared_ptr<PELO::ISpectrumParameter> ParametersAt(int32_t index) const;

    std::shared_ptr<PELO::IAnalysis> m_pAnalysis;
    std::shared_ptr<PELO::IAnalysisMetaInfo> m_pMetaInfo;
    PELO::SpectrumVector m_Spectra;
    // The spectrum used last and its position in the list.
    mutable std::shared_ptr<PELO::ISpectrum> m_pLastSpectrum;
    mutable size_t m_LastPosition = 0;
    std::string m_Path;
    PELO::IntParameterDefinitions m_IntDefinitions;
    PELO::DoubleParameterDefinitions m_DoubleDefinitions;
    PELO::StringParameterDefinitions m_StringDefinitions;
    std::string m_InstrumentDescription;
};

} // namespace KORU::HALBERDACCESS
