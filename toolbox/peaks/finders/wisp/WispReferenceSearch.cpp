/*
 * Runs one type-2 finder repeatedly over the same profile, one mass window per call. The
 * constructor settles the parameters shared by the windows; Search then rewrites the bounds, hands
 * the parameters over, searches, and returns the records in two orders together with the finder's
 * statuses. The finder and the parameters persist between calls, so the calls on one object must
 * not overlap.
 */
#include "toolbox/peaks/finders/wisp/WispReferenceSearch.h"

#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderImp.h"
#include "toolbox/peaks/results/WispResult.h"

#include <vector>

namespace KORU::QOR
{

namespace
{

constexpr double kReferenceThreshSN = 2.0;
// Kite2 searches every window as a Kite2 spectrum.
constexpr uint32_t kKite2SpectrumClass = 10;
// The sort keys of the two record lists: absolute intensity and goodness,
// both descending.
constexpr uint32_t kByIntensity = 4;
constexpr uint32_t kByGoodness = 8;

class CWispReferencePeakSearch final : public IReferencePeakSearch
{
public:
    explicit CWispReferencePeakSearch(const CReferencePeakSearchSetup& setup)
        : m_Finder(CWispFinderImp::kFinderType), m_Masses(setup.masses), m_Intensities(setup.intensities),
          m_Settings(setup.settings)
    {
        m_Parameter.SetCalibrator(setup.calibrator);
        // Being set, this value keeps SetParameter from filling in its default threshold of 3.0.
        m_Parameter.SetThreshSN(kReferenceThreshSN);
        if (m_Settings == ReferencePeakSearchSettings::Kite2)
        {
            m_Parameter.SetBuildingBlockStrings(setup.buildingBlocks);
            m_Parameter.SetOption3(false);
            m_Parameter.SetOption7(true);
        }
        else if (!setup.buildingBlocks.empty())
        {
            m_Parameter.SetBuildingBlockStrings(setup.buildingBlocks);
        }
    }

    CReferencePeakSearchResult Search(double low, double high) override
    {
        m_Parameter.SetMassRangeLow(low);
        m_Parameter.SetMassRangeHigh(high);
        if (m_Settings == ReferencePeakSearchSettings::Kite2)
        {
            m_Parameter.SetOption1(kKite2SpectrumClass);
        }
        CReferencePeakSearchResult found;
        // No status ends the search early: Find and GetResult still run after a refused
        // SetParameter. The three statuses are kept apart, so the caller must read them before
        // relying on the lists.
        m_Finder.SetParameter(m_Parameter, &found.parameterStatus);
        // The finder may smooth the intensities it searches: every window
        // gets the profile as the caller gave it.
        std::vector<double> intensities = m_Intensities;
        m_Finder.Find(&m_Masses, &intensities, &found.findStatus);
        CWispResult result;
        m_Finder.GetResult(result, &found.resultStatus);
        result.SortByKey(kByIntensity);
        // Taken before the next sort, which reorders the same result.
        found.byIntensity = result.GetWispPeakList();
        result.SortByKey(kByGoodness);
        found.byGoodness = result.GetWispPeakList();
        return found;
    }

private:
    CFinder m_Finder;
    CWispParameter m_Parameter;
    // Both vectors are held by reference, not copied; they must outlive this object.
    const std::vector<double>& m_Masses;
    const std::vector<double>& m_Intensities;
    ReferencePeakSearchSettings m_Settings;
};

} // namespace

std::unique_ptr<IReferencePeakSearch> OpenWispReferencePeakSearch(const CReferencePeakSearchSetup& setup)
{
    return std::make_unique<CWispReferencePeakSearch>(setup);
}

} // namespace KORU::QOR
