// A recording stand-in for the sum peak finder (finder type 4), for the
// detection stage's tests: it keeps the parameter and the data it was given
// and answers the script's peaks and statuses. The script is process-wide;
// a test registers the class for type 4 and removes it afterwards.
#pragma once

#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <memory>
#include <optional>
#include <vector>

namespace KORU::TEST
{

using KORU::QOR::CBasePeakFinderResult;
using KORU::QOR::CFinderBaseImp;
using KORU::QOR::CParameter;
using KORU::QOR::CPeakFinderResult;
using KORU::QOR::CSumPeakFinderParameter;
using KORU::QOR::tagPeakFinderResult;

struct SFinderScript
{
    // What the finder answers.
    std::vector<tagPeakFinderResult> peaks;
    uint32_t findStatus = 1;
    uint32_t resultStatus = 1;
    // What it saw.
    int runs = 0;
    std::optional<CSumPeakFinderParameter> parameter;
    std::optional<std::vector<double>> x;
    std::vector<double> y;
};

inline SFinderScript& Script()
{
    static SFinderScript script;
    return script;
}

class CRecordingSumFinder final : public CFinderBaseImp
{
public:
    CRecordingSumFinder() = default;
    CRecordingSumFinder(const CRecordingSumFinder&) = default;
    void SetParameter(const CParameter& parameter, uint32_t* status) override
    {
        if (const auto* own = dynamic_cast<const CSumPeakFinderParameter*>(&parameter))
        {
            Script().parameter = *own;
        }
        *status = 1;
    }
    void SetData(const std::vector<double>*, const std::vector<double>*, uint32_t* status) override
    {
        *status = 1;
    }
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override
    {
        ++Script().runs;
        Script().x = x != nullptr ? std::optional<std::vector<double>>(*x) : std::nullopt;
        Script().y = y != nullptr ? *y : std::vector<double>();
        if (y != nullptr)
        {
            y->assign(y->size(), -1.0); // a finder may work on the data it is given
        }
        *status = Script().findStatus;
    }
    bool FindPeakAtMass(double, CBasePeakFinderResult&, uint32_t*) override { return false; }
    void GetResult(CBasePeakFinderResult& result, uint32_t* status) override
    {
        if (auto* list = dynamic_cast<CPeakFinderResult*>(&result))
        {
            list->SetPeakList(Script().peaks);
        }
        *status = Script().resultStatus;
    }
    std::unique_ptr<CFinderBaseImp> Clone() const override { return KORU::QOR::CloneFinder(*this); }
};

inline tagPeakFinderResult Reported(uint32_t index, double realIndex, double mass, double absi,
                                    double fwhm = 0.08)
{
    tagPeakFinderResult p;
    p.SetIndex(index);
    p.SetDoubleIndex(realIndex);
    p.SetMass(mass);
    p.SetAbsIntensity(absi);
    p.SetSignalToNoise(12.0);
    p.SetFwhm(fwhm);
    return p;
}

} // namespace KORU::TEST
