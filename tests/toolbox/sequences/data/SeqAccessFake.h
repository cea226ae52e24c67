// A sequence access for tests: spectra held in memory, every call recorded
// (which operation, which index), and failures or exceptions injected per
// spectrum. It answers GetSpectrum and GetIntensities itself, so that a
// test sees which of the three reads a caller chose.
#pragma once

#include "tests/support/TransformatorDoubles.h"
#include "toolbox/core/Progress.h"
#include "toolbox/sequences/data/SpectraSeqAccess.h"

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace KORU::QOR::TEST
{

struct SFakeSpectrum
{
    std::vector<double> x;
    std::vector<double> y;
    SeqTransformatorPtr calibration;
    uint32_t kind = 1;
};

// One recorded call: "axis", "with", "xy" or "y", and the index (0 for
// "axis").
using FakeCall = std::pair<std::string, uint32_t>;

class CFakeSeqAccess : public ISpectraSeqAccess
{
public:
    CFakeSeqAccess() = default;
    CFakeSeqAccess(std::vector<double> axis, std::vector<SFakeSpectrum> spectra)
        : m_Axis(std::move(axis)), m_Spectra(std::move(spectra))
    {
    }

    // n spectra at sequence values 0, 1, ... on the same x axis, intensity
    // value(i, k) at point k, all of one kind and with no calibration.
    template <class Value>
    static CFakeSeqAccess Uniform(uint32_t n, const std::vector<double>& x, uint32_t kind, Value value)
    {
        CFakeSeqAccess access;
        for (uint32_t i = 0; i < n; ++i)
        {
            SFakeSpectrum spectrum;
            spectrum.x = x;
            spectrum.kind = kind;
            for (size_t k = 0; k < x.size(); ++k)
            {
                spectrum.y.push_back(value(i, k));
            }
            access.m_Axis.push_back(static_cast<double>(i));
            access.m_Spectra.push_back(std::move(spectrum));
        }
        return access;
    }

    uint32_t GetSequenceAxis(std::vector<double>& axis) override
    {
        m_Calls.emplace_back("axis", 0);
        if (m_bThrowOnAxis)
        {
            throw std::runtime_error("sequence axis failed");
        }
        if (m_nAxisStatus != 1)
        {
            return m_nAxisStatus;
        }
        axis = m_Axis;
        return 1;
    }
    uint32_t GetSpectrumWithCalibration(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                        SeqTransformatorPtr& calibration, uint32_t& kind) override
    {
        const uint32_t status = Check("with", index);
        if (status == 1)
        {
            const SFakeSpectrum& s = m_Spectra[index];
            x = s.x;
            y = s.y;
            calibration = s.calibration;
            kind = s.kind;
        }
        return status;
    }
    uint32_t GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y) override
    {
        const uint32_t status = Check("xy", index);
        if (status == 1)
        {
            x = m_Spectra[index].x;
            y = m_Spectra[index].y;
        }
        return status;
    }
    uint32_t GetIntensities(uint32_t index, std::vector<double>& y) override
    {
        const uint32_t status = Check("y", index);
        if (status == 1)
        {
            y = m_Spectra[index].y;
        }
        return status;
    }

    // The indices read by an operation, in call order.
    std::vector<uint32_t> Reads(const std::string& operation) const
    {
        std::vector<uint32_t> indices;
        for (const FakeCall& call : m_Calls)
        {
            if (call.first == operation)
            {
                indices.push_back(call.second);
            }
        }
        return indices;
    }
    size_t SpectrumReads() const
    {
        return Reads("with").size() + Reads("xy").size() + Reads("y").size();
    }

    std::vector<double> m_Axis;
    std::vector<SFakeSpectrum> m_Spectra;
    std::vector<FakeCall> m_Calls;
    // Spectrum index -> the status its reads answer.
    std::map<uint32_t, uint32_t> m_Failures;
    // Spectrum indices whose reads throw.
    std::set<uint32_t> m_Throwing;
    uint32_t m_nAxisStatus = 1;
    bool m_bThrowOnAxis = false;

private:
    uint32_t Check(const char* operation, uint32_t index)
    {
        m_Calls.emplace_back(operation, index);
        if (m_Throwing.count(index) != 0)
        {
            throw std::runtime_error("spectrum read failed");
        }
        const auto failure = m_Failures.find(index);
        if (failure != m_Failures.end())
        {
            return failure->second;
        }
        return index < m_Spectra.size() ? 1u : 3011u;
    }
};

// A request that answers from a list: true for the first `allowed` calls,
// false for the next `refused`, then true again.
class CCountingRequest : public IRequest
{
public:
    explicit CCountingRequest(uint32_t allowed, uint32_t refused = 1000000000u)
        : m_nAllowed(allowed), m_nRefused(refused)
    {
    }
    bool Continue() override
    {
        const uint32_t call = m_nCalls++;
        return call < m_nAllowed || call >= m_nAllowed + m_nRefused;
    }
    uint32_t m_nCalls = 0;

private:
    uint32_t m_nAllowed;
    uint32_t m_nRefused;
};

class CRecordingProgress : public IProgressEvent
{
public:
    void Report(double fraction) override { m_Reports.push_back(fraction); }
    std::vector<double> m_Reports;
};

// A linear calibration double (mass = a + b i).
inline SeqTransformatorPtr LinearCalibration(double a, double b)
{
    return Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(a, b);
}

} // namespace KORU::QOR::TEST
