/*
 * Keeps one calibration as a transformator plus a flag, taken in either by cloning a transformator
 * or by converting a calibrator, and handed out in both forms. Both ways in empty the slot first
 * and raise the flag last, inside a guard that turns exceptions into false, so a failure leaves
 * the slot empty.
 */
#include "toolbox/core/parameters/CalibrationSetting.h"

#include "objectmodel/ZopException.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/TransformatorClone.h"

#include <exception>
#include <iostream>
#include <string>

namespace KORU::QOR
{

namespace
{

// Runs `step`; a failure is reported on the error stream and gives false.
template <class Step> bool Guarded(Step step)
{
    try
    {
        return step();
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << std::endl;
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>& e)
    {
        // The object model throws smart pointers, which do not derive from std::exception and need
        // a handler of their own. Exceptions of other types pass through to the caller.
        std::cerr << Koru::ZOP::GetExceptionText(e) << std::endl;
    }
    return false;
}

} // namespace

CCalibrationSlot::CCalibrationSlot(const CCalibrationSlot& other)
{
    *this = other;
}

CCalibrationSlot& CCalibrationSlot::operator=(const CCalibrationSlot& other)
{
    // Without this test, self-assignment would clear the transformator before it could be cloned.
    if (this != &other)
    {
        Clear();
        if (other.m_bSet)
        {
            // The result is dropped: if the clone fails, the copy ends up without a calibration
            // although the source has one.
            SetTransformator(other.m_pTransformator);
        }
    }
    return *this;
}

bool CCalibrationSlot::SetTransformator(const TransformatorPtr& transformator)
{
    Clear();
    return Guarded(
        [&]
        {
            m_pTransformator = CloneCalibrationTransformator(transformator);
            m_bSet = true;
            return true;
        });
}

bool CCalibrationSlot::SetCalibrator(const CCalibrator& calibrator)
{
    // Tested before Clear, so that a refused calibrator leaves the present calibration in place.
    if (calibrator.GetCalibrationMode() == static_cast<uint32_t>(CalibrationModes::kModeNone))
    {
        return false;
    }
    Clear();
    return Guarded(
        [&]
        {
            // The conversion makes a new transformator: it is stored as it is.
            TransformatorPtr converted = Koru::WUN::Transformation::ToTransformator(calibrator);
            // An empty result counts as a failure here, whereas SetTransformator accepts an empty
            // pointer as a calibration.
            if (!converted)
            {
                std::cerr << "the calibrator of mode " << calibrator.GetCalibrationMode()
                          << " gives no calibration transformator" << std::endl;
                return false;
            }
            m_pTransformator = converted;
            m_bSet = true;
            return true;
        });
}

bool CCalibrationSlot::GetTransformator(TransformatorPtr& out) const
{
    if (m_bSet)
    {
        out = m_pTransformator;
    }
    return m_bSet;
}

bool CCalibrationSlot::GetCalibrator(std::unique_ptr<CCalibrator>& out) const
{
    if (m_bSet)
    {
        // Runs outside the guard, so an exception from the conversion reaches the caller; out is
        // assigned only after the new facade exists and keeps its old content in that case.
        out = std::make_unique<CCalibrator>(Koru::WUN::Transformation::ToCalibrator(m_pTransformator));
    }
    return m_bSet;
}

void CCalibrationSlot::Clear()
{
    // Pointer and flag are reset together, so an unset slot holds no reference to an earlier
    // transformator.
    m_pTransformator = nullptr;
    m_bSet = false;
}

} // namespace KORU::QOR
