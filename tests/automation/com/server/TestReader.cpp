// The reader of the test server: serves analyses described by a text file
// "analysis.csv" in the analysis folder, under the kind that the data-access
// core gives a folder holding a ".csv" file (no format of the product reads
// that kind). The tests write the file (TestAnalysisFile.h) and drive the
// server as a client would; Refresh reads the file again, so spectra that a
// test appends show up after IMSAnalysis::Refresh.
//
// One "key=value" per line; analysis lines come first, each "spectrum" line
// starts a spectrum whose lines follow. Lists are comma-separated; a pair is
// "a:b"; precursor records are separated by '|'.
#include "dataaccess/CreatorRegistry.h"
#include "tests/automation/FakeReader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace KORU::TEST
{

namespace
{

namespace OMRA = KORU::OMRA;

// Cuts the text at each separator and keeps empty pieces, so "a,,b" gives "a", "" and "b". An
// empty text gives no piece at all, not one empty piece.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream stream(text);
    while (std::getline(stream, piece, separator))
        pieces.push_back(piece);
    // std::getline yields nothing after a final separator, so the empty last piece is added by
    // hand: "1|2|" gives "1", "2" and "". Lines with a fixed number of fields need this when their
    // last field is empty.
    if (!text.empty() && text.back() == separator)
        pieces.emplace_back();
    return pieces;
}

// Empty pieces are skipped, so "1,,2" gives two values and positions are not kept. A piece that
// does not start with a number makes std::stod throw, which ends the loading of the file.
std::vector<double> Doubles(const std::string& text)
{
    std::vector<double> values;
    for (const std::string& piece : Split(text, ','))
        if (!piece.empty())
            values.push_back(std::stod(piece));
    return values;
}

// Parses by way of Doubles, so the same rules for empty and malformed pieces hold, and then
// narrows each value to float.
std::vector<float> Floats(const std::string& text)
{
    std::vector<float> values;
    for (const double value : Doubles(text))
        values.push_back(static_cast<float>(value));
    return values;
}

// Skips empty pieces as Doubles does. std::stoi stops at the first character that is not a digit,
// so "3.7" is read as 3.
std::vector<int32_t> Ints(const std::string& text)
{
    std::vector<int32_t> values;
    for (const std::string& piece : Split(text, ','))
        if (!piece.empty())
            values.push_back(std::stoi(piece));
    return values;
}

// Only the first separator counts, so the second half may contain it again: "description=a=b"
// gives "description" and "a=b". Either half may be empty, but a text without the separator
// throws.
std::pair<std::string, std::string> AtFirst(const std::string& text, char separator)
{
    const size_t at = text.find(separator);
    if (at == std::string::npos)
        throw std::runtime_error("malformed pair: " + text);
    return {text.substr(0, at), text.substr(at + 1)};
}

// A definition whose display name is its name, with the format "%g", no
// unit and no default value.
std::shared_ptr<CFakeDefinition> TestDefinition(int32_t key, const std::string& name,
                                                const std::string& group, const std::string& enumeration)
{
    auto definition = std::make_shared<CFakeDefinition>(key, name, group, enumeration, "%g");
    definition->m_DisplayName = name;
    definition->m_Unit.clear();
    definition->m_DefaultValue.reset();
    return definition;
}

// Answers from what the analysis lines left in its public fields, which CTestReader fills while
// loading. As in the other classes here, a getter returns 2 when it delivers a value and 0 when it
// has none.
class CTestMetaInfo final : public READ::IAcquiredDataMetaInfo
{
public:
    uint32_t GetParameterKeys(READ::ParameterKeyMap&) override { return 0; }
    uint32_t GetParameterDefinitions(READ::ParameterDefinitionMap& definitions) override
    {
        // The caller's map is replaced even when there are no definitions, so entries from an
        // earlier call do not survive a result of 0.
        definitions = m_Definitions;
        return definitions.empty() ? 0 : 2;
    }
    uint32_t GetTimeStampsPerSecond(uint32_t&) override { return 0; }
    uint32_t GetAnalysisName(std::string& text) override { return Text(text, "name"); }
    uint32_t GetOperatorName(std::string& text) override { return Text(text, "operator"); }
    uint32_t GetAcquisitionDateTime(std::string& text) override { return Text(text, "date"); }
    uint32_t GetInstrumentFamily(OMRA::InstrumentFamilyRecord& family) override
    {
        // Reports success even without a "family" line; the family is then the initial 0.
        family.m_First = m_Family;
        return 2;
    }
    uint32_t GetInstrumentDescription(std::string& text) override { return Text(text, "instrument"); }
    uint32_t GetFormatText1(std::string&) override { return 0; }
    uint32_t GetFormatNumber1(uint32_t&) override { return 0; }
    uint32_t GetFormatText2(std::string&) override { return 0; }
    uint32_t GetFormatText3(std::string&) override { return 0; }
    uint32_t GetMethodName(std::string& text) override { return Text(text, "method"); }
    uint32_t GetSampleName(std::string& text) override { return Text(text, "sample"); }
    uint32_t GetAnalysisDescription(std::string& text) override { return Text(text, "description"); }
    uint32_t GetFormatNumber2(uint32_t&) override { return 0; }
    uint32_t GetFormatList(std::vector<OMRA::SpectrumTypeKey>&) override { return 0; }
    uint32_t GetFormatMap(OMRA::CalibrationInformationMap&) override { return 0; }

    // Holds each analysis line whose key AnalysisLine does not treat specially, under that key. A
    // key that no getter asks for is stored without any effect.
    std::map<std::string, std::string> m_Texts;
    READ::ParameterDefinitionMap m_Definitions;
    uint32_t m_Family = 0;

private:
    // A key that is present with an empty value, as in "name=", still counts as delivered and
    // returns 2; only a missing line returns 0.
    uint32_t Text(std::string& out, const char* key) const
    {
        const auto found = m_Texts.find(key);
        if (found == m_Texts.end())
            return 0;
        // Appends to what the caller's string already holds; with a key that is not found the
        // string stays as it was.
        out += found->second;
        return 2;
    }
};

// Quick information with per-spectrum lists and per-index precursor data.
class CTestQuickInfo final : public CQuickInfoStub
{
public:
    // The precursor data of one spectrum. In the mass lists the outer vector has one entry per
    // precursor and the inner one that precursor's masses. The numbers of codes and of mass lists
    // are not compared, so a test can describe lists of different lengths.
    struct CPrecursors
    {
        std::vector<int32_t> m_IsolationCodes;
        std::vector<std::vector<float>> m_IsolationMasses;
        std::vector<int32_t> m_FragmentationCodes;
        std::vector<std::vector<float>> m_FragmentationMasses;
    };

    // One entry per retention time, and at least one per spectrum up to the
    // last that has precursor data.
    uint32_t GetNumberOfEntries() override
    {
        // The map is ordered, so its last key is the highest spectrum index described. With three
        // retention times and precursor data for index 4 only, the result is max(3, 5) = 5.
        const uint32_t described = m_PerSpectrum.empty() ? 0 : m_PerSpectrum.rbegin()->first + 1;
        return std::max(static_cast<uint32_t>(m_RetentionTimes.size()), described);
    }
    uint32_t HasRetentionTimes() override { return Has(m_RetentionTimes); }
    uint32_t GetRetentionTimes(std::vector<double>& values) override { return Get(m_RetentionTimes, values); }
    uint32_t HasMZMeasurementIntervals() override { return Has(m_Intervals); }
    uint32_t GetMZMeasurementIntervals(std::vector<READ::ValueInterval>& values) override
    {
        return Get(m_Intervals, values);
    }
    uint32_t HasFirstLineIntensities() override { return Has(m_FirstLine); }
    uint32_t GetFirstLineIntensities(std::vector<double>& values) override
    {
        return Get(m_FirstLine, values);
    }
    uint32_t HasMaxIntensities() override { return Has(m_Max); }
    uint32_t GetMaxIntensities(std::vector<double>& values) override { return Get(m_Max, values); }
    uint32_t HasSumIntensities() override { return Has(m_Sum); }
    uint32_t GetSumIntensities(std::vector<double>& values) override { return Get(m_Sum, values); }
    uint32_t HasIonPolarities() override { return Has(m_Polarities); }
    uint32_t GetIonPolarities(std::vector<int32_t>& values) override { return Get(m_Polarities, values); }
    uint32_t HasHighResolutionMasses() override { return Has(m_HighResolution); }
    uint32_t GetHighResolutionMasses(std::vector<double>& values) override
    {
        return Get(m_HighResolution, values);
    }
    uint32_t HasMSLevels() override { return Has(m_Levels); }
    uint32_t GetMSLevels(std::vector<int32_t>& values) override { return Get(m_Levels, values); }
    uint32_t HasMSPrecursors() override { return Has(m_Precursors); }
    uint32_t GetMSPrecursors(std::vector<READ::MSPrecursorRecord>& values) override
    {
        return Get(m_Precursors, values);
    }
    // An index without precursor data returns 0 and leaves the caller's list untouched, unlike the
    // whole-list getters, which overwrite it. The three getters below behave in the same way.
    uint32_t GetIsolationModes(std::vector<int32_t>& modes, uint32_t index) override
    {
        return Per(index, [&](const CPrecursors& p) { modes = p.m_IsolationCodes; });
    }
    uint32_t GetIsolationMasses(std::vector<std::vector<float>>& masses, uint32_t index) override
    {
        return Per(index, [&](const CPrecursors& p) { masses = p.m_IsolationMasses; });
    }
    uint32_t GetFragmentationModes(std::vector<int32_t>& modes, uint32_t index) override
    {
        return Per(index, [&](const CPrecursors& p) { modes = p.m_FragmentationCodes; });
    }
    uint32_t GetFragmentationMasses(std::vector<std::vector<float>>& masses, uint32_t index) override
    {
        return Per(index, [&](const CPrecursors& p) { masses = p.m_FragmentationMasses; });
    }

    std::vector<double> m_RetentionTimes;
    std::vector<READ::ValueInterval> m_Intervals;
    std::vector<double> m_FirstLine;
    std::vector<double> m_Max;
    std::vector<double> m_Sum;
    std::vector<int32_t> m_Polarities;
    std::vector<double> m_HighResolution;
    std::vector<int32_t> m_Levels;
    std::vector<READ::MSPrecursorRecord> m_Precursors;
    // Keyed by the zero-based position of the spectrum in the description file. Only spectra with
    // a "precursor" line have an entry.
    std::map<uint32_t, CPrecursors> m_PerSpectrum;

private:
    template <typename T> static uint32_t Has(const std::vector<T>& list) { return list.empty() ? 0 : 2; }
    // The copy is made before the check, so an empty list also empties the caller's list while the
    // result is 0.
    template <typename T> static uint32_t Get(const std::vector<T>& list, std::vector<T>& out)
    {
        out = list;
        return Has(list);
    }
    // Runs the copy step only when the index has an entry, so the lambdas can rely on a valid
    // record.
    template <typename TCopy> uint32_t Per(uint32_t index, TCopy copy) const
    {
        const auto found = m_PerSpectrum.find(index);
        if (found == m_PerSpectrum.end())
            return 0;
        copy(found->second);
        return 2;
    }
};

// The analysis of one description file.
class CTestReader final : public READ::IAcquiredData
{
public:
    // Loads at once, so an exception from a missing or malformed file leaves the constructor and
    // no reader comes into being.
    explicit CTestReader(std::string file) : m_File(std::move(file)) { Load(); }

    uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid&) override { return 0; }
    uint32_t QueryAuxiliaryFlag() override { return 1; }
    uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid&) override { return 0; }
    bool IsAcquiring() override { return false; }
    // Reads the whole file anew instead of looking for additions. Meta information, quick
    // information and spectra become new objects, so those handed out before keep the old content
    // and a client has to fetch them again.
    uint32_t Refresh() override
    {
        Load();
        return 2;
    }
    uint32_t GetMetaInfo(std::shared_ptr<READ::IAcquiredDataMetaInfo>& metaInfo) override
    {
        metaInfo = m_pMetaInfo;
        return 2;
    }
    uint32_t GetInstrumentInfo(std::shared_ptr<READ::IInstrumentInfo>&) override { return 0; }
    uint32_t GetAcquiredDataParameter(std::shared_ptr<READ::IAcquiredDataParameter>&) override { return 0; }
    // Sets the pointer to null and returns 0 when no line of the file asked for quick information,
    // which lets a test serve an analysis without it.
    uint32_t GetQuickInfo(std::shared_ptr<READ::IQuickInfo>& quickInfo) override
    {
        quickInfo = m_pQuickInfo;
        return quickInfo ? 2 : 0;
    }
    uint32_t GetAuxiliaryObject(std::shared_ptr<void>&) override { return 0; }
    uint32_t GetCalibrationStates(READ::CalibrationStateList&) override { return 0; }
    uint32_t GetSegments(READ::SegmentList&) override { return 0; }
    uint32_t GetSegmentList(READ::SegmentList&) override { return 0; }
    uint32_t GetSpectraOfCalibrationState(READ::SpectrumList&, const KORU::DRL::GENERIC::CGuid&) override
    {
        return READ::SeriesNone;
    }
    // Hands out the reader's own spectrum objects in file order, without sorting by retention
    // time. The series kind is the same for an empty list.
    uint32_t GetSpectra(READ::SpectrumList& spectra) override
    {
        spectra.assign(m_Spectra.begin(), m_Spectra.end());
        return READ::SeriesRetentionTime;
    }
    uint32_t GetSpectraRange(READ::SpectrumList&, uint32_t, uint32_t) override { return 0; }
    uint32_t GetSpectraUpToCount(READ::SpectrumList&) override { return 0; }
    uint32_t GetRetentionTimeIndex(READ::RetentionTimeIndex&) override { return 0; }
    uint32_t GetSpectrumCalibrators(std::map<uint32_t, KORU::DRL::GENERIC::CGuid>&, uint32_t,
                                    uint32_t) override
    {
        return 0;
    }
    READ::AcquisitionKind GetAcquisitionKind() override { return {}; }

