// One peak of a peak list: its data-point position, mass, intensities,
// width, area and quality values, each with a set flag. A value counts only
// while its flag is set. Header-only and free of the rest of the toolbox; it
// sits in the core so that the calibrator facade, below the peak results,
// can take records.
#pragma once

#include <cmath>
#include <cstdint>

namespace KORU::QOR
{

// The two tolerance tests of the record comparisons: absolute
// (t > |a - b|, strict) and relative (|a + b| t >= |a - b|). Two NaNs pass.
inline bool IsWithinAbsolute(double t, double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || t > std::fabs(a - b);
}
inline bool IsWithinRelative(double t, double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a + b) * t >= std::fabs(a - b);
}

struct tagPeakFinderResult
{
    tagPeakFinderResult() = default;
    tagPeakFinderResult(const tagPeakFinderResult&) = default;
    virtual tagPeakFinderResult& operator=(const tagPeakFinderResult& other)
    {
        if (this != &other)
        {
            CopyPeakFields(other);
        }
        return *this;
    }
    virtual ~tagPeakFinderResult() = default;

    virtual void SetIndex(uint32_t value) { Store(m_nIndex, m_bHasIndex, value); }
    virtual void SetDoubleIndex(double value) { Store(m_dIndex, m_bHasDoubleIndex, value); }
    virtual void SetMass(double value) { Store(m_dMass, m_bHasMass, value); }
    virtual void SetAbsIntensity(double value) { Store(m_dAbsIntensity, m_bHasAbsIntensity, value); }
    virtual void SetSignalToNoise(double value) { Store(m_dSignalToNoise, m_bHasSignalToNoise, value); }
    virtual void SetLeftIndex(double value) { Store(m_dLeftIndex, m_bHasLeftIndex, value); }
    virtual void SetRightIndex(double value) { Store(m_dRightIndex, m_bHasRightIndex, value); }
    virtual void SetFwhm(double value) { Store(m_dFwhm, m_bHasFwhm, value); }
    virtual void SetArea(double value) { Store(m_dArea, m_bHasArea, value); }
    virtual void SetGoodness(double value) { Store(m_dGoodness, m_bHasGoodness, value); }
    virtual void SetAuxIntensity(double value) { Store(m_dAuxIntensity, m_bHasAuxIntensity, value); }
    virtual void SetLeftY(double value) { Store(m_dLeftY, m_bHasLeftY, value); }
    virtual void SetRightY(double value) { Store(m_dRightY, m_bHasRightY, value); }
    virtual void ClearFwhm()
    {
        m_dFwhm = 0.0;
        m_bHasFwhm = false;
    }
    virtual void ClearArea()
    {
        m_dArea = 0.0;
        m_bHasArea = false;
    }
    // Names other parts of the toolbox use for the same setters.
    void SetPeakPosition(uint32_t value) { SetIndex(value); }
    void SetPeakIndex(uint32_t value) { SetIndex(value); }
    void SetAbsoluteIntensity(double value) { SetAbsIntensity(value); }

    // Every value 0, every flag clear.
    virtual void Reset() { CopyPeakFields(tagPeakFinderResult()); }

    // Tolerant comparison. The flags must agree, and a set index be equal;
    // then each test whose tolerance is at least 0 runs on the set values:
    // absolute (t > |a - b|, strict) for mass, positions (index, left,
    // right) and intensities (absolute, auxiliary, left y, right y);
    // relative (|a + b| t >= |a - b|) for mass, positions, intensities,
    // width, area and quality (signal-to-noise, goodness). Two NaNs pass.
    virtual bool IsEqual(const tagPeakFinderResult& other, double absMass, double absPosition, double absIntensity,
                         double relMass, double relPosition, double relIntensity, double relWidth, double relArea,
                         double relQuality) const
    {
        if (!SameFlags(other) || (m_bHasIndex && m_nIndex != other.m_nIndex))
        {
            return false;
        }
        const auto absolute = IsWithinAbsolute;
        const auto relative = IsWithinRelative;
        const auto test = [this, &other](double t, auto rule, auto... members)
        {
            if (!(t >= 0.0))
            {
                return true;
            }
            return ((!(this->*members.flag) || rule(t, this->*members.value, other.*members.value)) && ...);
        };
        const Member mass{&tagPeakFinderResult::m_dMass, &tagPeakFinderResult::m_bHasMass};
        const Member index{&tagPeakFinderResult::m_dIndex, &tagPeakFinderResult::m_bHasDoubleIndex};
        const Member left{&tagPeakFinderResult::m_dLeftIndex, &tagPeakFinderResult::m_bHasLeftIndex};
        const Member right{&tagPeakFinderResult::m_dRightIndex, &tagPeakFinderResult::m_bHasRightIndex};
        const Member height{&tagPeakFinderResult::m_dAbsIntensity, &tagPeakFinderResult::m_bHasAbsIntensity};
        const Member aux{&tagPeakFinderResult::m_dAuxIntensity, &tagPeakFinderResult::m_bHasAuxIntensity};
        const Member leftY{&tagPeakFinderResult::m_dLeftY, &tagPeakFinderResult::m_bHasLeftY};
        const Member rightY{&tagPeakFinderResult::m_dRightY, &tagPeakFinderResult::m_bHasRightY};
        const Member fwhm{&tagPeakFinderResult::m_dFwhm, &tagPeakFinderResult::m_bHasFwhm};
        const Member area{&tagPeakFinderResult::m_dArea, &tagPeakFinderResult::m_bHasArea};
        const Member snr{&tagPeakFinderResult::m_dSignalToNoise, &tagPeakFinderResult::m_bHasSignalToNoise};
        const Member goodness{&tagPeakFinderResult::m_dGoodness, &tagPeakFinderResult::m_bHasGoodness};
        return test(absMass, absolute, mass) && test(absPosition, absolute, index, left, right) &&
               test(absIntensity, absolute, height, aux, leftY, rightY) && test(relMass, relative, mass) &&
               test(relPosition, relative, index, left, right) &&
               test(relIntensity, relative, height, aux, leftY, rightY) && test(relWidth, relative, fwhm) &&
               test(relArea, relative, area) && test(relQuality, relative, snr, goodness);
    }

