// The meta-information side of the KEZ reader: descriptive properties from
// the data-manager records, parameter definitions from the variable table,
// and the instrument lookups (ion source, description, family).
#include "formats/kez/KezReadAnalysis.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/ParameterDefinitionEntryImpl.h"
#include "formats/kez/KezHandler.h"
#include "foundation/TaggedRecord.h"
#include "foundation/TextMatch.h"
#include "platform/FileSystem.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/lexical_cast.hpp>
#include <cstring>

namespace KORU::OMRA::KEZ
{

using namespace KORU::DRL::GENERIC;
using Tamrin::CKey;
using Tamrin::CKeys;
using Tamrin::CTamrin;
using Tamrin::EmptyKeys;
using Tamrin::WildcardKey;

namespace
{

CTamrin::CSearchOptions Search(uint32_t type, const CKeys& keys)
{
    return CTamrin::CSearchOptions(type, keys);
}

// GetParameterKeys uses this same choice of name as its key, so a lookup by name must use the
// second name wherever an entry has one.
std::string NameOf(const CGenericVarTabEntry& entry)
{
    return entry.m_SecondName.empty() ? entry.m_Name : entry.m_SecondName;
}

struct IonSourceName
{
    const char* text;
    uint32_t code;
};

// Texts are compared exactly, including case. The entries with code 0 give the same result as a
// text that is not listed.
constexpr IonSourceName kIonSources[] = {{"ESI", 1},     {"APCI", 2},          {"NanoESI, off-line", 3},
                                         {"CAESIUM", 0}, {"NONE", 0},          {"NanoESI, on-line", 4},
                                         {"APPI", 5},    {"AP MALDI", 6}};

} // namespace

// Reads through ReadCheckedBlock, so a block with a wrong digest throws before any of it is
// decoded.
template <typename Record> Record CKezReadAnalysis::ReadRecord(uint32_t id)
{
    const CBinary content = ReadCheckedBlock(*m_pTamrin, id);
    IHeapBinary stream(content.Data(), content.GetCount());
    Record record;
    stream >> record;
    return record;
}

// The id goes on without a test for 0, unlike the lookups that pass false and handle a missing
// record themselves.
template <typename Record> Record CKezReadAnalysis::FindRecord(uint32_t type, const CKeys& keys)
{
    return ReadRecord<Record>(m_pTamrin->FindSingleIDOf(Search(type, keys), true));
}

// Needs m_Analysis to be loaded: its ids select the table, and GetModuleID searches by its method
// references. ReadModuleData leaves the data empty when neither the module data record nor the
// type 23 record is found.
void CKezReadAnalysis::FillVarTab()
{
    CBinary data;
    ReadModuleData(*m_pTamrin, m_Analysis.m_Id1, m_Analysis.m_Id2, 0, kKindVarTab, GetModuleID(), data);
    if (data.IsEmpty())
    {
        throw COMRAContentException(144, "KezReadAnalysis_Helper", 518, "CKezReadAnalysis::FillVarTab");
    }
    IHeapBinary stream(data.Data(), data.GetCount());
    m_VarTab.Read(stream);
}

// Turns the variable table into typed definitions and fills the shared type map, which the spectra
// and ReadVariableValues use to interpret stored values. For a key that occurs twice with the same
// type, the first entry stays, since emplace does not replace.
void CKezReadAnalysis::BuildParameterDefinitions()
{
    std::map<int32_t, ParameterDefinitionData<double>> floats;
    std::map<int32_t, ParameterDefinitionData<int>> integers;
    const std::vector<std::string>& groups = m_VarTab.GetTextList();
    for (const CGenericVarTabEntry& entry : m_VarTab.GetEntries())
    {
        const int32_t key = static_cast<int32_t>(entry.m_FirstInteger);
        // Checked before the index is used: with three groups, 0 to 2 pass and 3 throws.
        if (entry.m_ListIndex >= groups.size())
        {
            throw COMRAContentException(100, "KezReadAnalysis_Helper", 0,
                                        "reading incomplete: variable table group index");
        }
        const std::string& group = groups[entry.m_ListIndex];
        std::string enumeration;
        // Values and texts of unequal length pair up to the shorter list.
        const size_t pairs = std::min(entry.m_FirstTextList.size(), entry.m_SecondTextList.size());
        for (size_t i = 0; i < pairs; ++i)
        {
            // Values "1", "2" with texts "ESI", "APCI" become "1:ESI;2:APCI".
            enumeration += (i > 0 ? ";" : "") + entry.m_FirstTextList[i] + ":" + entry.m_SecondTextList[i];
        }
        // Type 1 is floating point and type 2 integer. An entry of another type gets neither
        // definition nor type, so its stored values are skipped later, though GetParameterKeys
        // still lists its name.
        if (entry.m_SecondInteger == 1)
        {
            floats.emplace(key, ParameterDefinitionData<double>(key, NameOf(entry), entry.m_Name, group,
                                                                entry.m_ThirdText, entry.m_FourthText, enumeration,
                                                                0.0));
            m_pTypes->emplace(key, ParameterFloat);
        }
        else if (entry.m_SecondInteger == 2)
        {
            integers.emplace(key, ParameterDefinitionData<int>(key, NameOf(entry), entry.m_Name, group,
                                                               entry.m_ThirdText, entry.m_FourthText, enumeration, 0));
            m_pTypes->emplace(key, ParameterInteger);
        }
    }
    // The members are set only after the whole table has been read, so a bad group index leaves
    // them as they were and a later call builds again.
    m_FloatDefinitions = std::move(floats);
    m_IntDefinitions = std::move(integers);
}

void CKezReadAnalysis::EnsureDefinitions()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Two empty maps stand for "not built yet", so a table without typed entries is walked again
    // on each call. The mutex is recursive because BuildSpectra calls this while already holding
    // it.
    if (m_FloatDefinitions.empty() && m_IntDefinitions.empty())
    {
        BuildParameterDefinitions();
    }
}

