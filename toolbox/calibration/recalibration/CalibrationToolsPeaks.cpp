/*
 * Moves single peak records from a source calibration to a target one, changing them in place.
 * Positions go first, then the widths, then the areas, because an area may be rescaled by the
 * ratio of the width at half maximum after and before its move. Widths are transferred at the mass
 * the record had on entry, which is why that mass is saved before anything is changed. The first
 * step that fails ends the transfer with its status, and what was moved before it stays moved. The
 * overloads taking calibrators convert them to transformators and forward.
 */
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/calibration/recalibration/WispPositionFields.h"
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

// Pairs a pointer to a value member with a pointer to the flag that says the value is set, so the
// loops below can walk the fields of a record and skip those without a value.
template <class T> using Field = WispField<T>;

constexpr const auto& kWispPositions = WISP_POSITIONS::kScalars;
constexpr const auto& kWispPositionLists = WISP_POSITIONS::kLists;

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
// All of these are rescaled alike, either over the WISP borders or by one common width factor.
constexpr Field<double> kWispAreas[] = {
    {&W::m_dAreaExtra1, &W::m_bHasAreaExtra1}, {&W::m_dWispArea, &W::m_bHasWispArea},
    {&W::m_dAreaExtra2, &W::m_bHasAreaExtra2}, {&W::m_dValueExtra1, &W::m_bHasValueExtra1},
    {&W::m_dValueExtra2, &W::m_bHasValueExtra2},
};

// The widths that rescale an area without borders: the width at half
// maximum before and after the transfer when the record has one above
// 1e-12 (byFwhm), else the nominal width before and after, moved only when
// asked for (a failed move of it leaves the area as it was).
struct AreaWidths
{
    // oldWidth is used as a divisor and is never zero: it is the nominal 0.001, a width at half
    // maximum above 1e-12 in magnitude, or the placeholder 1.0.
    double oldWidth;
    double newWidth;
    bool byFwhm;
};

// The status of the width transfer is dropped on purpose: width starts at the nominal value, so
// the ratio is 1 if the transfer leaves it untouched.
AreaWidths NominalWidths(const CCalibrationTools& tools, double mass, const CalibrationTransformatorPtr& source,
                         const CalibrationTransformatorPtr& target)
{
    double width = kNominalWidth;
    tools.TransferWidth(mass, width, source, target);
    return {kNominalWidth, width, false};
}

// Moves the width at half maximum inside the record and returns the pair for the area. The mass
// must be the one from before the transfer. Serves plain and WISP records alike; callers must
// check status before using the result.
AreaWidths MoveFwhm(const CCalibrationTools& tools, tagPeakFinderResult& peak, double mass,
                    const CalibrationTransformatorPtr& source, const CalibrationTransformatorPtr& target,
                    uint32_t& status)
{
    status = kDone;
    if (peak.m_bHasFwhm)
    {
        const double oldWidth = peak.m_dFwhm;
        if ((status = tools.TransferWidth(mass, peak.m_dFwhm, source, target)) != kDone)
        {
            return {1.0, 1.0, false};
        }
        // A tiny or zero width has still been moved, but is not used as a divisor; the area then
        // falls back to the nominal width.
        if (std::fabs(oldWidth) > kSmallestWidth)
        {
            return {oldWidth, peak.m_dFwhm, true};
        }
    }
    // Placeholders only: with byFwhm false the callers replace them by the nominal widths if an
    // area has to be rescaled by width.
    return {1.0, 1.0, false};
}

} // namespace

uint32_t CCalibrationTools::TransferPeak(tagPeakFinderResult& peak, CalibrationTransformatorPtr source,
                                         CalibrationTransformatorPtr target) const
{
    if (!source || !target)
    {
        return kEmptyTransformator;
    }
    // Saved first, since the next step overwrites m_dMass while the width transfers still need the
    // source mass.
    const double mass = peak.m_dMass;
    uint32_t status = kDone;
    if (peak.m_bHasMass && (status = TransferPosition(peak.m_dMass, source, target)) != kDone)
    {
        return status;
    }
    AreaWidths widths = MoveFwhm(*this, peak, mass, source, target, status);
    if (status != kDone)
    {
        return status;
    }
    if (!peak.m_bHasArea)
    {
        return kDone;
    }
    // With both borders known the area is transferred over its span, and the width ratio plays no
    // part.
    if (peak.m_bHasLeftIndex && peak.m_bHasRightIndex)
    {
        return TransferSpan(peak.m_dLeftIndex, peak.m_dRightIndex, peak.m_dArea, source, target);
    }
    if (!widths.byFwhm)
    {
        widths = NominalWidths(*this, mass, source, target);
    }
    // An area of 50 whose width goes from 0.010 to 0.012 becomes 0.012 * 50 / 0.010 = 60.
    peak.m_dArea = widths.newWidth * peak.m_dArea / widths.oldWidth;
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
    // Read before the position loop for the same reason as in TransferPeak: every width below is
    // moved at the source mass.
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
    // Done apart from the width table, which leaves this width out, because its values before and
    // after are needed for the areas.
    const AreaWidths widths = MoveFwhm(*this, peak, mass, source, target, status);
    if (status != kDone)
    {
        return status;
    }
    for (const Field<double>& field : kWispWidths)
    {
        if (peak.*field.flag && (status = TransferWidth(mass, peak.*field.value, source, target)) != kDone)
        {
            return status;
        }
    }
    // These are the WISP record's own borders, not the m_dLeftIndex and m_dRightIndex that
    // TransferPeak tests.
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
    // The nominal width is transferred only here, when neither the borders nor a usable width at
    // half maximum can rescale the areas.
    const AreaWidths by = widths.byFwhm ? widths : NominalWidths(*this, mass, source, target);
    const double factor = by.newWidth / by.oldWidth;
    for (const Field<double>& field : kWispAreas)
    {
        if (peak.*field.flag)
        {
            peak.*field.value *= factor;
        }
    }
    return kDone;
}

// When many records share one pair of calibrations, converting once and calling the transformator
// overload saves a conversion per record.
uint32_t CCalibrationTools::TransferWispPeak(tagWispFinderResult& peak, const CCalibrator& source,
                                             const CCalibrator& target) const
{
    const CalibrationTransformatorPtr s = ToTransformator(source);
    const CalibrationTransformatorPtr t = ToTransformator(target);
    return TransferWispPeak(peak, s, t);
}

} // namespace KORU::QOR
