// Doubles of the main-pass tests: an averagine-like isotope pattern (a
// Poisson distribution of isotope peaks whose width grows with the mass,
// placed by its largest peak) and peak lists of isotope clusters.
#pragma once

#include "tests/toolbox/annotation/deisotoping/DeisotopingTestSupport.h"
#include "toolbox/chemistry/isotopes/IsotopePattern.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace KORU::TEST::DEISOTOPING
{

using namespace KORU::QOR;

constexpr double kIsotopeSpacing = 1.00235;

// Relative isotope intensities of a molecule of mass M: Poisson with mean
// M / 1800, cut below 1 % of the largest.
inline std::vector<double> AveragineIntensities(double M)
{
    const double lambda = M / 1800.0;
    std::vector<double> p;
    double v = std::exp(-lambda);
    double top = 0.0;
    for (int k = 0; k < 40; ++k)
    {
        p.push_back(v);
        top = std::max(top, v);
        v *= lambda / (k + 1);
    }
    std::vector<double> out;
    for (double x : p)
    {
        if (x >= 0.01 * top)
        {
            out.push_back(x / top);
        }
        else if (!out.empty())
        {
            break;
        }
    }
    return out;
}

class CFakeAveragine : public IIsotopePattern
{
public:
    // Masses for which the computation fails (answers 3).
    std::function<bool(double)> fails;
    mutable int calls = 0;

    uint32_t GetPatternType() const override { return 2; }
    uint32_t GetIsotopePattern(double mass, uint32_t kind, int32_t charge,
                               CIsotopePatternAttributes& pattern) const override
    {
        ++calls;
        if (charge <= 0 || !std::isfinite(mass) || (fails && fails(mass)))
        {
            return 3;
        }
        const std::vector<double> h = AveragineIntensities(mass * charge);
        size_t largest = 0;
        for (size_t k = 1; k < h.size(); ++k)
        {
            largest = h[k] > h[largest] ? k : largest;
        }
        const double step = kIsotopeSpacing / charge;
        const double mono = kind == 3 ? mass - static_cast<double>(largest) * step : mass;
        std::vector<double> m;
        for (size_t k = 0; k < h.size(); ++k)
        {
            m.push_back(mono + static_cast<double>(k) * step);
        }
        pattern.SetMasses(m);
        pattern.SetIntensities(h);
        pattern.SetLargestPeakIndex(static_cast<uint32_t>(largest));
        pattern.SetReferenceMass0(mono);
        pattern.SetReferenceMass1(mono);
        pattern.SetReferenceMass2(mono);
        pattern.SetReferenceMass3(m[largest]);
        return 0;
    }
};

// A peak list in construction: clusters and single peaks, sorted on Make.
struct SPeakListBuilder
{
    struct SPeak
    {
        double mass;
        double intensity;
        double sn;
        double width;
    };
    std::vector<SPeak> peaks;

    // The isotope peaks of a cluster of monoisotopic m/z `mono`, charge z and
    // largest intensity `height`; the noise is height / sn.
    void Cluster(double mono, uint32_t z, double height, double sn = 50.0, double width = 0.01)
    {
        const std::vector<double> h = AveragineIntensities(mono * z);
        for (size_t k = 0; k < h.size(); ++k)
        {
            peaks.push_back(
                {mono + static_cast<double>(k) * kIsotopeSpacing / z, height * h[k], sn * h[k], width});
        }
    }
    void Single(double mass, double intensity, double sn, double width = 0.01)
    {
        peaks.push_back({mass, intensity, sn, width});
    }
    std::shared_ptr<CBasePeakFinderResult> Make()
    {
        std::sort(peaks.begin(), peaks.end(), [](const SPeak& a, const SPeak& b) { return a.mass < b.mass; });
        std::vector<double> m;
        std::vector<double> y;
        std::vector<double> s;
        std::vector<double> w;
        for (const SPeak& p : peaks)
        {
            m.push_back(p.mass);
            y.push_back(p.intensity);
            s.push_back(p.sn);
            w.push_back(p.width);
        }
        auto list = std::make_shared<CSumPeakFinderResult>();
        list->SetMasses(m);
        list->SetAbsIntensities(y);
        list->SetFwhms(w);
        list->SetSignalToNoises(s);
        return list;
    }
};

} // namespace KORU::TEST::DEISOTOPING
