/*
 * Holds the table-driven side of a chromatogram peak: clearing, ordering, XML and text output,
 * plus the code sets and text row of a trace point. One static table ties each double's XML name
 * to its value and flag members, and flag clearing, XML writing, XML reading and the table row
 * loop over it, so its order fixes both the child elements and the row's columns. The index and
 * the two baseline characters are not in the table and are handled separately by each routine. The
 * comparison functions use the guarded getters, so the flags decide whether two peaks can be
 * ordered at all.
 */
#include "toolbox/peaks/results/ChromatogramPeak.h"

#include "platform/NumberText.h"

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <string>

namespace KORU::QOR
{

// The double values with their XML names and flags, in the order the
// element and the table row hold them (the tangent's end time before its
// start intensity).
struct CPFDoubleField
{
    const char* name;
    double CPFResult::*value;
    bool CPFResult::*flag;
};

namespace
{

// 25 significant digits exceed the 17 a double needs to survive a round trip, so 0.1 is written as
// 0.1000000000000000055511151. The longest such text, with sign, point and exponent, fits well
// inside 64 characters.
std::string FormatDouble(double value)
{
    char text[64];
    KORU::PLATFORM::SnprintfC(text, sizeof text, "%.25g", value);
    return text;
}

// Values too large for 32 bits are clamped, not wrapped: "4294967296" gives 4294967295. Text that
// does not start with a number gives 0.
uint32_t ParseIndex(const std::string& text)
{
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

} // namespace

// The member pointers are private to CPFResult, which is why the table is built inside a static
// member; it is shared by all peaks and applied to one with this->*.
const CPFDoubleField* CPFResult::DoubleFields(size_t& count)
{
    // WriteTableHeader spells out the same sequence by hand, so an entry added, moved or dropped
    // here needs the same change there, or the columns no longer match their titles.
    static const CPFDoubleField kFields[] = {
        {"RET_TIME", &CPFResult::m_dRetTime, &CPFResult::m_bHasRetTime},
        {"INTENSITY", &CPFResult::m_dIntensity, &CPFResult::m_bHasIntensity},
        {"SN_RATIO", &CPFResult::m_dSNRatio, &CPFResult::m_bHasSNRatio},
        {"WIDTH", &CPFResult::m_dWidth, &CPFResult::m_bHasWidth},
        {"AREA", &CPFResult::m_dArea, &CPFResult::m_bHasArea},
        {"BASELINE", &CPFResult::m_dBaseline, &CPFResult::m_bHasBaseline},
        {"SKEWNESS", &CPFResult::m_dSkewness, &CPFResult::m_bHasSkewness},
        {"RET_TIME_START", &CPFResult::m_dRetTimeStart, &CPFResult::m_bHasRetTimeStart},
        {"RET_TIME_END", &CPFResult::m_dRetTimeEnd, &CPFResult::m_bHasRetTimeEnd},
        {"INT_START", &CPFResult::m_dIntStart, &CPFResult::m_bHasIntStart},
        {"INT_END", &CPFResult::m_dIntEnd, &CPFResult::m_bHasIntEnd},
        {"BASE_INT_START", &CPFResult::m_dBaseIntStart, &CPFResult::m_bHasBaseIntStart},
        {"BASE_INT_END", &CPFResult::m_dBaseIntEnd, &CPFResult::m_bHasBaseIntEnd},
        {"WIDTH_START", &CPFResult::m_dWidthStart, &CPFResult::m_bHasWidthStart},
        {"WIDTH_END", &CPFResult::m_dWidthEnd, &CPFResult::m_bHasWidthEnd},
        {"WIDTH_SIGNAL_START", &CPFResult::m_dWidthSignalStart, &CPFResult::m_bHasWidthSignalStart},
        {"WIDTH_SIGNAL_END", &CPFResult::m_dWidthSignalEnd, &CPFResult::m_bHasWidthSignalEnd},
        {"TANGENT_RET_TIME_START", &CPFResult::m_dTangentRetTimeStart, &CPFResult::m_bHasTangentRetTimeStart},
        {"TANGENT_RET_TIME_END", &CPFResult::m_dTangentRetTimeEnd, &CPFResult::m_bHasTangentRetTimeEnd},
        {"TANGENT_INT_START", &CPFResult::m_dTangentIntStart, &CPFResult::m_bHasTangentIntStart},
        {"TANGENT_INT_END", &CPFResult::m_dTangentIntEnd, &CPFResult::m_bHasTangentIntEnd},
    };
    count = sizeof kFields / sizeof kFields[0];
    return kFields;
}

void CPFResult::SetBaselineTypeChar(char c, int32_t which)
{
    m_cBaselineType[which != 0 ? 1 : 0] = c;
}

void CPFResult::GetBaselineType(char* out) const
{
    if (out != nullptr)
    {
        // Two bare characters are written without a terminating zero: the caller needs room for
        // two, and must add its own terminator before using them as a C string.
        out[0] = m_cBaselineType[0];
        out[1] = m_cBaselineType[1];
    }
}

void CPFResult::ClearFlags()
{
    // The index has a different type and is not in the table, so its flag is cleared by hand.
    m_bHasIndex = false;
    size_t count = 0;
    const CPFDoubleField* fields = DoubleFields(count);
    for (size_t i = 0; i < count; ++i)
    {
        this->*fields[i].flag = false;
    }
}

namespace
{

// Shared by the eight comparison functions. Equal values give false in both directions, as a
// strict ordering requires, and so does a pair in which either value is unset.
template <class Get> bool Before(const CPFResult& a, const CPFResult& b, Get get, bool descending)
{
    double x = 0.0;
    double y = 0.0;
    if (!get(a, x) || !get(b, y))
    {
        return false;
    }
    return descending ? x > y : x < y;
}

// Passing a double by reference selects the guarded overload, which returns the flag; the getter
// without arguments would return the stored value even when it is unset.
constexpr auto kRetTime = [](const CPFResult& r, double& v) { return r.GetRetTime(v); };
constexpr auto kIntensity = [](const CPFResult& r, double& v) { return r.GetIntensity(v); };
constexpr auto kSNRatio = [](const CPFResult& r, double& v) { return r.GetSNRatio(v); };
constexpr auto kArea = [](const CPFResult& r, double& v) { return r.GetArea(v); };

} // namespace

bool CPFResult::ByRetTimeDescending(const CPFResult& a, const CPFResult& b)
{
    return Before(a, b, kRetTime, true);
}
bool CPFResult::ByRetTimeAscending(const CPFResult& a, const CPFResult& b)
{
    return Before(a, b, kRetTime, false);
}
bool CPFResult::ByIntensityDescending(const CPFResult& a, const CPFResult& b)
{
    return Before(a, b, kIntensity, true);
}
bool CPFResult::ByIntensityAscending(const CPFResult& a, const CPFResult& b)
{
    return Before(a, b, kIntensity, false);
}
bool CPFResult::BySNRatioDescending(const CPFResult& a, const CPFResult& b)
{
    return Before(a, b, kSNRatio, true);
}
bool CPFResult::BySNRatioAscending(const CPFResult& a, const CPFResult& b)
{
    return Before(a, b, kSNRatio, false);
}
bool CPFResult::ByAreaDescending(const CPFResult& a, const CPFResult& b)
{
    return Before(a, b, kArea, true);
}
bool CPFResult::ByAreaAscending(const CPFResult& a, const CPFResult& b)
{
    return Before(a, b, kArea, false);
}

void CPFResult::WriteXml(KORU::DRL::GENERIC::CXmlDocument& document) const
{
    document.AddElem("CPFResult");
    document.IntoElem();
    if (m_bHasIndex)
    {
        document.AddElem("INDEX", std::to_string(m_nIndex));
    }
    size_t count = 0;
    const CPFDoubleField* fields = DoubleFields(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (this->*fields[i].flag)
        {
            document.AddElem(fields[i].name, FormatDouble(this->*fields[i].value));
        }
    }
    // "%c%c": a character 0 ends the text.
    std::string type(m_cBaselineType, 2);
    // The characters 'B' and 0 give "B"; a 0 in first place gives an empty text whatever follows
    // it.
    type.resize(type.find('\0') == std::string::npos ? 2 : type.find('\0'));
    document.AddElem("BASELINE_TYPE", type);
    document.OutOfElem();
}

void CPFResult::ReadXml(KORU::DRL::GENERIC::CXmlDocument& document, const uint32_t* status)
{
    // The reset comes before the checks, so a refused document leaves a peak without set values
    // and not the previous ones.
    m_nIndex = 0;
    size_t count = 0;
    const CPFDoubleField* fields = DoubleFields(count);
    for (size_t i = 0; i < count; ++i)
    {
        this->*fields[i].value = 0.0;
    }
    ClearFlags();
    if (status == nullptr || *status != 1 || document.GetTagName() != "CPFResult")
    {
        return;
    }
    if (document.FindChildElem("INDEX"))
    {
        // Goes through the setter because that also raises the flag; the loop below sets value and
        // flag itself.
        SetIndex(ParseIndex(document.GetChildData()));
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (document.FindChildElem(fields[i].name))
        {
            this->*fields[i].value = KORU::PLATFORM::AtofC(document.GetChildData().c_str());
            this->*fields[i].flag = true;
        }
    }
    if (document.FindChildElem("BASELINE_TYPE"))
    {
        const std::string text = document.GetChildData();
        // Undoes the writer's cut at a character 0: "B" is read back as 'B' and 0, and an empty
        // text as two zeros.
        m_cBaselineType[0] = text.size() > 0 ? text[0] : '\0';
        m_cBaselineType[1] = text.size() > 1 ? text[1] : '\0';
    }
}

void CPFResult::WriteTableHeader(std::ostream& os)
{
    os << "#Index\tRetTime\tIntensity\tSNRatio\tWidth\tArea\tBaseline\tSkewness\tRetTimeStart\tRetTimeEnd\tIn"
          "tStart\tIntEnd\tBaseIntStart\tBaseIntEnd\tWidthStart\tWidthEnd\tWidthSignalStart\tWidthSignalEnd\t"
          "TangentRetTimeStart\tTangentRetTimeEnd\tTangentIntStart\tTangentIntEnd\tBaselineType\t"
       << std::endl;
}

void CPFResult::WriteTableRow(std::ostream& os) const
{
    os << m_nIndex << '\t';
    size_t count = 0;
    const CPFDoubleField* fields = DoubleFields(count);
    for (size_t i = 0; i < count; ++i)
    {
        // The stream's own precision applies, six significant digits by default, so a row usually
        // carries less than the XML. After ClearFlags the old values still appear here, since only
        // the flags were reset.
        os << this->*fields[i].value << '\t';
    }
    os << m_cBaselineType[0] << m_cBaselineType[1] << std::endl;
}

// The two sets overlap in 3, 4, 6 and 7; 0 and 5 belong only to this one, 2 and 8 only to the
// second. Code 1, the value of a new point, is in neither.
bool CPFPoint::IsCodeInFirstSet() const
{
    return m_nCode == 0 || (m_nCode >= 3 && m_nCode <= 7);
}

bool CPFPoint::IsCodeInSecondSet() const
{
    return m_nCode == 2 || m_nCode == 3 || m_nCode == 4 || m_nCode == 6 || m_nCode == 7 || m_nCode == 8;
}

void CPFPoint::WriteTableHeader(std::ostream& os)
{
    os << "#RetTime\tIntensity\tBaseline\tIndex\tCode" << std::endl;
}

void CPFPoint::WriteTableRow(std::ostream& os) const
{
    // The width of 2 applies only to the code that follows it, which is padded to two characters;
    // the other columns are separated by tabs alone.
    os << m_dRetTime << '\t' << m_dIntensity << '\t' << m_dBaseline << '\t' << m_nIndex << '\t' << std::setw(2)
       << static_cast<int32_t>(m_nCode) << std::endl;
}

} // namespace KORU::QOR
