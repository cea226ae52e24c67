/*
 * Writes text files that draw as figures: vertical sticks, narrow spikes, rectangles, a comb of
 * peak markers and the boundaries and heights of found peaks. A shape is a short run of points,
 * and in the stick, comb and peak files an empty line ends the run so that a plotting program
 * lifts its pen. The dumps hand their drawing code to DumpPrecise, except the comb, which drives a
 * CDumpFile itself because it may have to keep the old content in front of its own. In that path
 * the order is open, copy, write and commit, and leaving before the commit gives up the new
 * content.
 */
#include "toolbox/tools/DumpPlots.h"

#include "toolbox/core/DumpFile.h"
#include "toolbox/tools/DumpText.h"

#include <algorithm>
#include <string>

namespace KORU::QOR::UNSUPPORTED
{

using DUMPTEXT::CommonSize;
using DUMPTEXT::DumpPrecise;

namespace
{

// Half the width of a spike and the step of a rectangle's edges, in the
// unit of x.
constexpr double kHalfWidth = 0.0001;
// The comb: marker foot 1.1 y + 0.05 ymax, common top 1.3 ymax.
constexpr double kCombPeak = 1.1;
constexpr double kCombLift = 0.05;
constexpr double kCombTop = 1.3;
// Start value for the searches for the smallest and largest coordinate, large enough that ordinary
// data replaces it at the first comparison.
constexpr double kFarExtreme = 1e200;

// The rectangle from s to e at height h: four corner lines.
template <class T> void WriteBox(std::ostream& out, T s, T e, double h)
{
    // The outer feet lie a small step outside the corners, so the sides are nearly vertical while
    // x still increases. For s 2, e 3 and h 5 the lines are "1.9999 0", "2 5", "3 5" and "3.0001
    // 0". With integer corners the feet are still computed as reals.
    out << static_cast<double>(s) - kHalfWidth << ' ' << 0.0 << '\n';
    out << s << ' ' << h << '\n';
    out << e << ' ' << h << '\n';
    out << static_cast<double>(e) + kHalfWidth << ' ' << 0.0 << '\n';
}

// The rectangles from a[i] to b[i].
template <class T>
int32_t DumpBoxPairs(const char* fileName, const std::vector<T>& a, const std::vector<T>& b, double h)
{
    // One body serves real and integer corners. Unpaired values at the end of the longer vector
    // are left out, and no empty line separates the rectangles, so their feet at height 0 join up
    // when drawn as one line.
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           const size_t n = CommonSize(a, b);
                           for (size_t i = 0; i < n; ++i)
                           {
                               WriteBox(out, a[i], b[i], h);
                           }
                       });
}

// The data index of a boundary held as a real, truncated toward zero, when
// it lies inside a vector of n values; none for NaN or a value outside.
bool BoundaryIndex(double value, size_t n, size_t& index)
{
    // The test is written as a negated conjunction so that NaN, which fails both comparisons, is
    // refused. It must come before the cast, because converting a real that does not fit the
    // integer type is undefined. With n 5, 4.9 gives 4, -0.5 gives 0, and 5.0 is refused.
    if (!(value > -1.0 && value < static_cast<double>(n)))
    {
        return false;
    }
    index = static_cast<size_t>(value);
    return true;
}

} // namespace

int32_t DumpSticksRange(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                        int32_t lo, uint32_t hi)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           const uint64_t n = CommonSize(x, y);
                           // A negative lo turns into a large unsigned index and so normally
                           // selects nothing. The 64-bit counter keeps the inclusive test from
                           // looping forever when hi is the largest 32-bit value.
                           for (uint64_t i = static_cast<uint32_t>(lo); i <= hi && i < n; ++i)
                           {
                               const auto k = static_cast<size_t>(i);
                               // A stick is its foot on the axis, its tip and an empty line: x 3
                               // and y 7 give "3 0.0", "3 7" and the break that keeps neighbouring
                               // sticks unconnected.
                               out << x[k] << " 0.0\n" << x[k] << ' ' << y[k] << "\n\n";
                           }
                       });
}

