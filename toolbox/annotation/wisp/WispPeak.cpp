/*
 * Readies one candidate for the pattern fit and leaves the result in the run context's workspace.
 * The building block is made from two composition strings only when a candidate first needs it,
 * then kept until the strings change or another object is assigned. Do_WispPeak runs in a fixed
 * order: charges, theoretical patterns, worker, noise level, data segments. The first failing step
 * ends the run, and what earlier steps wrote to the workspace stays there.
 */
#include "toolbox/annotation/wisp/WispPeak.h"

#include "toolbox/annotation/wisp/WispPatternBuilder.h"
#include "toolbox/annotation/wisp/WispPatternChecks.h"
#include "toolbox/annotation/wisp/WispPeakWorkers.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/chemistry/PerioTab.h"

#include <cmath>
#include <exception>
#include <utility>

namespace KORU::QOR
{

// Written out because the unique_ptr m_BldBlock rules out a member-wise copy; a new setting has to
// be added here and in the assignment.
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
        // This block was composed from the strings just replaced, so it must not outlive them.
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
    // An existing block is returned without a look at the strings or the table, so code that
    // changes the strings must also reset the block.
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
        // The block may already exist when the reference composition throws; dropping it makes the
        // next candidate try again rather than run with an undecided flag.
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
    // Until the next EnsureBuildingBlock, m_bUsePeptideBldBlock still describes the old block.
    m_BldBlock.reset();
}

uint32_t CWispP_WispPeak::Do_WispPeak(CWispRunContext& context)
{
    if (!context.m_pWorkspace || !context.m_pWorkspace->m_Transformator)
    {
        return kWispObjectMissing;
    }
    CWispWorkspace& ws = *context.m_pWorkspace;
    tagWispFinderResult& record = context.m_CurrentPeak;
    // Returns that bypass this helper leave the record's status fields as they were.
    const auto fail = [&record](uint32_t status)
    {
        record.m_nExtra6 = status;
        record.m_bHasExtra6 = true;
        return status;
    };
    if (!EnsureBuildingBlock(ws.m_PeriodicTable))
    {
        return kWispObjectMissing;
    }
    const double clickMass = ws.m_Transformator->IndexToMass(static_cast<int32_t>(ws.m_nClickIndex));
    // The negated test also turns away NaN; exactly 10.0 fails too.
    if (!(clickMass > 10.0))
    {
        return fail(kWispMassTooSmall);
    }
    // The magnitude of the charge limit in 64 bits, so that the most
    // negative limit has one; a limit above 1000 would size the patterns
    // without bound.
    uint32_t n = 4;
    if (!ReadChargeLimit(context.m_Parameter, 4, n))
    {
        return fail(kWispNoPatterns);
    }
    ws.m_nPatternIndex = 0;
    ws.patterns.resize(n);
    // Entry i holds charge i + 1: a limit of -3 gives n = 3 and charges 1, 2 and 3 at indexes 0 to
    // 2.
    for (uint32_t i = 0; i < n; ++i)
    {
        ws.patterns[i].charge = i + 1;
    }
    if (BuildPatternForCharge(*this, context, ws, clickMass) != kWispSuccess)
    {
        return fail(kWispNoPatterns);
    }
    if (SelectWispPeakWorker(*this, context) != kWispSuccess)
    {
        return kWispAnnotationFailed;
    }
    double noise = 0.0;
    if (ws.m_pNoise != nullptr && ws.m_nClickIndex < ws.m_pNoise->size())
    {
        noise = (*ws.m_pNoise)[ws.m_nClickIndex];
    }
    // Zero, negative and NaN noise, a missing vector and an index past its end all end up as 1.0,
    // so the level is positive; 0.3 stays 0.3.
    ws.m_dNoiseLevel = noise > 0.0 ? noise : 1.0;
    double low = 0.0;
    double high = 0.0;
    if (!context.m_Parameter.GetMassRangeLow(low) || !context.m_Parameter.GetMassRangeHigh(high))
    {
        return fail(kWispAnnotationFailed);
    }
    if (SetPatternSegments(*this, ws, low, high) != kWispSuccess)
    {
        return fail(kWispAnnotationFailed);
    }
    // Only the presence of the option counts here, and it is tested after the segments are set.
    uint32_t kind = 0;
    if (!context.m_Parameter.GetOption1(kind))
    {
        return kWispAnnotationFailed;
    }
    return kWispSuccess;
}

} // namespace KORU::QOR
