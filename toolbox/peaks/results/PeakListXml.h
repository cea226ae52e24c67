// The XML peak-list form of the peak list result ("pklist" with one "pk"
// element per peak), written and read as text, and the creator text of the
// WISP peak-list writers.
#pragma once

#include "toolbox/peaks/results/PeakFinderResult.h"

#include <cstdint>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <string>

namespace KORU::QOR
{

// Reading: a required element ("pklist", or "mass" of a peak) is missing;
// the text is not an XML document.
inline constexpr uint32_t kPeakListElementMissing = 3901;
inline constexpr uint32_t kPeakListNotXml = 3902;

// One line per element, numbers at precision 12 (set on the stream at every
// peak and left set). Each peak carries its method code and type 0, then
// "mass", "ind", "lind", "rind", "ly", "ry", "absi", "area", "reso" (mass
// over width, only for a width above 0 and a finite quotient), with
// widthAndNoise "fwhm" and "sn", and "goodn", each only when set. The
// creator is escaped for its attribute.
void WritePeakListXml(const CPeakFinderResult& list, std::ostream& os, bool widthAndNoise, uint32_t method,
                      const std::string& creator);
// Appends the peaks of a document: mass (required), absolute intensity,
// area, and the width from "fwhm" or else from mass over "reso" (a "reso"
// that is not finite and above 0 leaves the width unset). 1, 3902 for text
// that is not a document, 3901 for a missing "pklist" or a peak without
// "mass" (the peaks before it stay).
uint32_t ReadPeakListXml(CPeakFinderResult& list, std::istream& is);

// "QMT0_0_0_127, vc80" and its pieces.
std::string GetPeakListComponentTag();
std::string GetPeakListVersionTag();
std::string GetPeakListCompilerTag();
std::string MakePeakListCreator();

// One "<name>value</name>" line in the stream's current number format.
void WritePeakListElement(std::ostream& os, const char* name, double value);
// A value of a record in the peak-list forms: its element, whether it is
// set, the value.
struct PeakListField
{
    const char* name;
    bool set;
    double value;
};
// The element line of each set field, in their order.
void WritePeakListElements(std::ostream& os, std::initializer_list<PeakListField> fields);
// Mass over width for a record with both, a width other than 0 and a
// finite quotient; false otherwise.
bool PeakResolution(const tagPeakFinderResult& peak, double& resolution);

// Text escaped for a double-quoted attribute value: '"', '<' and '&'.
std::string EscapeXmlAttribute(const std::string& text);

} // namespace KORU::QOR
