// What the peak finders and the noise estimators of the filter library
// share about noise: the noise-result interface (result type ids 16 and 17),
// the linear histogram of the single-ion estimation and its work object.
// They sit here, below both libraries, so that neither needs the other.
#pragma once

#include "toolbox/core/Parameter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class INoiseEstimationResult : public CResult
{
public:
    static constexpr uint32_t kByVectorTypeId = 16;
    static constexpr uint32_t kByFunctionTypeId = 17;

    virtual std::unique_ptr<INoiseEstimationResult> Clone() const = 0;
    // A quiet NaN from a result that holds no per-point noise.
    virtual double GetNoiseAtIndex(uint64_t index) const = 0;
    // A quiet NaN from a result that holds no noise function.
    virtual double GetNoiseAt(double x) const = 0;
    double GetNoiseAtMass(double mass) const { return GetNoiseAt(mass); }
    virtual double GetMeanNoise() const = 0;
    virtual double GetMinimumNoise() const = 0;

protected:
    INoiseEstimationResult() = default;
    INoiseEstimationResult(const INoiseEstimationResult&) = default;
    INoiseEstimationResult& operator=(const INoiseEstimationResult&) = default;
};

// Counts values into bins of equal width centred on lower + k * width over
// [lower, upper), with separate counts below and above that range.
template <class T> class CExtendedLinearHistogram
{
public:
    CExtendedLinearHistogram() = default;
    CExtendedLinearHistogram(const CExtendedLinearHistogram&) = default;
    CExtendedLinearHistogram& operator=(const CExtendedLinearHistogram&) = default;
    virtual ~CExtendedLinearHistogram() = default;

    virtual std::unique_ptr<CExtendedLinearHistogram> Clone() const
    {
        return std::make_unique<CExtendedLinearHistogram>(*this);
    }

    // The bin of a value: (x - lower) / width + 0.5 truncated toward zero and
    // read as unsigned. Quotients beyond the 64-bit range, and NaN, give the
    // largest index, which no histogram holds.
    uint64_t BinOf(const T& x) const
    {
        const double q = (static_cast<double>(x) - m_LowerEdge) / m_BinWidth + 0.5;
        constexpr double kTwo63 = 9223372036854775808.0;
        if (!(q > -kTwo63) || !(q < 2.0 * kTwo63))
        {
            return std::numeric_limits<uint64_t>::max();
        }
        if (q >= kTwo63)
        {
            return static_cast<uint64_t>(q);
        }
        return static_cast<uint64_t>(static_cast<int64_t>(q));
    }

    // Counts x and returns its bin, whether or not the value was binned.
    uint64_t Add(const T& x)
    {
        const uint64_t k = BinOf(x);
        ++m_Total;
        if (static_cast<double>(x) < m_LowerEdge)
        {
            ++m_Below;
        }
        else if (static_cast<double>(x) < m_UpperEdge && k < m_Bins.size())
        {
            ++m_Bins[k];
        }
        else
        {
            ++m_Above;
        }
        return k;
    }

    // Takes back a value counted by Add under the same edges.
    uint64_t Remove(const T& x)
    {
        const uint64_t k = BinOf(x);
        if (m_Total > 0)
        {
            --m_Total;
        }
        if (static_cast<double>(x) < m_LowerEdge)
        {
            if (m_Below > 0)
            {
                --m_Below;
            }
        }
        else if (static_cast<double>(x) < m_UpperEdge && k < m_Bins.size())
        {
            if (m_Bins[k] > 0)
            {
                --m_Bins[k];
            }
        }
        else if (m_Above > 0)
        {
            --m_Above;
        }
        return k;
    }

    // For u not below the lower edge: the bins up to u, counts kept by
    // index, new bins zero, the counts below and above reset.
    void SetUpperEdge(double u)
    {
        if (!(u >= m_LowerEdge))
        {
            return;
        }
        m_UpperEdge = u;
        Rebin();
        m_Below = 0;
        m_Above = 0;
    }

    void SetBinWidth(double w)
    {
        m_BinWidth = w;
        Rebin();
    }

    // The number of bins an edge pair and width would give.
    static uint64_t BinCountFor(double lower, double upper, double width)
    {
        const double q = (upper - lower) / width;
        if (!(q >= 0.0))
        {
            return 0;
        }
        if (q >= 18446744073709551616.0)
        {
            return std::numeric_limits<uint64_t>::max();
        }
        return static_cast<uint64_t>(q);
    }

    std::vector<uint64_t> m_Bins;
    uint64_t m_BinCount = 0;
    uint64_t m_Total = 0;
    uint64_t m_Below = 0;
    uint64_t m_Above = 0;
    double m_LowerEdge = 0.0;
    double m_BinWidth = 1.0;
    double m_UpperEdge = 0.0;

private:
    void Rebin()
    {
        m_BinCount = BinCountFor(m_LowerEdge, m_UpperEdge, m_BinWidth);
        m_Bins.resize(m_BinCount, 0);
        m_UpperEdge = m_LowerEdge + static_cast<double>(m_BinCount) * m_BinWidth;
    }
};

// The work object of one single-ion noise estimation: the histogram and the
// lower- and upper-quantile series it leaves behind.
struct SingleIonNoiseEstimator
{
    CExtendedLinearHistogram<double> m_Histogram;
    std::vector<double> m_Lower;
    std::vector<double> m_Upper;
};

} // namespace KORU::QOR
