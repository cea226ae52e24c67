// The coordinate transform of the stand-alone loaders between the data
// index of a time-of-flight spectrum and mass, independent of the toolbox's
// calibrators, over the TOF acquisition values of a folder data set.
//
// The flight time t of a point and its mass m are related by
//     t = ml2 + sqrt(1e12 m / ml1) + ml3 m
// and the index i by t = i dw + delay; an ml3 whose magnitude is below 1e-32
// counts as 0 and selects the plain square-root form. Both conversions write
// a message to the standard error stream and return 0.0 for a result that
// cannot be a mass or an index: a negative (or not-a-number) result, a
// negative square-root operand, and a dw or ml1 that is not a finite value
// above 0 (which would divide by 0 or make every result NaN).
#pragma once

#include <cstdint>
#include <string>

namespace KORU::QOR::UNSUPPORTED
{

// The TOF acquisition values of one spectrum (CIoTOF::GetTOFSpectrumParameters).
struct TOFSpectrumParameters
{
    int32_t td = 0;
    double dw = 0.0;
    double ml1 = 0.0;
    double ml2 = 0.0;
    double ml3 = 0.0;
    double tkite = 0.0;
    double parent = 0.0;
    double refFull = 0.0;
    double urefl = 0.0;
    // The time of the first point in whole units.
    int32_t delay = 0;
    int32_t noShots = 0;
    std::string id;
};

class CCoTrans
{
public:
    CCoTrans() = default;
    CCoTrans(const CCoTrans&) = default;
    CCoTrans& operator=(const CCoTrans&) = default;
    virtual ~CCoTrans() = default;

    // The fractional data index of a mass.
    virtual double mass2index(double mass) = 0;
    virtual double index2mass(double index) = 0;
};

// Reads dw, ml1, ml2, ml3 and delay of the record, which must outlive the
// transform.
class CCoTransTOF : public CCoTrans
{
public:
    explicit CCoTransTOF(const TOFSpectrumParameters* parameters) : m_parameters(parameters) {}

    double mass2index(double mass) override;
    double index2mass(double index) override;

private:
    const TOFSpectrumParameters* m_parameters;
};

} // namespace KORU::QOR::UNSUPPORTED
