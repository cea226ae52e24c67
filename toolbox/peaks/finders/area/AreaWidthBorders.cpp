// The border search of the width calculators: the derivative-shape rule of
// versions 1 and 2 and the Level-5 rule. Both walk the first derivative D
// (positive where the intensity rises with the index) outwards from the
// start points next to the top; comparisons are on doubles.
#include "toolbox/calibration/WidthSegments.h"
#include "toolbox/core/LargeVector.h"
#include "toolbox/peaks/finders/area/AreaCodes.h"
#include "toolbox/peaks/finders/area/AreaWidthImp.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// The derivative-shape rule's second derivative takes windows of the points
// that this mass width spans.
constexpr double kSecondDerivativeMassWidth = 0.5;
// The Level-5 rule's border level, and the share of the second
// derivative's magnitude that keeps a border walking beyond it.
constexpr double kLevelFraction = 0.05;
constexpr double kSecondDerivativeShare = 0.8;

// Reading helper: D[i] for a signed index the walks keep inside the data.
double At(const std::vector<double>& v, int32_t i)
{
    return v[static_cast<size_t>(i)];
}

int32_t HalfUp(int32_t u, int32_t v)
{
    return static_cast<int32_t>((u + v) * 0.5 + 0.5);
}

void ClampBorders(int32_t n, int32_t& L, int32_t& R)
{
    L = std::clamp(L, 0, n - 1);
    R = std::clamp(R, 0, n - 1);
}

} // namespace

void CAreaWidthEvaluation::SecondDerivativeOverHalfMass(int32_t n, const std::vector<double>& D,
                                                        std::vector<double>& E,
                                                        const AreaWidthTransformatorPtr& transformator)
{
    AssignLarge(E, D.begin(), D.end());
    std::vector<uint32_t> starts;
    std::vector<uint32_t> widths;
    // Without a segment (one point, or a conversion that failed) the
    // parameter refuses the empty lists and E stays the first derivative.
    IndexRangeToFixedWidthSegment(transformator, 0, static_cast<uint32_t>(n - 1), kSecondDerivativeMassWidth,
                                  starts, widths);
    Derivative(E, starts, widths);
}

void CAreaWidthEvaluation::FindBorders(int32_t a, int32_t next, int32_t prev, int32_t n,
                                       const std::vector<double>& D, std::vector<double>& E,
                                       const std::vector<uint32_t>&, const std::vector<uint32_t>&,
                                       const AreaWidthTransformatorPtr& transformator,
                                       bool& secondDerivativeReady, int32_t leftStart, int32_t rightStart,
                                       int32_t& L, int32_t& R)
{
    const auto ensureSecond = [&]
    {
        if (!secondDerivativeReady)
        {
            SecondDerivativeOverHalfMass(n, D, E, transformator);
            secondDerivativeReady = true;
        }
    };

    // Left border. The inflection: where the derivative stops rising
    // towards lower indexes.
    if (L > 0 && L + 1 < n)
    {
        do
        {
            if (At(D, L - 1) <= At(D, L) && At(D, L - 1) <= At(D, L + 1))
            {
                break;
            }
            --L;
        } while (L != 0);
    }
    {
        const int32_t f = L;
        const double s = At(D, L);
        if (prev < f)
        {
            bool crossed = false;
            if (f > 1)
            {
                for (;;)
                {
                    // The derivative rises again towards lower indexes: the
                    // flank of the previous peak begins.
                    if (At(D, L) <= At(D, L - 1) && L + 1 < n && At(D, L + 1) <= At(D, L - 1) &&
                        At(D, L) <= At(D, L - 2))
                    {
                        break;
                    }
                    --L;
                    if (s > 0.0 && At(D, L) < 0.0)
                    {
                        // The zero crossing: the point next to it with the
                        // smaller magnitude.
                        if (std::fabs(At(D, L + 1)) < std::fabs(At(D, L)))
                        {
                            ++L;
                        }
                        crossed = true;
                        break;
                    }
                    if (L < 2 || L == prev)
                    {
                        break;
                    }
                }
            }
            if (!crossed)
            {
                L = HalfUp(L, f);
            }
        }
        else
        {
            ensureSecond();
            L = leftStart;
            while (L > 0 && At(E, L) < At(E, L - 1))
            {
                --L;
                if (L == prev)
                {
                    break;
                }
            }
            if (L <= prev)
            {
                L = a - (a - prev) / 2;
            }
        }
    }

    // Right border, the mirror image: the inflection is where the derivative
    // is most negative.
    if (R < n - 1 && R > 0)
    {
        do
        {
            if (At(D, R) <= At(D, R + 1) && At(D, R - 1) <= At(D, R + 1))
            {
                break;
            }
            ++R;
        } while (R != n - 1);
    }
    {
        const int32_t f = R;
        const double s = At(D, R);
        if (f < next)
        {
            bool crossed = false;
            if (f < n - 2)
            {
                for (;;)
                {
                    if (At(D, R + 1) <= At(D, R) && R != 0 && At(D, R + 1) <= At(D, R - 1) &&
                        At(D, R + 2) <= At(D, R))
                    {
                        break;
                    }
                    ++R;
                    if (s < 0.0 && At(D, R) > 0.0)
                    {
                        if (std::fabs(At(D, R - 1)) < std::fabs(At(D, R)))
                        {
                            --R;
                        }
                        crossed = true;
                        break;
                    }
                    if (R >= n - 2 || R == next)
                    {
                        break;
                    }
                }
            }
            if (!crossed)
            {
                R = HalfUp(R, f);
            }
        }
        else
        {
            ensureSecond();
            R = rightStart;
            while (R < n - 1 && At(E, R + 1) > At(E, R))
            {
                ++R;
                if (R == next)
                {
                    break;
                }
            }
            if (R >= next)
            {
                R = a + (next - a) / 2;
            }
        }
    }
    ClampBorders(n, L, R);
}

