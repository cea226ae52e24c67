#include "toolbox/tools/NmrJcampReader.h"

#include "foundation/ParameterLines.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/Trace.h"
#include "toolbox/tools/DataInputStatus.h"
#include "toolbox/tools/FolderDataSetHelpers.h"
#include "toolbox/tools/TextNumbers.h"

#include <cmath>
#include <iostream>
#include <string>
#include <string_view>

namespace KORU::QOR::UNSUPPORTED
{

using namespace DataInputStatus;
using KORU::DRL::GENERIC::ParameterValue;

namespace
{

constexpr double kMega = 1000000.0;

struct CJcampHeader
{
    double frequency = 0.0;
    double xFactor = 0.0;
    double firstX = 0.0;
    double deltaX = 0.0;
    int32_t points = 0;
    bool refused = false;
};

// Reads the header lines up to the "##XYDATA=" line; position moves behind
// it.
CJcampHeader ReadHeader(std::string_view text, size_t& position)
{
    CJcampHeader header;
    std::string_view view;
    while (KORU::DRL::GENERIC::NextTextLine(text, position, view))
    {
        const std::string line(view);
        double megahertz = 0.0;
        if (ReadJcampDouble(line, "##.OBSERVE FREQUENCY=", megahertz))
        {
            header.frequency = megahertz * kMega;
        }
        ReadJcampDouble(line, "##XFACTOR=", header.xFactor);
        ReadJcampDouble(line, "##FIRSTX=", header.firstX);
        ReadJcampDouble(line, "##DELTAX=", header.deltaX);
        // The integer reader of ReadJcampInt, with its refusal kept.
        if (KORU::DRL::GENERIC::ReadParameterInteger(line, "##NPOINTS=", header.points) ==
            ParameterValue::OutOfRange)
        {
            header.refused = true;
        }
        if (line.find("##XYDATA=") != std::string::npos)
        {
            break;
        }
    }
    return header;
}

// The ASDF compression form that a character of a data line belongs to:
// SQZ digits carry a value's first digit and sign, DIF digits a difference
// to the previous value, DUP digits a repeat count. Null for a character
// that plain numbers may hold next to a number.
const char* CompressedForm(char c)
{
    if (c == '@' || (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i'))
    {
        return "SQZ";
    }
    if (c == '%' || (c >= 'J' && c <= 'R') || (c >= 'j' && c <= 'r'))
    {
        return "DIF";
    }
    if ((c >= 'S' && c <= 'Z') || c == 's')
    {
        return "DUP";
    }
    return nullptr;
}

// The compressed form of the text behind a number of a data line (blanks
// skipped), or null when it goes on in plain numbers or ends.
const char* CompressedFormAt(const char* rest)
{
    while (*rest == ' ' || *rest == '\t')
    {
        ++rest;
    }
    return *rest == '\0' ? nullptr : CompressedForm(*rest);
}

} // namespace

int32_t ReadNmrJcamp(const char* path, std::vector<double>& shifts, std::vector<double>& intensities,
                     std::unique_ptr<KORU::QOR::CCalibrator>& calibrator)
{
    const std::string name = path != nullptr ? path : "";
    TraceLevel(0, "Get data from NMR JCAMP <%s>", name.c_str());
    std::string text;
    if (!TextNumbers::ReadWholeText(name, text))
    {
        TraceLevel(9, "Opening <%s> failed", name.c_str());
        return kCannotRead;
    }
    size_t position = 0;
    const CJcampHeader header = ReadHeader(text, position);
    TraceLevel(0, "Frequency = %18.12f", header.frequency);
    TraceLevel(0, "XFactor   = %f", header.xFactor);
    TraceLevel(0, "DeltaX    = %f", header.deltaX);
    TraceLevel(0, "FirstX    = %f", header.firstX);
    TraceLevel(0, "NPoints   = %d", header.points);
    // Every shift divides by the frequency; a count the data lines cannot
    // hold is not sized for.
    if (header.refused || header.points <= 0 ||
        !(header.frequency != 0.0 && std::isfinite(header.frequency)) ||
        static_cast<uint64_t>(header.points) > TextNumbers::MaxNumbersInText(text.size() - position))
    {
        TraceLevel(9, "reading from <%s> failed, i = %d", name.c_str(), header.points);
        return kCannotRead;
    }
    const auto n = static_cast<size_t>(header.points);
    shifts.assign(n, 0.0);
    intensities.assign(n, 0.0);

    size_t stored = 0;
    std::string_view view;
    while (stored < n)
    {
        if (!KORU::DRL::GENERIC::NextTextLine(text, position, view))
        {
            TraceLevel(9, "reading from <%s> failed, i = %d", name.c_str(), static_cast<int32_t>(n - stored));
            return kCannotRead;
        }
        const std::string line(view);
        if (TextNumbers::IsBlank(line))
        {
            continue;
        }
        const char* rest = line.c_str();
        double value = 0.0;
        if (!TextNumbers::ScanDouble(rest, value, &rest))
        {
            break;
        }
        const char* form = CompressedFormAt(rest);
        while (form == nullptr && stored < n && TextNumbers::ScanDouble(rest, value, &rest))
        {
            intensities[n - 1 - stored] = value;
            ++stored;
            form = CompressedFormAt(rest);
        }
        if (form != nullptr)
        {
            // Read as plain numbers, a compressed line would give wrong or
            // no ordinates: the spectrum is refused whole.
            std::cerr << "The data of <" << name << "> is in the ASDF " << form
                      << " compressed form, which is not read\n";
            TraceLevel(9, "reading from <%s> failed: %s compressed data", name.c_str(), form);
            shifts.clear();
            intensities.clear();
            return kFormat;
        }
    }
    // A data section without a single ordinate (a closing line right after
    // "##XYDATA=") holds no spectrum.
    if (stored == 0)
    {
        TraceLevel(9, "reading from <%s> failed, i = %d", name.c_str(), static_cast<int32_t>(n));
        shifts.clear();
        intensities.clear();
        return kCannotRead;
    }

    const double last = static_cast<double>(n) - 1.0;
    bool finite = true;
    for (size_t i = 0; i < n; ++i)
    {
        shifts[i] =
            ((last - static_cast<double>(i)) * header.deltaX + header.firstX) * kMega / header.frequency;
        finite = finite && std::isfinite(shifts[i]);
    }
    const double first = (last * header.deltaX + header.firstX) * kMega / header.frequency;
    const double step = header.deltaX * -kMega / header.frequency;
    // FIRSTX, DELTAX or a small frequency can carry the shifts beyond the
    // double range: such an axis describes no spectrum.
    if (!finite || !std::isfinite(first) || !std::isfinite(step))
    {
        TraceLevel(9, "reading from <%s> failed: shifts beyond the double range", name.c_str());
        shifts.clear();
        intensities.clear();
        return kCannotRead;
    }
    calibrator = std::make_unique<KORU::QOR::CCalibrator>(KORU::QOR::CalibrationModes::kModeLinear);
    calibrator->SetCalibConstants(KORU::QOR::CLinearCalibrationConstants(first, step));
    return kSuccess;
}

} // namespace KORU::QOR::UNSUPPORTED
