/*
 * Answers questions about the spectra of one analysis by index, copying values out so that no
 * spectrum object reaches the caller. A query first makes sure that the list is filled, then
 * fetches the spectrum or its parameter object, then reads through one of the small templates. An
 * index outside the list is not an error: it gives false, an empty list or a fallback value. The
 * list and the last spectrum used are shared by all queries and nothing here locks them, so calls
 * on one object must not overlap. Refresh drops both, and the next query fills the list again.
 */
#include "automation/adapter/SIVASpectra.h"

#include "automation/adapter/SIVAException.h"

#include <limits>
#include <utility>

namespace KORU::HALBERDACCESS
{

namespace
{

// Labels for the one entry of GetSpectrumParameters that has no definition in the meta information
// to take its name and group from.
constexpr const char* InstrumentTypeName = "Instrument Type";
constexpr const char* InstrumentTypeGroup = "Other";

// Fills the two arrays from a profile or line data object.
template <typename TData>
void FillValues(TData& data, std::vector<double>& xValues, std::vector<double>& yValues, bool recalibrated)
{
    // The intensities are the same in both cases; recalibrated changes only which masses are read.
    data.GetIntensities(yValues);
    if (recalibrated)
    {
        data.GetRecalibratedMasses(xValues);
    }
    else
    {
        data.GetMasses(xValues);
    }
}

// Replaces what modes held. The codes are not checked against the enumerators, so a caller can
// receive a value that TMode has no name for.
template <typename TMode> void CopyModes(const std::vector<uint32_t>& codes, std::vector<TMode>& modes)
{
    modes.clear();
    modes.reserve(codes.size());
    for (const uint32_t code : codes)
    {
        modes.push_back(static_cast<TMode>(code));
    }
}

// Fills the two arrays from the spectrum's line or profile data, reached
// through Get; false when the spectrum has no such data. Get answers empty
// exactly where the existence test answers no, so the data are not read a
// second time for that test.
template <auto Get>
bool FillFromSpectrum(PELO::ISpectrum& spectrum, std::vector<double>& xValues, std::vector<double>& yValues,
                      bool recalibrated)
{
    const auto data = (spectrum.*Get)();
    if (!data)
    {
        // The caller's arrays keep their old contents here, so they count only when the result is
        // true.
        return false;
    }
    FillValues(*data, xValues, yValues, recalibrated);
    return true;
}

// Reads the precursor codes and masses through one of the parameter
// object's readers and converts the codes to modes; without a parameter
// object nothing is read.
template <typename TMode>
void ReadParents(const std::shared_ptr<PELO::ISpectrumParameter>& parameters,
                 void (PELO::ISpectrumParameter::*read)(std::vector<uint32_t>&, PELO::PrecursorMasses&),
                 PELO::PrecursorMasses& precursors, std::vector<TMode>& modes)
{
    // Without a parameter object both outputs keep what the caller passed in; a caller that reuses
    // its vectors must clear them first.
    if (parameters)
    {
        std::vector<uint32_t> codes;
        ((*parameters).*read)(codes, precursors);
        CopyModes(codes, modes);
    }
}

// The value that read gives from the parameter object, starting from
// fallback; fallback without a parameter object.
template <typename T, typename TResult>
T ReadParameter(const std::shared_ptr<PELO::ISpectrumParameter>& parameters,
                TResult (PELO::ISpectrumParameter::*read)(T&), T fallback)
{
    // The fallback also survives a reader that leaves value untouched, and the reader's own result
    // is dropped.
    T value = fallback;
    if (parameters)
    {
        ((*parameters).*read)(value);
    }
    return value;
}

} // namespace

SIVASpectra::SIVASpectra(std::shared_ptr<PELO::IAnalysis> analysis,
                         std::shared_ptr<PELO::IAnalysisMetaInfo> metaInfo, std::string path)
    : m_pAnalysis(std::move(analysis)), m_pMetaInfo(std::move(metaInfo)), m_Path(std::move(path))
{
    // Tests the member because the constructor's argument has been moved from and is empty by now.
    if (!m_pAnalysis)
    {
        throw SIVAUnexpectedException(MessageUnexpected, "SIVASpectra::SIVASpectra");
    }
    // Nothing is mapped in this constructor; SIVAAccess::GetSpectraInterface wraps the
    // construction and maps its failures.
    m_pAnalysis->GetSpectra(m_Spectra);
    if (m_pMetaInfo)
    {
        // Read once and kept for the object's life. Without meta information the definitions stay
        // empty, and GetSpectrumParameters then finds no match for any value.
        m_pMetaInfo->GetInstrumentDescription(m_InstrumentDescription);
        m_pMetaInfo->GetIntParameterDefinitions(m_IntDefinitions);
        m_pMetaInfo->GetDoubleParameterDefinitions(m_DoubleDefinitions);
        m_pMetaInfo->GetStringParameterDefinitions(m_StringDefinitions);
    }
}

// An empty list is the only sign that a fill is due, so an analysis without spectra is asked again
// on every query.
void SIVASpectra::EnsureSpectra()
{
    if (m_Spectra.empty())
    {
        m_pAnalysis->GetSpectra(m_Spectra);
    }
}

std::shared_ptr<PELO::ISpectrum> SIVASpectra::SpectrumAt(int32_t index) const
{
    const auto count = m_Spectra.size();
    // With three spectra the indexes 0 to 2 pass, while 3 and -1 give null. A list longer than
    // 2147483647 entries refuses every index.
    if (index < 0 || count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        static_cast<size_t>(index) >= count)
    {
        return nullptr;
    }
    // The adapter hands no spectrum object out: each call uses one and lets
    // go of it. The list keeps none of them, so that reading a whole
    // analysis does not build its object graph; the last one is kept, as
    // callers mostly ask several things of one spectrum in a row.
    const auto position = static_cast<size_t>(index);
    // Asking for positions 5, 5 and 6 calls Peek twice, for the first 5 and for 6. An empty
    // pointer from Peek does not count as kept, so the next call asks again.
    if (!m_pLastSpectrum || m_LastPosition != position)
    {
        m_pLastSpectrum = m_Spectra.Peek(position);
        m_LastPosition = position;
    }
    return m_pLastSpectrum;
}

// Null stands for both an index outside the list and a spectrum without parameters; callers treat
// the two alike.
std::shared_ptr<PELO::ISpectrumParameter> SIVASpectra::ParametersAt(int32_t index) const
{
    const std::shared_ptr<PELO::ISpectrum> spectrum = SpectrumAt(index);
    return spectrum ? spectrum->GetSpectrumParameter() : nullptr;
}

int64_t SIVASpectra::GetNumberOfSpectra()
{
    return Mapped("GetNumberOfSpectra", m_Path,
                  [&]
                  {
                      EnsureSpectra();
                      return static_cast<int64_t>(m_Spectra.size());
                  });
}

bool SIVASpectra::GetXYValuesForSpectrum(uint32_t type, int32_t index, std::vector<double>& xValues,
                                         std::vector<double>& yValues, bool recalibrated)
{
    // A failure while refilling the list reaches the caller unmapped.
    EnsureSpectra();
    return Mapped(
        "GetXYValuesForSpectrum", m_Path,
        [&]
        {
            const std::shared_ptr<PELO::ISpectrum> spectrum = SpectrumAt(index);
            if (!spectrum)
            {
                return false;
            }
            // Line data come from GetReducedData and profile data from GetRawData. HasSpectrumType
            // pairs them the same way, and the two must stay in step or its answer would not fit
            // what can be read here.
            if (type == SpectrumDataLine)
            {
                return FillFromSpectrum<&PELO::ISpectrum::GetReducedData>(
                    *spectrum, xValues, yValues, recalibrated);
            }
            if (type == SpectrumDataProfile)
            {
                return FillFromSpectrum<&PELO::ISpectrum::GetRawData>(
                    *spectrum, xValues, yValues, recalibrated);
            }
            // An unknown type is answered like missing data, with false and untouched arrays.
            return false;
        });
}

bool SIVASpectra::HasSpectrumType(uint32_t type, int32_t index)
{
    // The refill stands outside Mapped here and in HasRecalibratedData too, so its failure arrives
    // unmapped; the parameter queries further down refill inside.
    EnsureSpectra();
    return Mapped("HasSpectrumType", m_Path,
                  [&]
                  {
                      const std::shared_ptr<PELO::ISpectrum> spectrum = SpectrumAt(index);
                      if (!spectrum)
                      {
                          return false;
                      }
                      switch (type)
                      {
                      case SpectrumDataLine:
                          return spectrum->HasReducedData();
                      case SpectrumDataProfile:
                          return spectrum->HasRawData();
                      default:
                          return false;
                      }
                  });
}

bool SIVASpectra::HasRecalibratedData(int32_t index)
{
    EnsureSpectra();
    return Mapped("HasRecalibratedData", m_Path,
                  [&]
                  {
                      const std::shared_ptr<PELO::ISpectrum> spectrum = SpectrumAt(index);
                      return spectrum ? spectrum->HasRecalibration() : false;
                  });
}

// Joins the spectrum's values to the definitions by key to give each a display name and group. The
// result starts with the instrument entry, followed by the integers, the doubles and the strings.
SingleParameterList SIVASpectra::GetSpectrumParameters(int32_t index)
{
    return Mapped(
        "GetSpectrumParameters", m_Path,
        [&]
        {
            SingleParameterList result;
            EnsureSpectra();
            const std::shared_ptr<PELO::ISpectrumParameter> parameters = ParametersAt(index);
            if (!parameters)
            {
                // The list is wholly empty in this case, without even the instrument entry.
                return result;
            }
            KORU::OMRA::IntValues ints;
            KORU::OMRA::DoubleValues doubles;
            KORU::OMRA::StringValues strings;
            parameters->GetIntValues(ints);
            parameters->GetDoubleValues(doubles);
            parameters->GetStringValues(strings);

            result.push_back(std::make_unique<CSingleParameter>(InstrumentTypeName, InstrumentTypeGroup,
                                                                m_InstrumentDescription));
            for (const auto& [key, value] : ints)
            {
                const auto found = m_IntDefinitions.find(key);
                // A value whose key has no definition is left out: with values under keys 3 and 9
                // and a definition for 3 only, one entry is added. The doubles and strings below
                // follow the same rule.
                if (found != m_IntDefinitions.end())
                {
                    const auto& definition = *found->second;
                    // Only integer values take the definition's enumeration along.
                    result.push_back(std::make_unique<CSingleParameter>(definition.GetDisplayName(),
                                                                        definition.GetGroup(), value,
                                                                        definition.GetEnumeration()));
                }
            }
            for (const auto& [key, value] : doubles)
            {
                const auto found = m_DoubleDefinitions.find(key);
                if (found != m_DoubleDefinitions.end())
                {
                    const auto& definition = *found->second;
                    result.push_back(std::make_unique<CSingleParameter>(definition.GetDisplayName(),
                                                                        definition.GetGroup(), value));
                }
            }
            for (const auto& [key, value] : strings)
            {
                const auto found = m_StringDefinitions.find(key);
                if (found != m_StringDefinitions.end())
                {
                    const auto& definition = *found->second;
                    result.push_back(std::make_unique<CSingleParameter>(definition.GetDisplayName(),
                                                                        definition.GetGroup(), value));
                }
            }
            return result;
        });
}

// An index outside the list or a spectrum without parameters gives stage 1. The fallback is
// written as uint32_t because its type must match the getter's reference parameter.
uint32_t SIVASpectra::GetMSMSStage(int32_t index)
{
    return Mapped("GetMSMSStage", m_Path,
                  [&]
                  {
                      EnsureSpectra();
                      return ReadParameter(ParametersAt(index), &PELO::ISpectrumParameter::GetMSMSStage,
                                           uint32_t{1});
                  });
}

// The element type of modes selects the overload: this one reads isolation data, the next one
// fragmentation data.
void SIVASpectra::GetParents(int32_t index, PELO::PrecursorMasses& precursors,
                             std::vector<PELO::IsolationMode>& modes)
{
    Mapped("GetParents", m_Path,
           [&]
           {
               EnsureSpectra();
               ReadParents(ParametersAt(index), &PELO::ISpectrumParameter::GetIsolationData, precursors,
                           modes);
           });
}

void SIVASpectra::GetParents(int32_t index, PELO::PrecursorMasses& precursors,
                             std::vector<PELO::FragmentationMode>& modes)
{
    Mapped("GetParents", m_Path,
           [&]
           {
               EnsureSpectra();
               ReadParents(ParametersAt(index), &PELO::ISpectrumParameter::GetFragmentationData, precursors,
                           modes);
           });
}

double SIVASpectra::GetRetentionTime(int32_t index)
{
    return Mapped("GetRetentionTime", m_Path,
                  [&]
                  {
                      EnsureSpectra();
                      const double time = ReadParameter(ParametersAt(index),
                                                        &PELO::ISpectrumParameter::GetRetentionTime, 0.0);
                      // A single spectrum is not part of a time series.
                      return m_Spectra.size() == 1 ? 0.0 : time;
                  });
}

uint32_t SIVASpectra::GetPolarity(int32_t index)
{
    return Mapped("GetPolarity", m_Path,
                  [&]
                  {
                      EnsureSpectra();
                      // The fallback 255 looks like any other result, so callers must check for it
                      // to notice a wrong index or missing parameters.
                      return ReadParameter(ParametersAt(index), &PELO::ISpectrumParameter::GetPolarity,
                                           uint32_t{255});
                  });
}

// The kept spectrum has to go along with the list: SpectrumAt compares positions only and would
// otherwise return the old object for the same index. m_LastPosition can stay, since the empty
// pointer forces a new Peek. The instrument description and the definitions are not read again.
void SIVASpectra::Refresh()
{
    m_Spectra.clear();
    m_pLastSpectrum.reset();
}

} // namespace KORU::HALBERDACCESS
