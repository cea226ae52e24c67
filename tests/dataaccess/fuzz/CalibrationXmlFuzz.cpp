// Fuzz entry point of the calibration XML of the ZEST fragment-analysis
// mode: the input is the file, written into a scratch folder and loaded by
// path as an analysis loads it; the reference voltage, the parent mass and
// both constant sets are then asked for. The same file is also read as an
// XML document by path and walked along the calibration's element names
// (every element of each name, into each and back out), then written back
// as text and read once more. A hostile file makes the reader answer false;
// it must never throw, read out of bounds, hang or crash.
//
// Built as a libFuzzer program (fuzz_calibration_xml) when the compiler is
// clang. The test suite runs the same entry over a seed corpus of the
// calibration tests' files (test_calibration_xml_fuzz_seeds).
#include "dataaccess/ZestCalibrationXml.h"
#include "foundation/XmlDocument.h"
#include "tests/support/ScratchDir.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using KORU::DRL::GENERIC::CXmlDocument;

const char* const ElementNames[] = {
    "ZESTCalib", "URefFull", "ZESTCalibrationParentMass", "ZESTCalibrationConstants",
    "SPCCalibrationConstants", "OCPCalibrationConstants", "SPCCalibrationConstant0", "OCPCalibrationConstant4",
};

// Every element of each name after the main position (at the document
// level from the start for each name), the texts of its children of each
// name and, down to a few levels, the same inside it.
void Walk(CXmlDocument& document, int depth)
{
    for (const char* name : ElementNames)
    {
        if (depth == 0)
        {
            document.ResetPos();
        }
        while (document.FindElem(name))
        {
            document.GetTagName();
            for (const char* child : ElementNames)
            {
                while (document.FindChildElem(child))
                {
                    document.GetChildData();
                }
            }
            if (depth < 4 && document.IntoElem())
            {
                Walk(document, depth + 1);
                if (!document.OutOfElem())
                {
                    // Stepping into an element always allows stepping out.
                    std::abort();
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const KORU::TEST::CScratchDir folder("calibxmlfuzz");
    const std::string path = folder.Write("ZESTCalib.xml", std::string(reinterpret_cast<const char*>(data), size));

    KORU::OMRA::CXMLZESTCalib calibration;
    calibration.Load(path);
    std::vector<double> constants;
    calibration.GetSPCConstants(constants);
    calibration.GetOCPConstants(constants);
    calibration.GetURefFull();
    calibration.GetZESTParentMass();

    CXmlDocument document;
    if (!document.Load(path))
    {
        return 0;
    }
    Walk(document, 0);
    const std::string text = document.GetDoc();
    CXmlDocument again;
    if (!again.SetDoc(text))
    {
        // A document's own text is well formed.
        std::abort();
    }
    return 0;
}