uint32_t CKezReadAnalysis::GetParameterKeys(READ::ParameterKeyMap& keys)
{
    return Translated(
        [&]() -> uint32_t
        {
            READ::ParameterKeyMap names;
            for (const CGenericVarTabEntry& entry : m_VarTab.GetEntries())
            {
                names.emplace(NameOf(entry), static_cast<int32_t>(entry.m_FirstInteger));
            }
            // Swapped in at the end: the caller's map loses its old content, but stays untouched
            // if building the names throws.
            keys.swap(names);
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetParameterDefinitions(READ::ParameterDefinitionMap& definitions)
{
    return Translated(
        [&]() -> uint32_t
        {
            EnsureDefinitions();
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            // Entries are added to what the caller's map already holds; it is not cleared first.
            for (const auto& [key, data] : m_IntDefinitions)
            {
                definitions.emplace(key, std::make_shared<ParameterDefinitionEntryImpl<int, int>>(data));
            }
            for (const auto& [key, data] : m_FloatDefinitions)
            {
                definitions.emplace(key, std::make_shared<ParameterDefinitionEntryImpl<double, int>>(data));
            }
            return definitions.empty() ? 0 : 2;
        });
}

uint32_t CKezReadAnalysis::GetTimeStampsPerSecond(uint32_t& ticks)
{
    // One tick is 0.1 ms, so 2.5 seconds are 25000 ticks.
    ticks = 10000;
    return 2;
}

uint32_t CKezReadAnalysis::GetAnalysisName(std::string& text)
{
    return Translated(
        [&]() -> uint32_t
        {
            // The name of the folder that holds the container file, by the
            // path this analysis was opened with.
            std::string folder = Tamrin::CPathParts(m_ContainerFile).GetDirectory();
            // With the separator left on, the path would end in an empty name. For
            // "/data/run1.d/analysis.kez" the folder becomes "/data/run1.d" and the result
            // "run1.d".
            folder = Tamrin::CFileHelper::StripTrailingSeparator(folder);
            const Tamrin::CPathParts parts(folder);
            text = parts.m_Name + parts.m_Extension;
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetOperatorName(std::string& text)
{
    return Translated(
        [&]() -> uint32_t
        {
            // The search is by type alone; the user is picked out below by comparing both ids with
            // the references in the analysis record. Records are decoded until one matches, so a
            // damaged one before the match fails the call.
            CTamrin::CSearchOptions users;
            users.m_bMatchType = true;
            users.m_Type = 257;
            std::vector<uint32_t> ids;
            m_pTamrin->FindAllIDsOf(users, ids);
            for (const uint32_t id : ids)
            {
                const CUserEntry user = ReadRecord<CUserEntry>(id);
                if (user.m_Id1 == m_Analysis.m_UserRef1 && user.m_Id2 == m_Analysis.m_UserRef2)
                {
                    text = user.m_Name;
                    return 2;
                }
            }
            // No user matched: text keeps whatever the caller had in it.
            return 0;
        });
}

uint32_t CKezReadAnalysis::GetAcquisitionDateTime(std::string& text)
{
    return Translated(
        [&]() -> uint32_t
        {
            text = m_Analysis.m_DateTime.GetIsoString(true);
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetInstrumentFamily(InstrumentFamilyRecord& family)
{
    return Translated(
        [&]() -> uint32_t
        {
            // Fetched before the record is touched, so a failure here leaves family unchanged.
            const float value = GetInstrumentFamilyValue();
            // Only the low 16 bits are replaced: 0x00120001 becomes 0x00120300.
            family.m_First = (family.m_First & 0xFFFF0000u) | 0x300u;
            uint32_t bits = 0;
            // Copies the bit pattern of the float rather than converting the number: 1.0f is
            // stored as 0x3F800000, not as 1.
            std::memcpy(&bits, &value, sizeof bits);
            family.m_Second = bits;
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetInstrumentDescription(std::string& text)
{
    return Translated(
        [&]() -> uint32_t
        {
            text = GetInstrumentDescriptionText();
            return text.empty() ? 0 : 2;
        });
}

uint32_t CKezReadAnalysis::GetFormatText1(std::string& text)
{
    text.clear();
    return 1;
}

uint32_t CKezReadAnalysis::GetFormatNumber1(uint32_t& number)
{
    number = m_Analysis.m_Id1;
    return 2;
}

uint32_t CKezReadAnalysis::GetFormatText2(std::string& text)
{
    return Translated(
        [&]() -> uint32_t
        {
            // The registration references are matched against the fourth and fifth keys.
            // GetFormatText3 finds the same record and takes another field, so the two searches
            // must stay alike.
            text = FindRecord<CRegistrationEntry>(
                       310, {WildcardKey, WildcardKey, WildcardKey, CKey::Value(m_Analysis.m_RegistrationRef1),
                             CKey::Value(m_Analysis.m_RegistrationRef2)})
                       .m_Software;
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetFormatText3(std::string& text)
{
    return Translated(
        [&]() -> uint32_t
        {
            text = FindRecord<CRegistrationEntry>(
                       310, {WildcardKey, WildcardKey, WildcardKey, CKey::Value(m_Analysis.m_RegistrationRef1),
                             CKey::Value(m_Analysis.m_RegistrationRef2)})
                       .m_Version;
            return 2;
        });
}

std::string CKezReadAnalysis::FindMethodFolderName(const std::string& folder)
{
    if (folder.empty())
    {
        return {};
    }
    std::vector<KORU::PLATFORM::DirectoryEntry> entries;
    // A nonzero result counts as failure and is treated like a folder without a match, so the
    // caller falls back to the stored name.
    if (KORU::PLATFORM::ListDirectory(folder, entries))
    {
        return {};
    }
    // Patterns form the outer loop, so a "*.ms" folder wins over a "*.m" folder whatever the
    // listing order. With "A.M" listed before "b.ms", the result is "b.ms".
    for (const char* pattern : {"*.ms", "*.m"})
    {
        for (const auto& entry : entries)
        {
            // Matching uses a lower-case copy, while the name returned keeps the case it has on
            // disk.
            if (entry.isDirectory && MatchPattern(pattern, Tamrin::CFileHelper::MakeLowerCopy(entry.name)))
            {
                return entry.name;
            }
        }
    }
    return {};
}

uint32_t CKezReadAnalysis::GetMethodName(std::string& text)
{
    return Translated(
        [&]() -> uint32_t
        {
            // The record is looked up even when a method folder will supply the name, so a missing
            // record fails the call either way.
            const CMethodDataEntry method = FindRecord<CMethodDataEntry>(
                281, {CKey::Value(m_Analysis.m_MethodRef1), CKey::Value(m_Analysis.m_MethodRef2), WildcardKey,
                      WildcardKey, CKey::Empty()});
            const std::string folder = FindMethodFolderName(m_FolderPath);
            text = folder.empty() ? method.m_Name : folder;
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetSampleName(std::string& text)
{
    return Translated(
        [&]() -> uint32_t
        {
            text = FindRecord<CSampleDataEntry>(293, {CKey::Value(m_Analysis.m_SampleRef1),
                                                      CKey::Value(m_Analysis.m_SampleRef2), WildcardKey, WildcardKey,
                                                      WildcardKey})
                       .m_Name;
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetFormatNumber2(uint32_t& number)
{
    return Translated(
        [&]() -> uint32_t
        {
            // A source that can't be determined arrives as 0 and is still reported with result 2.
            number = GetIonSourceType();
            return 2;
        });
}

uint32_t CKezReadAnalysis::GetFormatMap(CalibrationInformationMap& map)
{
    // Not held by this format.
    map.clear();
    return 1;
}

// ---- instrument ----

std::string CKezReadAnalysis::NamedIntegerText(const char* primary, const char* fallback)
{
    // The way to the text runs from name to key, from key to the integer stored in the method, and
    // from that integer to its text in the enumeration. If the key's stored value is 2 and its
    // enumeration is "1:ESI;2:APCI", the result is "APCI". A step that finds nothing gives an
    // empty text, but damaged data throws.
    CBinary payload;
    ReadAcquisitionMethodBlock(payload);
    // Must come before the search in m_IntDefinitions below, which would otherwise find nothing on
    // a first call.
    EnsureDefinitions();
    READ::ParameterKeyMap names;
    GetParameterKeys(names);
    auto found = names.find(primary);
    if (found == names.end())
    {
        found = names.find(fallback);
    }
    if (found == names.end())
    {
        return {};
    }
    const int32_t key = found->second;
    // A map with this one key makes ReadVariableValues skip all other pairs. The value is read as
    // an integer whatever the variable table says; a key that is not an integer there is turned
    // away later, as it has no integer definition.
    const ParameterTypeMap types = {{key, ParameterInteger}};
    FloatValueList floats;
    IntValueList integers;
    ReadVariableValues(MethodItemList(CKezBlock(payload.Data(), payload.GetCount(), "acquisition method")), floats,
                       integers, types);
    // A value that is absent, or stored more than once, gives no text.
    if (integers.size() != 1)
    {
        return {};
    }
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const auto definition = m_IntDefinitions.find(key);
    if (definition == m_IntDefinitions.end())
    {
        return {};
    }
    ParameterDefinitionData<int>::Enumeration pairs;
    definition->second.GetEnumeration(pairs);
    for (const auto& [value, text] : pairs)
    {
        if (value == integers.front().second)
        {
            return text;
        }
    }
    return {};
}

uint32_t CKezReadAnalysis::GetIonSourceType()
{
    // An empty text from a failed lookup matches no entry and so also ends as 0.
    const std::string text = NamedIntegerText("iSourceType", "Ion Source Type");
    for (const IonSourceName& source : kIonSources)
    {
        if (text == source.text)
        {
            return source.code;
        }
    }
    return 0;
}

std::string CKezReadAnalysis::GetInstrumentName()
{
    return FindRecord<CInstrumentDataEntry>(275, {CKey::Value(m_Analysis.m_InstrumentRef1),
                                                  CKey::Value(m_Analysis.m_InstrumentRef2), WildcardKey, WildcardKey,
                                                  CKey::Empty()})
        .m_Name;
}

std::string CKezReadAnalysis::GetInstrumentDescriptionText()
{
    CBinary payload;
    ReadAcquisitionMethodBlock(payload);
    // The list points into payload, which must therefore stay alive and unchanged until the item
    // has been read.
    const CKezBlock list = MethodItemList(CKezBlock(payload.Data(), payload.GetCount(), "acquisition method"));
    InstrumentInformation info;
    std::string description;
    if (ReadInstrumentInformation(list, info))
    {
        description = info.m_Description;
    }
    else
    {
        description = NamedIntegerText("iInstrType", "Instrument");
    }
    // Reached also when item 18 exists but its description is empty; the enumeration text is not
    // tried in that case.
    if (description.empty())
    {
        description = GetInstrumentName();
        // Cuts the name at its last underscore and looks for a space only if there is none.
        // "abc_x_12" becomes "abc_x", "abc x 12" becomes "abc x", and "abc_x 12" becomes "abc". A
        // name with neither stays whole.
        size_t cut = description.rfind('_');
        if (cut == std::string::npos)
        {
            cut = description.rfind(' ');
        }
        if (cut != std::string::npos)
        {
            description.erase(cut);
        }
    }
    return description;
}

float CKezReadAnalysis::GetInstrumentFamilyValue()
{
    CKeys keys = {CKey::Value(m_Analysis.m_InstrumentRef1), CKey::Value(m_Analysis.m_InstrumentRef2), WildcardKey,
                  WildcardKey, WildcardKey};
    std::vector<uint32_t> ids;
    m_pTamrin->FindAllIDsOf(Search(277, keys), ids);
    uint32_t id = 0;
    // A single component is taken whatever its fourth key. With none or several, the search is
    // repeated with that key fixed at 1000 and has to settle on one record.
    if (ids.size() == 1)
    {
        id = ids.front();
    }
    else
    {
        keys[3] = CKey::Value(1000);
        id = m_pTamrin->FindSingleIDOf(Search(277, keys), true);
    }
    std::string text = ReadRecord<CComponentDataEntry>(id).m_Texts10To13[2];
    // lexical_cast accepts no surrounding blanks: " 3.5 " would throw, and "3.5" converts. A text
    // that is empty after trimming throws as well, which GetInstrumentFamily passes on through
    // Translated.
    boost::algorithm::trim(text);
    return boost::lexical_cast<float>(text);
}

} // namespace KORU::OMRA::KEZ
