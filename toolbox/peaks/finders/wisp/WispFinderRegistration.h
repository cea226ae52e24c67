// Puts the two WISP finders in the finder factory (type 2, the WISP finder
// over the annotation pipeline; type 9, the WISP-2 finder over the
// deisotoping engine), after the rows of the finder library below
// (RegisterPeakFinders, which also registers the filters the pipeline
// runs), and fills the reference-peak search slot of the fragment
// calibrators with a search by a type-2 finder. Called from
// InitialiseToolbox; one call does it, later calls from any thread change
// nothing.
#pragma once

namespace KORU::QOR
{

void RegisterWispFinders();

} // namespace KORU::QOR
