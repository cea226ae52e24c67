/*
 * Builds single parameters and answers their typed reads. Each constructor sets a type tag, and
 * GetValue and GetText test that tag before they touch the caller's argument. The integer
 * constructor does the parsing: it starts as a number, has the enumeration turned into a map, and
 * switches to text if the map holds its value.
 */
#include "automation/adapter/SingleParameter.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace KORU::HALBERDACCESS
{

namespace
{

// Splits at every separator; empty pieces stay in the list.
std::vector<std::string> SplitKeepingEmpty(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, text, [separator](char c) { return c == separator; });
    return pieces;
}

// Parses the whole list before any lookup, so a malformed piece fails the construction even when
// an earlier piece names the value.
std::map<int32_t, std::string> ParseEnumeration(const std::string& enumeration)
{
    std::map<int32_t, std::string> texts;
    for (const std::string& piece : SplitKeepingEmpty(enumeration, ';'))
    {
        const std::vector<std::string> halves = SplitKeepingEmpty(piece, ':');
        // An empty piece splits into one empty half, so "0:Off;" throws for its trailing
        // separator; "1:a:b" throws with three halves.
        if (halves.size() != 2)
        {
            throw std::runtime_error("Expected two halves in " + piece);
        }
        // lexical_cast takes the whole text: blanks or trailing characters
        // fail, and so does a number outside the 32-bit range.
        const int32_t number = boost::lexical_cast<int32_t>(halves[0]);
        // emplace ignores a number already in the map.
        texts.emplace(number, halves[1]);
    }
    return texts;
}

} // namespace

CSingleParameter::CSingleParameter(std::string name, std::string group, double value)
    : m_Type(SingleParameterNumber), m_Name(std::move(name)), m_Group(std::move(group)), m_Value(value)
{
}

CSingleParameter::CSingleParameter(std::string name, std::string group, std::string text)
    : m_Type(SingleParameterText), m_Name(std::move(name)), m_Group(std::move(group)), m_Value(0.0),
      m_Text(std::move(text))
{
}

CSingleParameter::CSingleParameter(std::string name, std::string group, int32_t value,
                                   const std::string& enumeration)
    : m_Type(SingleParameterNumber), m_Name(std::move(name)), m_Group(std::move(group)),
      m_Value(static_cast<double>(value))
{
    // Needed because splitting an empty text yields one empty piece, which ParseEnumeration
    // rejects.
    if (enumeration.empty())
    {
        return;
    }
    const std::map<int32_t, std::string> texts = ParseEnumeration(enumeration);
    const auto found = texts.find(value);
    if (found != texts.end())
    {
        // With "0:Off;1:On", value 1 becomes the text "On", while 2 stays the number 2.0.
        m_Text = found->second;
        m_Type = SingleParameterText;
    }
}

bool CSingleParameter::GetValue(double& value) const
{
    if (m_Type != SingleParameterNumber)
    {
        return false;
    }
    value = m_Value;
    return true;
}

bool CSingleParameter::GetText(std::string& text) const
{
    if (m_Type != SingleParameterText)
    {
        return false;
    }
    text = m_Text;
    return true;
}

} // namespace KORU::HALBERDACCESS
