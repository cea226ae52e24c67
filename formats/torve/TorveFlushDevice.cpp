/*
 * Gathers the parts of one spectrum through the Visit calls and writes them as a numbered folder
 * holding an acqus and a fid file. The visits come first, in either order, and FlushSpectrum then
 * consumes what they stored. Data values and acqus text are built completely before the disk is
 * touched, so a spectrum that cannot be represented creates no folder.
 */
#include "formats/torve/TorveFlushDevice.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/PathStatus.h"
#include "formats/torve/TorveCalibration.h"
#include "formats/torve/TorveFiles.h"
#include "formats/torve/TorveWriteObjects.h"
#include "platform/FileSystem.h"
#include "platform/LowLevelFile.h"

#include <cmath>
#include <limits>

namespace KORU::OMRA::TORVE
{

namespace FileHelper = KORU::OMRA::StdFileHelper;

namespace
{

constexpr const char* kAddSpectrum = "CTorveWriteAcquisitionData::AddSpectrum";

void EnsureFolder(const std::string& folder)
{
    if (FileHelper::GetPathStatus(folder) == FileHelper::PathIsFolder)
    {
        return;
    }
    std::error_code reason;
    if (!FileHelper::CreateFolderTree(folder, reason))
    {
        throw COMRAFileException(kErrorFileAccess, __FILE__, __LINE__, folder,
                                 std::string(kAddSpectrum) + ": cannot create the folder " + folder + ": " +
                                     KORU::PLATFORM::ErrorText(reason));
    }
}

} // namespace

std::vector<int32_t> ToDataValues(const std::vector<double>& intensities)
{
    std::vector<int32_t> values(intensities.size());
    for (size_t i = 0; i < intensities.size(); ++i)
    {
        // Rounding goes half away from zero, 2.5 to 3 and -2.5 to -3, and comes before the range
        // test: 2147483647.4 is still accepted, 2147483647.5 is not.
        const double rounded = std::round(intensities[i]);
        // NaN fails both tests.
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        {
            throw COMRAContentException(kErrorIntensityRange, __FILE__, __LINE__,
                                        std::string(kAddSpectrum) + ": intensity " + std::to_string(i) +
                                            " does not fit a 32-bit data value");
        }
        values[i] = static_cast<int32_t>(rounded);
    }
    return values;
}

std::string AcqusText(size_t count, const CalibrationTransformatorPtr& calibration)
{
    // The upper limit matches the int32_t point count that the calibration functions take when
    // reading. An empty spectrum is refused as well.
    if (count == 0 || count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        throw COMRAContentException(kErrorPointCount, __FILE__, __LINE__,
                                    std::string(kAddSpectrum) + ": a spectrum of " + std::to_string(count) +
                                        " points cannot be written");
    }
    return "##$TD= " + std::to_string(count) + "\n" + CalibrationLines(calibration);
}

CTorveFlushDevice::CTorveFlushDevice(std::string folder) : m_Folder(std::move(folder)) {}

// Line data are not written: a peak list is accepted and dropped, and it does not count towards a
// complete spectrum.
void CTorveFlushDevice::Visit(CTorveWritePeakList&) {}

void CTorveFlushDevice::Visit(CTorveWriteProfileData& profile)
{
    // A second profile before the flush replaces the first one; nothing is appended.
    m_Intensities = profile.GetIntensities();
    m_HasProfile = true;
}

void CTorveFlushDevice::Visit(CTorveWriteSpectrumParameter& parameter)
{
    m_Calibration = parameter.GetCalibration();
    m_HasParameter = true;
}

std::string CTorveFlushDevice::FlushSpectrum()
{
    // Whatever happens, the next spectrum starts from nothing.
    const bool complete = m_HasParameter && m_HasProfile;
    // A moved-from vector has no guaranteed content, hence the explicit clear below. Completeness
    // has to be worked out before the flags are reset.
    const std::vector<double> intensities = std::move(m_Intensities);
    const CalibrationTransformatorPtr calibration = std::move(m_Calibration);
    m_Intensities.clear();
    m_Calibration = CalibrationTransformatorPtr();
    m_HasParameter = false;
    m_HasProfile = false;
    if (!complete)
    {
        throw COMRAContentException(kErrorMissingSpectrumPart, __FILE__, __LINE__,
                                    std::string(kAddSpectrum) + ": the spectrum needs TORVE parameters and "
                                                                "TORVE profile data");
    }
    const std::vector<int32_t> values = ToDataValues(intensities);
    const std::string acqus = AcqusText(values.size(), calibration);

    EnsureFolder(m_Folder);
    std::string spectrumFolder;
    // An existing entry of whatever kind blocks its number. With m_NextNumber at 1 and entries 1
    // and 2 present, the spectrum gets folder 3 and the counter stands at 4.
    do
    {
        spectrumFolder = KORU::PLATFORM::JoinChildPath(m_Folder, std::to_string(m_NextNumber++));
    } while (FileHelper::GetPathStatus(spectrumFolder) != FileHelper::PathIsMissing);
    if (const std::error_code failure = KORU::PLATFORM::MakeDirectory(spectrumFolder))
    {
        throw COMRAFileException(kErrorFileAccess, __FILE__, __LINE__, spectrumFolder,
                                 std::string(kAddSpectrum) + ": cannot create the folder: " + failure.message());
    }
    // A write that fails takes back what this spectrum made: the tree holds
    // exactly the spectra completed (each file is renamed into place only
    // once whole, so nothing else of it is left).
    const std::string acqusPath = KORU::PLATFORM::JoinChildPath(spectrumFolder, kAcqusName);
    try
    {
        WriteTextFile(acqusPath, acqus);
        WriteDataFile(KORU::PLATFORM::JoinChildPath(spectrumFolder, kFidName), values);
    }
    catch (...)
    {
        // The order matters: the folder can be removed as empty only once acqus is gone. When
        // folder 3 is taken back, the counter returns from 4 to 3; when the removal fails, the
        // number stays used.
        KORU::PLATFORM::RemoveFileIfPresent(acqusPath);
        if (!KORU::PLATFORM::RemoveEmptyDirectory(spectrumFolder))
        {
            // The next spectrum takes the number again.
            --m_NextNumber;
        }
        throw;
    }
    return spectrumFolder;
}

} // namespace KORU::OMRA::TORVE
