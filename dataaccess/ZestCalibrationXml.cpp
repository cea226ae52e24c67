/*
 * Loads the calibration values from an XML file in four independent reads, two single numbers and
 * two sets of five. Each read starts again from the top of the document and turns exceptions into
 * false, so one failure does not stop the others. Load answers true only if all four succeed. The
 * getters judge a set by its size alone, so one complete set is available even when Load answered
 * false.
 */
#include "dataaccess/ZestCalibrationXml.h"

#include "dataaccess/StringHelpers.h"
#include "foundation/XmlDocument.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>

namespace KORU::OMRA
{
namespace
{

using KORU::DRL::GENERIC::CXmlDocument;

const char* const RootName = "ZESTCalib";
const char* const URefFullName = "URefFull";
const char* const ParentMassName = "ZESTCalibrationParentMass";
const char* const ConstantsName = "ZESTCalibrationConstants";
const char* const SPCSetName = "SPCCalibrationConstants";
const char* const SPCConstantPrefix = "SPCCalibrationConstant";
const char* const OCPSetName = "OCPCalibrationConstants";
const char* const OCPConstantPrefix = "OCPCalibrationConstant";
constexpr int ConstantsPerSet = 5;

// The trimmed text as one finite decimal number with nothing before or after
// it (a leading '+' is allowed); nothing otherwise.
std::optional<double> ParseStrictNumber(std::string text)
{
    StringUtil::Trim(text);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts no leading '+', so it is skipped here. The look at the next
    // character keeps "+-5" from passing as -5, and a lone "+" stays in place and fails below.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
    {
        ++first;
    }
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    // Comparing the end pointer refuses trailing text such as "1.5 V", and the finite test refuses
    // "inf" and "nan", which std::from_chars accepts. Exponents such as "1e3" are allowed.
    if (first == last || result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
    {
        return std::nullopt;
    }
    return value;
}

bool ReadNumber(CXmlDocument& document, const char* name, double& target)
{
    try
    {
        // The previous read left the document at another position, so the search has to start
        // over.
        document.ResetPos();
        if (!document.FindElem(RootName) || !document.FindChildElem(name))
        {
            return false;
        }
        const std::optional<double> value = ParseStrictNumber(document.GetChildData());
        if (!value)
        {
            return false;
        }
        // Assigned only after a successful parse, so a failure keeps the earlier value, initially
        // -1.0.
        target = *value;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool ReadSet(CXmlDocument& document, const char* setName, const char* constantPrefix,
             std::vector<double>& set)
{
    try
    {
        document.ResetPos();
        if (!document.FindElem(RootName) || !document.FindChildElem(ConstantsName) || !document.IntoElem() ||
            !document.FindChildElem(setName) || !document.IntoElem())
        {
            return false;
        }
        // Clearing waits until the path has been found: a missing set element keeps the values of
        // an earlier load, while a bad constant leaves only those read before it.
        set.clear();
        for (int i = 0; i < ConstantsPerSet; ++i)
        {
            // A constant that is missing is skipped; the search for the next
            // one goes on from the last one found.
            if (!document.FindChildElem(constantPrefix + std::to_string(i)))
            {
                continue;
            }
            const std::optional<double> value = ParseStrictNumber(document.GetChildData());
            if (!value)
            {
                return false;
            }
            set.push_back(*value);
        }
        // A skipped constant shows up here: with constant 2 missing, the set holds four values and
        // the answer is false.
        return set.size() == ConstantsPerSet;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CopyFullSet(const std::vector<double>& set, std::vector<double>& constants)
{
    // A partly read set is held back here, and the caller's vector stays untouched.
    if (set.size() != ConstantsPerSet)
    {
        return false;
    }
    constants = set;
    return true;
}

} // namespace

bool CXMLZESTCalib::Load(const std::string& path)
{
    CXmlDocument document;
    try
    {
        if (!document.Load(path))
        {
            return false;
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    // The results are collected first and combined afterwards; chaining the calls with && would
    // skip the reads after the first failure.
    const bool voltage = ReadNumber(document, URefFullName, m_URefFull);
    const bool parentMass = ReadNumber(document, ParentMassName, m_ZESTParentMass);
    const bool spc = ReadSet(document, SPCSetName, SPCConstantPrefix, m_SPCConstants);
    const bool ocp = ReadSet(document, OCPSetName, OCPConstantPrefix, m_OCPConstants);
    return voltage && parentMass && spc && ocp;
}

bool CXMLZESTCalib::GetSPCConstants(std::vector<double>& constants) const
{
    return CopyFullSet(m_SPCConstants, constants);
}

bool CXMLZESTCalib::GetOCPConstants(std::vector<double>& constants) const
{
    return CopyFullSet(m_OCPConstants, constants);
}

} // namespace KORU::OMRA