    uint32_t m_nIndex = 0;
    double m_dIndex = 0.0;
    double m_dMass = 0.0;
    double m_dAbsIntensity = 0.0;
    double m_dSignalToNoise = 0.0;
    double m_dLeftIndex = 0.0;
    double m_dRightIndex = 0.0;
    double m_dFwhm = 0.0;
    double m_dArea = 0.0;
    double m_dGoodness = 0.0;
    double m_dAuxIntensity = 0.0;
    double m_dLeftY = 0.0;
    double m_dRightY = 0.0;

    bool m_bHasIndex = false;
    bool m_bHasDoubleIndex = false;
    bool m_bHasMass = false;
    bool m_bHasAbsIntensity = false;
    bool m_bHasSignalToNoise = false;
    bool m_bHasLeftIndex = false;
    bool m_bHasRightIndex = false;
    bool m_bHasFwhm = false;
    bool m_bHasArea = false;
    bool m_bHasGoodness = false;
    bool m_bHasAuxIntensity = false;
    bool m_bHasLeftY = false;
    bool m_bHasRightY = false;

protected:
    // The thirteen values and flags of the peak-record part.
    void CopyPeakFields(const tagPeakFinderResult& other)
    {
        m_nIndex = other.m_nIndex;
        m_dIndex = other.m_dIndex;
        m_dMass = other.m_dMass;
        m_dAbsIntensity = other.m_dAbsIntensity;
        m_dSignalToNoise = other.m_dSignalToNoise;
        m_dLeftIndex = other.m_dLeftIndex;
        m_dRightIndex = other.m_dRightIndex;
        m_dFwhm = other.m_dFwhm;
        m_dArea = other.m_dArea;
        m_dGoodness = other.m_dGoodness;
        m_dAuxIntensity = other.m_dAuxIntensity;
        m_dLeftY = other.m_dLeftY;
        m_dRightY = other.m_dRightY;
        m_bHasIndex = other.m_bHasIndex;
        m_bHasDoubleIndex = other.m_bHasDoubleIndex;
        m_bHasMass = other.m_bHasMass;
        m_bHasAbsIntensity = other.m_bHasAbsIntensity;
        m_bHasSignalToNoise = other.m_bHasSignalToNoise;
        m_bHasLeftIndex = other.m_bHasLeftIndex;
        m_bHasRightIndex = other.m_bHasRightIndex;
        m_bHasFwhm = other.m_bHasFwhm;
        m_bHasArea = other.m_bHasArea;
        m_bHasGoodness = other.m_bHasGoodness;
        m_bHasAuxIntensity = other.m_bHasAuxIntensity;
        m_bHasLeftY = other.m_bHasLeftY;
        m_bHasRightY = other.m_bHasRightY;
    }

private:
    struct Member
    {
        double tagPeakFinderResult::*value;
        bool tagPeakFinderResult::*flag;
    };

    template <class T> static void Store(T& field, bool& flag, T value)
    {
        field = value;
        flag = true;
    }

    bool SameFlags(const tagPeakFinderResult& o) const
    {
        return m_bHasIndex == o.m_bHasIndex && m_bHasDoubleIndex == o.m_bHasDoubleIndex && m_bHasMass == o.m_bHasMass &&
               m_bHasAbsIntensity == o.m_bHasAbsIntensity && m_bHasSignalToNoise == o.m_bHasSignalToNoise &&
               m_bHasLeftIndex == o.m_bHasLeftIndex && m_bHasRightIndex == o.m_bHasRightIndex &&
               m_bHasFwhm == o.m_bHasFwhm && m_bHasArea == o.m_bHasArea && m_bHasGoodness == o.m_bHasGoodness &&
               m_bHasAuxIntensity == o.m_bHasAuxIntensity && m_bHasLeftY == o.m_bHasLeftY &&
               m_bHasRightY == o.m_bHasRightY;
    }
};

} // namespace KORU::QOR
