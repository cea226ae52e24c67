// A spectrum folder written by the toolbox's folder data set reads back
// through the TORVE reader with the same values: both read the parameter
// lines and data files with one parser.
#include "tests/formats/torve/TorveTestSupport.h"

#include "formats/torve/TorveSpectrumSource.h"
#include "toolbox/tools/FolderDataSet.h"

#include <filesystem>

namespace KORU::TEST::TORVE
{
namespace
{

using KORU::OMRA::TORVE::CTorveSpectrumSource;
using KORU::QOR::UNSUPPORTED::CIoTOF;

TEST(TorveToolboxDataSet, AFolderSavedByTheToolboxReadsBackThroughTheReader)
{
    for (const char* procs : {"##$SI= 3\n", "##$SI= 3\n##$NC_proc= -1\n##END=\n"})
    {
        SCOPED_TRACE(procs);
        const CScratchDir dir("torve-toolbox");
        dir.Write("run/acqus", TofAcqus(3, TofConstants()));
        dir.Write("run/pdata/1/procs", procs);
        const std::string raw = dir.File("run");

        CIoTOF saved(".\\", ".\\", raw, "1");
        saved.m_intensities = {10.0, -20.0, 30.0};
        ASSERT_EQ(saved.SaveSpec(true, true), 1);
        saved.m_ncproc = 2;
        saved.m_intensities = {100.0, 10.0, -6.0};
        ASSERT_EQ(saved.SaveSpec(false, true), 1);
        ASSERT_EQ(saved.UpdateProcs(), 1);

        CTorveSpectrumSource rawSource(raw);
        std::vector<double> intensities;
        rawSource.ReadIntensities(intensities);
        EXPECT_EQ(intensities, (std::vector<double>{10.0, -20.0, 30.0}));

        CTorveSpectrumSource processedSource(raw, dir.File("run/pdata/1"));
        EXPECT_EQ(processedSource.GetParameters().m_NcProc, 2);
        processedSource.ReadIntensities(intensities);
        // 10 / 4 and -6 / 4 round halves away from zero: 3 and -2 (x 4).
        EXPECT_EQ(intensities, (std::vector<double>{100.0, 12.0, -8.0}));

        CIoTOF loaded(".\\", ".\\", raw, "1");
        ASSERT_EQ(loaded.LoadSpec(false, true), 1);
        EXPECT_EQ(loaded.m_intensities, intensities);
        EXPECT_DOUBLE_EQ(loaded.m_ml1, TofConstants().c1);
    }
}

} // namespace
} // namespace KORU::TEST::TORVE
