/*
 * Loads one spectrum into a mass and an intensity vector and gives the caller a new calibrator
 * facade to go with it. Two readers take the calibrator from a text file: one computes the masses
 * of raw doubles from it, the other takes both columns from a data file. The remaining readers
 * build the calibrator in code, from the first and last mass or from fixed constants. Data is read
 * and checked before a calibrator is installed, so an early failure leaves the caller's pointer as
 * it was, although the vectors may already hold new values.
 */
#include "toolbox/tools/BinaryXyAsciiReaders.h"

#include "foundation/RawDataFiles.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/Trace.h"
#include "toolbox/tools/ColumnFileReaders.h"
#include "toolbox/tools/DataInputStatus.h"
#include "toolbox/tools/TextNumbers.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>

namespace KORU::QOR::UNSUPPORTED
{

using namespace DataInputStatus;
using KORU::QOR::CCalibrator;
using CalibratorPtr = std::unique_ptr<CCalibrator>;
namespace Modes = KORU::QOR::CalibrationModes;

namespace
{

// The calibrator text of a calibrator file: its content up to the first
// comma; 303 when the file cannot be read or that part is empty.
int32_t ReadCalibratorText(const std::string& path, std::string& definition)
{
    std::string text;
    if (!TextNumbers::ReadWholeText(path, text))
    {
        Trace("Opening <%s> failed", path.c_str());
        return kCannotRead;
    }
    // Without a comma find gives npos, and substr then takes the whole text. A file reading
    // "abc,def" yields "abc"; one that begins with a comma yields an empty text and is refused
    // below.
    definition = text.substr(0, text.find(','));
    if (definition.empty())
    {
        Trace("No calibrator from <%s>", path.c_str());
        return kCannotRead;
    }
    return kSuccess;
}

// Installs a new facade of mode 5 and reads the text into it; the text
// decides mode and constants. The reader's exception passes to the caller.
void InstallFromText(const std::string& definition, CalibratorPtr& calibrator)
{
    calibrator = std::make_unique<CCalibrator>(Modes::kModeNone);
    std::istringstream text(definition);
    text >> *calibrator;
    TraceLevel(0, "calibration definition streamed");
}

// The masses and intensities of a two-column file of the named kind.
bool ReadXyColumns(const char* kind, const char* path, std::vector<double>& masses,
                   std::vector<double>& intensities)
{
    Trace("Get data from xy ascii %s file <%s>", kind, path != nullptr ? path : "");
    return ReadTwoColumns(path, masses, intensities) == kSuccess;
}

} // namespace

int32_t ReadBinarySpectrum(const char* binaryPath, const char* calibratorPath, std::vector<double>& masses,
                           std::vector<double>& intensities, CalibratorPtr& calibrator)
{
    const std::string path = binaryPath != nullptr ? binaryPath : "";
    Trace("Get data from binary file <%s>", path.c_str());
    uint64_t count = 0;
    // Counting first lets an oversized file be refused before its values are read into memory. A
    // failed count gives 202, as does a failed read further down, while an empty file gives 303.
    if (!KORU::DRL::GENERIC::CountFileValues(path, sizeof(double), count).Ok())
    {
        std::fprintf(stderr, "Can't open binary file: %s \n", path.c_str());
        return kDataSetFile;
    }
    // No values, or more than the facade's index range can give masses for.
    if (count == 0 || count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    {
        return kCannotRead;
    }
    std::vector<double> values;
    if (!KORU::DRL::GENERIC::ReadFileValues(path, count, values).Ok())
    {
        std::fprintf(stderr, "Can't open binary file: %s \n", path.c_str());
        return kDataSetFile;
    }
    intensities = std::move(values);
    // One slot per intensity, zero until the calibrator fills them. If the calibrator file cannot
    // be used, the function returns with these zeros and the new intensities in the caller's
    // vectors.
    masses.assign(intensities.size(), 0.0);
    std::string definition;
    const int32_t status = ReadCalibratorText(calibratorPath != nullptr ? calibratorPath : "", definition);
    if (status != kSuccess)
    {
        return status;
    }
    InstallFromText(definition, calibrator);
    // The range includes its last index: 1000 values ask for the indices 0 to 999. The limit on
    // count above keeps the cast to int32_t exact.
    calibrator->IndexRangeToMasses(0, static_cast<int32_t>(count - 1), masses);
    return kSuccess;
}

int32_t ReadXyAscii(const char* baseName, std::vector<double>& masses, std::vector<double>& intensities,
                    CalibratorPtr& calibrator)
{
    const std::string base = baseName != nullptr ? baseName : "";
    const std::string dataName = base + ".dat";
    const std::string calibratorName = base + ".Calibrator";
    Trace("Get data from xy ascii file <%s>", dataName.c_str());
    std::ifstream data(dataName);
    if (ReadTwoColumns(data, masses, intensities) != kSuccess)
    {
        return kCannotRead;
    }
    data.close();
    std::string definition;
    const int32_t status = ReadCalibratorText(calibratorName, definition);
    if (status != kSuccess)
    {
        return status;
    }
    InstallFromText(definition, calibrator);
    return kSuccess;
}

int32_t ReadXyAsciiHalberd(const char* path, std::vector<double>& masses, std::vector<double>& intensities,
                           CalibratorPtr& calibrator)
{
    if (!ReadXyColumns("Halberd", path, masses, intensities))
    {
        return kCannotRead;
    }
    // One row gives no step between the first and the last mass.
    if (masses.size() < 2)
    {
        return kCannotRead;
    }
    KORU::QOR::CHalberdCalibrationConstants constants;
    constants.c0 = masses.front();
    // n rows span n - 1 steps: 101 rows from mass 100 to mass 200 give c1 = 1.0, so index 0 maps
    // to 100 and index 100 to 200. The rows between do not influence the line.
    constants.c1 = (masses.back() - masses.front()) / static_cast<double>(masses.size() - 1);
    constants.c2 = 0.0;
    constants.startPoint = 0.0;
    constants.samplingRate = 1.0;
    calibrator = std::make_unique<CCalibrator>(Modes::kModeIonTrap);
    calibrator->SetCalibConstants(constants);
    return kSuccess;
}

int32_t ReadXyAsciiHalberdCalibrated(const char* path, std::vector<double>& masses,
                                     std::vector<double>& intensities, CalibratorPtr& calibrator)
{
    const int32_t status = ReadXyAsciiHalberd(path, masses, intensities, calibrator);
    if (status != kSuccess)
    {
        return status;
    }
    // The fit pairs row i with the mass read from row i. At least two pairs exist, since the
    // reader called above refuses shorter files.
    std::vector<uint32_t> indices(masses.size());
    std::iota(indices.begin(), indices.end(), 0u);
    if (calibrator->Calibrate(indices, masses, 2))
    {
        return kSuccess;
    }
    return static_cast<int32_t>(calibrator->GetCalibrationError());
}

int32_t ReadXyAsciiBirch(const char* path, std::vector<double>& masses, std::vector<double>& intensities,
                         CalibratorPtr& calibrator)
{
    if (!ReadXyColumns("Birch", path, masses, intensities))
    {
        return kCannotRead;
    }
    // No constant is derived from the file, so a single row is enough here, unlike for the
    // ion-trap readers.
    KORU::QOR::CTOFCalibrationConstants constants;
    constants.delay = 7368.0;
    constants.m_timebase = 0.5;
    constants.c0 = 202.3626;
    constants.c1 = 389499.2386;
    constants.c2 = 0.0032;
    calibrator = std::make_unique<CCalibrator>(Modes::kModeTOF);
    calibrator->SetCalibConstants(constants);
    return kSuccess;
}

} // namespace KORU::QOR::UNSUPPORTED
