// The theoretical isotope patterns of a candidate: for every pattern of the
// workspace, the masses and relative intensities of its isotope peaks at its
// charge, from the WISP peak stage's building block scaled to the
// candidate's mass (or, for a peptide-like block below 4000.0 of charge
// times mass, from the polynomial calculator). For the kinds of spectrum 4
// and 10 the isotope spacing is first estimated from the detected
// neighbours of the current peak, and the theoretical peaks are spread by
// its excess over 1.0023.
#pragma once

#include <cstdint>

namespace KORU::QOR
{

class CWispP_WispPeak;
class CWispRunContext;
class CWispWorkspace;

// Writes each pattern's massesTheory, intensities and m_nRefPeak (the first
// of the largest intensities), its m_dMassCorrection (formula mass over the
// charge minus the first calculated mass on the composition path, 0 on the
// polynomial path), the workspace's m_dIsotopeSpacing and the stage's
// m_Composition. 1; 413 when a pattern comes out empty (the patterns before
// it are written); 417 when the composition path has no building block.
uint32_t BuildPatternForCharge(CWispP_WispPeak& stage, CWispRunContext& finder, CWispWorkspace& workspace,
                               double mass);

} // namespace KORU::QOR
