#include "toolbox/tools/OctaveScripts.h"

#include "toolbox/core/DumpFile.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/tools/DumpText.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace KORU::QOR::UNSUPPORTED
{

using DUMPTEXT::CommonSize;
using DUMPTEXT::WriteLine;

namespace
{

// The mass grid: 10 points per mass unit, a peak spread over 5 points on
// each side of its own.
constexpr double kGridPerUnit = 10.0;
constexpr double kGridStep = 0.1;
constexpr uint64_t kSpread = 5;
// 2^1023, the starting extremes.
constexpr double kStartExtreme = 8.98846567431158e307;
// The largest grid laid: 2^26 points (a mass span of 6.7 million units),
// far beyond any spectrum; a wider span would only exhaust memory and disk.
constexpr uint64_t kMaxGridPoints = uint64_t{1} << 26;

// The files of one script call, written together: all four are made
// before anything is written, and published only when all four were
// written.
class CFileSet
{
public:
    explicit CFileSet(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
        {
            m_Files.push_back(std::make_unique<CDumpFile>(name));
        }
    }

    bool IsOpen() const
    {
        return std::all_of(m_Files.begin(), m_Files.end(), [](const auto& file) { return file->IsOpen(); });
    }

    std::ostream& operator[](size_t k) { return m_Files[k]->Stream(); }

    // The status when every file is published, else 303; what is not
    // published is removed.
    int32_t Commit(int32_t status)
    {
        for (const auto& file : m_Files)
        {
            if (!file->Finish())
            {
                return kDumpFileFailed;
            }
        }
        for (const auto& file : m_Files)
        {
            if (!file->Publish())
            {
                return kDumpFileFailed;
            }
        }
        return status;
    }

private:
    std::vector<std::unique_ptr<CDumpFile>> m_Files;
};

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// The text as an Octave string literal in single quotes.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
    {
        quoted += c;
        if (c == '\'')
        {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

// The file names of the matrix writers: x, y and z data, then the script.
std::vector<std::string> GridNames(const std::string& base, const std::string& n)
{
    const std::string stem = base + "_" + n;
    return {stem + ".x.dat", stem + ".y.dat", stem + ".z.dat", stem + ".m"};
}

enum GridFile : size_t
{
    kXFile = 0,
    kYFile = 1,
    kZFile = 2,
    kScriptFile = 3
};

// The axes and the matrix rows: 1, or 5 when z has not one row per value
// of b or a row not one value per value of a; the rows written before
// stay.
int32_t WriteGrid(CFileSet& files, const std::vector<double>& a, const std::vector<double>& b,
                  const std::vector<std::vector<double>>& z)
{
    if (z.size() != b.size())
    {
        return kDumpSizesDiffer;
    }
    WriteLine(files[kYFile], a);
    files[kYFile] << '\n';
    WriteLine(files[kXFile], b);
    files[kXFile] << '\n';
    for (const std::vector<double>& row : z)
    {
        if (row.size() != a.size())
        {
            return kDumpSizesDiffer;
        }
        WriteLine(files[kZFile], row);
        files[kZFile] << '\n';
    }
    return kDumpWritten;
}

// The three reads and the grid of the matrix scripts.
void WriteGridReads(std::ostream& script, const std::vector<std::string>& names, const std::string& n)
{
    script << "xtmp = dlmread(" << Quoted(names[kXFile]) << ",' ');\n";
    script << "ytmp = dlmread(" << Quoted(names[kYFile]) << ",' ');\n";
    script << "z" << n << " = dlmread(" << Quoted(names[kZFile]) << ",' ');\n";
    script << "[x" << n << ", y" << n << "] = meshgrid(xtmp,ytmp);\n";
}

// The points of one list: px<set>_n(k) = x; and the same for y and z, per
// complete triple, k from 1.
void WritePoints(std::ostream& script, const std::vector<double>& points, const char* set, const std::string& n)
{
    uint32_t k = 1;
    for (size_t p = 0; 3 * p + 2 < points.size(); ++p, ++k)
    {
        script << "px" << set << "_" << n << "(" << k << ") = " << points[3 * p] << ";\n";
        script << "py" << set << "_" << n << "(" << k << ") = " << points[3 * p + 1] << ";\n";
        script << "pz" << set << "_" << n << "(" << k << ") = " << points[3 * p + 2] << ";\n";
    }
}

} // namespace

namespace
{

// The three data files of a matrix writer and its script, which begins
// with the reads and the grid and goes on with what script writes.
template <class Script>
int32_t DumpGridScript(const char* baseName, const std::string& tag, const std::vector<double>& a,
                       const std::vector<double>& b, const std::vector<std::vector<double>>& z, Script script)
{
    if (baseName == nullptr || HasLineBreak(baseName))
    {
        return kDumpFileFailed;
    }
    const std::vector<std::string> names = GridNames(baseName, tag);
    CFileSet files(names);
    if (!files.IsOpen())
    {
        return kDumpFileFailed;
    }
    const int32_t status = WriteGrid(files, a, b, z);
    if (status == kDumpWritten)
    {
        WriteGridReads(files[kScriptFile], names, tag);
        script(files[kScriptFile]);
    }
    return files.Commit(status);
}

} // namespace

int32_t DumpContourOctave(const char* baseName, int32_t n, const std::vector<double>& a,
                          const std::vector<double>& b, const std::vector<std::vector<double>>& z)
{
    const std::string tag = std::to_string(n);
    return DumpGridScript(baseName, tag, a, b, z, [&](std::ostream& script)
                          { script << "contourf(x" << tag << ",y" << tag << ",z" << tag << "')\n"; });
}

int32_t DumpSurfaceOctave(const char* baseName, uint32_t n, const std::vector<double>& a,
                          const std::vector<double>& b, const std::vector<std::vector<double>>& z,
                          const std::vector<double>& p1, const std::vector<double>& p2)
{
    const std::string tag = std::to_string(n);
    return DumpGridScript(
        baseName, tag, a, b, z,
        [&](std::ostream& script)
        {
            script.precision(15);
            script << "hold on;\n";
            script << "surfc(x" << tag << ",y" << tag << ",z" << tag << "','EdgeColor','none')\n";
            WritePoints(script, p1, "1", tag);
            WritePoints(script, p2, "2", tag);
            script << "plot3(px2_" << tag << ",py2_" << tag << ",pz2_" << tag << ",'c+','MarkerSize',20)\n";
            script << "plot3(px2_" << tag << ",py2_" << tag << ",pz2_" << tag << ",'c')\n";
            script << "plot3(px1_" << tag << ",py1_" << tag << ",pz1_" << tag << ",'r.','MarkerSize',20)\n";
            script << "hold off;\n";
        });
}

int32_t DumpMassTimeOctave(const char* baseName, const std::vector<double>& times,
                           const std::vector<std::vector<double>>& masses,
                           const std::vector<std::vector<double>>& intensities)
{
    if (baseName == nullptr || HasLineBreak(baseName))
    {
        return kDumpFileFailed;
    }
    const size_t spectra = CommonSize(times, masses, intensities);
    const auto peaks = [&](size_t s) { return CommonSize(masses[s], intensities[s]); };

    // The extremes over the finite masses; none gives an empty grid.
    double mmin = kStartExtreme;
    double mmax = -kStartExtreme;
    bool any = false;
    for (size_t s = 0; s < spectra; ++s)
    {
        for (size_t j = 0; j < peaks(s); ++j)
        {
            const double m = masses[s][j];
            if (std::isfinite(m))
            {
                mmin = std::min(mmin, m);
                mmax = std::max(mmax, m);
                any = true;
            }
        }
    }
    const double span = (mmax - mmin) * kGridPerUnit + 0.5;
    if (any && !(span < static_cast<double>(kMaxGridPoints)))
    {
        return kDumpSizesDiffer;
    }
    const uint64_t grid = any ? TruncateToUInt64(span) : 0;

    const std::string base = baseName;
    const std::vector<std::string> names = {base + ".t.dat", base + ".m.dat", base + ".i.dat", base + ".m"};
    CFileSet files(names);
    if (!files.IsOpen())
    {
        return kDumpFileFailed;
    }
    std::ostream& timeFile = files[0];
    std::ostream& massFile = files[1];
    std::ostream& intensityFile = files[2];
    std::ostream& script = files[3];

    std::vector<double> values(static_cast<size_t>(grid));
    for (uint64_t k = 0; k < grid; ++k)
    {
        values[static_cast<size_t>(k)] = mmin + static_cast<double>(k) * kGridStep;
    }
    WriteLine(massFile, values);
    massFile << '\n';

    for (size_t s = 0; s < spectra; ++s)
    {
        std::fill(values.begin(), values.end(), 0.0);
        for (size_t j = 0; j < peaks(s); ++j)
        {
            const double m = masses[s][j];
            if (!std::isfinite(m))
            {
                continue;
            }
            const uint64_t c = TruncateToUInt64((m - mmin) * kGridPerUnit + 0.5);
            const uint64_t first = c >= kSpread ? c - kSpread : 0;
            const uint64_t end = std::min(c + kSpread + 1, grid);
            for (uint64_t g = first; g < end; ++g)
            {
                const double d = static_cast<double>(g) - static_cast<double>(c);
                values[static_cast<size_t>(g)] += std::exp(-0.5 * d * d) * intensities[s][j];
            }
        }
        WriteLine(intensityFile, values);
        timeFile << times[s];
        if (s + 1 < spectra)
        {
            intensityFile << '\n';
            timeFile << ' ';
        }
    }
    timeFile << '\n';

    script << "i = dlmread(" << Quoted(base + ".i.dat") << ",' ');\n";
    script << "m = dlmread(" << Quoted(base + ".m.dat") << ",' ');\n";
    script << "t = dlmread(" << Quoted(base + ".t.dat") << ",' ');\n";
    script << "[mass, time] = meshgrid(m,t);\n";
    script << "surf(mass,time,sqrt(i))\n";
    return files.Commit(kDumpWritten);
}

} // namespace KORU::QOR::UNSUPPORTED
