// The recalibration engine's run over a peak list.
#include "toolbox/calibration/recalibration/ReCalibration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <utility>

namespace KORU::QOR
{

// Runs the engine on the records that have both a mass and an absolute intensity, and writes new
// masses back to those alone. References become list 0 of the engine.
uint32_t CReCalibration::RecalibratePeakList(int32_t method, const ReCalibReferences& references,
                                             CPeakFinderResult& peakList)
{
    if (!BeginRun())
    {
        return 0;
    }
    std::vector<tagPeakFinderResult>& records = peakList.GetPeaks();
    SetReferenceRecords(0, references);
    std::vector<tagReCalibPeak> peaks;
    std::vector<size_t> from;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const tagPeakFinderResult& r = records[i];
        if (!r.m_bHasMass || !r.m_bHasAbsIntensity)
        {
            continue;
        }
        tagReCalibPeak peak(r.m_dMass, r.m_dAbsIntensity);
        if (r.m_bHasSignalToNoise)
        {
            peak.SetSignalToNoise(r.m_dSignalToNoise);
        }
        peaks.push_back(peak);
        // Remembers where each peak came from, as skipped records shift the positions. With record
        // 1 skipped, from holds 0, 2, 3 and peaks[1] returns to record 2.
        from.push_back(i);
    }
    // A negative method number is no method: the driver refuses it.
    const uint32_t result = RecalibratePeaks(static_cast<uint32_t>(method), peaks);
    // A result of 0 leaves the masses of the list untouched; 1 and 2 both count as success.
    if (result != 0)
    {
        for (size_t k = 0; k < peaks.size(); ++k)
        {
            records[from[k]].SetMass(peaks[k].mass);
        }
    }
    return result;
}

uint32_t CReCalibration::RecalibratePeakList(int32_t method, ReCalibReferences& references,
                                             CPeakFinderResult& peakList, CCalibrator& calibrator)
{
    // The three steps install the caller's calibrator, run the overload above, and copy the
    // engine's calibrator and list 0 back into the caller's arguments.
    return RunInstalled([&] { SetCalibrator(calibrator); },
                        [&] { return RecalibratePeakList(method, std::as_const(references), peakList); },
                        [&]
                        {
                            calibrator = m_Calibrator;
                            references = m_vIntRefs;
                        });
}

} // namespace KORU::QOR
