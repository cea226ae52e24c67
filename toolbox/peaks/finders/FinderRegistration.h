// Fills the finder factory's table with the finders of this library (type 1,
// the standard finder; type 4, the sum peak finder; type 6, the
// folder-format finder; type 10, the FTMS finder) and the services they
// run: the function objects (the constant noise function of the finder
// parameters), the smoothing filters (the sliding-sum derivative of the
// width calculators, the Savitzky-Golay derivative of the standard search)
// and the baseline filters (the sum finder's baselines, the baseline and
// noise object of the finders, the histogram noise level of the standard
// search). One call does it; later calls, from
// any thread, change nothing. The finder libraries above this one (the WISP
// adapters) add their rows through registration functions of their own.
#pragma once

namespace KORU::QOR
{

void RegisterPeakFinders();

} // namespace KORU::QOR
