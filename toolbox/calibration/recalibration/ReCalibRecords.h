// The records of the recalibration engine: one reference record per
// reference mass, carrying its assignment to a measured peak, and one peak
// record per measured peak for the runs over peak records.
#pragma once

#include <cstdint>

namespace KORU::QOR
{

struct tagReCalibReference
{
    tagReCalibReference() = default;
    tagReCalibReference(double mass, double w) : refMass(mass), weight(w) {}

    double GetRefMass() const { return refMass; }
    // Sets mass and weight; the assignment stays.
    void Set(double mass, double w)
    {
        refMass = mass;
        weight = w;
    }
    void SetState(uint32_t s) { state = s; }
    uint32_t GetState() const { return state; }
    // Assigned to a peak (1), or assigned and kept by an accepted iteration (2).
    bool IsAssigned() const { return state == 1 || state == 2; }
    void SetWeight(double w) { weight = w; }
    bool GetWeight(double& out) const
    {
        out = weight;
        return true;
    }
    // The deviation of the assigned peak in ppm; false, out untouched, while
    // the record is not assigned.
    bool GetDeviation(double& out) const
    {
        if (!IsAssigned())
        {
            return false;
        }
        out = deviationPpm;
        return true;
    }

    double refMass = 0.0;
    double weight = 1.0;
    uint32_t state = 0;
    // (refMass - peak mass) / refMass x 1e6, absolute or signed as the
    // assignment kind decides.
    double deviationPpm = 0.0;
    // The assigned peak's position in the run's peak masses; -1 for none.
    int32_t peakIndex = -1;
};

inline bool LessByRefMass(const tagReCalibReference& a, const tagReCalibReference& b)
{
    return a.refMass < b.refMass;
}

struct tagReCalibPeak
{
    tagReCalibPeak() = default;
    tagReCalibPeak(double m, double i) { Set(m, i); }
    tagReCalibPeak(double m, double i, double sn) { Set(m, i, sn); }
    tagReCalibPeak(double m, double i, double sn, uint32_t l) { Set(m, i, sn, l); }

    void Set(double m, double i)
    {
        mass = m;
        measuredMass = m;
        intensity = i;
    }
    void Set(double m, double i, double sn)
    {
        Set(m, i);
        SetSignalToNoise(sn);
    }
    void Set(double m, double i, double sn, uint32_t l)
    {
        Set(m, i, sn);
        SetLabel(l);
    }
    void SetSignalToNoise(double sn)
    {
        signalToNoise = sn;
        hasSignalToNoise = true;
    }
    void SetLabel(uint32_t l)
    {
        label = l;
        hasLabel = true;
    }
    bool GetMass(double& out) const
    {
        out = mass;
        return true;
    }
    bool GetIntensity(double& out) const
    {
        out = intensity;
        return true;
    }
    bool GetSignalToNoise(double& out) const
    {
        if (hasSignalToNoise)
        {
            out = signalToNoise;
        }
        return hasSignalToNoise;
    }
    bool GetLabel(uint32_t& out) const
    {
        if (hasLabel)
        {
            out = label;
        }
        return hasLabel;
    }

    // After a successful run over peak records: the recalibrated mass.
    double mass = 0.0;
    // The mass as the record was made; a run never changes it.
    double measuredMass = 0.0;
    double intensity = 0.0;
    double signalToNoise = 1.0;
    uint32_t label = 0;
    bool hasSignalToNoise = false;
    bool hasLabel = false;
};

} // namespace KORU::QOR