private:
    void Load();
    void AnalysisLine(const std::string& key, const std::string& value);
    void SpectrumLine(CFakeSpectrum& spectrum, const std::string& key, const std::string& value);
    // Creates the quick information on first use, so the first line that needs it brings it into
    // being. A bare "quick=" line creates it with all lists empty: GetQuickInfo then succeeds
    // while each Has method returns 0.
    CTestQuickInfo& Quick()
    {
        if (!m_pQuickInfo)
            m_pQuickInfo = std::make_shared<CTestQuickInfo>();
        return *m_pQuickInfo;
    }

    // Kept after the first load because Refresh opens the same file again.
    std::string m_File;
    std::shared_ptr<CTestMetaInfo> m_pMetaInfo;
    // Null until a line calls Quick(), and null again at the start of each load.
    std::shared_ptr<CTestQuickInfo> m_pQuickInfo;
    std::vector<std::shared_ptr<CFakeSpectrum>> m_Spectra;
};

void CTestReader::Load()
{
    std::ifstream in(m_File);
    // Checked before any member is changed, so a Refresh that finds the file gone throws and
    // leaves the content of the previous load in place.
    if (!in)
        throw OMRA::COMRAFileException(128, "test reader", 1, m_File, "description file missing");
    // The old state must go before the lines are read: spectra left over would make the first
    // analysis line count as a spectrum line, and old lists would mix with new ones.
    m_pMetaInfo = std::make_shared<CTestMetaInfo>();
    m_pQuickInfo.reset();
    m_Spectra.clear();
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        // Has to come before the split below, since this line has no '=' and AtFirst would throw
        // on it.
        if (line == "spectrum")
        {
            m_Spectra.push_back(std::make_shared<CFakeSpectrum>());
            continue;
        }
        const auto [key, value] = AtFirst(line, '=');
        // The first "spectrum" line switches the meaning of the rest of the file. An analysis key
        // such as "family" after it goes to SpectrumLine and is refused there as unknown.
        if (m_Spectra.empty())
            AnalysisLine(key, value);
        else
            SpectrumLine(*m_Spectra.back(), key, value);
    }
}

