// The isotope-pattern models of the pattern fit. A model turns a few shape
// parameters into the predicted intensities of a whole theoretical pattern
// over a data segment: every pattern peak has the same width, sits at the
// pattern position plus its fixed index offset and is scaled by its
// theoretical intensity. One common amplitude is solved by linear least
// squares inside every evaluation and written into the parameter vector,
// so that the Marquardt routines see only the non-linear parameters. Each
// evaluation also gives the derivatives as forward difference quotients.
//
// Positions and widths are in data-index units; the abscissa of a segment
// point is its whole data index. A model owns nothing: its creator points it
// at the data, the offsets, the intensities and the work arrays, each of
// m_segmentSize doubles.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The argument record of CGaussPattern::Evaluate.
struct tagPatternArgs
{
    // Parameters: the model reads the fitted ones and writes the amplitude
    // entries.
    double* params = nullptr;
    // Out: the model value of each point.
    double* ymod = nullptr;
    // Out: one row per point, one value per fitted parameter of the model.
    double* dyda = nullptr;
    // Fitted parameters the caller works with (2 or 3); not read by the
    // models.
    int32_t nParams = 0;
};

class CGaussPattern
{
public:
    CGaussPattern() = default;
    CGaussPattern(const CGaussPattern&) = default;
    CGaussPattern& operator=(const CGaussPattern&) = default;
    virtual ~CGaussPattern() = default;

    virtual void Evaluate(tagPatternArgs& args) = 0;

    int32_t n_peaksPattern = 0;
    int32_t m_segmentSize = 0;
    // Data index of each segment point, ascending in steps of 1.
    const double* m_indicesData = nullptr;
    const double* m_intensitiesData = nullptr;
    // Index offset of each pattern peak from the first one (first entry 0).
    const double* m_indices0Theory = nullptr;
    // The theoretical relative intensities, at least n_peaksPattern.
    const std::vector<double>* intensities = nullptr;
};

// Gaussian peaks of one sigma: params[0] position, params[1] sigma; writes
// params[2] = 0 and params[3] = amplitude. Derivative step 1e-8. The three
// work arrays hold the values at the parameters, at position + h and at
// sigma + h.
class CGaussPatternV1 : public CGaussPattern
{
public:
    void Evaluate(tagPatternArgs& args) override;

    double* m_pValues = nullptr;
    double* m_pPositionStep = nullptr;
    double* m_pSigmaStep = nullptr;

protected:
    // The pattern at p into m, then scaled by the solved amplitude, which
    // is returned (p[2] = 0, p[3] = amplitude). Each peak visits only the
    // points within 6 sigma of its centre. With weights, every weight is
    // set first and the amplitude is the weighted one.
    double Accumulate(double* p, double* m, double* weights) const;
    void EvaluateWith(tagPatternArgs& args, double* weights) const;
};

// V1 with a weight per point: 4.0 under the first peak where its
// theoretical intensity exceeds 0.3, else 1.0.
class CGaussPatternV3 : public CGaussPatternV1
{
public:
    void Evaluate(tagPatternArgs& args) override;

    double* m_pWeights = nullptr;
};

// Exponentially modified Gaussian peaks: params[0] position, params[1]
// sigma, params[2] tau; writes params[3] = 0 and params[4] = amplitude.
// Derivative step 0.001. The amplitude weights every point by its
// intensity, negative intensities by 0. The four evaluations run as four
// OpenMP sections that write disjoint arrays, on the caller's thread count.
class CExpModGaussPatternV3 : public CGaussPattern
{
public:
    void Evaluate(tagPatternArgs& args) override;

    double* m_pPositionStep = nullptr;
    double* m_pValues = nullptr;
    double* m_pTauStep = nullptr;
    double* m_pSigmaStep = nullptr;
    double* m_pWeights = nullptr;

    // The pattern at (sigma, tau, position) into m, scaled by the solved
    // amplitude, which goes to amplitude. tau below 1e-4 sigma is raised to
    // 1e-4 sigma. Each line is evaluated in a form that leaves the double
    // range only where its true value does, so that a narrow tail gives
    // the Gaussian line of the same area. Throws nothing.
    void EvaluateAt(double sigma, double tau, double position, double& amplitude, double* m) const noexcept;
};

// Gaussian peaks of one sigma whose first peak has its own position:
// params[0] group position, params[1] sigma, params[2] first-peak position;
// writes params[3] = 0 and params[4] = amplitude. Steps 0.001 for the two
// positions, a factor 1.001 for sigma.
class CHalberdGaussPatternV2 : public CGaussPattern
{
public:
    CHalberdGaussPatternV2(int32_t peaks, int32_t points, const double* indicesData, const double* intensitiesData,
                           const double* indices0Theory, const std::vector<double>* theoryIntensities, double* base,
                           double* groupStep, double* sigmaStep, double* firstStep);

    void Evaluate(tagPatternArgs& args) override;

private:
    double* m_pValues;
    double* m_pGroupStep;
    double* m_pSigmaStep;
    double* m_pFirstStep;
};

} // namespace KORU::QOR
