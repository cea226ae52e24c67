// Calibration states: the read interface under which an analysis lists its
// calibrations. Each state pairs one calibration information object of the
// reader with an identifier that the reader generates for it when it builds
// the list; callers pass the identifier back to the reader to ask for the
// spectra of that state.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "foundation/Guid.h"

#include <memory>
#include <string>

namespace KORU::OMRA::READ
{

class ICalibrationStateMetaInfo
{
public:
    // Forwarded unchanged to the held calibration information.
    virtual bool HasTransformator() const = 0;
    // The state's identifier; valid while the state lives.
    virtual const KORU::DRL::GENERIC::CGuid& GetIdentifier() const = 0;
    // Forwarded unchanged to the held calibration information.
    virtual void SetTransformator(const CalibrationTransformatorPtr& transformator) = 0;
    virtual std::string GetText1() const = 0;
    virtual void SetText1(const std::string& text) = 0;
    virtual ~ICalibrationStateMetaInfo() = default;
};

class CalibrationStateMetaInfo final : public ICalibrationStateMetaInfo
{
public:
    // Shares the information (keeping it alive) and copies the identifier. A
    // state needs information: an empty pointer throws
    // COMRACalibrationException code 1.
    CalibrationStateMetaInfo(std::shared_ptr<ICalibrationInformationBase> information,
                             const KORU::DRL::GENERIC::CGuid& identifier);

    bool HasTransformator() const override { return m_Information->HasTransformator(); }
    const KORU::DRL::GENERIC::CGuid& GetIdentifier() const override { return m_Identifier; }
    void SetTransformator(const CalibrationTransformatorPtr& transformator) override
    {
        m_Information->SetTransformator(transformator);
    }
    std::string GetText1() const override { return m_Information->GetText1(); }
    void SetText1(const std::string& text) override { m_Information->SetText1(text); }

private:
    std::shared_ptr<ICalibrationInformationBase> m_Information;
    KORU::DRL::GENERIC::CGuid m_Identifier;
};

// A process-wide pointer to calibration information that is always empty;
// the same pointer on every call.
const std::shared_ptr<ICalibrationInformationBase>& EmptyInformation();

} // namespace KORU::OMRA::READ
