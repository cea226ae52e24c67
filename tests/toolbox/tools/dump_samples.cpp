// Writes one sample of each viewer-facing dump into a folder, for
// scripts/check-dump-viewers.sh, which hands them to the programs they are
// meant for (octave-cli, gnuplot, tidy, pdflatex). Not a test of its own:
// the byte-exact texts are checked by the test programs beside it.
//
//   dump_samples <folder>
#include "toolbox/tools/DumpColumns.h"
#include "toolbox/tools/DumpPlots.h"
#include "toolbox/tools/LatexTable.h"
#include "toolbox/tools/OctaveScripts.h"
#include "toolbox/tools/WispReport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::QOR::UNSUPPORTED;

namespace
{

// Builds a synthetic two-peak spectrum and passes it, along with small hand-made lists, grids and
// records, to the dump functions, which write their samples under the folder given on the command
// line. The plot files come first, then the Octave scripts, the HTML page and the LaTeX table. A
// failing dump is named on the error stream and does not stop the later ones. The program returns
// 0 if everything succeeded, 1 if something failed and 2 for a wrong argument count. It does not
// create the folder itself.
std::vector<double> Axis(size_t n, double first, double step)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
    {
        v[i] = first + step * static_cast<double>(i);
    }
    return v;
}

// Sums two Gaussians with a standard deviation of 0.2, one of height 100 at 101 and one of height
// 40 at 102, on a baseline of 1. The centres lie five deviations apart, so at x = 101 the value is
// close to 101.
std::vector<double> Peaks(const std::vector<double>& x)
{
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = 100.0 * std::exp(-0.5 * std::pow((x[i] - 101.0) / 0.2, 2)) +
               40.0 * std::exp(-0.5 * std::pow((x[i] - 102.0) / 0.2, 2)) + 1.0;
    }
    return y;
}

// Accepts only status 1 as success. It reports and returns instead of exiting, so one run can name
// several failing dumps.
bool Check(const char* what, int32_t status)
{
    if (status != 1)
    {
        std::fprintf(stderr, "dump_samples: %s gave status %d\n", what, status);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: dump_samples <folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    // The 300 points run from 100.00 to 102.99, which puts the peak centres at indices 100 and
    // 200.
    const std::vector<double> x = Axis(300, 100.0, 0.01);
    const std::vector<double> y = Peaks(x);
    // The &= used below still evaluates its right side when ok is false, so later dumps run, and a
    // failure once recorded stays.
    bool ok = true;

    // Plot files.
    ok &= Check("DumpVector", DumpVectorWindow((dir + "spectrum.dat").c_str(), 100.0, 103.0, x, y));
    ok &= Check("DumpSticksRange", DumpSticksRange((dir + "sticks.dat").c_str(), x, y, 90, 120));
    ok &= Check("DumpIntervalBoxes", DumpIntervalBoxes((dir + "boxes.dat").c_str(), {100.5, 101.5, 101.8, 102.2}, 50));
    ok &= Check("dump_combForGnuPlot", dump_combForGnuPlot((dir + "comb.dat").c_str(), {101.0, 102.0}, {100, 40}, false));
    // Writes to the same comb.dat as the call before it, so the two must stay in this order.
    ok &= Check("dump_combForGnuPlot append",
                dump_combForGnuPlot((dir + "comb.dat").c_str(), {100.5}, {20}, true));
    ok &= Check("DumpSpikes", DumpSpikes((dir + "spikes.dat").c_str(), {x, y, y}, 95, 105));
    std::vector<tagPeakFinderResult> peaks(2);
    // Indices 90 and 110 stand for 100.9 and 101.1, on either side of the first peak. The second
    // peak gets no bounds, so the sample covers both kinds of record.
    peaks[0].SetLeftIndex(90);
    peaks[0].SetRightIndex(110);
    peaks[0].SetMass(101.0);
    peaks[0].SetAbsIntensity(100);
    peaks[1].SetMass(102.0);
    peaks[1].SetAbsIntensity(40);
    peaks[1].SetAuxIntensity(1);
    CPeakFinderResult list;
    list.SetPeakList(peaks);
    ok &= Check("DumpPeakSticks", DumpPeakSticks((dir + "peaksticks.dat").c_str(), list, x, y));

    // Octave scripts.
    const std::vector<double> a = Axis(4, 0.0, 1.0);
    const std::vector<double> b = Axis(3, 10.0, 5.0);
    // Rows follow b and columns follow a, giving three rows of four values.
    std::vector<std::vector<double>> z(b.size(), std::vector<double>(a.size()));
    for (size_t k = 0; k < b.size(); ++k)
    {
        for (size_t j = 0; j < a.size(); ++j)
        {
            z[k][j] = std::sin(a[j]) * std::cos(b[k] / 10.0);
        }
    }
    ok &= Check("DumpContourOctave", DumpContourOctave((dir + "contour").c_str(), 1, a, b, z));
    ok &= Check("DumpSurfaceOctave", DumpSurfaceOctave((dir + "surface").c_str(), 2, a, b, z, {1, 10, 0.5, 2, 15, 0.2},
                                                       {3, 20, 0.1}));
    // Each of the three times has its own inner list, and the masses and intensities match in
    // length: 2, 1 and 2.
    ok &= Check("DumpMassTimeOctave", DumpMassTimeOctave((dir + "masstime").c_str(), {0.5, 1.0, 1.5},
                                                         {{100.0, 101.2}, {100.5}, {101.0, 101.9}},
                                                         {{10, 20}, {5}, {8, 2}}));

    // The HTML page.
    std::vector<tagWispFinderResult> records(2);
    // The fields are written directly, so each presence flag is set by hand beside its value. One
    // record has a charge but no area, the other an area but no charge.
    records[0].m_dMIsoMass = 1000.5;
    records[0].m_bHasMIsoMass = true;
    records[0].m_nCharge = 2;
    records[0].m_bHasCharge = true;
    records[1].m_dMIsoMass = 1500.25;
    records[1].m_bHasMIsoMass = true;
    records[1].m_dWispArea = 1234.5;
    records[1].m_bHasWispArea = true;
    CWispResult wisp;
    wisp.SetWispPeaks(records);
    CWispParameter parameter;
    parameter.SetChargeLimit(3);
    // Angle brackets, ampersands and quotes have a meaning in HTML, so this string and the title
    // below exercise how the page handles them.
    parameter.SetBuildingBlockStrings({"<Glc>2 & \"x\""});
    parameter.SetThreshSN(3.5);
    ok &= Check("WispReport", WispReport((dir + "report.html").c_str(), "run <1> & \"2\"", wisp, parameter));

    // The LaTeX table, inside a document of its own.
    std::ofstream tex(dir + "table.tex");
    tex << "\\documentclass{article}\n\\begin{document}\n";
    ok &= Check("DumpParameterTableLatex",
                DumpParameterTableLatex(tex, {"Threshold", "Range", "Mode"}, {"", "", "fast"}, {2.5, 1, 0},
                                        {2.5, 3, 0}, {0.1, 0.5, 0}, {2, 1, 0}));
    tex << "\\end{document}\n";
    tex.close();
    // Tested after close, because buffered output may fail only when it is flushed. A file that
    // could not be opened shows up here too.
    ok &= static_cast<bool>(tex);
    return ok ? 0 : 1;
}
