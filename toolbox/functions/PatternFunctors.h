// Pattern functors: the model of one isotope pattern, a fixed set of peak
// positions with fixed relative intensities and one common peak shape,
// Gaussian (one width) or exponentially modified Gaussian (one width, one
// time constant). The pattern set (PatternSetFunctor.h) shifts them and fits
// their weights; it keeps each pattern's window on its x grid in the first
// and second stored reals.
#pragma once

#include "toolbox/core/DoubleFunctor.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CPatternFunctor : public CDoubleFunctor
{
public:
    CPatternFunctor() = default;
    // Throws the toolbox's CBaseException for an empty positions list.
    CPatternFunctor(const std::vector<double>& positions, const std::vector<double>& intensities);

    // Moves every position by new reference - reference; the number of
    // positions.
    uint32_t ShiftTo(double newReference);

    double GetReferencePosition() const { return m_dReference; }
    const std::vector<double>& GetPositions() const { return m_vPositions; }
    const std::vector<double>& GetIntensities() const { return m_vIntensities; }

protected:
    // Zeros appended until there is one intensity per position.
    void PadIntensities();

    CRandomDeviates m_Helper;
    double m_dReference = 0.0;
    std::vector<double> m_vPositions;
    std::vector<double> m_vIntensities;
};

class CGaussPatternFunctor : public CPatternFunctor
{
public:
    CGaussPatternFunctor() = default;
    CGaussPatternFunctor(const std::vector<double>& positions, double width, const std::vector<double>& intensities);

    // The sum of the Gaussian peaks, each 0 beyond 7 widths.
    double Value(double x) override;
    // out becomes the profile over x (ascending); the number of peaks.
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override;

private:
    double m_dWidth = 0.0;
};

class CEMGPatternFunctor : public CPatternFunctor
{
public:
    CEMGPatternFunctor() = default;
    // Each intensity is a wanted peak height: it is divided by the maximum of
    // the unit-area EMG of this sigma and tau, so that it becomes the area
    // giving that height. When the maximum search fails the intensities
    // stay as given and the helper's status (2200) tells it.
    CEMGPatternFunctor(const std::vector<double>& positions, double sigma, double tau,
                       const std::vector<double>& intensities);

    double Value(double x) override;
    // out becomes the profile over x (ascending); the number of peaks. Each
    // line is evaluated outwards from its mean until it falls below 2^-60
    // of its largest value; the points beyond get nothing of it.
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override;

    uint32_t GetStatus() const { return m_Helper.GetStatus(); }

private:
    double m_dSigma = 0.0;
    double m_dTau = 0.0;
    double m_dAreaScale = 0.0;
    double m_dShift = 0.0;
};

} // namespace KORU::QOR
