#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/core/WispRecord.h"

#include <cmath>

namespace KORU::QOR
{

using namespace CALIBRATION_TOOLS;
using Koru::WUN::Transformation::ToTransformator;

namespace
{

// A width below this counts as none when an area is rescaled with it; the
// nominal width that rescales an area without borders and width.
constexpr double kSmallestWidth = 1e-12;
constexpr double kNominalWidth = 0.001;

using W = tagWispFinderResult;

template <class T> struct Field
{
    T W::*value;
    bool W::*flag;
};

// The WISP record's fields by the way they move, each list in the order of
// transfer.
constexpr Field<double> kWispPositions[] = {
    {&W::m_dMass, &W::m_bHasMass},
    {&W::m_dMIsoMass, &W::m_bHasMIsoMass},
    {&W::m_dMassExtra1, &W::m_bHasMassExtra1},
    {&W::m_dMassExtra2, &W::m_bHasMassExtra2},
    {&W::m_dMassExtra3, &W::m_bHasMassExtra3},
    {&W::m_dMassExtra4, &W::m_bHasMassExtra4},
    {&W::m_dMassExtra5, &W::m_bHasMassExtra5},
};
constexpr Field<std::vector<double>> kWispPositionLists[] = {
    {&W::m_vPatternMasses, &W::m_bHasPatternMasses},
    {&W::m_vMassExtra1, &W::m_bHasVMassExtra1},
};
// After the width at half maximum, which goes first.
constexpr Field<double> kWispWidths[] = {
    {&W::m_dWidthExtra1, &W::m_bHasWidthExtra1},
    {&W::m_dMassErrorExtra1, &W::m_bHasMassErrorExtra1},
    {&W::m_dSigmaOfMassGauss, &W::m_bHasSigmaOfMassGauss},
    {&W::m_dSigmaOfMassEmg, &W::m_bHasSigmaOfMassEmg},
    {&W::m_dWidthExtra2, &W::m_bHasWidthExtra2},
    {&W::m_dSigmaGauss, &W::m_bHasSigmaGauss},
    {&W::m_dSigmaEmg, &W::m_bHasSigmaEmg},
    {&W::m_dTauEmg, &W::m_bHasTauEmg},
    {&W::m_dWidthExtra3, &W::m_bHasWidthExtra3},
    {&W::m_dSigmaOfSigmaGauss, &W::m_bHasSigmaOfSigmaGauss},
    {&W::m_dSigmaOfSigmaEmg, &W::m_bHasSigmaOfSigmaEmg},
    {&W::m_dSigmaOfTauEmg, &W::m_bHasSigmaOfTauEmg},
    {&W::m_dWidthExtra5, &W::m_bHasWidthExtra5},
};
constexpr Field<double> kWispAreas[] = {
    {&W::m_dAreaExtra1, &W::m_bHasAreaExtra1}, {&W::m_dWispArea, &W::m_bHasWispArea},
    {&W::m_dAreaExtra2, &W::m_bHasAreaExtra2}, {&W::m_dValueExtra1, &W::m_bHasValueExtra1},
    {&W::m_dValueExtra2, &W::m_bHasValueExtra2},
};

} // namespace

uint32_t CCalibrationTools::TransferPeak(tagPeakFinderResult& peak, CalibrationTransformatorPtr source,
                                         CalibrationTransformatorPtr target) const
{
    if (!source || !target)
    {
        return kEmptyTransformator;
    }
    const double mass = peak.m_dMass;
    uint32_t status = kDone;
    if (peak.m_bHasMass && (status = TransferPosition(peak.m_dMass, source, target)) != kDone)
    {
        return status;
    }
    double oldWidth = 1.0;
    double newWidth = 1.0;
    if (peak.m_bHasFwhm)
    {
        oldWidth = peak.m_dFwhm;
        if ((status = TransferWidth(mass, peak.m_dFwhm, source, target)) != kDone)
        {
            return status;
        }
        newWidth = peak.m_dFwhm;
    }
    if (!peak.m_bHasArea)
    {
        return kDone;
    }
    if (peak.m_bHasLeftIndex && peak.m_bHasRightIndex)
    {
        return TransferSpan(peak.m_dLeftIndex, peak.m_dRightIndex, peak.m_dArea, source, target);
    }
    if (peak.m_bHasFwhm && std::fabs(oldWidth) > kSmallestWidth)
    {
        peak.m_dArea = newWidth * peak.m_dArea / oldWidth;
        return kDone;
    }
    // A failed move leaves the nominal width, and with it the area, as it was.
    double width = kNominalWidth;
    TransferWidth(mass, width, source, target);
    peak.m_dArea = width * peak.m_dArea / kNominalWidth;
    return kDone;
}

uint32_t CCalibrationTools::TransferPeak(tagPeakFinderResult& peak, const CCalibrator& source,
                                         const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = ToTransformator(source);
    const CalibrationTransformatorPtr t = ToTransformator(target);
    return TransferPeak(peak, s, t);
}

uint32_t CCalibrationTools::TransferWispPeak(tagWispFinderResult& peak, CalibrationTransformatorPtr source,
                                             CalibrationTransformatorPtr target) const
{
    if (!source || !target)
    {
        return kEmptyTransformator;
    }
    const double mass = peak.m_dMass;
    uint32_t status = kDone;
    for (const Field<double>& field : kWispPositions)
    {
        if (peak.*field.flag && (status = TransferPosition(peak.*field.value, source, target)) != kDone)
        {
            return status;
        }
    }
    for (const Field<std::vector<double>>& field : kWispPositionLists)
    {
        if (peak.*field.flag && (status = TransferPositions(peak.*field.value, source, target)) != kDone)
        {
            return status;
        }
    }
    double oldWidth = 1.0;
    double newWidth = 1.0;
    if (peak.m_bHasFwhm)
    {
        oldWidth = peak.m_dFwhm;
        if ((status = TransferWidth(mass, peak.m_dFwhm, source, target)) != kDone)
        {
            return status;
        }
        newWidth = peak.m_dFwhm;
    }
    for (const Field<double>& field : kWispWidths)
    {
        if (peak.*field.flag && (status = TransferWidth(mass, peak.*field.value, source, target)) != kDone)
        {
            return status;
        }
    }
    if (peak.m_bHasWispLeftIndex && peak.m_bHasWispRightIndex)
    {
        for (const Field<double>& field : kWispAreas)
        {
            if (peak.*field.flag &&
                (status = TransferSpan(peak.m_dWispLeftIndex, peak.m_dWispRightIndex, peak.*field.value, source,
                                       target)) != kDone)
            {
                return status;
            }
        }
        return kDone;
    }
    double factor = newWidth / oldWidth;
    if (!(peak.m_bHasFwhm && std::fabs(oldWidth) > kSmallestWidth))
    {
        double width = kNominalWidth;
        TransferWidth(mass, width, source, target);
        factor = width / kNominalWidth;
    }
    for (const Field<double>& field : kWispAreas)
    {
        if (peak.*field.flag)
        {
            peak.*field.value *= factor;
        }
    }
    return kDone;
}

uint32_t CCalibrationTools::TransferWispPeak(tagWispFinderResult& peak, const CCalibrator& source,
                                             const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = ToTransformator(source);
    const CalibrationTransformatorPtr t = ToTransformator(target);
    return TransferWispPeak(peak, s, t);
}

} // namespace KORU::QOR
