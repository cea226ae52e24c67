// A run context for the detection stage's tests: a workspace over a linear
// axis (mass = 1000 + 0.1 index by default), its two work arrays, a noise
// vector and the detection stage set up with an output vector; and peak
// points and records made in one line.
#pragma once

#include "tests/support/TransformatorDoubles.h"
#include "toolbox/annotation/wisp/WispRunContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::TEST
{

inline KORU::QOR::tagWispPeakPoint PeakPoint(double position, double mass, double intensity,
                                             double width = 0.05)
{
    KORU::QOR::tagWispPeakPoint p;
    p.position = position;
    p.mass = mass;
    p.intensity = intensity;
    p.width = width;
    p.signalToNoise = 10.0;
    p.usable = 1;
    return p;
}

inline KORU::QOR::tagWispFinderResult Record(double mass, double absi, double s2n, double fwhm = 0.1,
                                             int32_t charge = 1)
{
    KORU::QOR::tagWispFinderResult r;
    r.SetMass(mass);
    r.SetAbsIntensity(absi);
    r.SetSignalToNoise(s2n);
    r.SetFwhm(fwhm);
    r.m_nCharge = charge;
    r.m_bHasCharge = true;
    return r;
}

struct SDetectionBench
{
    explicit SDetectionBench(uint32_t points = 100, double first = 1000.0, double step = 0.1)
        : detect(points, 0.0), noise(points, 1.0)
    {
        context.m_pWorkspace = std::make_unique<KORU::QOR::CWispWorkspace>(
            nullptr, Koru::ZOP::NewZOPObject<CLinearTransformatorDouble>(first, step));
        KORU::QOR::CWispWorkspace& ws = *context.m_pWorkspace;
        ws.m_nPoints = points;
        ws.m_vBuffer1.assign(points, 100.0);
        ws.m_vBuffer2.assign(points, 100.0);
        ws.m_pNoise = &noise;
        // Maximum peaks 100, no relative threshold, signal to noise 2.
        Stage().SetUp(context, &detect, 100, 0.0, 2.0, 0.0, 1e9, 0, points - 1);
    }
    KORU::QOR::CWispP_DetectPeaks& Stage() { return *context.m_DetectPeaks; }
    KORU::QOR::CWispWorkspace& Ws() { return *context.m_pWorkspace; }
    // The lists as detection leaves them, and the stage's structure over them.
    void SetPoints(const std::vector<KORU::QOR::tagWispPeakPoint>& points)
    {
        Ws().m_PeakList = points;
        Ws().m_WorkPeakList = points;
        Ws().m_PeakListCopy = points;
        Stage().IndexCandidates(Ws());
    }
    uint32_t Next(int32_t& k, uint32_t& click, double& value)
    {
        return Stage().NextCandidate(context, Ws().m_vBuffer1, k, click, value);
    }

    KORU::QOR::CWispRunContext context;
    std::vector<double> detect;
    std::vector<double> noise;
};

} // namespace KORU::TEST