int32_t DumpSticks3(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<double>& z)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           const size_t n = CommonSize(x, y, z);
                           for (size_t i = 0; i < n; ++i)
                           {
                               // The foot carries a zero for y and for z, so both can be plotted
                               // as sticks against x from the same file.
                               out << x[i] << " 0.0 0.0\n" << x[i] << ' ' << y[i] << ' ' << z[i] << "\n\n";
                           }
                       });
}

int32_t DumpSticks4(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<double>& z, const std::vector<double>& w)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           const size_t n = CommonSize(x, y, z, w);
                           for (size_t i = 0; i < n; ++i)
                           {
                               out << x[i] << " 0.0 0.0\n"
                                   << x[i] << ' ' << y[i] << ' ' << z[i] << ' ' << w[i] << "\n\n";
                           }
                       });
}

int32_t DumpSticksSum(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<double>& z)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           const size_t n = CommonSize(x, y, z);
                           for (size_t i = 0; i < n; ++i)
                           {
                               // The sum is formed as the tip is written, after the common size
                               // has been limited by both y and z.
                               out << x[i] << " 0.0\n" << x[i] << ' ' << y[i] + z[i] << "\n\n";
                           }
                       });
}

int32_t DumpSpikes(const char* fileName, const std::vector<std::vector<double>>& vectors, int32_t lo, uint32_t hi)
{
    // The first vector supplies the positions and is read by index below, so an empty list has to
    // be turned away before that.
    if (vectors.empty())
    {
        return kDumpNothingToWrite;
    }
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           // The smallest size bounds the rows, so one empty vector leaves the
                           // file without spikes.
                           size_t valid = vectors[0].size();
                           for (const std::vector<double>& v : vectors)
                           {
                               valid = std::min(valid, v.size());
                           }
                           // Writes a foot line beside a spike: the shifted position, then one
                           // zero for each vector after the first. This keeps the column count
                           // equal to that of the peak line between the two feet.
                           const auto side = [&](double position)
                           {
                               out << position << ' ';
                               for (size_t k = 1; k < vectors.size(); ++k)
                               {
                                   out << "0.0 ";
                               }
                               out << '\n';
                           };
                           for (uint64_t i = static_cast<uint32_t>(lo); i <= hi && i < valid; ++i)
                           {
                               const auto j = static_cast<size_t>(i);
                               // Three lines make a spike: at position 2 with height 9 they are
                               // "1.9999 0.0", "2 9" and "2.0001 0.0", each with a closing blank.
                               // The order keeps x increasing within the spike.
                               side(vectors[0][j] - kHalfWidth);
                               for (const std::vector<double>& v : vectors)
                               {
                                   out << v[j] << ' ';
                               }
                               out << '\n';
                               side(vectors[0][j] + kHalfWidth);
                           }
                       });
}

int32_t DumpIntervalBoxes(const char* fileName, const std::vector<double>& x, double h)
{
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           // Consecutive elements are taken as start and end. Testing p + 1
                           // instead of subtracting from the size is right for an empty vector
                           // too, and an odd last element is ignored: five values give two
                           // rectangles.
                           for (size_t p = 0; p + 1 < x.size(); p += 2)
                           {
                               WriteBox(out, x[p], x[p + 1], h);
                           }
                       });
}

int32_t DumpBoxes(const char* fileName, const std::vector<double>& a, const std::vector<double>& b, double h)
{
    return DumpBoxPairs(fileName, a, b, h);
}

int32_t DumpBoxesInt(const char* fileName, const std::vector<int32_t>& a, const std::vector<int32_t>& b, double h)
{
    return DumpBoxPairs(fileName, a, b, h);
}

