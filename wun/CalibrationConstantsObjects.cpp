/*
 * Makes calibration constants objects whose interfaces depend on the calibration mode, and merges
 * a functional and a physical one into a ready calibrator. The interfaces come from view templates
 * that hold no data and read the constants of the object they are mixed into; the factories choose
 * the views for a mode. Each object owns a clone of the constants it was made from, so its setters
 * do not reach the caller's. Changing a compensation list only marks the object as changed. The
 * coefficients are recomputed later, on yet another clone, when CombineConstants builds the
 * calibrator.
 */
#include "wun/CalibrationConstantsObjects.h"

#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "wun/ConstantsParts.h"

#include <array>

namespace Koru::WUN
{

using namespace KORU::QOR::CalibrationModes;

using KORU::QOR::CCalibrationConstants;
using KORU::QOR::CCalibrator;
using KORU::QOR::CHPCData;

namespace
{

// The file and line recorded are those of this helper, so the function name passed in is what
// tells the throwing places apart. The key is looked up as a ZOP constant, while the argument is
// passed on as text.
[[noreturn]] void ThrowInvalid(const char* function, const char* key, const char* argument)
{
    ZOP::ThrowZOPException({"Koru.WUN", __FILE__, __LINE__, function, ZOP::GetZOPConstant(key), argument});
}

// --- Views of the functional constants, each reading the data of the
// object D it is mixed into.

template <class D> class CLinearView : public virtual ICalibrationConstantsFunctionalComputationLinear
{
public:
    // The form is derived from the constants at each call and not cached.
    double GetConstantCoefficient() const override { return Form().coefficient[0]; }
    double GetLinearCoefficient() const override { return Form().coefficient[1]; }

protected:
    // The cast down to D is valid because D inherits the view without virtual; only the interfaces
    // are virtual bases. A view may therefore be used solely as a base of the class it is given as
    // D.
    Parts::CComputationForm Form() const
    {
        const auto& self = static_cast<const D&>(*this);
        return Parts::ComputationOf(self.GetCalibrationMode(), self.GetConstants());
    }
};

template <class D>
class CQuadraticView : public CLinearView<D>,
                       public virtual ICalibrationConstantsFunctionalComputationQuadratic
{
public:
    // The base class depends on D, so Form is found only through this->.
    double GetQuadraticCoefficient() const override { return this->Form().coefficient[2]; }
};

template <class D>
class CCubicView : public CQuadraticView<D>, public virtual ICalibrationConstantsFunctionalComputationCubic
{
public:
    double GetCubicCoefficient() const override { return this->Form().coefficient[3]; }
};

template <class D> class CTOF1View : public virtual ICalibrationConstantsFunctionalTOF1
{
public:
    double GetCoefficient(uint32_t index) const override
    {
        const auto& self = static_cast<const D&>(*this);
        std::array<double, 3> c{};
        // An index above 2 throws before the constants are looked at; constants that yield no such
        // coefficients end in the same exception, which also names the index.
        if (index > 2 || !Parts::TOF1Of(self.GetCalibrationMode(), self.GetConstants(), c))
        {
            ThrowInvalid("Koru::WUN::ICalibrationConstantsFunctionalTOF1::GetCoefficient",
                         "Koru.ZOP.Exception.ArgumentInvalid", "index");
        }
        return c[index];
    }
};

template <class D> class CTOF2View : public CTOF1View<D>, public virtual ICalibrationConstantsFunctionalTOF2
{
public:
    double GetEnhancementTerm() const override
    {
        const auto& self = static_cast<const D&>(*this);
        // Zero is what comes back if EnhancementOf leaves dm untouched.
        double dm = 0.0;
        Parts::EnhancementOf(self.GetCalibrationMode(), self.GetConstants(), dm);
        return dm;
    }
};

// Gives access to the two lists that the compensation is computed from. Both setters go through
// Replace, which alone decides whether the object counts as changed; a setter that wrote to the
// list directly would leave CombineConstants with outdated coefficients.
template <class D>
class CTemperatureCompensationView : public virtual ICalibrationConstantsFunctionalTemperatureCompensation
{
public:
    void GetFirstValueList(std::vector<double>& values) const override
    {
        values = Parts::TempCalibOf(Self().GetMutableConstants());
    }
    void SetFirstValueList(const std::vector<double>& values) override
    {
        Replace(Parts::TempCalibOf, values);
    }
    void GetFactorList(std::vector<double>& values) const override
    {
        values = Parts::FactorOf(Self().GetMutableConstants());
    }
    void SetFactorList(const std::vector<double>& values) override { Replace(Parts::FactorOf, values); }
    int32_t GetIntegerValue() const override { return Parts::CompensationModeOf(Self().GetConstants()); }

private:
    // The getters read through the mutable accessor of the shared part
    // lookup; they change nothing.
    D& Self() const { return const_cast<D&>(static_cast<const D&>(*this)); }

