// The model spectrum of the final records: every record's fitted isotope
// pattern evaluated over its own index range and summed into the detection
// vector.
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/functions/PatternFunctors.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace KORU::QOR
{

std::unique_ptr<CPatternFunctor> CWispP_DetectPeaks::MakePatternModel(const tagWispFinderResult& record)
{
    if (record.m_vPatternMasses.empty())
    {
        return nullptr;
    }
    if (record.m_dTauEmg == 0.0)
    {
        return std::make_unique<CGaussPatternFunctor>(record.m_vPatternMasses, record.m_dWidthExtra2,
                                                      record.m_vPatternIntensities);
    }
    return std::make_unique<CEMGPatternFunctor>(record.m_vPatternMasses, record.m_dSigmaEmg, record.m_dTauEmg,
                                                record.m_vPatternIntensities);
}

namespace
{

// trunc(left + 0.5) .. trunc(right + 0.5) cut to 0 .. points - 1; false for
// a range that is empty, inverted or not a number there.
bool RangeOnData(double left, double right, size_t points, int32_t& lo, int32_t& hi)
{
    double a = std::trunc(left + 0.5);
    double b = std::trunc(right + 0.5);
    if (points == 0 || !(a <= b))
    {
        return false;
    }
    const double last = static_cast<double>(points - 1);
    a = std::max(a, 0.0);
    b = std::min(b, last);
    if (!(a <= b))
    {
        return false;
    }
    lo = static_cast<int32_t>(a);
    hi = static_cast<int32_t>(b);
    return true;
}

} // namespace

void CWispP_DetectPeaks::BuildModelSpectrum(CWispRunContext& context, uint32_t& status)
{
    status = kWispSuccess;
    std::vector<double>* D = m_DetectOut.Get();
    if (D == nullptr || !context.m_pWorkspace || !context.m_pWorkspace->m_Transformator)
    {
        status = kWispObjectMissing;
        return;
    }
    const TransformatorPtr& T = context.m_pWorkspace->m_Transformator;
    // The points of the vector that lie on the data of the last search; a
    // longer vector keeps its tail.
    const size_t points = std::min({D->size(), m_nPoints > 0 ? static_cast<size_t>(m_nPoints) : D->size(),
                                    static_cast<size_t>(std::numeric_limits<int32_t>::max())});
    std::fill(D->begin(), D->begin() + static_cast<std::ptrdiff_t>(points), 0.0);
    std::vector<double> masses;
    std::vector<double> values;
    for (const tagWispFinderResult& source : context.m_Result.GetWispPeaks())
    {
        tagWispFinderResult record = source;
        const double shift = record.m_bHasMassExtra2 ? record.m_dMassExtra2 - record.m_dMIsoMass : 0.0;
        for (double& m : record.m_vPatternMasses)
        {
            m += shift;
        }
        std::unique_ptr<CPatternFunctor> model;
        try
        {
            model = MakePatternModel(record);
        }
        catch (const std::exception&)
        {
            status = kWispObjectMissing;
            return;
        }
        int32_t lo = 0;
        int32_t hi = 0;
        if (!model || !RangeOnData(record.m_dWispLeftIndex, record.m_dWispRightIndex, points, lo, hi))
        {
            continue;
        }
        T->IndexRangeToMasses(lo, hi, masses);
        model->Values(masses, values);
        for (size_t p = 0; p < values.size() && p < masses.size(); ++p)
        {
            (*D)[static_cast<size_t>(lo) + p] += values[p];
        }
    }
}

} // namespace KORU::QOR