// Unknown keys are kept as texts here, whereas SpectrumLine throws on them. A mistyped analysis
// key therefore shows only as a missing value.
void CTestReader::AnalysisLine(const std::string& key, const std::string& value)
{
    // Acts while the file is being loaded, on opening and on Refresh alike. A test can open a good
    // file, add this line above the first spectrum and so reach the Refresh path alone.
    if (key == "fail.open")
        ThrowContent(static_cast<uint32_t>(std::stoul(value)));
    else if (key == "family")
        m_pMetaInfo->m_Family = static_cast<uint32_t>(std::stoul(value));
    else if (key == "definition")
    {
        const std::vector<std::string> fields = Split(value, '|');
        // The fields are key, name, group and enumeration. "7|Voltage|Source|" is valid, because
        // Split adds the empty fourth field; without the last '|' there are three fields and the
        // line is refused.
        if (fields.size() != 4)
            throw std::runtime_error("malformed definition: " + value);
        const int32_t definitionKey = std::stoi(fields[0]);
        // A later definition with the same key replaces the earlier one.
        m_pMetaInfo->m_Definitions[definitionKey] =
            TestDefinition(definitionKey, fields[1], fields[2], fields[3]);
    }
    else if (key == "quick")
        Quick();
    else if (key == "quick.retention")
        Quick().m_RetentionTimes = Doubles(value);
    else if (key == "quick.firstline")
        Quick().m_FirstLine = Doubles(value);
    else if (key == "quick.max")
        Quick().m_Max = Doubles(value);
    else if (key == "quick.sum")
        Quick().m_Sum = Doubles(value);
    else if (key == "quick.highres")
        Quick().m_HighResolution = Doubles(value);
    else if (key == "quick.polarity")
        Quick().m_Polarities = Ints(value);
    else if (key == "quick.mslevel")
        Quick().m_Levels = Ints(value);
    else if (key == "quick.interval")
    {
        // "100:2000,50:800" appends two intervals. Repeated lines add up here, while the plain
        // list keys replace their list. An empty piece between two commas has no ':' and throws.
        for (const std::string& pair : Split(value, ','))
        {
            const auto [start, end] = AtFirst(pair, ':');
            Quick().m_Intervals.emplace_back(std::stod(start), std::stod(end));
        }
    }
    else if (key == "quick.precursors")
    {
        // Records are numbered from 0 within the line: "500.5,200|" gives record 0 with two masses
        // and record 1 with none. An empty value gives no record and does not create the quick
        // information either.
        uint32_t number = 0;
        for (const std::string& record : Split(value, '|'))
            Quick().m_Precursors.emplace_back(number++, Doubles(record));
    }
    else
        m_pMetaInfo->m_Texts[key] = value;
}