    // part picks the list inside the object's own constants, so target refers to the stored vector
    // and the assignment changes it in place.
    void Replace(std::vector<double>& (*part)(CCalibrationConstants&), const std::vector<double>& values)
    {
        std::vector<double>& target = part(Self().GetMutableConstants());
        // Writing back an equal list is no change: after {20.0, 25.0} has been stored, setting
        // {20.0, 25.0} again raises no mark and by itself causes no recomputation.
        if (target != values)
        {
            target = values;
            Self().MarkCompensationChanged();
        }
    }
};

// Each view receives the finished class as its D, which is how it reaches the constants held in
// the base. The pack may be empty, which leaves an object with the common interface only. The
// class is final, so D is also the actual type of the object.
template <template <class> class... Views>
class CFunctionalConstants final : public CFunctionalConstantsBase,
                                   public Views<CFunctionalConstants<Views...>>...
{
public:
    CFunctionalConstants(int32_t mode, const CCalibrationConstants& constants, const CHPCData* hpc)
        : CFunctionalConstantsBase(mode, constants, hpc)
    {
    }
    // Virtual bases are initialised by the most derived class, so they are named here although
    // CFunctionalConstantsBase names them too. The state is copied by CFunctionalConstantsBase,
    // which clones the constants.
    CFunctionalConstants(const CFunctionalConstants& other)
        : ZOP::IObject(), ICalibrationConstantsFunctional(),
          CFunctionalConstantsBase(other), Views<CFunctionalConstants<Views...>>(other)...
    {
    }

    ZOP::CZOPPtr<ZOP::IObject> Clone() const override
    {
        // The copy is made as the full type, so it offers the same views as this object and shares
        // no constants with it.
        return ZOP::NewZOPObject<CFunctionalConstants>(*this);
    }
};

// The setters write straight into the object's constants and raise no mark. CombineConstants
// copies the physical values at every call and learns from that copy whether the measured ones
// differ.
template <class D> class CTOFWindowView : public virtual ICalibrationConstantsPhysicalTOF
{
public:
    double GetDelay() const override { return Parts::GetDelay(static_cast<const D&>(*this).GetConstants()); }
    void SetDelay(double delay) override
    {
        Parts::SetDelay(static_cast<D&>(*this).GetMutableConstants(), delay);
    }
    double GetTimeBase() const override
    {
        return Parts::GetTimeBase(static_cast<const D&>(*this).GetConstants());
    }
    void SetTimeBase(double timeBase) override
    {
        Parts::SetTimeBase(static_cast<D&>(*this).GetMutableConstants(), timeBase);
    }
};

template <template <class> class... Views>
class CPhysicalConstants final : public CPhysicalConstantsBase, public Views<CPhysicalConstants<Views...>>...
{
public:
    CPhysicalConstants(int32_t mode, const CCalibrationConstants& constants, double indexOffset)
        : CPhysicalConstantsBase(mode, constants, indexOffset)
    {
    }
    CPhysicalConstants(const CPhysicalConstants& other)
        : ZOP::IObject(), ICalibrationConstantsPhysical(),
          CPhysicalConstantsBase(other), Views<CPhysicalConstants<Views...>>(other)...
    {
    }

