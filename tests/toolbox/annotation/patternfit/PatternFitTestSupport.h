// Hand-made WISP workspaces for the pattern-fit and peak-fit tests: a
// linear transformator (mass = first + step x index), synthetic Gaussian
// isotope patterns with lines 1.00235 / z apart and deterministic noise,
// and a workspace with one detected peak.
#pragma once

#include "tests/wun/TransformatorStubs.h"
#include "toolbox/annotation/wisp/WispWorkspace.h"

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace KORU::TEST::PATTERNFIT
{

constexpr double kIsotopeSpacing = 1.00235;

class CLinearTransformator final : public KORU::TEST::WUN::CTransformatorStubs
{
public:
    CLinearTransformator(double first, double step) : m_First(first), m_Step(step) {}
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        if (throwOnClone)
        {
            throw std::runtime_error("no copy");
        }
        auto clone = Koru::ZOP::NewZOPObject<CLinearTransformator>(m_First, m_Step);
        clone->throwWidths = throwWidths;
        clone->nanWidths = nanWidths;
        clone->widthsBeforeRefusal = widthsBeforeRefusal;
        clone->m_Widths = m_Widths;
        return clone;
    }
    void GetText(std::string& text) const override { text = "linear"; }
    double IndexToMass(int32_t index) const override { return DIndexToMass(static_cast<double>(index)); }
    double DIndexToMass(double index) const override { return m_First + m_Step * index; }
    int32_t MassToIndex(double mass) const override
    {
        return static_cast<int32_t>(std::lround(MassToDIndex(mass)));
    }
    double MassToDIndex(double mass) const override { return (mass - m_First) / m_Step; }
    double MassWidthToIndexWidth(double, double width) const override { return width / m_Step; }
    double IndexWidthToMassWidth(double, double width) const override
    {
        if (throwWidths)
        {
            throw std::runtime_error("no width conversion");
        }
        if (widthsBeforeRefusal >= 0 && m_Widths++ >= widthsBeforeRefusal)
        {
            return 0.0;
        }
        return nanWidths ? NAN : width * m_Step;
    }
    // IndexWidthToMassWidth throws, or gives NaN, while set.
    bool throwWidths = false;
    bool nanWidths = false;
    // Clone throws while set.
    bool throwOnClone = false;
    // When not negative: after that many width conversions every further
    // one gives 0, as a calibrator that has failed once refuses from then
    // on; a copy goes on from the count of the object it copies.
    int widthsBeforeRefusal = -1;

private:
    double m_First;
    double m_Step;
    mutable int m_Widths = 0;
};

inline Koru::ZOP::CZOPPtr<CLinearTransformator> Linear(double first, double step)
{
    return Koru::ZOP::NewZOPObject<CLinearTransformator>(first, step);
}

// A Gaussian isotope pattern: lines at mono + j x 1.00235 / charge with the
// relative intensities, each of the given height x intensity and sigma
// (mass units).
struct SPattern
{
    double mono = 1003.0;
    int charge = 2;
    std::vector<double> intensities = {1.0, 0.8, 0.4, 0.15};
    double height = 500.0;
    double sigma = 0.03;

    std::vector<double> Masses() const
    {
        std::vector<double> masses;
        for (size_t j = 0; j < intensities.size(); ++j)
        {
            masses.push_back(mono + static_cast<double>(j) * kIsotopeSpacing / charge);
        }
        return masses;
    }
    double At(double mass) const
    {
        double value = 0.0;
        const std::vector<double> masses = Masses();
        for (size_t j = 0; j < masses.size(); ++j)
        {
            const double z = (mass - masses[j]) / sigma;
            value += height * intensities[j] * std::exp(-0.5 * z * z);
        }
        return value;
    }
    KORU::QOR::tagWispInputPattern Input() const
    {
        KORU::QOR::tagWispInputPattern p;
        p.charge = static_cast<uint32_t>(charge);
        p.intensities = intensities;
        p.massesTheory = Masses();
        return p;
    }
};

// The spectrum of the patterns plus Gaussian noise of the given level
// (seeded), on points of the linear axis first + step x i.
inline std::vector<double> Spectrum(const std::vector<SPattern>& patterns, uint32_t points, double first, double step,
                                    double noise, unsigned seed = 11)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> y(points);
    for (uint32_t i = 0; i < points; ++i)
    {
        const double mass = first + step * i;
        for (const SPattern& p : patterns)
        {
            y[i] += p.At(mass);
        }
        y[i] += noise * normal(random);
    }
    return y;
}

// A workspace over the data with one detected peak (mass, FWHM, intensity)
// and the patterns; each pattern's segment start is its window start.
inline std::unique_ptr<KORU::QOR::CWispWorkspace> Workspace(const std::vector<double>& y, double first, double step,
                                                            double noiseLevel, double peakMass, double peakWidth,
                                                            double peakIntensity)
{
    auto w = std::make_unique<KORU::QOR::CWispWorkspace>(nullptr, Linear(first, step));
    w->m_vBuffer1 = y;
    w->m_vBuffer2 = y;
    w->m_nPoints = static_cast<uint32_t>(y.size());
    w->m_dNoiseLevel = noiseLevel;
    KORU::QOR::tagWispPeakPoint peak;
    peak.mass = peakMass;
    peak.width = peakWidth;
    peak.intensity = peakIntensity;
    peak.position = (peakMass - first) / step;
    w->m_PeakList.push_back(peak);
    w->m_nPeakIndex = 0;
    w->m_nClickIndex = peak.position > 0.0 ? static_cast<uint32_t>(peak.position) : 0;
    return w;
}

} // namespace KORU::TEST::PATTERNFIT
