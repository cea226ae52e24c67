// Exports of the annotated peaks of a WISP result: a Mascot generic format
// (MGF) peak list for a database search, and a table of the O-16/O-18
// labelling states of each peak.
//
// Both files are written whole through the dump writer (toolbox/core/
// DumpFile.h); lines end with '\n'; reals print with 6 significant digits
// in general notation unless a form says 8. Both return 1, or 303 when the
// file cannot be written (a null file name included).
//
// Fields of the WISP record read under the names the annotation pipeline
// gives them: the fitted intensity is m_dIntensityExtra1 (the height the
// peak-shape fit gives the first pattern peak); the labelling intensities
// and areas are m_vIntensityExtra2 and m_vAreaExtra1 (the intensities and
// areas of the record and of the records at its listed mass differences,
// here those of two O-16, one O-18 and two O-18 atoms).
#pragma once

#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/results/WispResult.h"

#include <cstdint>
#include <string>

namespace KORU::QOR::UNSUPPORTED
{

// The form follows Option1 of the parameters: 4 or 10 an ion list of the
// singly charged peaks' m/z and WISP area, 5 an ion list of every peak's
// m/z and intensity with its charge where the charge is certain (signed by
// Option2); otherwise (Option1 unset included) mode 8 an ion list of the
// singly charged peaks' monoisotopic m/z and fitted intensity, any other
// mode a mass list of their monoisotopic m/z. A result without records
// gives an empty file. A null comment counts as empty.
int32_t DumpMgf(const char* fileName, const char* comment, const CWispResult& result,
                const CWispParameter& parameter, double precursorMz, const std::string& userName,
                const std::string& userEmail, const std::string& enzyme, int32_t mode);

// Sorts the result's records by ascending m/z (also when the file cannot
// be written), then writes the header line and one line of nine values per
// record whose labelling intensities and areas are both set and hold three
// values each: m/z; I0, I1, I2, (I1 + I2) / I0; A0, A1, A2, (A1 + A2) / A0.
int32_t DumpOxygenLabelling(const char* fileName, CWispResult& result);

} // namespace KORU::QOR::UNSUPPORTED