    ZOP::CZOPPtr<ZOP::IObject> Clone() const override { return ZOP::NewZOPObject<CPhysicalConstants>(*this); }
};

// Converts the pointer to the common base, so that every branch of the mode switch returns the
// same type.
template <class T, class... A> ZOP::CZOPPtr<CFunctionalConstantsBase> MakeAs(A&&... arguments)
{
    return ZOP::CZOPPtr<CFunctionalConstantsBase>(ZOP::NewZOPObject<T>(std::forward<A>(arguments)...));
}

} // namespace

// Constants and HPC data are both copied, so the caller may change or destroy its own afterwards.
// A null hpc is allowed and stays null.
CFunctionalConstantsBase::CFunctionalConstantsBase(int32_t mode, const CCalibrationConstants& constants,
                                                   const CHPCData* hpc)
    : m_nMode(mode), m_pConstants(constants.Clone()), m_pHPC(hpc ? std::make_unique<CHPCData>(*hpc) : nullptr)
{
}

// The mark is copied along with the data; a clone of an edited object would otherwise be combined
// with coefficients that do not fit its lists.
CFunctionalConstantsBase::CFunctionalConstantsBase(const CFunctionalConstantsBase& other)
    : ZOP::IObject(), ICalibrationConstantsFunctional(), ZOP::CObjectBase(other), m_nMode(other.m_nMode),
      m_pConstants(other.m_pConstants->Clone()),
      m_pHPC(other.m_pHPC ? std::make_unique<CHPCData>(*other.m_pHPC) : nullptr),
      m_bCompensationChanged(other.m_bCompensationChanged)
{
}

void CFunctionalConstantsBase::GetText(std::string& text) const
{
    text = "functional calibration constants of mode " + std::to_string(m_nMode);
}

CPhysicalConstantsBase::CPhysicalConstantsBase(int32_t mode, const CCalibrationConstants& constants,
                                               double indexOffset)
    : m_nMode(mode), m_pConstants(constants.Clone()), m_dIndexOffset(indexOffset)
{
}

CPhysicalConstantsBase::CPhysicalConstantsBase(const CPhysicalConstantsBase& other)
    : ZOP::IObject(), ICalibrationConstantsPhysical(), ZOP::CObjectBase(other), m_nMode(other.m_nMode),
      m_pConstants(other.m_pConstants->Clone()), m_dIndexOffset(other.m_dIndexOffset)
{
}

void CPhysicalConstantsBase::GetText(std::string& text) const
{
    text = "physical calibration constants of mode " + std::to_string(m_nMode);
}

// The mode alone decides which interfaces the object has. CCubicView brings the quadratic and
// linear views with it, and CTOF2View brings CTOF1View, so only the widest view of each chain is
// listed.
ZOP::CZOPPtr<CFunctionalConstantsBase>
MakeFunctionalConstants(int32_t mode, const CCalibrationConstants& constants, const CHPCData* hpc)
{
    switch (mode)
    {
    case kModeTOF:
        return MakeAs<CFunctionalConstants<CQuadraticView, CTOF1View>>(mode, constants, hpc);
    case kModeTOFTemperatureCompensated:
        return MakeAs<CFunctionalConstants<CQuadraticView, CTOF1View, CTemperatureCompensationView>>(
            mode, constants, hpc);
    case kModeTOF2:
        return MakeAs<CFunctionalConstants<CCubicView, CTOF2View>>(mode, constants, hpc);
    case kModeTOF2TemperatureCompensated:
        return MakeAs<CFunctionalConstants<CCubicView, CTOF2View, CTemperatureCompensationView>>(
            mode, constants, hpc);
    case kModeIonTrap:
    case kModeICR:
    case kModeICRSpaceCharge:
        return MakeAs<CFunctionalConstants<CQuadraticView>>(mode, constants, hpc);
    case kModeLinear:
        return MakeAs<CFunctionalConstants<CLinearView>>(mode, constants, hpc);
    // An unlisted mode is no error: the object carries its constants but offers none of the
    // special views.
    default:
        return MakeAs<CFunctionalConstants<>>(mode, constants, hpc);
    }
}

ZOP::CZOPPtr<CFunctionalConstantsBase>
MakeTOFTemperatureCompensationConstants(double c0, double c1, double c2, const std::vector<double>& tempCalib,
                                        const std::vector<double>& factor, int32_t compensationMode)
{
    KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants constants;
    // The effective and the reference coefficients start out equal.
    constants.effective.c0 = c0;
    constants.effective.c1 = c1;
    constants.effective.c2 = c2;
    constants.c0Ref = c0;
    constants.c1Ref = c1;
    constants.c2Ref = c2;
    constants.TempCalib = tempCalib;
    // Until measured temperatures arrive with physical constants, the
    // calibration temperatures stand in for them (no correction).
    constants.Meas = tempCalib;
    constants.Factor = factor;
    constants.compensationMode = compensationMode;
    ZOP::CZOPPtr<CFunctionalConstantsBase> result = MakeFunctionalConstants(9, constants, nullptr);
    // The effective values above are plain copies of the reference, so the mark makes the first
    // CombineConstants compute them from the lists.
    result->MarkCompensationChanged();
    return result;
}

ZOP::CZOPPtr<CPhysicalConstantsBase>
MakePhysicalConstants(int32_t mode, const CCalibrationConstants& constants, double indexOffset)
{
    if (Parts::HasTOFWindow(mode))
    {
        return ZOP::CZOPPtr<CPhysicalConstantsBase>(
            ZOP::NewZOPObject<CPhysicalConstants<CTOFWindowView>>(mode, constants, indexOffset));
    }
    return ZOP::CZOPPtr<CPhysicalConstantsBase>(
        ZOP::NewZOPObject<CPhysicalConstants<>>(mode, constants, indexOffset));
}

// Works on a clone and leaves both inputs unchanged, so the same objects can be combined
// repeatedly. The steps depend on their order: the physical values go in first, then the
// compensation is recomputed from them, and only then does the calibrator receive the constants.
CCalibrationParts CombineConstants(const CFunctionalConstantsBase& functional,
                                   const CPhysicalConstantsBase* physical)
{
    // Names the public method and not this helper, so that the exception points to the call the
    // user made.
    static const char* const function = "Koru::WUN::ICalibrationTransformatorFactory::CreateTransformator";
    const int32_t mode = functional.GetCalibrationMode();
    // Without a physical object there is nothing to compare. Different modes are accepted only
    // when both have a TOF window.
    if (physical != nullptr && physical->GetCalibrationMode() != mode &&
        !(Parts::HasTOFWindow(mode) && Parts::HasTOFWindow(physical->GetCalibrationMode())))
    {
        ThrowInvalid(function, "Koru.ZOP.Exception.ArgumentInvalid", "physical");
    }

    std::unique_ptr<CCalibrationConstants> constants = functional.GetConstants().Clone();
    bool measuredChanged = false;
    if (physical != nullptr)
    {
        measuredChanged =
            Parts::CopyPhysical(physical->GetCalibrationMode(), physical->GetConstants(), mode, *constants);
    }
    // With no new measured values and no mark, the effective coefficients are kept exactly as
    // stored and not computed again.
    if (Parts::IsTemperatureCompensated(mode) && (measuredChanged || functional.IsCompensationChanged()))
    {
        // A physical object of a mode without compensation has no measured temperatures to offer;
        // the ones already in the cloned functional constants are then used.
        const bool measured =
            physical != nullptr && Parts::IsTemperatureCompensated(physical->GetCalibrationMode());
        Parts::Recompensate(*constants, Parts::MeasOf(measured ? physical->GetConstants() : *constants));
    }

    CCalibrator calibrator(static_cast<uint32_t>(mode));
    if (const CHPCData* hpc = functional.GetHPCData())
    {
        calibrator.SetHPCData(*hpc);
    }
    calibrator.SetCalibConstants(*constants);
    // Can be asked only after the constants are set; a refusal is reported against the functional
    // argument, even when a physical one was given.
    if (!calibrator.IsCalibrated())
    {
        ThrowInvalid(function, "Koru.ZOP.Exception.NotAvailable", "functional");
    }
    // The index offset belongs to the physical constants alone, so without them it is zero.
    return CCalibrationParts{calibrator, physical ? physical->GetIndexOffset() : 0.0};
}

} // namespace Koru::WUN