int32_t dump_combForGnuPlot(const char* fileName, const std::vector<double>& x, const std::vector<double>& y,
                            bool append)
{
    // Constructing a std::string from a null pointer is undefined, so this test must come before
    // the file object is made.
    if (fileName == nullptr)
    {
        return kDumpFileFailed;
    }
    CDumpFile file{std::string(fileName)};
    if (!file.IsOpen())
    {
        return kDumpFileFailed;
    }
    if (x.size() != y.size())
    {
        // An append to an existing file adds nothing, so that file stays as
        // it is; otherwise the new file is left empty.
        if (append && file.TargetExisted())
        {
            return kDumpSizesDiffer;
        }
        // Committing without having written anything puts an empty file in place. The differing
        // sizes are reported only if that succeeds; a failed commit takes precedence.
        return file.Commit() ? kDumpSizesDiffer : kDumpFileFailed;
    }
    // The old content has to be copied before the first new write, so that the comb follows it. If
    // the copy fails the function leaves without a commit, as a commit would replace the old data
    // with an incomplete file.
    if (append && !file.CopyTargetContent())
    {
        return kDumpFileFailed;
    }
    std::ostream& out = file.Stream();
    // This dump does not pass through DumpPrecise, so it sets the 16 digits itself.
    out.precision(16);
    // An earlier comb ends with one empty line, so this break makes it two when appending, which
    // gnuplot reads as the start of a new data set.
    out << '\n';
    double xmin = kFarExtreme;
    double xmax = -kFarExtreme;
    double ymax = -kFarExtreme;
    // The whole data is scanned before a marker is written, since the foot and top of even the
    // first marker depend on ymax. NaN values fail the comparisons and do not change the extremes.
    for (size_t i = 0; i < x.size(); ++i)
    {
        xmin = x[i] < xmin ? x[i] : xmin;
        xmax = x[i] > xmax ? x[i] : xmax;
        ymax = y[i] > ymax ? y[i] : ymax;
    }
    const double top = kCombTop * ymax;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // For y values 10 and 20 ymax is 20 and the top 26. The markers then run from 12 (11 + 1)
        // and from 23 (22 + 1) up to 26, so they start above their peaks and end at one height.
        out << x[i] << ' ' << kCombPeak * y[i] + kCombLift * ymax << '\n' << x[i] << ' ' << top << "\n\n";
    }
    // The horizontal back of the comb, joining the marker tops from the smallest to the largest x,
    // whatever the order of the data.
    out << xmin << ' ' << top << '\n' << xmax << ' ' << top << "\n\n";
    return file.Commit() ? kDumpWritten : kDumpFileFailed;
}

int32_t DumpPeakSticks(const char* fileName, const CPeakFinderResult& result, const std::vector<double>& x,
                       const std::vector<double>& y)
{
    const std::vector<tagPeakFinderResult> peaks = result.GetPeakList();
    return DumpPrecise(fileName,
                       [&](std::ostream& out)
                       {
                           const size_t n = CommonSize(x, y);
                           for (const tagPeakFinderResult& peak : peaks)
                           {
                               // The boundary points are drawn only when both ends are known. The
                               // indexes are reals and refer to x and y, so these vectors must be
                               // the data on which the peaks were found.
                               if (peak.m_bHasLeftIndex && peak.m_bHasRightIndex)
                               {
                                   for (const double boundary : {peak.m_dLeftIndex, peak.m_dRightIndex})
                                   {
                                       size_t i = 0;
                                       // A boundary outside the data is left out on its own; the
                                       // other one and the closing empty line are still written.
                                       if (BoundaryIndex(boundary, n, i))
                                       {
                                           out << x[i] << ' ' << y[i] << '\n';
                                       }
                                   }
                                   out << '\n';
                               }
                               if (peak.m_bHasMass && peak.m_bHasAbsIntensity)
                               {
                                   // The intensity offset is the record's
                                   // auxiliary intensity, the baseline under
                                   // the peak.
                                   if (peak.m_bHasAuxIntensity)
                                   {
                                       // The stick stands on the baseline: an auxiliary intensity
                                       // of 2 and an absolute intensity of 10 draw it from 2 to
                                       // 12. Without the auxiliary value it runs from 0 to 10.
                                       out << peak.m_dMass << ' ' << peak.m_dAuxIntensity << '\n'
                                           << peak.m_dMass << ' ' << peak.m_dAbsIntensity + peak.m_dAuxIntensity
                                           << '\n';
                                   }
                                   else
                                   {
                                       out << peak.m_dMass << " 0.0\n" << peak.m_dMass << ' ' << peak.m_dAbsIntensity
                                           << '\n';
                                   }
                               }
                               // Written for every peak, even one with neither boundaries nor
                               // mass, so the sticks of successive peaks are never joined.
                               out << '\n';
                           }
                       });
}

} // namespace KORU::QOR::UNSUPPORTED
