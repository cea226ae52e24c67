/*
 * Holds a series of intensities with their positions and answers questions on it, such as the
 * index nearest a position, the point density or the skewness. Either form of SetData fills both
 * arrays to one common length; Differentiate may then replace the intensities by their derivative.
 * Both retake the stored extremes, the larger of which RelativeIntensity divides by. Positions sit
 * behind a shared pointer and are replaced as a whole, never edited in place.
 */
#include "toolbox/peaks/finders/DataFinder.h"

#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kSGDerivativeFilter = 17;
// Positions closer than this to the first one count as on it.
constexpr double kOnFirstPoint = 1.1920928955078125e-07;
// The root search halves its bracket at least every other step on
// increasing positions; this many steps end it for any input.
constexpr int kMaxRootSteps = 4096;

const std::vector<double>& NoPositions()
{
    static const std::vector<double> none;
    return none;
}

} // namespace

CDataFinder& CDataFinder::operator=(const CDataFinder& other)
{
    if (this != &other)
    {
        m_dMinIntensity = other.m_dMinIntensity;
        m_dMaxIntensity = other.m_dMaxIntensity;
        m_vIntensity.assign(other.m_vIntensity.begin(), other.m_vIntensity.end());
        // Only the pointer is copied, so both objects read one array; a later SetData on either
        // installs a new one and leaves the other's positions as they were.
        m_pPosition = other.m_pPosition;
    }
    return *this;
}

void CDataFinder::Clear()
{
    m_vIntensity.clear();
    m_pPosition.reset();
}

const std::vector<double>& CDataFinder::Positions() const
{
    return m_pPosition ? *m_pPosition : NoPositions();
}

void CDataFinder::SetData(const std::vector<double>& positions, const std::vector<double>& intensities)
{
    const size_t n = std::min(positions.size(), intensities.size());
    m_vIntensity.assign(intensities.begin(), intensities.begin() + static_cast<std::ptrdiff_t>(n));
    m_pPosition = std::make_shared<const std::vector<double>>(positions.begin(),
                                                              positions.begin() + static_cast<std::ptrdiff_t>(n));
    TakeExtremes();
}

void CDataFinder::SetData(const std::vector<double>& intensities)
{
    auto positions = std::make_shared<std::vector<double>>(intensities.size());
    for (size_t i = 0; i < positions->size(); ++i)
    {
        (*positions)[i] = static_cast<double>(i);
    }
    m_vIntensity = intensities;
    m_pPosition = std::move(positions);
    TakeExtremes();
}

void CDataFinder::TakeExtremes()
{
    // Without intensities the extremes stay at these reversed limits. A NaN is passed over, as
    // both comparisons with it are false.
    m_dMinIntensity = std::numeric_limits<double>::max();
    m_dMaxIntensity = -std::numeric_limits<double>::max();
    for (const double v : m_vIntensity)
    {
        if (v < m_dMinIntensity)
        {
            m_dMinIntensity = v;
        }
        if (v > m_dMaxIntensity)
        {
            m_dMaxIntensity = v;
        }
    }
}

void CDataFinder::Differentiate(int32_t width)
{
    CSGDerivativeParameter parameter;
    parameter.SetWidth(width);
    uint32_t status = 1;
    CFilter filter(kSGDerivativeFilter, parameter, &status);
    if (status == 1)
    {
        filter.Filter(&Positions(), &m_vIntensity, &status);
    }
    if (status != 1)
    {
        // After a failure the series is all zeros, so that plain intensities are not taken for a
        // derivative.
        std::fill(m_vIntensity.begin(), m_vIntensity.end(), 0.0);
    }
    TakeExtremes();
}

