#include "toolbox/annotation/wisp/WispPeak.h"

#include "toolbox/chemistry/PerioTab.h"

#include <cmath>
#include <exception>
#include <utility>

namespace KORU::QOR
{

CWispP_WispPeak::CWispP_WispPeak(const CWispP_WispPeak& other)
    : CWispImpParameter(other), m_dPatternParam(other.m_dPatternParam), m_BuildStr2(other.m_BuildStr2),
      m_BuildStr1(other.m_BuildStr1), m_Composition(other.m_Composition),
      m_IsoDistPolynomial(other.m_IsoDistPolynomial), m_PatternMatcher(other.m_PatternMatcher),
      m_bUsePeptideBldBlock(other.m_bUsePeptideBldBlock)
{
}

CWispP_WispPeak& CWispP_WispPeak::operator=(const CWispP_WispPeak& other)
{
    if (this != &other)
    {
        CWispImpParameter::operator=(other);
        m_dPatternParam = other.m_dPatternParam;
        m_BuildStr2 = other.m_BuildStr2;
        m_BuildStr1 = other.m_BuildStr1;
        m_BldBlock.reset();
        m_Composition = other.m_Composition;
        m_IsoDistPolynomial = other.m_IsoDistPolynomial;
        m_PatternMatcher = other.m_PatternMatcher;
        m_bUsePeptideBldBlock = other.m_bUsePeptideBldBlock;
    }
    return *this;
}

CWispP_WispPeak::~CWispP_WispPeak() = default;

bool CWispP_WispPeak::EnsureBuildingBlock(const std::shared_ptr<const CPerioTab>& table)
{
    if (m_BldBlock)
    {
        return true;
    }
    // The compositions enter symbols they do not know into the table; the
    // building blocks name elements only, which the table holds, so the
    // shared table is read, never changed (an unknown symbol throws).
    const std::shared_ptr<CPerioTab> writable = std::const_pointer_cast<CPerioTab>(table);
    try
    {
        m_BldBlock = std::make_unique<CElementComposition>(writable, m_BuildStr1, m_BuildStr2);
        const CElementComposition reference(writable, CElementComposition::kDefaultBlock, "");
        // Decided anew for every building block, so that another block no
        // longer gets the peptide calculator.
        m_bUsePeptideBldBlock = std::fabs(m_BldBlock->GetMonoMass1() - reference.GetMonoMass1()) < 0.0001 &&
                                std::fabs(m_BldBlock->GetMonoMass2() - reference.GetMonoMass2()) < 0.0001;
    }
    catch (const std::exception&)
    {
        m_BldBlock.reset();
        m_bUsePeptideBldBlock = false;
        return false;
    }
    return true;
}

void CWispP_WispPeak::SetBuildingBlocks(std::string first, std::string second, double patternParam)
{
    m_BuildStr1 = std::move(first);
    m_BuildStr2 = std::move(second);
    m_dPatternParam = patternParam;
    m_BldBlock.reset();
}

} // namespace KORU::QOR
