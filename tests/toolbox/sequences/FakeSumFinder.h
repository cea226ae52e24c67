// A stand-in for the sum peak finder (finder type 4) in the tests of the
// sequence calibration operation. It takes the sum finder's parameter class
// (type id 26; any other gives 1200) and finds every local maximum of y
// above 1.0, placed by a parabola through the maximum and its neighbours
// and given the masses of x. Every parameter it was given and every
// spectrum it searched are logged for the test to read.
#pragma once

#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::TEST::SEQUENCES
{

struct FakeSumFinderLog
{
    std::vector<KORU::QOR::CSumPeakFinderParameter> parameters;
    size_t searches = 0;

    static FakeSumFinderLog& Instance()
    {
        static FakeSumFinderLog log;
        return log;
    }
};

class CFakeSumFinderImp final : public KORU::QOR::CFinderBaseImp
{
public:
    static constexpr uint32_t kWrongParameter = 1200;
    static constexpr uint32_t kWrongResult = 1201;

    CFakeSumFinderImp() = default;
    CFakeSumFinderImp(const CFakeSumFinderImp&) = default;

    void SetParameter(const KORU::QOR::CParameter& parameter, uint32_t* status) override
    {
        const auto* own = dynamic_cast<const KORU::QOR::CSumPeakFinderParameter*>(&parameter);
        if (own == nullptr || parameter.GetType() != KORU::QOR::CSumPeakFinderParameter::kTypeId)
        {
            *status = kWrongParameter;
            return;
        }
        FakeSumFinderLog::Instance().parameters.push_back(*own);
        *status = 1;
    }
    void SetData(const std::vector<double>*, const std::vector<double>*, uint32_t* status) override
    {
        *status = 1;
    }
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override
    {
        ++FakeSumFinderLog::Instance().searches;
        m_Result.Clear();
        const size_t n = x != nullptr && y != nullptr ? std::min(x->size(), y->size()) : 0;
        for (size_t i = 1; i + 1 < n; ++i)
        {
            const double a = (*y)[i - 1];
            const double b = (*y)[i];
            const double c = (*y)[i + 1];
            if (!(b > a && b >= c && b > 1.0))
            {
                continue;
            }
            const double curvature = a - 2.0 * b + c;
            const double delta = curvature < 0.0 ? 0.5 * (a - c) / curvature : 0.0;
            const double step = delta >= 0.0 ? (*x)[i + 1] - (*x)[i] : (*x)[i] - (*x)[i - 1];
            KORU::QOR::tagPeakFinderResult peak;
            peak.SetPeakPosition(static_cast<uint32_t>(i));
            peak.SetDoubleIndex(static_cast<double>(i) + delta);
            peak.SetMass((*x)[i] + delta * step);
            peak.SetAbsoluteIntensity(b - 0.25 * (a - c) * delta);
            m_Result.AppendPeak(peak);
        }
        *status = 1;
    }
    bool FindPeakAtMass(double, KORU::QOR::CBasePeakFinderResult&, uint32_t* status) override
    {
        *status = 1;
        return false;
    }
    void GetResult(KORU::QOR::CBasePeakFinderResult& result, uint32_t* status) override
    {
        auto* list = dynamic_cast<KORU::QOR::CPeakFinderResult*>(&result);
        if (list == nullptr || result.GetType() != KORU::QOR::kPeakListResultType)
        {
            *status = kWrongResult;
            return;
        }
        *list = m_Result;
        *status = 1;
    }
    std::unique_ptr<KORU::QOR::CFinderBaseImp> Clone() const override { return KORU::QOR::CloneFinder(*this); }

private:
    KORU::QOR::CPeakFinderResult m_Result;
};

inline void RegisterFakeSumFinder()
{
    KORU::QOR::RegisterFinderClass<CFakeSumFinderImp>(4);
}

} // namespace KORU::TEST::SEQUENCES
