// Fuzz entry point of the peak-list files: the input is the text of an XML
// peak list ("pklist"), read into a peak list result, written back in both
// forms and read once more, and also read as the record of a chromatogram
// peak ("CPFResult"). Hostile text gives the readers' statuses; it must
// never read out of bounds, hang or crash.
//
// Built as a libFuzzer program (fuzz_peak_list) when the compiler is clang.
// The test suite runs the same entry over a seed corpus of the peak-list
// and chromatogram-peak fixtures (test_peak_list_fuzz_seeds).
#include "foundation/XmlDocument.h"
#include "toolbox/peaks/results/ChromatogramPeak.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/PeakListXml.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    KORU::QOR::CPeakFinderResult list;
    std::istringstream in(text);
    KORU::QOR::ReadPeakListXml(list, in);
    for (const bool widthAndNoise : {false, true})
    {
        std::ostringstream out;
        list.WriteXml(out, widthAndNoise, 7, "fuzz");
        std::istringstream back(out.str());
        KORU::QOR::CPeakFinderResult again;
        again.ReadXml(back);
    }
    KORU::DRL::GENERIC::CXmlDocument document;
    if (document.SetDoc(text) && document.FindElem("CPFResult"))
    {
        KORU::QOR::CPFResult peak;
        const uint32_t ok = 1;
        peak.ReadXml(document, &ok);
        KORU::DRL::GENERIC::CXmlDocument written;
        peak.WriteXml(written);
    }
    return 0;
}
