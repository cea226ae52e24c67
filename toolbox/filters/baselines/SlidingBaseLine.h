// The sliding baseline (filter type 4, parameter type id 2): follows the
// baseline point by point with an exponentially weighted level b and a band
// around it that widens while points keep falling outside and narrows again
// otherwise. Points inside the band move b; y receives the distance to b
// (0 inside the band with the zero-output option). The result receives the
// base level, three times the spread of the accepted points as level, the
// time constant and the start level and step.
//
// The state lives from one run to the next, so a growing trace can be fed
// in pieces: a run on a longer vector goes on from the point after the
// last one done and leaves the earlier points alone; a run that is not
// longer does nothing. SetParameter clears the state.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Data or parameter missing.
inline constexpr uint32_t kSlidingMissingData = 700;
// A range outside the data, reversed, or an output of another length.
inline constexpr uint32_t kSlidingBadRange = 701;

class CSldBaseLineImp : public CBaseLineFilterImp
{
public:
    CSldBaseLineImp();

    // 1940 for another parameter class; an exception while the parameter is
    // exchanged writes 1900 and is thrown on. An accepted parameter clears
    // the running state.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Runs over the whole of y, writing the corrected values back into y.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;

    // Runs over data[start .. end], writing the corrected values into
    // output when one is given (it may be data itself).
    // Status 1, 700, 701, or the refusal of the initialisation (state not
    // started, nothing written).
    void Run(const std::vector<double>* data, std::vector<double>* output, size_t start, size_t end,
             uint32_t* status);

    bool IsStarted() const { return m_State.m_bStarted; }
    double GetStep() const { return m_State.m_dStep; }

private:
    // Reads the parameter and finds the start level and step over the
    // window data[start .. start + length - 1]; returns the status.
    uint32_t Initialise(const std::vector<double>& data, size_t start, size_t length);
    void ClearState();
    void SetTimeConstant(double t);

    // The running state; every field 0 or false when cleared.
    struct SState
    {
        uint32_t m_nLastIndex = 0;
        bool m_bStarted = false;
        double m_dBase = 0.0;
        double m_dStep = 0.0;
        double m_dAboveCounter = 0.0;
        double m_dBelowCounter = 0.0;
        double m_dUpperBand = 0.0;
        double m_dLowerBand = 0.0;
        double m_dSum = 0.0;
        double m_dSumSquares = 0.0;
        int32_t m_nAccepted = 0;
        bool m_bZeroOutput = false;
        bool m_bTimeConstantGiven = false;
        double m_dTimeConstant = 0.0;
        double m_dPercent = 0.0;
        double m_dBelowFraction = 0.0;
        double m_dAboveFraction = 0.0;
        double m_dDecay = 0.0;
        double m_dInverseTime = 0.0;
        double m_dBelowLimit = 0.0;
        double m_dAboveLimit = 0.0;
    };

    SState m_State;
};

} // namespace KORU::QOR
