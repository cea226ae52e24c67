// Small stand-ins for the generic analysis layer's objects, for the tests of
// the analysis access adapters: each holds plain data a test sets, and can
// be told to fail with a generic-layer exception.
#pragma once

#include "automation/generic/Analysis.h"
#include "automation/generic/PeloException.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KORU::TEST
{

// Throws the set failure, if any.
struct CFailure
{
    // Empty by default, which means no failure. Once set it runs on each Check, so the failure
    // lasts until the test clears it, and the callable itself picks the exception type it throws.
    std::function<void()> raise;
    void Check() const
    {
        // Calling an empty std::function would throw std::bad_function_call, so the unset case has
        // to be tested first.
        if (raise)
        {
            raise();
        }
    }
};

// The base is a template parameter so that raw and reduced data share one body. A base must
// declare these virtual methods with the same signatures, or the overrides do not compile.
template <typename TBase> class CFakeGenericData : public TBase
{
public:
    uint32_t GetIntensities(std::vector<double>& values) override
    {
        // Runs before the assignment, so a set failure leaves the caller's vector as it was. Among
        // this template's getters only this one consults m_Fail; masses can still be read while
        // intensities fail.
        m_Fail.Check();
        values = m_Intensities;
        return 2;
    }
    uint32_t GetMasses(std::vector<double>& values) override
    {
        values = m_Masses;
        return 2;
    }
    void GetRecalibratedMasses(std::vector<double>& values) override { values = m_Recalibrated; }
    void GetIntensitySum(double& sum) override { sum = 0.0; }
    uint32_t GetValuePair(double& first, double& second) override
    {
        first = second = 0.0;
        return 0;
    }

    std::vector<double> m_Intensities;
    std::vector<double> m_Masses;
    std::vector<double> m_Recalibrated;
    CFailure m_Fail;
};

// Adds the one getter that raw data needs beyond the shared template; reduced data needs none and
// is therefore a plain alias.
class CFakeGenericRawData final : public CFakeGenericData<PELO::ISpectrumRawData>
{
public:
    uint32_t GetCountValue(uint32_t& value) override
    {
        value = 0;
        return 0;
    }
};

using CFakeGenericReducedData = CFakeGenericData<PELO::ISpectrumReducedData>;

class CFakeGenericParameter final : public PELO::ISpectrumParameter
{
public:
    void GetIsolationData(std::vector<uint32_t>& modes, PELO::PrecursorMasses& masses) override
    {
        m_Fail.Check();
        modes = m_IsolationModes;
        masses = m_IsolationMasses;
    }
    void GetFragmentationData(std::vector<uint32_t>& modes, PELO::PrecursorMasses& masses) override
    {
        m_Fail.Check();
        modes = m_FragmentationModes;
        masses = m_FragmentationMasses;
    }
    void GetMSMSStage(uint32_t& stage) override
    {
        m_Fail.Check();
        stage = m_Stage;
    }
    uint32_t GetRetentionTime(double& time) override
    {
        m_Fail.Check();
        time = m_RetentionTime;
        return 2;
    }
    uint32_t GetPolarity(uint32_t& code) override
    {
        m_Fail.Check();
        code = m_Polarity;
        return 2;
    }
    // Fixed answer that ignores m_Fail, so it still returns when the other scalar getters are set
    // to throw.
    uint32_t GetIsolationMode(uint32_t& code) override
    {
        code = 255;
        return 0;
    }
    void GetStringValues(KORU::OMRA::StringValues& values) override
    {
        m_Fail.Check();
        // Appends and keeps what the caller's container already holds: with 2 entries there and 3
        // in m_Strings the result has 5. A caller that reuses a container without clearing it gets
        // the entries again. The double and int getters below work the same way.
        values.insert(values.end(), m_Strings.begin(), m_Strings.end());
    }
    void GetDoubleValues(KORU::OMRA::DoubleValues& values) override
    {
        m_Fail.Check();
        values.insert(values.end(), m_Doubles.begin(), m_Doubles.end());
    }
    void GetIntValues(KORU::OMRA::IntValues& values) override
    {
        m_Fail.Check();
        values.insert(values.end(), m_Ints.begin(), m_Ints.end());
    }
    void GetOtherValues(KORU::OMRA::DoubleListValues& values) override { values.clear(); }

    std::vector<uint32_t> m_IsolationModes;
    PELO::PrecursorMasses m_IsolationMasses;
    std::vector<uint32_t> m_FragmentationModes;
    PELO::PrecursorMasses m_FragmentationMasses;
    uint32_t m_Stage = 1;
    double m_RetentionTime = 0.0;
    uint32_t m_Polarity = 0;
    KORU::OMRA::StringValues m_Strings;
    KORU::OMRA::DoubleValues m_Doubles;
    KORU::OMRA::IntValues m_Ints;
    CFailure m_Fail;
};

class CFakeGenericSpectrum final : public PELO::ISpectrum
{
public:
    std::shared_ptr<PELO::ISpectrumParameter> GetSpectrumParameter() override { return m_pParameter; }
    // The flag is independent of m_pRaw, so a test can announce data while GetRawData returns
    // null, or the reverse. For readable raw data it has to set both; the same holds for reduced
    // data.
    bool HasRawData() override
    {
        m_Fail.Check();
        return m_HasRaw;
    }
    std::shared_ptr<PELO::ISpectrumRawData> GetRawData() override { return m_pRaw; }
    bool HasReducedData() override
    {
        m_Fail.Check();
        return m_HasReduced;
    }
    std::shared_ptr<PELO::ISpectrumReducedData> GetReducedData() override { return m_pReduced; }
    bool HasRecalibration() override
    {
        m_Fail.Check();
        return m_HasRecalibration;
    }

    // Made up front so that a new spectrum has parameters with default values, whereas the raw and
    // reduced data stay null until a test assigns them.
    std::shared_ptr<CFakeGenericParameter> m_pParameter = std::make_shared<CFakeGenericParameter>();
    std::shared_ptr<CFakeGenericRawData> m_pRaw;
    std::shared_ptr<CFakeGenericReducedData> m_pReduced;
    bool m_HasRaw = false;
    bool m_HasReduced = false;
    bool m_HasRecalibration = false;
    CFailure m_Fail;
};

class CFakeGenericMeta final : public PELO::IAnalysisMetaInfo
{
public:
    void GetStringParameterDefinitions(PELO::StringParameterDefinitions& definitions) override
    {
        // Adds to the caller's container without emptying it first, and does not consult m_Fail.
        definitions.insert(m_Strings.begin(), m_Strings.end());
    }
    void GetDoubleParameterDefinitions(PELO::DoubleParameterDefinitions& definitions) override
    {
        definitions.insert(m_Doubles.begin(), m_Doubles.end());
    }
    void GetIntParameterDefinitions(PELO::IntParameterDefinitions& definitions) override
    {
        definitions.insert(m_Ints.begin(), m_Ints.end());
    }
    void GetOtherParameterDefinitions(PELO::OtherParameterDefinitions& definitions) override
    {
        definitions.clear();
    }
    uint32_t GetAnalysisName(std::string& text) override { return Text(m_AnalysisName, text); }
    uint32_t GetOperatorName(std::string& text) override { return Text(m_OperatorName, text); }
    uint32_t GetAnalysisDateTimeIsoString(std::string& text) override { return Text(m_DateTime, text); }
    uint32_t GetInstrumentFamily(uint32_t& code) override
    {
        m_Fail.Check();
        code = m_Family;
        return 2;
    }
    uint32_t GetInstrumentDescription(std::string& text) override
    {
        return Text(m_InstrumentDescription, text);
    }
    uint32_t GetMethodName(std::string& text) override { return Text(m_MethodName, text); }
    uint32_t GetSampleName(std::string& text) override { return Text(m_SampleName, text); }
    uint32_t GetAnalysisDescription(std::string& text) override { return Text(m_Description, text); }
    // Serves the same field as GetAnalysisDescription, so the two cannot be given different texts.
    uint32_t GetDescription(std::string& text) override { return Text(m_Description, text); }

    // Builds an entry for the definition containers below. The internal name is derived from the
    // key, so key 7 gives "internal7", and the last argument is the value-initialized T, such as 0
    // for an int.
    template <typename T>
    static std::shared_ptr<const PELO::ParameterDefinitionEntryImpl<T>>
    Definition(int32_t key, const std::string& displayName, const std::string& group,
               const std::string& enumeration = "")
    {
        return std::make_shared<const PELO::ParameterDefinitionEntryImpl<T>>(
            key, "internal" + std::to_string(key), displayName, group, enumeration, "", "", T{});
    }

    PELO::StringParameterDefinitions m_Strings;
    PELO::DoubleParameterDefinitions m_Doubles;
    PELO::IntParameterDefinitions m_Ints;
    std::string m_AnalysisName;
    std::string m_OperatorName;
    std::string m_DateTime;
    std::string m_InstrumentDescription;
    std::string m_MethodName;
    std::string m_SampleName;
    std::string m_Description;
    uint32_t m_Family = 17;
    CFailure m_Fail;

private:
    // Common path of the text getters: the check comes first, so a failure leaves the caller's
    // text unchanged. The return value is 2 even for an empty text.
    uint32_t Text(const std::string& value, std::string& text)
    {
        m_Fail.Check();
        text = value;
        return 2;
    }
};

class CFakeGenericAnalysis final : public PELO::IAnalysis
{
public:
    // Null until the test assigns m_pMeta.
    std::shared_ptr<PELO::IAnalysisMetaInfo> GetMetaInfo() override { return m_pMeta; }
    bool IsAcquiring() override
    {
        m_Fail.Check();
        return m_Acquiring;
    }
    bool HasCalibrationState() override { return false; }
    void GetSpectraByRetentionTime(PELO::SpectraByRetentionTime& spectra) override { spectra.clear(); }
    void GetSpectra(PELO::SpectrumVector& spectra) override
    {
        // Counted before the failure check, so calls that throw are included.
        ++m_GetSpectraCalls;
        m_SpectraFail.Check();
        if (!m_MakeOnRequest)
        {
            spectra.assign(m_Spectra.begin(), m_Spectra.end());
            return;
        }
        // As the real analysis does: each spectrum is made when asked for.
        spectra.clear();
        // The lambda captures copies of the pointer list and of the counter's shared pointer, not
        // this. The maker therefore does not depend on the analysis staying alive, and spectra
        // added later do not appear in a list already handed out. The spectrum objects themselves
        // are shared, so later changes to them do show.
        spectra.AppendMade(m_Spectra.size(),
                           [spectraMade = m_Spectra, made = m_pMade](uint32_t position)
                           {
                               // Counted before the lookup; a position past the end then throws
                               // std::out_of_range from at().
                               ++*made;
                               return std::shared_ptr<PELO::ISpectrum>(spectraMade.at(position));
                           });
    }
    void GetSpectraForCalibrationState(PELO::SpectrumVector&) override {}
    bool IsRetentionTimeSeries() override { return false; }
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> GetQuickInfo() override { return m_pQuickInfo; }

    // Adds a spectrum and returns it for the test to fill.
    std::shared_ptr<CFakeGenericSpectrum> AddSpectrum()
    {
        // The vector holds shared pointers, so a spectrum returned earlier stays valid when a
        // later call makes the vector grow.
        m_Spectra.push_back(std::make_shared<CFakeGenericSpectrum>());
        return m_Spectra.back();
    }

    std::shared_ptr<CFakeGenericMeta> m_pMeta;
    std::shared_ptr<KORU::OMRA::READ::IQuickInfo> m_pQuickInfo;
    std::vector<std::shared_ptr<CFakeGenericSpectrum>> m_Spectra;
    bool m_Acquiring = false;
    int m_GetSpectraCalls = 0;
    // Whether GetSpectra lists places made on request; m_pMade counts how
    // many spectra were made.
    bool m_MakeOnRequest = false;
    // Held by shared pointer so that makers and test see one number. It runs on across GetSpectra
    // calls and stays 0 while m_MakeOnRequest is false.
    std::shared_ptr<int> m_pMade = std::make_shared<int>(0);
    // Affects IsAcquiring only.
    CFailure m_Fail;
    // Separate from m_Fail so that a test can let the acquisition query succeed and only the
    // spectrum list fail, in both modes of GetSpectra.
    CFailure m_SpectraFail;
};

} // namespace KORU::TEST
