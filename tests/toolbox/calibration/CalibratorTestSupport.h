// Fixtures shared by the calibrator tests.
#pragma once

#include "objectmodel/ZopException.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibImp.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"

#include <memory>
#include <stdexcept>

namespace KORU::QOR
{

// Installs an implementation of the test's own into a facade.
class CCalibratorTestAccess
{
public:
    static void Install(CCalibrator& facade, std::unique_ptr<CCalibratorImp> imp)
    {
        facade.m_pImp = std::move(imp);
    }
    static CCalibratorImp* Imp(CCalibrator& facade) { return facade.m_pImp.get(); }
};

} // namespace KORU::QOR

namespace CalibratorTest
{

using namespace KORU::QOR;

// A realistic TOF calibration: about 30 us for m/z 1000, 0.5 ns sampling.
inline CTOFCalibrationConstants TOFConstants(double c2 = 0.0, int32_t order = 2)
{
    CTOFCalibrationConstants cc;
    cc.delay = 1000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 0.1;
    cc.c1 = 1.1e6;
    cc.c2 = c2;
    cc.option = order;
    return cc;
}

inline CTOFCalibImp CalibratedTOF(double c2 = 0.0)
{
    CTOFCalibImp imp;
    imp.SetCalibConstants(TOFConstants(c2));
    return imp;
}

inline CCalibrator CalibratedFacade(double c2 = 0.0)
{
    return CCalibrator(TOFConstants(c2));
}

// A TOF calibrator whose mass conversion raises while armed.
class CThrowingTOFCalibImp : public CTOFCalibImp
{
public:
    std::unique_ptr<CCalibratorImp> Clone() const override
    {
        return std::make_unique<CThrowingTOFCalibImp>(*this);
    }
    using CTOFCalibImp::MassToRaw;
    double MassToRaw(double mass) override
    {
        if (armed)
        {
            throw std::runtime_error("conversion failed");
        }
        return CTOFCalibImp::MassToRaw(mass);
    }
    bool armed = false;
};

// A TOF calibrator whose binary state cannot be written: writing it throws a
// standard exception ("state cannot be written") or, with objectModel, the
// object model's exception of the same text.
class CUnwritableTOFCalibImp : public CTOFCalibImp
{
public:
    explicit CUnwritableTOFCalibImp(bool objectModel) : m_bObjectModel(objectModel) {}
    std::unique_ptr<CCalibratorImp> Clone() const override
    {
        return std::make_unique<CUnwritableTOFCalibImp>(*this);
    }
    bool WriteState(CByteBufferWriter&) const override
    {
        if (m_bObjectModel)
        {
            Koru::ZOP::ThrowZOPException(
                {"test", "CalibratorTestSupport.h", 1, "WriteState", "state cannot be written", ""});
        }
        throw std::runtime_error("state cannot be written");
    }

private:
    bool m_bObjectModel;
};

// A calibrated TOF facade whose state cannot be written.
inline CCalibrator UnwritableFacade(bool objectModel)
{
    CCalibrator facade = CalibratedFacade();
    auto imp = std::make_unique<CUnwritableTOFCalibImp>(objectModel);
    imp->SetCalibConstants(TOFConstants());
    CCalibratorTestAccess::Install(facade, std::move(imp));
    return facade;
}

// A TOF calibrator that copies calibrations as the calibrator base does.
class CBaseCopyTOFCalibImp : public CTOFCalibImp
{
public:
    std::unique_ptr<CCalibratorImp> Clone() const override
    {
        return std::make_unique<CBaseCopyTOFCalibImp>(*this);
    }
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override
    {
        return CCalibratorImp::CopyCalibration(owner, source, option);
    }
};

} // namespace CalibratorTest
