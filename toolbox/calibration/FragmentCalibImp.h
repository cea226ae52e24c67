// What the fragment calibrators (PSD, KITE, Kite2) share: an embedded
// facade in TOF mode, the main calibration, which owns the index and time
// axis and receives the TOF part of the constants. The index conversions,
// the index offset, the data window, the TOF coefficients and option 2 (the
// option word of the TOF part) are forwarded to it; only the time-to-mass
// relation is each calibrator's own.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ConstantsCalibImp.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"

#include <vector>

namespace KORU::QOR
{

template <class TConstants> class CFragmentCalibImp : public CConstantsCalibImp<TConstants>
{
public:
    // The scalar forms copy the main status into the own one (not the
    // scalar RawToIndex); the vector forms store the main result and
    // return GetStatus.
    double IndexToRaw(int32_t index) override { return FromMain(m_mainCalibrator.DIndexToRaw(index)); }
    int32_t RawToIndex(double raw) override { return static_cast<int32_t>(m_mainCalibrator.RawToIndex(raw)); }
    double DIndexToRaw(double dindex) override { return FromMain(m_mainCalibrator.DIndexToRaw(dindex)); }
    double RawToDIndex(double raw) override { return FromMain(m_mainCalibrator.RawToDIndex(raw)); }
    uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out) override
    {
        this->m_nStatus = m_mainCalibrator.IndexToRaw(in, out);
        return this->GetStatus();
    }
    uint32_t RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out) override
    {
        std::vector<uint32_t> indices;
        this->m_nStatus = m_mainCalibrator.RawToIndex(in, indices);
        out.assign(indices.begin(), indices.end());
        return this->GetStatus();
    }
    uint32_t DIndexToRaw(const std::vector<double>& in, std::vector<double>& out) override
    {
        this->m_nStatus = m_mainCalibrator.DIndexToRaw(in, out);
        return this->GetStatus();
    }
    uint32_t RawToDIndex(const std::vector<double>& in, std::vector<double>& out) override
    {
        this->m_nStatus = m_mainCalibrator.RawToDIndex(in, out);
        return this->GetStatus();
    }

    // c0, c1, c2 and the option word of the TOF part, also in the main
    // calibration; a status of 1, 109 or 103 then becomes the validation.
    void SetCoefficients(double c0, double c1, double c2, uint32_t order) override
    {
        this->m_cc.tofConstants.c0 = c0;
        this->m_cc.tofConstants.c1 = c1;
        this->m_cc.tofConstants.c2 = c2;
        this->m_cc.tofConstants.option = static_cast<int32_t>(order);
        m_mainCalibrator.SetMainCalibConstants(c0, c1, c2, static_cast<int32_t>(order));
        this->RevalidateCoefficients();
    }
    void GetCoefficients(double& c0, double& c1, double& c2, uint32_t& order) const override
    {
        int32_t option = 0;
        const_cast<CCalibrator&>(m_mainCalibrator).GetMainCalibConstants(c0, c1, c2, option);
        order = static_cast<uint32_t>(option);
    }
    void SetIndexOffset(int32_t offset) override
    {
        CCalibratorImp::SetIndexOffset(offset);
        m_mainCalibrator.SetIndexOffset(offset);
    }
    int32_t AlignDataWindow(double start, double) override { return m_mainCalibrator.AlignDataWindow(start); }
    void GetTOFParameters(double& delay, double& timebase, double& c0, double& c1, double& c2) const override
    {
        const CTOFCalibrationConstants& tof = this->m_cc.tofConstants;
        delay = tof.delay;
        timebase = tof.m_timebase;
        c0 = tof.c0;
        c1 = tof.c1;
        c2 = tof.c2;
    }
    void SetOption2(uint32_t value) override { this->m_cc.tofConstants.option = static_cast<int32_t>(value); }
    uint32_t GetOption2() const override { return static_cast<uint32_t>(this->m_cc.tofConstants.option); }

protected:
    CFragmentCalibImp() : m_mainCalibrator(static_cast<uint32_t>(CalibrationModes::kModeNone))
    {
        m_mainCalibrator.SetCalibrationMode(CalibrationModes::kModeTOF);
    }
    CFragmentCalibImp(const CFragmentCalibImp&) = default;

    void AssignFragment(const CFragmentCalibImp& other)
    {
        this->AssignFrom(other);
        m_mainCalibrator = other.m_mainCalibrator;
    }
    uint32_t MainStatus() const { return m_mainCalibrator.GetCalibrationError(); }
    double FromMain(double value)
    {
        this->m_nStatus = MainStatus();
        return value;
    }

    CCalibrator m_mainCalibrator;
};

} // namespace KORU::QOR
