// The coefficient-file form of get_PSDbyIoTOF. The coefficient files are
// whitespace-separated numbers read with the stream input operators:
//
// "psd.coeff": a header word, the full reflector voltage, then sets of: a
// count n, n coefficients, two values not used, the reflector voltage of
// the set.
// "spc.coeff", "ocp.coeff": the highest coefficient index n, then n + 1
// coefficients.
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/Trace.h"
#include "toolbox/tools/DataInputStatus.h"
#include "toolbox/tools/FolderLoaderSupport.h"
#include "toolbox/tools/FolderSpectrumLoaders.h"
#include "toolbox/tools/TextNumbers.h"

#include <cmath>
#include <sstream>

namespace KORU::QOR::UNSUPPORTED
{

using namespace DataInputStatus;
namespace Support = FolderLoaderSupport;

namespace
{

constexpr double kVoltageTolerance = 0.0001;
constexpr size_t kLongestHeaderWord = 9999;
// The parent mass the second kind of coefficients refers to.
constexpr double kReferenceParentMass = 2465.2;

// A coefficient file read whole, with the stream input operators over it.
class CCoefficientText
{
public:
    bool Open(const std::string& path)
    {
        if (!TextNumbers::ReadWholeText(path, m_Text))
        {
            return false;
        }
        m_In.str(m_Text);
        return true;
    }
    std::istringstream& In() { return m_In; }
    // Whether count numbers can still follow in the file.
    bool CanHold(uint64_t count)
    {
        const std::streamoff position = m_In.tellg();
        const uint64_t left = position < 0 ? 0 : m_Text.size() - static_cast<uint64_t>(position);
        return count <= TextNumbers::MaxNumbersInText(left);
    }
    // A count of the file and its values, read whole; false when the count
    // cannot be read, is negative or larger than the file can hold, or a
    // value is missing. Nothing is sized before the count is checked.
    bool ReadValues(uint64_t count, std::vector<double>& values)
    {
        if (!CanHold(count))
        {
            return false;
        }
        values.assign(static_cast<size_t>(count), 0.0);
        for (double& v : values)
        {
            if (!(m_In >> v))
            {
                return false;
            }
        }
        return true;
    }

private:
    std::string m_Text;
    std::istringstream m_In;
};

// The coefficients of the set of "psd.coeff" for the reflector voltage.
bool ReadPsdCoefficients(const std::string& path, double fullVoltage, double voltage, std::vector<double>& w)
{
    CCoefficientText file;
    if (!file.Open(path))
    {
        return false;
    }
    std::istringstream& in = file.In();
    std::string header;
    double full = 0.0;
    if (!(in >> std::ws).eof())
    {
        in >> header;
        if (header.size() > kLongestHeaderWord)
        {
            return false;
        }
        if (!(in >> std::ws).eof() && !(in >> full))
        {
            full = 0.0;
        }
    }
    if (!(std::fabs(full - fullVoltage) <= kVoltageTolerance))
    {
        return false;
    }
    while (!(in >> std::ws).eof())
    {
        int32_t n = 0;
        std::vector<double> coefficients;
        double unused = 0.0;
        double setVoltage = 0.0;
        if (!(in >> n) || n < 0)
        {
            return false;
        }
        if (!file.ReadValues(static_cast<uint64_t>(n), coefficients) ||
            !(in >> unused >> unused >> setVoltage))
        {
            return false;
        }
        if (std::fabs(setVoltage - voltage) < kVoltageTolerance)
        {
            w = std::move(coefficients);
            return true;
        }
    }
    return false;
}

// The n + 1 coefficients of "spc.coeff" or "ocp.coeff"; a file ending early
// is refused.
bool ReadCoefficientList(const std::string& path, std::vector<double>& values)
{
    CCoefficientText file;
    int32_t n = 0;
    if (!file.Open(path) || !(file.In() >> n) || n < 0)
    {
        return false;
    }
    return file.ReadValues(static_cast<uint64_t>(n) + 1, values);
}

} // namespace

int32_t get_PSDbyIoTOF(const char* coefficientFolder, const char* rawFolder, const char* number,
                       std::vector<double>* /*ignored*/, std::vector<double>* intensities,
                       CalibratorSlot* calibrator, int32_t mode)
{
    if (coefficientFolder == nullptr || rawFolder == nullptr || number == nullptr || intensities == nullptr ||
        calibrator == nullptr)
    {
        return kCannotRead;
    }
    CIoTOF dataSet(Support::kDotLocation, Support::kDotLocation, rawFolder, number);
    if (mode != 1 && mode != 2)
    {
        return kCannotRead;
    }
    if (!Support::LoadDataSet(dataSet, false, true) || !Support::HasUsableTofValues(dataSet))
    {
        return kCannotRead;
    }
    TOFSpectrumParameters record;
    dataSet.GetTOFSpectrumParameters(record);
    TraceLevel(0, "get_PSDbyIoTOF ml1 = %.8g, ml2 = %.8g, ml3 = %.8g, dwell = %.8g, delay = %.8g", record.ml1,
               record.ml2, record.ml3, record.dw, static_cast<double>(record.delay));
    *intensities = std::move(dataSet.m_intensities);
    *calibrator = std::make_unique<KORU::QOR::CCalibrator>(KORU::QOR::CalibrationModes::kModePSD);

    const KORU::QOR::CTOFCalibrationConstants tof = Support::TofConstants(record);
    KORU::QOR::CPSDCalibrationConstants psd;
    const std::string folder(coefficientFolder);
    if (mode == 1)
    {
        std::vector<double> w;
        if (!ReadPsdCoefficients(folder + "/psd.coeff", record.refFull, record.urefl, w))
        {
            return kDataSetFile;
        }
        psd.SetType1(tof, w, record.refFull, record.urefl, record.parent, 0, dataSet.m_si);
    }
    else
    {
        std::vector<double> spc;
        std::vector<double> ocp;
        if (!ReadCoefficientList(folder + "/spc.coeff", spc) ||
            !ReadCoefficientList(folder + "/ocp.coeff", ocp))
        {
            return kDataSetFile;
        }
        psd.SetType2(tof, spc, ocp, record.refFull, record.urefl, record.parent, kReferenceParentMass, 0,
                     dataSet.m_si);
    }
    // Constants that do not validate would leave a calibrator that converts
    // nothing behind a success.
    if (psd.CheckConstants() != KORU::QOR::CalibrationStatus::kSuccess)
    {
        return kDataSetFile;
    }
    (*calibrator)->SetCalibConstants(psd);
    return kSuccess;
}

} // namespace KORU::QOR::UNSUPPORTED
