#include "toolbox/annotation/wisp/WispPeak.h"

#include <utility>

namespace KORU::QOR
{

void CWispP_WispPeak::SetBuildingBlocks(std::string first, std::string second, double patternParam)
{
    m_BuildStr1 = std::move(first);
    m_BuildStr2 = std::move(second);
    m_dPatternParam = patternParam;
}

} // namespace KORU::QOR
