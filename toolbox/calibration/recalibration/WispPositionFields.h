// The m/z-valued fields of a WISP record that follow a calibration: the
// record's own m/z, the four further positions (monoisotopic, Gaussian-fit
// and EMG-fit mass, first extra position), the two extra positions, and the
// two position lists. Each field counts only while its flag is set.
#pragma once

#include "toolbox/core/WispRecord.h"

#include <cstddef>
#include <vector>

namespace KORU::QOR
{

template <class T> struct WispField
{
    T tagWispFinderResult::*value;
    bool tagWispFinderResult::*flag;
};

namespace WISP_POSITIONS
{

using W = tagWispFinderResult;

// The m/z first, then the four further positions, then the two extra ones.
inline constexpr WispField<double> kScalars[] = {
    {&W::m_dMass, &W::m_bHasMass},
    {&W::m_dMIsoMass, &W::m_bHasMIsoMass},
    {&W::m_dMassExtra1, &W::m_bHasMassExtra1},
    {&W::m_dMassExtra2, &W::m_bHasMassExtra2},
    {&W::m_dMassExtra3, &W::m_bHasMassExtra3},
    {&W::m_dMassExtra4, &W::m_bHasMassExtra4},
    {&W::m_dMassExtra5, &W::m_bHasMassExtra5},
};
// Where the four further positions stand in kScalars.
inline constexpr size_t kFirstFurther = 1;
inline constexpr size_t kFurtherCount = 4;

inline constexpr WispField<std::vector<double>> kLists[] = {
    {&W::m_vPatternMasses, &W::m_bHasPatternMasses},
    {&W::m_vMassExtra1, &W::m_bHasVMassExtra1},
};

} // namespace WISP_POSITIONS

} // namespace KORU::QOR
