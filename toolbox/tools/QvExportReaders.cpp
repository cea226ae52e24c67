#include "toolbox/tools/QvExportReaders.h"

#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/Trace.h"
#include "toolbox/tools/DataInputStatus.h"
#include "toolbox/tools/TextNumbers.h"

#include <cmath>
#include <sstream>
#include <string>

namespace KORU::QOR::UNSUPPORTED
{

using namespace DataInputStatus;

namespace
{

// The export read whole, its fields taken up to their delimiters.
class CExportText
{
public:
    explicit CExportText(const char* path) : m_Path(path != nullptr ? path : "") {}

    bool Open()
    {
        Trace("Get data from QV Ascii Export file <%s>", m_Path.c_str());
        if (!TextNumbers::ReadWholeText(m_Path, m_Text))
        {
            Trace("Opening <%s> failed", m_Path.c_str());
            return false;
        }
        m_In.str(m_Text);
        return true;
    }
    // The text up to the next delimiter (or the end of the file); false when
    // the file ends before anything is read.
    bool Field(char delimiter, std::string& field)
    {
        if (!std::getline(m_In, field, delimiter))
        {
            return false;
        }
        if (delimiter == '\n' && !field.empty() && field.back() == '\r')
        {
            field.pop_back();
        }
        return true;
    }
    // Moves past blanks and blank lines; false at the end of the file, so
    // that an export ending in blank lines ends after its last record.
    bool SkipBlank()
    {
        m_In >> std::ws;
        return m_In.good() && m_In.peek() != std::char_traits<char>::eof();
    }
    bool Skip(int fields)
    {
        std::string ignored;
        for (int i = 0; i < fields; ++i)
        {
            if (!Field(',', ignored))
            {
                return false;
            }
        }
        return true;
    }
    // Whether count data fields can still follow in the file.
    bool CanHold(int32_t count)
    {
        const std::streamoff position = m_In.tellg();
        const uint64_t left = position < 0 ? 0 : m_Text.size() - static_cast<uint64_t>(position);
        return static_cast<uint64_t>(count) <= TextNumbers::MaxNumbersInText(left);
    }
    int32_t Failed()
    {
        Trace("reading from <%s> failed", m_Path.c_str());
        return kCannotRead;
    }

private:
    std::string m_Path;
    std::string m_Text;
    std::istringstream m_In;
};

double ConvertedOrZero(const char* text)
{
    double value = 0.0;
    TextNumbers::ScanDouble(text, value);
    return value;
}

} // namespace

int32_t ReadQvAsciiExport(const char* path, std::vector<double>& masses, std::vector<double>& intensities,
                          std::unique_ptr<KORU::QOR::CCalibrator>& calibrator)
{
    CExportText file(path);
    if (!file.Open())
    {
        return kCannotRead;
    }
    std::string low;
    std::string high;
    std::string count;
    std::string unused;
    // Field 1 is the record's number: a header line is no record.
    std::string number;
    double ignored = 0.0;
    if (!file.SkipBlank() || !file.Field(',', number) || !TextNumbers::ScanDouble(number.c_str(), ignored) ||
        !file.Skip(5) || !file.Field('-', low) || !file.Field(',', high) || !file.Field('/', count) ||
        !file.Field(',', unused))
    {
        return file.Failed();
    }
    double lowMass = 0.0;
    double highMass = 0.0;
    int32_t points = 0;
    // The step divides by the count minus 1.
    if (!TextNumbers::ScanDouble(low.c_str(), lowMass) || !TextNumbers::ScanDouble(high.c_str(), highMass) ||
        !TextNumbers::ScanInt(count.c_str(), points) || points < 2 || !file.CanHold(points))
    {
        return file.Failed();
    }
    const double step = (highMass - lowMass) / (points - 1);
    // Masses at both ends of the double range have no step between them.
    if (!std::isfinite(step))
    {
        return file.Failed();
    }
    const auto n = static_cast<size_t>(points);
    masses.resize(n, 0.0);
    intensities.resize(n, 0.0);
    std::string field;
    for (size_t i = 0; i < n; ++i)
    {
        if (!file.Field(',', field))
        {
            return file.Failed();
        }
        intensities[i] = ConvertedOrZero(field.c_str());
        masses[i] = lowMass + static_cast<double>(i) * step;
    }
    calibrator = std::make_unique<KORU::QOR::CCalibrator>(KORU::QOR::CalibrationModes::kModeLinear);
    calibrator->SetCalibConstants(KORU::QOR::CLinearCalibrationConstants(lowMass, step));
    return kSuccess;
}

int32_t ReadQvAsciiExportRecords(const char* path, std::vector<double>& leading,
                                 std::vector<std::vector<double>>& recordMasses,
                                 std::vector<std::vector<double>>& recordIntensities)
{
    CExportText file(path);
    if (!file.Open())
    {
        return kCannotRead;
    }
    leading.clear();
    recordMasses.clear();
    recordIntensities.clear();
    std::string field;
    while (file.SkipBlank() && file.Field(',', field))
    {
        // A record begins with its number: a line that does not (a header)
        // is not a record.
        double number = 0.0;
        if (!TextNumbers::ScanDouble(field.c_str(), number))
        {
            return file.Failed();
        }
        leading.push_back(number);
        std::string range;
        int32_t points = 0;
        if (!file.Skip(5) || !file.Field('-', range) || !file.Field(',', range) || !file.Field(',', field) ||
            !TextNumbers::ScanInt(field.c_str(), points) || points <= 0 || !file.CanHold(points))
        {
            return file.Failed();
        }
        std::vector<double> masses;
        std::vector<double> intensities;
        masses.reserve(static_cast<size_t>(points));
        intensities.reserve(static_cast<size_t>(points));
        for (int32_t i = 0; i < points; ++i)
        {
            // The last data field of a record ends with the line end.
            if (!file.Field(i + 1 < points ? ',' : '\n', field))
            {
                return file.Failed();
            }
            // As "%lf %lf"; what does not convert is 0.0.
            double mass = 0.0;
            double intensity = 0.0;
            const char* rest = field.c_str();
            if (TextNumbers::ScanDouble(rest, mass, &rest))
            {
                TextNumbers::ScanDouble(rest, intensity);
            }
            masses.push_back(mass);
            intensities.push_back(intensity);
        }
        recordMasses.push_back(std::move(masses));
        recordIntensities.push_back(std::move(intensities));
    }
    // An export without a record holds no spectrum.
    if (recordMasses.empty())
    {
        return file.Failed();
    }
    Trace("reading done!");
    return kSuccess;
}

} // namespace KORU::QOR::UNSUPPORTED
