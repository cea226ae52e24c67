#include "toolbox/tools/DumpFolderDataSet.h"

#include "toolbox/core/DumpFile.h"
#include "toolbox/core/Trace.h"
#include "toolbox/tools/FolderDataSet.h"

#include <string>

namespace KORU::QOR::UNSUPPORTED
{

namespace
{
constexpr int32_t kDumped = 1;
constexpr int32_t kProcsNotUpdated = 203;
} // namespace

int32_t dump_torve(const char* folder, const char* number, const std::vector<double>& intensities, bool writeRaw,
                   bool writeProcessed, int32_t exponent)
{
    if (folder == nullptr || number == nullptr)
    {
        return kDumpFileFailed;
    }
    Trace("Dumping data using dump_torve %s %s\n", folder, number);
    // The two location texts take part in no path of the data set.
    CIoTOF data(".\\", ".\\", folder, number);
    if (data.IsBad())
    {
        Trace("I'm sorry Mirel, tio is Bad\n");
        return kDumpFileFailed;
    }
    // The same rule as every other dump: the data file's place must hold
    // nothing or a regular file, which is then replaced and reported.
    const std::string target = writeRaw ? data.GetRawPath() + "/fid"
                                        : data.m_procPath + (writeProcessed ? "/1r" : "/1i");
    const DumpTargetState state = InspectDumpTarget(target);
    if (state == DumpTargetState::Refused)
    {
        Trace("I'm sorry Mirel, I couldn't save the datafile\n");
        return kDumpFileFailed;
    }
    data.m_intensities = intensities;
    data.m_ncproc = exponent;
    if (data.SaveSpec(writeRaw, writeProcessed) != kDumped)
    {
        Trace("I'm sorry Mirel, I couldn't save the datafile\n");
        return kDumpFileFailed;
    }
    if (state == DumpTargetState::RegularFile)
    {
        ReportDumpReplacement(target);
    }
    if (data.UpdateProcs() != kDumped)
    {
        Trace("I'm sorry Mirel, I couldn't update procs\n");
        return kProcsNotUpdated;
    }
    return kDumped;
}

} // namespace KORU::QOR::UNSUPPORTED