// Returns the distance by which position lies outside the data, or 0 inside. The index is that of
// the nearer end or, inside, of the closer neighbouring point. The search relies on increasing
// positions.
double CDataFinder::IndexOf(double position, int32_t* index) const
{
    *index = 0;
    const std::vector<double>& x = Positions();
    if (x.empty())
    {
        return 0.0;
    }
    const auto n = static_cast<int64_t>(std::min<size_t>(x.size(), std::numeric_limits<int32_t>::max()));
    if (position <= x[0])
    {
        return std::fabs(position - x[0]) >= kOnFirstPoint ? x[0] - position : 0.0;
    }
    if (position > x[static_cast<size_t>(n - 1)])
    {
        *index = static_cast<int32_t>(n - 1);
        return position - x[static_cast<size_t>(n - 1)];
    }
    // Brent's root search of f(i) = position - x[i] over the integer
    // indexes. f(0) > 0 >= f(n - 1) here, and every step stays between b and
    // c, so all indexes remain inside the data.
    const auto f = [&x, position](int64_t i) { return position - x[static_cast<size_t>(i)]; };
    int64_t a = 0;
    double fa = f(a);
    int64_t b = n - 1;
    double fb = f(b);
    int64_t c = a;
    double fc = fa;
    for (int step = 0; step < kMaxRootSteps; ++step)
    {
        const int64_t e = b - a;
        // Keeps b the end with the smaller misfit, so that the closer point is returned. With
        // positions 0, 10, 20, 30 and 12 sought, the bracket shrinks to indexes 1 and 2 with
        // misfits 2 and -8, and the answer is 1.
        if (std::fabs(fc) < std::fabs(fb))
        {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const int64_t m = (c - b) / 2;
        if (m == 0 || fb == 0.0)
        {
            break;
        }
        int64_t d = m;
        // Interpolation is tried only after a step forward. A step cut to 0 therefore forces a
        // bisection next, and the search cannot stall on it.
        if (e >= 1 && std::fabs(fa) > std::fabs(fb))
        {
            const double s = fb / fa;
            double p = 0.0;
            double q = 0.0;
            if (a == c)
            {
                p = static_cast<double>(c - b) * s;
                q = 1.0 - s;
            }
            else
            {
                const double q1 = fa / fc;
                const double r = fb / fc;
                p = s * (static_cast<double>(c - b) * q1 * (q1 - r) - static_cast<double>(b - a) * (r - 1.0));
                q = (q1 - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
            {
                q = -q;
            }
            else
            {
                p = -p;
            }
            if (0.75 * static_cast<double>(c - b) * q - 0.5 * std::fabs(0.1 * q) > p &&
                std::fabs(0.5 * static_cast<double>(e) * q) > p)
            {
                d = static_cast<int64_t>(std::trunc(p / q + 0.5));
            }
        }
        a = b;
        fa = fb;
        b = std::clamp<int64_t>(b + d, 0, n - 1);
        fb = f(b);
        // The root must stay between b and c: when the new point falls on c's side, the previous b
        // becomes the other end.
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0))
        {
            c = a;
            fc = fa;
        }
    }
    *index = static_cast<int32_t>(b);
    return 0.0;
}

double CDataFinder::PointsPerUnit() const
{
    const std::vector<double>& x = Positions();
    if (x.size() < 2)
    {
        return 0.0;
    }
    const double span = x.back() - x.front();
    const double density = static_cast<double>(x.size() - 1) / span;
    // Five points from 0 to 2 give 4 / 2 = 2. Coinciding ends, or a span so small that the
    // quotient overflows, give 0.
    return span == 0.0 || !std::isfinite(density) ? 0.0 : density;
}

void CDataFinder::GetRange(double* first, double* last) const
{
    const std::vector<double>& x = Positions();
    *first = x.empty() ? 0.0 : x.front();
    *last = x.empty() ? 0.0 : x.back();
}

// The third moment is mixed: one factor is measured from centre, two from the weighted mean index.
// Intensities 1, 2, 1 have mean index 1; centre 1 gives 0 and centre 0 gives about 0.92. Negative
// intensities count as 0.
double CDataFinder::IndexSkewness(double centre) const
{
    const size_t n = m_vIntensity.size();
    double weight = 0.0;
    for (const double v : m_vIntensity)
    {
        weight += std::max(v, 0.0);
    }
    if (n == 0 || !(weight > 0.0))
    {
        return 1.0;
    }
    double mean = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        mean += static_cast<double>(i) * std::max(m_vIntensity[i], 0.0);
    }
    mean /= weight;
    double variance = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double d = static_cast<double>(i) - mean;
        variance += std::max(m_vIntensity[i], 0.0) * d * d;
    }
    variance /= weight - 1.0;
    // A total weight below 1 makes the divisor above negative, and a single weighted point has no
    // spread; both return 1, as empty data do.
    if (!(variance > 0.0))
    {
        return 1.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double d = static_cast<double>(i) - mean;
        sum += std::max(m_vIntensity[i], 0.0) * (static_cast<double>(i) - centre) * d * d;
    }
    return sum / (weight * variance * std::sqrt(variance));
}

// The largest intensity maps to 100; 50 against a maximum of 200 gives 25.
bool CDataFinder::RelativeIntensity(double intensity, double* percent) const
{
    *percent = intensity / m_dMaxIntensity * 100.0;
    return true;
}

} // namespace KORU::QOR
