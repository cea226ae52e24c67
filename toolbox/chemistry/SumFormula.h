// The sum formula of the toolbox: a value built from formula text (or from
// ready lists), holding merged element counts in element order (C, H, then
// byte order) and an optional charge, with comparison, containment,
// arithmetic and a canonical text.
#pragma once

#include "toolbox/chemistry/SumFormulaGrammar.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace KORU::SUMFORMULA
{

class CSumFormula
{
public:
    // The charge value that means "no charge".
    static constexpr int32_t kNoCharge = -128;

    class CSumFormulaImplementation;

    CSumFormula();
    CSumFormula(const std::string& text, int32_t kind);
    CSumFormula(const std::string& text, const DefinitionList& definitions, int32_t kind);
    CSumFormula(const ElementList& elements, const DefinitionList& definitions, int32_t kind);
    // The count list must be at least as long as the symbol list
    // (std::invalid_argument otherwise).
    CSumFormula(const std::vector<std::string>& symbols, const std::vector<int32_t>& counts,
                const DefinitionList& definitions, int32_t kind);
    CSumFormula(const std::vector<std::string>& symbols, const std::vector<double>& counts,
                const DefinitionList& definitions, int32_t kind);
    CSumFormula(const CSumFormula& other);
    CSumFormula& operator=(const CSumFormula& other);
    CSumFormula& operator=(const std::string& text);
    ~CSumFormula();

    const ElementList& GetElements() const;
    const ElementList& GetUnexpandedElements() const;
    const DefinitionList& GetDefinitions() const;
    std::string GetString() const;
    double GetCount(const std::string& symbol) const;
    double GetRatio(const std::string& symbolA, const std::string& symbolB) const;
    double GetTotalCount() const;
    std::size_t GetNumberOfEntries() const;
    bool HasCharge() const;
    int32_t GetCharge() const;
    void SetCharge(int32_t charge);
    bool Contains(const CSumFormula& other) const;
    bool IsContainedIn(const CSumFormula& other) const;

    bool operator==(const CSumFormula& other) const;
    bool operator!=(const CSumFormula& other) const { return !(*this == other); }
    bool operator<(const CSumFormula& other) const;
    bool operator>(const CSumFormula& other) const { return other < *this; }
    bool operator<=(const CSumFormula& other) const { return !(other < *this); }
    bool operator>=(const CSumFormula& other) const { return !(*this < other); }
    CSumFormula& operator+=(const CSumFormula& other);
    CSumFormula& operator-=(const CSumFormula& other);
    CSumFormula& operator*=(double factor);

    static DefinitionList MergeDefinitions(const std::vector<DefinitionList>& lists);

    // True when entry a comes before entry b in element order.
    static bool ElementOrderLess(const std::pair<std::string, double>& a, const std::pair<std::string, double>& b);

private:
    std::shared_ptr<CSumFormulaImplementation> m_pImplementation;
};

CSumFormula operator+(const CSumFormula& a, const CSumFormula& b);
CSumFormula operator-(const CSumFormula& a, const CSumFormula& b);
CSumFormula operator*(const CSumFormula& a, double factor);
CSumFormula operator*(double factor, const CSumFormula& a);
std::ostream& operator<<(std::ostream& out, const CSumFormula& formula);
std::ostream& operator<<(std::ostream& out, const std::pair<std::string, double>& entry);

} // namespace KORU::SUMFORMULA