void CTestReader::SpectrumLine(CFakeSpectrum& spectrum, const std::string& key, const std::string& value)
{
    // Bound before the key is looked at, so each new CFakeSpectrum must already own its parameter
    // object.
    CFakeParameter& parameters = *spectrum.m_pParameter;
    if (key == "rt")
        parameters.m_RetentionTime = std::stod(value);
    else if (key == "polarity")
        parameters.m_Polarity = static_cast<uint32_t>(std::stoul(value));
    else if (key == "scanmode")
        parameters.m_ScanMode = static_cast<uint32_t>(std::stoul(value));
    else if (key == "precursors")
        parameters.m_Precursors = Doubles(value);
    else if (key == "int" || key == "double" || key == "text")
    {
        // The value is the parameter key, ':' and the content. Only the first ':' separates, so
        // "text=12:a:b" stores "a:b" under key 12.
        const auto [valueKey, text] = AtFirst(value, ':');
        const int32_t number = std::stoi(valueKey);
        if (key == "int")
            parameters.m_Ints.emplace_back(number, std::stoi(text));
        else if (key == "double")
            parameters.m_Doubles.emplace_back(number, std::stod(text));
        else
            parameters.m_Strings.emplace_back(number, text);
    }
    else if (key == "line" || key == "profile")
    {
        // "100.5:20,200:35" gives masses {100.5, 200} and intensities {20, 35}, so both lists have
        // equal length. An empty value still creates the data object, with no points, which
        // differs from leaving the line out.
        std::vector<double> masses;
        std::vector<double> intensities;
        for (const std::string& pair : Split(value, ','))
        {
            const auto [mass, intensity] = AtFirst(pair, ':');
            masses.push_back(std::stod(mass));
            intensities.push_back(std::stod(intensity));
        }
        if (key == "line")
        {
            // A new object replaces any earlier one, so a second "line" entry also drops a fail
            // code set on the first.
            spectrum.m_pReduced = std::make_shared<CFakeReducedData>();
            spectrum.m_pReduced->m_Masses = masses;
            spectrum.m_pReduced->m_Intensities = intensities;
        }
        else
        {
            spectrum.m_pRaw = std::make_shared<CFakeRawData>();
            spectrum.m_pRaw->m_Masses = masses;
            spectrum.m_pRaw->m_Intensities = intensities;
            // The point count is a field of its own in the raw data and has to be kept equal to
            // the list lengths by hand, here 2 for the two pairs above.
            spectrum.m_pRaw->m_PointCount = static_cast<uint32_t>(intensities.size());
        }
    }
    else if (key == "precursor")
    {
        // Quick-information precursor data of this spectrum:
        // isolation codes | isolation masses | fragmentation codes |
        // fragmentation masses, the masses of each precursor separated by ';'.
        const std::vector<std::string> fields = Split(value, '|');
        // Empty fields still need their separators: "1|500||" has four fields and describes
        // isolation without fragmentation.
        if (fields.size() != 4)
            throw std::runtime_error("malformed precursor data: " + value);
        CTestQuickInfo::CPrecursors precursors;
        precursors.m_IsolationCodes = Ints(fields[0]);
        // "500.5,501;300" gives two precursors, the first with two masses and the second with one.
        // "500;" also gives two, the second with an empty list.
        for (const std::string& masses : Split(fields[1], ';'))
            precursors.m_IsolationMasses.push_back(Floats(masses));
        precursors.m_FragmentationCodes = Ints(fields[2]);
        for (const std::string& masses : Split(fields[3], ';'))
            precursors.m_FragmentationMasses.push_back(Floats(masses));
        // Load adds the spectrum before its lines are read, so the size is at least 1 and the
        // second spectrum gets index 1. Quick() makes quick information exist even when the file
        // has no "quick" line.
        Quick().m_PerSpectrum[static_cast<uint32_t>(m_Spectra.size() - 1)] = std::move(precursors);
    }
    else if (key == "fail.data")
    {
        const uint32_t code = static_cast<uint32_t>(std::stoul(value));
        // The code goes only into data that already exists, so "fail.data" has to follow the
        // "line" and "profile" lines it is meant for. With both present, both get the same code.
        if (spectrum.m_pReduced)
            spectrum.m_pReduced->m_FailCode = code;
        if (spectrum.m_pRaw)
            spectrum.m_pRaw->m_FailCode = code;
    }
    else if (key == "fail.parameters")
        parameters.m_FailCode = static_cast<uint32_t>(std::stoul(value));
    else
        throw std::runtime_error("unknown spectrum line: " + key);
}

// The file name is fixed, so a folder of this kind whose only ".csv" file has another name makes
// the constructor throw; the function does not return null.
std::shared_ptr<READ::IAcquiredData> CreateTestReader(const std::string& path)
{
    return std::make_shared<CTestReader>(path + "/analysis.csv");
}

// The constant exists to run the registration during static initialisation, before any test opens
// a folder. Linking this source into the program is enough; no call is needed.
const bool g_Registered = OMRA::RegisterAcquiredDataCreator(READ::CreatorRegistry::Instance(),
                                                            &CreateTestReader, OMRA::AnalysisTypeCsvFile);

} // namespace

} // namespace KORU::TEST
