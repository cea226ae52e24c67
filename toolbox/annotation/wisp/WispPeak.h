// The third WISP stage (type id 35, stage 3): the isotope-pattern
// annotation of one candidate from a building-block composition. Its set-up
// takes the two composition strings and the real parameter of the pattern
// calculators before every search.
#pragma once

#include "toolbox/annotation/patternfit/MrqWisp.h"
#include "toolbox/annotation/wisp/WispClickRefiner.h"
#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispPatternMatcher.h"
#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/ElementComposition.h"
#include "toolbox/chemistry/isotopes/IsoDistPolynomial.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KORU::QOR
{

class CWispP_WispPeak : public CWispImpParameter
{
public:
    static constexpr uint32_t kTypeId = 35;

    CWispP_WispPeak() : CWispImpParameter(3) {}
    // A copy takes the settings, the composition, the calculators and the
    // matcher, but no building block: it builds its own on its first
    // candidate. The fit object and the correlation object hold only work
    // buffers; the copy gets fresh ones.
    CWispP_WispPeak(const CWispP_WispPeak& other);
    CWispP_WispPeak& operator=(const CWispP_WispPeak& other);
    ~CWispP_WispPeak() override;

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CWispP_WispPeak>(*this); }

    // The building block of the next candidates: the first and the second
    // composition string and the real parameter of the pattern calculators.
    // The building block itself is made again on the next candidate.
    virtual void SetBuildingBlocks(std::string first, std::string second, double patternParam);

    // Annotates the context's current candidate: the building block, one
    // theoretical pattern per charge 1 .. |ChargeLimit| (4 when unset) at
    // the candidate's mass, the worker of the kind of spectrum, the noise
    // level at the placed index and the data segments of the patterns. 1;
    // 417 when the building block cannot be made (or no workspace); 412 for
    // a mass not above 10.0; 413 when the patterns cannot be built or the
    // charge limit's magnitude is above 1000; 403 when the worker finds no
    // pattern, the mass range is incomplete, no segment is left or the kind
    // of spectrum is unset. 412, 413 and 403 (but the worker's and the
    // kind's) go into the record's status too.
    uint32_t Do_WispPeak(CWispRunContext& context) override;

    // Makes the building block from the two strings when there is none, and
    // decides whether it has the masses of the default peptide block (the
    // polynomial pattern path): false first, then true when both masses lie
    // within 0.0001 of the default's. False when the composition cannot be
    // made (an unknown symbol, no positive mass); the block stays absent.
    bool EnsureBuildingBlock(const std::shared_ptr<const CPerioTab>& table);

    const std::string& GetBuildStr1() const { return m_BuildStr1; }
    const std::string& GetBuildStr2() const { return m_BuildStr2; }
    double GetPatternParam() const { return m_dPatternParam; }

    double m_dPatternParam = 0.05;
    std::string m_BuildStr2;
    std::string m_BuildStr1;
    // Made from the two strings on the first candidate after
    // SetBuildingBlocks; null before.
    std::unique_ptr<CElementComposition> m_BldBlock;
    // The building block scaled to the current mass.
    AtomComposition_t m_Composition;
    CIsoDistPolynomial m_IsoDistPolynomial;
    // The pattern fit object the workers hand to the correlation
    // refinements for the pattern window.
    CMrqWisp m_MrqWisp;
    CWispClickRefiner m_ClickRefiner;
    CWispPatternMatcher m_PatternMatcher;
    // The building block has the masses of the default peptide block.
    bool m_bUsePeptideBldBlock = false;
};

} // namespace KORU::QOR
