/*
 * Smooths intensities in place by sending detrended blocks through a forward and a backward
 * transform and summing the weighted results in an accumulator. A cycle reads y while it fills the
 * accumulator and copies the sums back only at its end, so no block sees its neighbour's output
 * from the same cycle. Blocks advance by b - q points, and the final one is moved back to end on
 * the last point.
 */
#include "toolbox/filters/smoothing/FourierSmooth.h"

#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/numerics/Fft.h"

#include <algorithm>
#include <memory>

namespace KORU::QOR
{

CFourierSmoothImp::CFourierSmoothImp()
{
    m_pParameter = std::make_unique<CFourierParameter>();
}

void CFourierSmoothImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return;
    }
    const auto& p = dynamic_cast<const CFourierParameter&>(*m_pParameter);
    int32_t blockSize = 128, cycles = 1, cutOff = 10;
    p.GetBlockSize(blockSize);
    p.GetCycles(cycles);
    p.GetCutOff(cutOff);
    const size_t n = y->size();
    // A spectrum shorter than BlockSize becomes a single block. Once the check below has passed, b
    // is at least 2, which keeps db - 1 above 0 and lets the block loop advance.
    const size_t b = std::min(static_cast<size_t>(std::max(blockSize, 1)), n);
    const size_t q = b / 4;
    const size_t h = b / 2;
    if (cycles < 1 || n < 2 || cutOff < 0 || blockSize < 2 || h < static_cast<size_t>(cutOff))
    {
        WriteStatus(status, kSmoothingBadInput);
        return;
    }
    const auto k = static_cast<size_t>(cutOff);
    CFFT<double, double> fft(1);
    std::vector<double> seg(b), re(b), im(b), acc(n);
    const double db = static_cast<double>(b);
    const double dq = static_cast<double>(q);
    uint32_t s = 1;
    for (int32_t cycle = 0; cycle < cycles; ++cycle)
    {
        std::fill(acc.begin(), acc.end(), 0.0);
        size_t blockStart = 0;
        size_t ramp = 0;
        for (bool last = false; !last;)
        {
            last = blockStart + b >= n;
            // With n = 300 and b = 128 the blocks start at 0, 96 and 172 instead of 192. The last
            // fade must still begin at 192, where the previous block starts to fade out, so off is
            // 20 and the first 20 points of the last block get weight 0.
            const size_t start = blockStart + b > n ? n - b : blockStart;
            const size_t off = ramp - start; // read by the last block only
            const double y0 = (*y)[start];
            // The line through the block's two end points, so that a
            // straight line is kept exactly.
            const double d = ((*y)[start + b - 1] - y0) / (db - 1.0);
            for (size_t i = 0; i < b; ++i)
                seg[i] = (*y)[start + i] - (y0 + static_cast<double>(i) * d);
            fft.Forward(b, seg, &re, &im, &s);
            for (size_t bin = k; bin <= h; ++bin)
            {
                re[bin] = 0.0;
                im[bin] = 0.0;
            }
            fft.Backward(b, &re, &im, &seg, &s);
            const bool first = start == 0;
            for (size_t i = 0; i < b; ++i)
            {
                // At index 192 of that example the outgoing block weighs 31/32 and the last one
                // 1/32. For b below 4, q is 0 and no branch that divides by dq is reached.
                double w = 1.0;
                if (first && last)
                    w = 1.0;
                else if (!last)
                {
                    if (i < q && !first)
                        w = static_cast<double>(i + 1) / dq;
                    else if (i >= b - q)
                        w = static_cast<double>(b - 1 - i) / dq;
                }
                else if (i < off)
                    w = 0.0;
                else if (i < off + q)
                    w = static_cast<double>(i - off + 1) / dq;
                // The transform pair leaves its result scaled by b, hence the division before the
                // line is added back.
                acc[start + i] += w * (seg[i] / db + y0 + static_cast<double>(i) * d);
            }
            ramp = start + b - q;
            blockStart += b - q;
        }
        std::copy(acc.begin(), acc.end(), y->begin());
    }
}

} // namespace KORU::QOR
