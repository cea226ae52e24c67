// Element compositions of averaged building blocks: fractional element
// counts (block 1, the repeating unit, and an optional fixed block 2) that
// turn a target mass into an integral elemental composition and its text.
#pragma once

#include "toolbox/chemistry/PerioTab.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CCompElement
{
public:
    static constexpr uint32_t kUnresolved = 0xFFFFFFFF;

    const std::string& Get_Symbol() const { return m_Symbol; }
    void Set_Symbol(std::string symbol) { m_Symbol = std::move(symbol); }
    double Get_Mass() const { return m_dMass; }
    double Get_Number() const { return m_dNumber; }
    double Get_AveMass() const { return m_dAveMass; }
    double Get_NominalMass() const { return m_dNominalMass; }
    double Get_MostAbundantMass() const { return m_dMostAbundantMass; }
    double Get_Abund() const { return m_dAbund; }
    double Get_MassFraction() const { return m_dMassFraction; }
    uint32_t Get_State() const { return m_nState; }
    void Set_AveMass(double value) { m_dAveMass = value; }
    void Set_NominalMass(double value) { m_dNominalMass = value; }
    void Set_MostAbundantMass(double value) { m_dMostAbundantMass = value; }
    void Set_Mass(double value) { m_dMass = value; }
    void Set_Abund(double value) { m_dAbund = value; }
    void Set_MassFraction(double value) { m_dMassFraction = value; }
    void Set_Number(double value) { m_dNumber = value; }
    void Set_State(uint32_t value) { m_nState = value; }
    void Add_Number(double value) { m_dNumber += value; }

private:
    double m_dAveMass = 0.0;
    double m_dNominalMass = 0.0;
    double m_dMostAbundantMass = 0.0;
    double m_dMass = 0.0;
    double m_dAbund = 0.0;
    double m_dMassFraction = 0.0;
    double m_dNumber = 0.0;
    std::string m_Symbol;
    uint32_t m_nState = 0;
};

using CompElementList = std::vector<CCompElement>;

class CElementComposition
{
public:
    // The default averaged building block of peptides.
    static constexpr const char* kDefaultBlock = "C 4.9384 N 1.3577 O 1.4773 S 0.0417 H 7.7583";

    // NoSuchAtomException for a symbol the table lacks; std::invalid_argument
    // for a block 1 without a positive monoisotopic mass (every operation
    // divides by it).
    explicit CElementComposition(std::shared_ptr<CPerioTab> table);
    CElementComposition(std::shared_ptr<CPerioTab> table, const std::string& block1, const std::string& block2);

    void ParseComposition(const std::string& text, CompElementList& block);
    // Integral numbers for the target mass, every number at least 0;
    // returns the block-1 mass of those numbers. std::invalid_argument for a
    // target that is not finite or whose numbers leave the 32-bit range;
    // nothing changes then.
    double CalcComp(double mass, bool mostAbundant);
    // Block 1 scaled to the target mass, fractional numbers.
    double CalcCompVar(double mass);
    void ResetNumbers();
    std::string GetCompString(bool showOnes);
    std::string GetCompStringTotal(bool showOnes) const;
    std::string GetCompStringForMass(double mass);
    void Dump(std::ostream& out) const;

    uint32_t GetAtomMonoMass(const std::string& symbol, double& mass) const;
    uint32_t GetAtomMostAbundantMass(const std::string& symbol, double& mass) const;
    uint32_t GetAtomAveMass(const std::string& symbol, double& mass) const;
    uint32_t GetAtomAveNominalMass(const std::string& symbol, double& mass) const;

    static bool HasCarbon(const CompElementList& block);
    static bool HillLessElement(const CCompElement& a, const CCompElement& b);
    static bool SymbolLessElement(const CCompElement& a, const CCompElement& b);

    uint32_t GetStatus() const { return m_nStatus; }
    double GetMonoMass1() const { return m_dMonoMass1; }
    double GetMonoMass2() const { return m_dMonoMass2; }
    double GetAveMass1() const { return m_dAveMass1; }
    double GetAveMass2() const { return m_dAveMass2; }
    double GetNominalMass1() const { return m_dNominalMass1; }
    double GetMostAbundantMass1() const { return m_dMostAbundantMass1; }
    const CompElementList& GetBlock1() const { return m_Block1; }
    const CompElementList& GetBlock2() const { return m_Block2; }

private:
    void UpdateBlockMasses();
    uint32_t AtomProperty(const std::string& symbol, double& out, double (CAtoms::*property)() const) const;

    CompElementList m_Block1;
    CompElementList m_Block2;
    std::shared_ptr<CPerioTab> m_pTable;
    std::string m_Block1Text;
    std::string m_Block2Text;
    uint32_t m_nStatus = 0;
    double m_dMonoMass2 = 0.0;
    double m_dMonoMass1 = 0.0;
    double m_dAveMass2 = 0.0;
    double m_dAveMass1 = 0.0;
    double m_dNominalMass1 = 0.0;
    double m_dMostAbundantMass1 = 0.0;
};

} // namespace KORU::QOR
