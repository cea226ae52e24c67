// Fixtures of the Kite2 and KITE fit and reference tests: calibrated
// constants over a unit TOF axis (time = index), the function objects
// registered, records, and a stand-in for the WISP reference-peak search.
#pragma once

#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/FragmentCalibrationSlots.h"
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/functions/FunctionRegistration.h"

#include "tests/toolbox/calibration/FragmentTestSupport.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Kite2Test
{

using namespace KORU::QOR;

inline bool Registered()
{
    static const bool registered = (RegisterFunctionObjects(), true);
    return registered;
}

using FragmentTest::Poly;

// t - TKite = c0 + c1 sqrt(m) + c2 m at parent mass `parent` over s in
// [1, 60], identity mass correction, polynomial kind 1; TKite `tKite`,
// indices (= times) 100 .. lastIndex.
inline CKite2CalibrationConstants Kite2Constants(double parent = 1000.0, double tKite = 50.0,
                                                 std::vector<double> c = {100.0, 1000.0, 0.01},
                                                 bool extend = false, int32_t lastIndex = 80000)
{
    Registered();
    CKite2CalibrationConstants cc;
    cc.SetPolynomials({Poly(std::move(c), parent, 1.0, 60.0)}, Poly({0.0, 1.0}, 2465.0, 0.0, 9000.0), {}, 1, 1);
    cc.SetTOFConstants(FragmentTest::UnitTof(), parent, tKite, 100, lastIndex, extend);
    return cc;
}

inline std::unique_ptr<CKite2CalibrateData> Record(double parent, double tKite, std::vector<double> times,
                                                   std::vector<double> masses)
{
    auto r = std::make_unique<CKite2CalibrateData>();
    r->SetParentMass(parent);
    r->SetTKite(tKite);
    r->SetRawPositions(times);
    r->SetReferenceMasses(masses);
    return r;
}

// The times of masses under t - T = c0 + c1 sqrt(m) + c2 m.
inline std::vector<double> TimesOf(const std::vector<double>& masses, double tKite, const std::vector<double>& c)
{
    std::vector<double> t;
    for (double m : masses)
    {
        const double s = std::sqrt(m);
        double v = 0.0;
        double p = 1.0;
        for (double ck : c)
        {
            v += ck * p;
            p *= s;
        }
        t.push_back(tKite + v);
    }
    return t;
}

// F(x) = a sqrt(x) + b x (coefficients {0, a, b} of x^(i/2)) over [0, 1e6],
// t0 `t0`, indices (= times) 10 .. 90000.
inline CKITECalibrationConstants KITEConstants(double t0 = 5.0, std::vector<double> c = {0.0, 0.0, 1.0})
{
    Registered();
    CKITECalibrationConstants cc;
    cc.SetCalibration(std::move(c), 800.0, 0.0, 1e6);
    cc.SetTOFConstants(FragmentTest::UnitTof(), 800.0, t0, 10, 90000, false);
    return cc;
}

// --- The reference-peak search stand-in.

inline tagWispFinderResult Peak(double mass, double intensity, double goodness)
{
    tagWispFinderResult p;
    p.SetMass(mass);
    p.SetAbsIntensity(intensity);
    p.SetGoodness(goodness);
    return p;
}

// The records found in a window as a search hands them out: in the orders
// of sort keys 4 (absolute intensity) and 8 (goodness), both descending and
// stable.
inline CReferencePeakSearchResult SortedResult(std::vector<tagWispFinderResult> found)
{
    CReferencePeakSearchResult r;
    r.byIntensity = found;
    r.byGoodness = std::move(found);
    std::stable_sort(r.byIntensity.begin(), r.byIntensity.end(),
                     [](const auto& a, const auto& b) { return a.m_dAbsIntensity > b.m_dAbsIntensity; });
    std::stable_sort(r.byGoodness.begin(), r.byGoodness.end(),
                     [](const auto& a, const auto& b) { return a.m_dGoodness > b.m_dGoodness; });
    return r;
}

// What the search double holds and saw. The peaks of the "spectrum"; every
// window hands out those inside it, sorted by absolute intensity and by
// goodness (both descending, stable).
struct CSearchState
{
    std::vector<tagWispFinderResult> peaks;
    // The statuses of the next searches (SetParameter, Find, GetResult);
    // 1, 1, 1 once used up.
    std::deque<CReferencePeakSearchResult> statuses;
    std::vector<std::pair<double, double>> windows;
    size_t opened = 0;
    size_t axisSize = 0;
    std::vector<double> axis;
    std::vector<std::string> buildingBlocks;
    ReferencePeakSearchSettings settings = ReferencePeakSearchSettings::KITE;
};

inline CSearchState& SearchState()
{
    static CSearchState state;
    return state;
}

class CSearchDouble : public IReferencePeakSearch
{
public:
    CReferencePeakSearchResult Search(double low, double high) override
    {
        CSearchState& s = SearchState();
        s.windows.emplace_back(low, high);
        std::vector<tagWispFinderResult> found;
        for (const tagWispFinderResult& p : s.peaks)
        {
            if (p.m_dMass >= low && p.m_dMass <= high)
            {
                found.push_back(p);
            }
        }
        CReferencePeakSearchResult r = SortedResult(std::move(found));
        if (!s.statuses.empty())
        {
            r.parameterStatus = s.statuses.front().parameterStatus;
            r.findStatus = s.statuses.front().findStatus;
            r.resultStatus = s.statuses.front().resultStatus;
            s.statuses.pop_front();
        }
        return r;
    }
};

inline std::unique_ptr<IReferencePeakSearch> OpenSearchDouble(const CReferencePeakSearchSetup& setup)
{
    CSearchState& s = SearchState();
    ++s.opened;
    s.axisSize = setup.masses.size();
    s.axis = setup.masses;
    s.buildingBlocks = setup.buildingBlocks;
    s.settings = setup.settings;
    return std::make_unique<CSearchDouble>();
}

// Fills the search slot with the double for one test and empties it after.
class CSearchInstalled
{
public:
    explicit CSearchInstalled(std::vector<tagWispFinderResult> peaks = {})
    {
        SearchState() = CSearchState();
        SearchState().peaks = std::move(peaks);
        SetReferencePeakSearchOpener(&OpenSearchDouble);
    }
    CSearchInstalled(const CSearchInstalled&) = delete;
    CSearchInstalled& operator=(const CSearchInstalled&) = delete;
    ~CSearchInstalled() { SetReferencePeakSearchOpener(nullptr); }
};

} // namespace Kite2Test
