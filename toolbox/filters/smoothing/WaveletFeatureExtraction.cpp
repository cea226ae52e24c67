/*
 * Turns a spectrum into a numbered set of wavelet features. Filter decomposes y, walks the
 * approximation and then the detail levels from fine to coarse, and lets Support translate each
 * coefficient's index range into x limits and an intensity. Both walks share one running intensity
 * and one numbering, so their order decides the keys and the fallback values. The result object is
 * written only after both walks are done.
 */
#include "toolbox/filters/smoothing/WaveletFeatureExtraction.h"

#include "toolbox/filters/FilterParameters.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace KORU::QOR
{

namespace
{

// An x value truncated to a 32-bit integer; -1 where it has none.
int32_t TruncatedX(double v)
{
    const double t = std::trunc(v);
    // Written as a negated range test so that NaN, which fails every comparison, also gives -1.
    // Truncation goes towards zero: 499.97 becomes 499 and -0.5 becomes 0.
    if (!(t >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          t <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        return -1;
    return static_cast<int32_t>(t);
}

// The support [start, end) of a coefficient: x at both ends and the
// intensity in its middle when end lies inside x, else -1 and the previous
// record's intensity.
void Support(tagWaveletFeature& record, uint64_t start, uint64_t end, const std::vector<double>& x,
             const std::vector<double>& y, double previous)
{
    // The end must itself be a valid index, since x is read there. With 6 x values, start 0 and
    // end 4 give x[0], x[4] and y[2], while start 4 and end 8 take the fallback.
    if (start < x.size() && end < x.size())
    {
        record.m_StartX = TruncatedX(x.at(start));
        record.m_EndX = TruncatedX(x.at(end));
        record.m_Intensity = y.at((start + end) / 2);
    }
    else
    {
        record.m_StartX = -1;
        record.m_EndX = -1;
        record.m_Intensity = previous;
    }
}

} // namespace

CWaveletFeatureExtractionImp::CWaveletFeatureExtractionImp()
{
    m_pParameter = std::make_unique<CWaveletFeatureExtractionParameter>();
    m_pResult = std::make_unique<CWaveletFeatureExtractionResult>();
}

void CWaveletFeatureExtractionImp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return;
    }
    try
    {
        const auto& p = dynamic_cast<const CWaveletFeatureExtractionParameter&>(*m_pParameter);
        uint32_t family = 2, mode = 0, levels = 12;
        p.GetWaveletType(family);
        p.GetPaddingMode(mode);
        p.GetLevels(levels);
        // Read before the decomposition lengthens y: the detail counts below need the number of
        // real points.
        const size_t n = y->size();
        levels = std::min(levels, CWavelet::LevelCap(n));

        uint32_t s = 0;
        const CWaveletTransform wavelet(family, s);
        if (s != 1)
        {
            WriteStatus(status, kWaveletFeatureRefused);
            return;
        }
        CWaveletCoefficients c;
        if (wavelet.PadAndDecompose(*y, c, static_cast<int32_t>(levels), static_cast<int32_t>(mode)) != 1)
        {
            WriteStatus(status, kWaveletFeatureRefused);
            return;
        }
        const std::vector<double> none;
        // Without x the empty vector fails every support test, so all records get -1 limits and
        // intensity 0.
        const std::vector<double>& xs = x != nullptr ? *x : none;
        WaveletFeatureMap features;
        double previous = 0.0;
        const size_t a = c.m_vApproximation.size();
        // One approximation coefficient covers 2^levels points, for example 8 at three levels.
        const uint64_t span = uint64_t{1} << levels;
        for (size_t j = 0; j < a; ++j)
        {
            tagWaveletFeature& record = features[static_cast<int32_t>(j)];
            record.m_Kind = 0;
            record.m_Coefficient = c.m_vApproximation[j];
            record.m_Index = static_cast<uint32_t>(j);
            record.m_Level = levels;
            record.m_Position = static_cast<uint32_t>(j);
            // The intensity carries over into the detail loop, so a first detail without a full
            // support takes that of the last approximation record.
            Support(record, j * span, (j + 1) * span, xs, *y, previous);
            previous = record.m_Intensity;
        }

        // Level l's positions whose support starts inside the n data points:
        // ceil(n / 2^l) of them.
        std::vector<double> details;
        for (uint32_t l = 1; l <= levels; ++l)
        {
            const uint64_t step = uint64_t{1} << l;
            const std::vector<double>& level = c.m_vDetails.at(l - 1);
            // For n = 6 this allows 3, 2 and 1 positions on levels 1, 2 and 3. The minimum with
            // the level's size keeps level[j] in range.
            const uint64_t count = std::min<uint64_t>((n + step - 1) >> l, level.size());
            for (uint64_t j = 0; j < count; ++j)
            {
                // Taken before the push, so that details[k] and the feature with key a + k
                // describe the same coefficient.
                const size_t k = details.size();
                details.push_back(level[j]);
                tagWaveletFeature& record = features[static_cast<int32_t>(a + k)];
                record.m_Kind = 1;
                record.m_Coefficient = level[j];
                record.m_Index = static_cast<uint32_t>(a + k);
                record.m_Level = l;
                record.m_Position = static_cast<uint32_t>(j);
                Support(record, j * step, (j + 1) * step, xs, *y, previous);
                previous = record.m_Intensity;
            }
        }
        // The unchecked cast relies on the constructor having created this result type.
        auto& result = static_cast<CWaveletFeatureExtractionResult&>(*m_pResult);
        result.SetApproximation(c.m_vApproximation);
        result.SetDetailValues(details);
        result.SetFeatures(features);
    }
    catch (...)
    {
        WriteStatus(status, kFilterException);
        throw;
    }
}

} // namespace KORU::QOR
