// The calibration transformator of the calibration-interface library: a
// thin object of the object model that owns one toolbox calibrator facade.
//
// The facade is kept without index offset and index bounds of its own; the
// transformator carries a fractional index offset s (index k denotes the
// facade's fractional index k + s) and, for the index-bounds checker, a
// window to which indices computed from masses are clamped. Conversions
// go to the facade's vector forms, one call per vector. The facade updates
// its status on every conversion, so it is held mutable; like any facade a
// transformator is used by one thread at a time.
//
// The serialised form is the facade's binary state; a reference key read
// from a reference-key state is offered as the additional parameter.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/IAdditionalParameter.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "objectmodel/wun/ICalibrationTransformatorIndexBoundsChecker.h"
#include "toolbox/calibration/Calibrator.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Koru::WUN
{

using ReferenceKey = std::array<uint8_t, 4>;

class CCalibrationTransformator : public ZOP::CObjectBase, public virtual ICalibrationTransformator
{
public:
    // The facade must be calibrated; its own index offset is folded into
    // the transformator's and its index bounds are dropped.
    CCalibrationTransformator(const KORU::QOR::CCalibrator& calibrator, double indexOffset,
                              std::optional<ReferenceKey> key = std::nullopt);
    CCalibrationTransformator(const CCalibrationTransformator& other);

    ZOP::CZOPPtr<ZOP::IObject> Clone() const override;
    void GetText(std::string& text) const override;

    double GetIndexOffset() const override { return m_dIndexOffset; }
    void SetIndexOffset(double offset) override { m_dIndexOffset = offset; }
    void GetFunctionalConstants(ZOP::CZOPPtr<ICalibrationConstantsFunctional>& constants) const override;
    // Takes the calibration of the functional constants, keeping this
    // transformator's physical part and index offset.
    void SetFunctionalConstants(const ZOP::CZOPPtr<ICalibrationConstantsFunctional>& constants) override;
    void GetPhysicalConstants(ZOP::CZOPPtr<ICalibrationConstantsPhysical>& constants) const override;
    void GetAdditionalParameter(ZOP::CZOPPtr<IAdditionalParameter>& parameter) const override;
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override;

    bool IsEqual(const ZOP::CZOPPtr<ICalibrationTransformator>& other) const override;
    void SetPhysicalConstants(const ZOP::CZOPPtr<ICalibrationConstantsPhysical>& constants) override;
    // TOF axes: the data window starts at the time step at or below first.
    // Linear axes (raw = index): the raw index at or below first becomes
    // index 0 by moving the intercept along the line, rather than through
    // the facade's alignment, which would overwrite the intercept with the
    // index.
    void SetRawRange(double first, double last) override;

    void RawToMasses(const std::vector<double>& rawValues, std::vector<double>& masses) const override;
    double RawToMass(double raw) const override;
    double MassToRaw(double mass) const override;
    void MassesToRaw(const std::vector<double>& masses, std::vector<double>& rawValues) const override;
    void RawToDIndices(const std::vector<double>& rawValues, std::vector<double>& dindices) const override;
    double RawWidthToMassWidth(double mass, double rawWidth) const override;

    double IndexToMass(int32_t index) const override;
    double DIndexToMass(double dindex) const override;
    int32_t MassToIndex(double mass) const override;
    double MassToDIndex(double mass) const override;
    void IndicesToMasses(const std::vector<uint32_t>& indices, std::vector<double>& masses) const override;
    void DIndicesToMasses(const std::vector<double>& dindices, std::vector<double>& masses) const override;
    void MassesToDIndices(const std::vector<double>& masses, std::vector<double>& dindices) const override;
    void IndexRangeToMasses(int32_t first, int32_t last, std::vector<double>& masses) const override;
    double MassWidthToIndexWidth(double mass, double massWidth) const override;
    double IndexWidthToMassWidth(double mass, double indexWidth) const override;

    // --- Own operations of the library.
    const KORU::QOR::CCalibrator& GetCalibrator() const { return m_Calibrator; }
    const std::optional<ReferenceKey>& GetReferenceKey() const { return m_ReferenceKey; }
    bool HasIndexBounds() const { return m_bIndexBounds; }
    double GetLowerBound() const { return m_dLowerBound; }
    double GetUpperBound() const { return m_dUpperBound; }

protected:
    void SetIndexWindow(double lower, double upper);

private:
    double ClampIndex(double dindex) const;
    // Facade fractional indices of transformator indices, and back.
    std::vector<double> ToFacadeIndices(const std::vector<double>& dindices) const;
    void FromFacadeIndices(std::vector<double>& dindices) const;

    mutable KORU::QOR::CCalibrator m_Calibrator;
    double m_dIndexOffset;
    std::optional<ReferenceKey> m_ReferenceKey;
    bool m_bIndexBounds = false;
    double m_dLowerBound = 0.0;
    double m_dUpperBound = 0.0;
};

// A transformator restricted to an index window.
class CIndexBoundsCheckedTransformator final : public CCalibrationTransformator,
                                               public ICalibrationTransformatorIndexBoundsChecker
{
public:
    CIndexBoundsCheckedTransformator(const CCalibrationTransformator& source, double lower, double upper);
    CIndexBoundsCheckedTransformator(const CIndexBoundsCheckedTransformator& other);

    ZOP::CZOPPtr<ZOP::IObject> Clone() const override;
    double GetLowerIndexBound() const override { return GetLowerBound(); }
    double GetUpperIndexBound() const override { return GetUpperBound(); }
};

// The reference key of a transformator, as its additional parameter.
class CReferenceInfo final : public ZOP::CObjectBase, public IAdditionalParameterReferenceInfo
{
public:
    explicit CReferenceInfo(const ReferenceKey& key) : m_Key(key) {}

    ZOP::CZOPPtr<ZOP::IObject> Clone() const override;
    void GetText(std::string& text) const override;
    uint8_t GetKeyPart(uint32_t part) const override;

private:
    ReferenceKey m_Key;
};

// The library's own transformator behind an interface pointer; null for a
// transformator of another kind.
const CCalibrationTransformator*
AsOwnTransformator(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator);

// Saturating conversion of a fractional index to the nearest index.
int32_t NearestIndex(double dindex);

} // namespace Koru::WUN
