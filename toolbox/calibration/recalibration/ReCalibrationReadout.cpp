// The read-out of the engine's last run: copies of its reference lists, the
// tables of the peaks assigned to them (as they stand, or after a fresh
// assignment at a chosen tolerance) and a summary of the RMS errors.
#include "toolbox/calibration/recalibration/ReCalibration.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// The assignment kinds of a fresh assignment: the re-check of the stored
// peak for the statistical references, the nearest peak for the others.
constexpr int32_t kNearestPeak = 1;
constexpr int32_t kRecheckStoredPeak = 2;
constexpr uint32_t kStatisticalList = 1;
constexpr uint32_t kActiveList = 2;

// The constant that the error summary reports in its seventh place.
constexpr double kSummaryConstant = 10.0;

} // namespace

const ReCalibReferences* CReCalibration::ChosenList(uint32_t list, uint32_t* resolved) const
{
    const uint32_t chosen = list == kActiveList ? m_nActiveRefList : list;
    if (resolved != nullptr)
    {
        *resolved = chosen;
    }
    // 2 as the active list means none.
    return RecordsOf(chosen);
}

bool CReCalibration::GetReferenceList(uint32_t list, ReCalibReferences& out) const
{
    const ReCalibReferences* chosen = ChosenList(list);
    if (chosen == nullptr)
    {
        return false;
    }
    out = *chosen;
    return true;
}

void CReCalibration::FillAssignmentTable(const ReCalibReferences& references,
                                         std::vector<double>& massesBefore, std::vector<double>& massesNow,
                                         std::vector<double>& referenceMasses,
                                         std::vector<uint32_t>& positions, std::vector<double>& differences,
                                         double& meanAbsDifference) const
{
    // The engine keeps both peak vectors equally long; a position is tested
    // against both all the same, so that no row reads past either.
    const size_t peaks = std::min(m_vPeakMasses.size(), m_vOrigPeakMasses.size());
    double sum = 0.0;
    for (size_t k = 0; k < references.size(); ++k)
    {
        const tagReCalibReference& r = references[k];
        if (r.peakIndex < 0 || static_cast<size_t>(r.peakIndex) >= peaks)
        {
            continue;
        }
        const auto p = static_cast<size_t>(r.peakIndex);
        const double d = r.refMass - m_vPeakMasses[p];
        massesBefore.push_back(m_vOrigPeakMasses[p]);
        massesNow.push_back(m_vPeakMasses[p]);
        referenceMasses.push_back(r.refMass);
        positions.push_back(static_cast<uint32_t>(k));
        differences.push_back(d);
        sum += std::fabs(d);
    }
    if (!differences.empty())
    {
        meanAbsDifference = sum / static_cast<double>(differences.size());
    }
}

namespace
{

void ClearTable(std::vector<double>& massesBefore, std::vector<double>& massesNow,
                std::vector<double>& referenceMasses, std::vector<uint32_t>& positions,
                std::vector<double>& differences, double& meanAbsDifference)
{
    massesBefore.clear();
    massesNow.clear();
    referenceMasses.clear();
    positions.clear();
    differences.clear();
    meanAbsDifference = 0.0;
}

} // namespace

void CReCalibration::GetAssignmentTable(uint32_t list, std::vector<double>& massesBefore,
                                        std::vector<double>& massesNow, std::vector<double>& referenceMasses,
                                        std::vector<uint32_t>& positions, std::vector<double>& differences,
                                        double& meanAbsDifference) const
{
    ClearTable(massesBefore, massesNow, referenceMasses, positions, differences, meanAbsDifference);
    if (const ReCalibReferences* chosen = ChosenList(list))
    {
        FillAssignmentTable(*chosen, massesBefore, massesNow, referenceMasses, positions, differences,
                            meanAbsDifference);
    }
}

void CReCalibration::ReassignAndGetAssignmentTable(
    uint32_t list, double tolerance, std::vector<double>& massesBefore, std::vector<double>& massesNow,
    std::vector<double>& referenceMasses, std::vector<uint32_t>& positions, std::vector<double>& differences,
    double& meanAbsDifference)
{
    ClearTable(massesBefore, massesNow, referenceMasses, positions, differences, meanAbsDifference);
    uint32_t resolved = 0;
    const ReCalibReferences* chosen = ChosenList(list, &resolved);
    if (chosen == nullptr)
    {
        return;
    }
    const int32_t kind = resolved == kStatisticalList ? kRecheckStoredPeak : kNearestPeak;
    ReCalibReferences copy = *chosen;
    const std::vector<double> peaks = m_vPeakMasses;
    std::vector<double> assignedPeaks;
    std::vector<double> assignedReferences;
    AssignReferences(kind, tolerance, copy, peaks, assignedPeaks, assignedReferences);
    FillAssignmentTable(copy, massesBefore, massesNow, referenceMasses, positions, differences,
                        meanAbsDifference);
}

uint32_t CReCalibration::GetErrorSummary(uint32_t& method, uint32_t& fitOption, uint32_t& count,
                                         uint32_t& zero, uint32_t& countAgain, double& rmsCurrent,
                                         double& ten, double& rmsCurrentAgain, double& rmsMeasured)
{
    uint32_t confirmed = 0;
    double measured = 0.0;
    double current = 0.0;
    const uint32_t result = GetRmsError(confirmed, measured, current, 1.0);
    method = m_nMethod;
    fitOption = m_nFitOption;
    count = confirmed;
    zero = 0;
    countAgain = confirmed;
    rmsCurrent = current;
    ten = kSummaryConstant;
    rmsCurrentAgain = current;
    rmsMeasured = measured;
    return result;
}

} // namespace KORU::QOR
