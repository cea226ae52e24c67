/*
 * Answers each of the four stage operations with 450 and leaves the context untouched, so a stage
 * reports whatever it does not override as not provided.
 */
#include "toolbox/annotation/wisp/WispImpParameter.h"

namespace KORU::QOR
{

uint32_t CWispImpParameter::Do_AbInitioBaseline(CWispRunContext&)
{
    return kWispNotProvided;
}

uint32_t CWispImpParameter::Do_DetectPeaks(CWispRunContext&)
{
    return kWispNotProvided;
}

uint32_t CWispImpParameter::Do_WispPeak(CWispRunContext&)
{
    return kWispNotProvided;
}

uint32_t CWispImpParameter::Do_PeakFit(CWispRunContext&)
{
    return kWispNotProvided;
}

} // namespace KORU::QOR
