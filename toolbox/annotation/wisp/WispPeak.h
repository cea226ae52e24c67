// The third WISP stage (type id 35, stage 3): the isotope-pattern
// annotation of one candidate from a building-block composition. Its set-up
// takes the two composition strings and the real parameter of the pattern
// calculators before every search.
#pragma once

#include "toolbox/annotation/wisp/WispImpParameter.h"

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

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CWispP_WispPeak>(*this); }

    // The building block of the next candidates: the first and the second
    // composition string and the real parameter of the pattern calculators.
    virtual void SetBuildingBlocks(std::string first, std::string second, double patternParam);

    const std::string& GetBuildStr1() const { return m_BuildStr1; }
    const std::string& GetBuildStr2() const { return m_BuildStr2; }
    double GetPatternParam() const { return m_dPatternParam; }

protected:
    double m_dPatternParam = 0.05;
    std::string m_BuildStr2;
    std::string m_BuildStr1;
};

} // namespace KORU::QOR
