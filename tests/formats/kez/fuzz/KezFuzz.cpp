// Fuzz entry point of the KEZ reader. The input describes an analysis
// folder (see KezFuzzInput.h): either its "analysis.kez" byte for byte, or
// the blocks of a fixture analysis laid out by the fixture writer, with a
// chosen form of the spectrum records, chosen blocks whose digest is wrong
// and, if asked, a session that a writer left unfinished or a file cut
// short. So the decoders see every byte behind valid digests, and the
// reader's handling of digest mismatches, of the old record forms and of
// unfinished containers is reached as well. The analysis is opened and
// everything is read as a client of the data-access interfaces reads it
// (tests/support/FuzzAcquiredDataWalk.h).
// A hostile file may fail with the library's exceptions; it must never
// read out of bounds, allocate from an unchecked count, hang or crash.
//
// Built as a libFuzzer program (fuzz_kez_reader) when the compiler is
// clang. The test suite runs the same entry over a seed corpus
// (test_kez_damage).
#include "KezFuzzInput.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "formats/kez/KezReadAnalysis.h"
#include "tests/support/FuzzAcquiredDataWalk.h"
#include "tests/support/FuzzSteps.h"
#include "wun/CalibrationServices.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace KORU::OMRA;
using namespace KORU::OMRA::KEZ::TEST;

struct CFuzzSetup
{
    CFuzzSetup()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterInternalTransformatorFactories();
    }
    KORU::TEST::CScratchDir dir{"kezfuzz"};
    CFixtureWriter fixture = StandardKez().Container();
};

using KORU::TEST::FuzzStep;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzSetup setup;
    const Bytes file = size > 0 && (data[0] & kWholeFile) != 0 ? Bytes(data + 1, data + size)
                                                               : ContainerOfInput(setup.fixture, data, size);
    Tamrin::TEST::WriteFileBytes(setup.dir, "analysis.d/analysis.kez", file);
    std::shared_ptr<READ::IAcquiredData> analysis;
    FuzzStep([&] { analysis = KEZ::CKezReadAnalysis::Create(setup.dir.File("analysis.d")); });
    if (analysis)
    {
        KORU::TEST::FuzzWalkAcquiredData(*analysis);
    }
    return 0;
}