void CAreaWidthV2_StartEnd_Level5_Imp::FindBorders(
    int32_t a, int32_t next, int32_t prev, int32_t n, const std::vector<double>& D, std::vector<double>& E,
    const std::vector<uint32_t>& segmentStarts, const std::vector<uint32_t>& windowWidths,
    const AreaWidthTransformatorPtr&, bool& secondDerivativeReady, int32_t, int32_t, int32_t& L, int32_t& R)
{
    if (!secondDerivativeReady)
    {
        AssignLarge(E, D.begin(), D.end());
        Derivative(E, segmentStarts, windowWidths);
        secondDerivativeReady = true;
    }

    // Left border. The inflection inside the rising region: the derivative
    // stops rising towards lower indexes while it and both neighbours are
    // not negative.
    if (L > 0 && L + 1 < n)
    {
        do
        {
            if (At(D, L - 1) <= At(D, L) && At(D, L - 1) <= At(D, L + 1) && At(D, L) >= 0.0 &&
                At(D, L - 1) >= 0.0 && At(D, L + 1) >= 0.0)
            {
                break;
            }
            --L;
        } while (L != 0);
    }
    {
        const double s = At(D, L);
        double peakMax = s;
        double level = kLevelFraction * s;
        if (L > prev && L > 1)
        {
            for (;;)
            {
                if (At(D, L) <= level)
                {
                    break;
                }
                --L;
                // A flank whose derivative keeps rising lifts its level.
                if (At(D, L) > peakMax)
                {
                    peakMax = At(D, L);
                    level = kLevelFraction * peakMax;
                }
                if (s > 0.0 && At(D, L) < level)
                {
                    const double e = kSecondDerivativeShare * std::fabs(At(E, L));
                    while (L > 0 && At(D, L) > 0.0 && std::fabs(At(E, L - 1)) > e)
                    {
                        --L;
                    }
                    if (At(D, L) < 0.0 && std::fabs(At(D, L + 1)) < std::fabs(At(D, L)))
                    {
                        ++L;
                    }
                    break;
                }
                if (L == 0 || L == prev)
                {
                    break;
                }
            }
        }
        if (L <= prev)
        {
            L = a - (a - prev) / 2;
        }
    }

    // Right border, the mirror image in the falling region.
    if (R < n - 1 && R > 0)
    {
        do
        {
            if (At(D, R) <= At(D, R + 1) && At(D, R - 1) <= At(D, R + 1) && At(D, R) <= 0.0 &&
                At(D, R + 1) <= 0.0 && At(D, R - 1) <= 0.0)
            {
                break;
            }
            ++R;
        } while (R != n - 1);
    }
    {
        const double s = At(D, R);
        double peakMin = s;
        double level = kLevelFraction * s;
        if (R < next)
        {
            if (R < n - 2)
            {
                for (;;)
                {
                    if (At(D, R) >= level)
                    {
                        break;
                    }
                    ++R;
                    if (At(D, R) < peakMin)
                    {
                        peakMin = At(D, R);
                        level = kLevelFraction * peakMin;
                    }
                    if (s < 0.0 && At(D, R) > level)
                    {
                        const double e = kSecondDerivativeShare * std::fabs(At(E, R));
                        while (R < n - 1 && At(D, R) < 0.0 && std::fabs(At(E, R + 1)) > e)
                        {
                            ++R;
                        }
                        if (At(D, R) > 0.0 && std::fabs(At(D, R - 1)) < std::fabs(At(D, R)))
                        {
                            --R;
                        }
                        break;
                    }
                    if (R == n - 1 || R == next)
                    {
                        break;
                    }
                }
            }
            if (R >= next)
            {
                R = a + (next - a) / 2;
            }
        }
        else
        {
            R = a + (next - a) / 2;
        }
    }
    ClampBorders(n, L, R);
}

void CAreaWidthV2_StartEnd_Level5_Imp::FindBordersWithoutCalibration(
    int32_t a, int32_t next, int32_t prev, int32_t n, const std::vector<double>& D, std::vector<double>& E,
    const std::vector<uint32_t>& segmentStarts, const std::vector<uint32_t>& windowWidths,
    bool& secondDerivativeReady, int32_t& L, int32_t& R)
{
    FindBorders(a, next, prev, n, D, E, segmentStarts, windowWidths, AreaWidthTransformatorPtr(),
                secondDerivativeReady, 0, 0, L, R);
}

} // namespace KORU::QOR
