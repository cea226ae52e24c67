// The peak list of peptide-like isotope clusters beside this file
// (cluster_peaks.txt, made by make_cluster_peaks.py) with its known
// clusters: read by the end-to-end test and by the side-by-side comparison
// of the deisotoping. KORU_DEISOTOPING_FIXTURES names the folder.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KORU::TEST::DEISOTOPING
{

// A known cluster: its monoisotopic m/z and charge.
struct SCluster
{
    double mono = 0.0;
    int32_t charge = 0;
};

struct SClusterPeaks
{
    std::vector<SCluster> clusters;
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<double> sn;
    std::vector<double> fwhm;
    std::vector<double> areas;
};

// The "cluster" rows (m/z, charge, height) and "peak" rows (m/z, intensity,
// S/N, FWHM, area) of the fixture.
inline SClusterPeaks ReadClusterPeaks()
{
    SClusterPeaks f;
    std::ifstream in(std::string(KORU_DEISOTOPING_FIXTURES) + "/cluster_peaks.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream row(line);
        std::string kind;
        row >> kind;
        if (kind == "cluster")
        {
            SCluster c;
            double height = 0.0;
            row >> c.mono >> c.charge >> height;
            f.clusters.push_back(c);
        }
        else if (kind == "peak")
        {
            double v[5] = {};
            row >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
            f.masses.push_back(v[0]);
            f.intensities.push_back(v[1]);
            f.sn.push_back(v[2]);
            f.fwhm.push_back(v[3]);
            f.areas.push_back(v[4]);
        }
    }
    return f;
}

} // namespace KORU::TEST::DEISOTOPING
