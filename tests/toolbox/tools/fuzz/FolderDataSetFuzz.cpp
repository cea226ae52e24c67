// Fuzz entry point of the folder data sets and their loaders. The input is
// split into the parameter texts, the coefficient text and the data file of
// one data set (see FolderDataSetInput.h), written into a scratch tree; the
// data set is loaded in the chosen form, saved back and its procs
// rewritten, and every loader (any, TOF, FTMS, KITE, both PSD forms) loads
// it. A hostile folder may fail with a status or, for a calibrator text the
// facade cannot read, with the toolbox's serialization exception; it must
// never read out of bounds, allocate from an unchecked count, convert a
// value its target cannot hold, hang or crash, and a load that reports
// success must give finite intensities (the entry aborts otherwise).
//
// Built as a libFuzzer program (fuzz_folder_data_set) when the compiler is
// clang. The test suite runs the same entry over a seed corpus of the data
// sets of the tests (test_folder_data_set_fuzz_seeds).
#include "FolderDataSetInput.h"

#include "tests/support/ScratchDir.h"
#include "toolbox/core/QORException.h"
#include "toolbox/tools/FolderDataSet.h"
#include "toolbox/tools/FolderSpectrumLoaders.h"
#include "toolbox/tools/TOFCoordinateTransform.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

namespace TOOLS = KORU::QOR::UNSUPPORTED;
using namespace KORU::TEST::TOOLS;
using Column = std::vector<double>;

void Try(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const KORU::QOR::CQORBaseException&)
    {
    }
}

void CheckFinite(int32_t status, const Column& values)
{
    if (status != 1)
    {
        return;
    }
    for (const double v : values)
    {
        if (!std::isfinite(v))
        {
            std::abort();
        }
    }
}

void LoadSaveAndRewrite(const std::string& tree, uint8_t flags)
{
    const bool raw = (flags & kLoadRaw) != 0;
    const bool real = (flags & kLoadImaginary) == 0;
    TOOLS::CIoTOF set(".\\", ".\\", tree, "1");
    const int32_t loaded = set.LoadSpec(raw, real);
    CheckFinite(loaded, set.m_intensities);
    if (loaded == 1)
    {
        set.SaveSpec(raw, real);
        set.UpdateProcs();
    }
}

void RunLoaders(const std::string& root, const std::string& tree, bool raw)
{
    Column masses;
    Column intensities;
    TOOLS::CalibratorSlot calibrator;
    Try(
        [&]
        {
            CheckFinite(TOOLS::get_ANYbyIoTOF(tree.c_str(), "1", &masses, &intensities, &calibrator, raw),
                        intensities);
        });
    Try([&] { TOOLS::get_TOFbyIoTOF(tree.c_str(), "1", &masses, &intensities, &calibrator, false, raw); });
    Try([&] { TOOLS::get_FTMSbyIoTOF(tree.c_str(), "1", &masses, &intensities, &calibrator, raw, true); });
    TOOLS::TOFSpectrumParameters record{};
    Try([&] { TOOLS::get_KITEbyIoTOF(tree.c_str(), "1", &masses, &intensities, &calibrator, &record, raw); });
    double parent = 0.0;
    Try([&] { TOOLS::get_KITEbyIoTOF(tree.c_str(), "1", &masses, &intensities, &calibrator, &parent, raw); });
    Try([&] { TOOLS::get_PSDbyIoTOF(tree.c_str(), "1", &masses, &intensities, &calibrator); });
    for (const int32_t mode : {1, 2})
    {
        Try(
            [&] {
                TOOLS::get_PSDbyIoTOF(root.c_str(), tree.c_str(), "1", &masses, &intensities, &calibrator,
                                      mode);
            });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const KORU::TEST::CScratchDir dir("folderfuzz");
    const FolderFuzzFiles files = FolderFuzzFilesOf(data, size);
    // Every file of the tree is written anew for each input.
    const std::string tree = dir.File("tree");
    dir.Write("tree/acqus", files.acqus);
    dir.Write("tree/fid", files.data);
    dir.Write("tree/pdata/1/procs", files.procs);
    dir.Write("tree/pdata/1/1r", files.data);
    dir.Write("tree/pdata/1/1i", files.data);
    for (const char* name : {"psd.coeff", "spc.coeff", "ocp.coeff"})
    {
        dir.Write(std::string("coefficients/") + name, files.coefficients);
    }
    LoadSaveAndRewrite(tree, files.flags);
    RunLoaders(dir.File("coefficients"), tree, (files.flags & kLoadRaw) != 0);
    return 0;
}
