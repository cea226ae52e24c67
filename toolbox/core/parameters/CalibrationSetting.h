// The steps by which filter and finder parameters take a calibration: a
// clone of a transformator, or the transformator of a calibrator facade.
// A failure is written to the standard error stream and answered with false;
// both the standard exceptions and the object model's exceptions count.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <memory>

namespace KORU::QOR
{

class CCalibrator;

using TransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

// The calibration that a filter or finder parameter holds: a transformator
// and the has-calibration flag. A held empty transformator still counts as
// a calibration.
class CCalibrationSlot
{
public:
    CCalibrationSlot() = default;
    // A copy holds a clone of the other's transformator.
    CCalibrationSlot(const CCalibrationSlot& other);
    CCalibrationSlot& operator=(const CCalibrationSlot& other);

    // Stores a clone, also of an empty transformator. A clone that fails is
    // written to the error stream and leaves no calibration: false.
    bool SetTransformator(const TransformatorPtr& transformator);
    // False without change for a facade of mode 5; otherwise the facade's
    // calibration is stored as a transformator. A conversion that fails or
    // gives no transformator is written to the error stream and leaves no
    // calibration.
    bool SetCalibrator(const CCalibrator& calibrator);
    // The flag; when set, `out` gets a further reference.
    bool GetTransformator(TransformatorPtr& out) const;
    // When set, `out` receives a new facade (mode 5 for an empty
    // transformator); otherwise `out` is untouched.
    bool GetCalibrator(std::unique_ptr<CCalibrator>& out) const;
    void Clear();
    bool IsSet() const { return m_bSet; }
    const TransformatorPtr& Transformator() const { return m_pTransformator; }

private:
    TransformatorPtr m_pTransformator;
    bool m_bSet = false;
};

} // namespace KORU::QOR
