// User element definition strings: one element with isotope abundances of
// its own, as in C{12,0.9;13,0.1}, or a composite of fractions of elements,
// as in X<0.5C+0.5N{14,0.5;15,0.5}>, parsed into definition records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::QOR
{

struct IsotopeShare
{
    int32_t massNumber = 0;
    double value = 0.0;
    double abundance = 0.0;
};

struct ElementDefinitionRecord
{
    // Record kinds.
    static constexpr int32_t kNotParsed = 0;
    static constexpr int32_t kPlainElement = 1;
    static constexpr int32_t kIsotopeList = 2;

    std::string name;
    double fraction = 1.0;
    int32_t kind = kNotParsed;
    std::vector<IsotopeShare> isotopes;
};

// A source text with its list of records; parsed when the list is not
// empty.
class CDefinitionRecords
{
public:
    const std::string& GetText() const { return m_Text; }
    const std::vector<ElementDefinitionRecord>& GetRecords() const { return m_Records; }
    bool IsParsed() const { return !m_Records.empty(); }

protected:
    explicit CDefinitionRecords(std::string text) : m_Text(std::move(text)) {}

    std::string m_Text;
    std::vector<ElementDefinitionRecord> m_Records;
};

// The definition the periodic-table side builds from a text.
class CElementDefinition : public CDefinitionRecords
{
public:
    explicit CElementDefinition(std::string text);
};

// The isotope form. Abundances that are negative or not finite, or that sum
// to 0, fail the parse: the record keeps kind 0 and no entries.
class CIsotopeDefinition
{
public:
    explicit CIsotopeDefinition(std::string text);

    const std::string& GetText() const { return m_Text; }
    const ElementDefinitionRecord& GetRecord() const { return m_Record; }
    bool IsParsed() const { return m_bParsed; }

private:
    std::string m_Text;
    ElementDefinitionRecord m_Record;
    bool m_bParsed = false;
};

class CCompositeDefinition : public CDefinitionRecords
{
public:
    explicit CCompositeDefinition(std::string text);
};

// Only the closing character decides: ">" for the angle form, "}" for the
// brace form.
bool HasAngleForm(const std::string& text);
bool HasBraceForm(const std::string& text);
bool HasAngleAndBraceForm(const std::string& text);
bool IsPlainPart(const std::string& text);
// The parts between "+" signs, leading blanks removed, empty parts dropped.
bool SplitParts(const std::string& text, std::vector<std::string>& parts);

} // namespace KORU::QOR
