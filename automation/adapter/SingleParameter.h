// Single parameters: one named value in a named group, either a number or a
// text. The spectra adapter hands a spectrum's parameters to the automation
// layer as a flat list of them.
//
// An integer parameter whose definition carries an enumeration text
// ("0:Off;1:On") becomes a text parameter holding the enumeration's text for
// its value; a value the enumeration does not name stays a number.
#pragma once

#include <cstdint>
#include <string>

namespace KORU::HALBERDACCESS
{

enum SingleParameterType : uint32_t
{
    SingleParameterNumber = 1,
    SingleParameterText = 2
};

class ISingleParameter
{
public:
    virtual ~ISingleParameter() = default;
    // For a number: stores the value and returns true. Otherwise returns
    // false and leaves the argument untouched.
    virtual bool GetValue(double& value) const = 0;
    // For a text: assigns the text and returns true. Otherwise returns false
    // and leaves the argument untouched.
    virtual bool GetText(std::string& text) const = 0;
    // One of SingleParameterType.
    virtual uint32_t GetType() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetGroup() const = 0;
};

class CSingleParameter final : public ISingleParameter
{
public:
    // A number; the text is empty.
    CSingleParameter(std::string name, std::string group, double value);
    // A text; the value is 0.0.
    CSingleParameter(std::string name, std::string group, std::string text);
    // A number that becomes a text when the enumeration names the value (the
    // value is kept). An empty enumeration leaves a number. A malformed
    // enumeration throws: std::runtime_error "Expected two halves in "
    // followed by the piece when a ';'-separated piece (empty pieces
    // included) does not split at ':' into exactly two halves, and
    // boost::bad_lexical_cast when the first half is not a whole decimal
    // 32-bit number. A number named twice keeps its first text.
    CSingleParameter(std::string name, std::string group, int32_t value, const std::string& enumeration);

    bool GetValue(double& value) const override;
    bool GetText(std::string& text) const override;
    uint32_t GetType() const override { return m_Type; }
    std::string GetName() const override { return m_Name; }
    std::string GetGroup() const override { return m_Group; }

private:
    uint32_t m_Type;
    std::string m_Name;
    std::string m_Group;
    double m_Value;
    std::string m_Text;
};

} // namespace KORU::HALBERDACCESS
