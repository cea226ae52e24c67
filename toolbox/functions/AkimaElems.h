// Akima elements: the piecewise cubic Hermite curve through node values with
// node slopes given by the creator, evaluated by AkimaValue/AkimaValues of
// the numerics in clamp mode 0 (type 11) or 1 (type 12, which keeps each
// interval's curve at or above the smaller of its two node values). The y
// list holds the n node values, the n node slopes and optionally the floor,
// the lowest value returned (-2^1023 when missing). Outside the nodes the
// value is the end node's value; at the last node it is that node's value
// exactly. Without nodes the value is 0.0 (raised to the floor).
#pragma once

#include "toolbox/functions/FuncBaseElem.h"

namespace KORU::QOR
{

class CSpec1dAkimaElem : public CFuncBaseElem
{
public:
    // Throws a CBaseException when y holds fewer than 2n values.
    CSpec1dAkimaElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y);
    CSpec1dAkimaElem(const CSpec1dAkimaElem&) = default;
    CSpec1dAkimaElem& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                   uint32_t option) override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    // (0, 0, 0, 0).
    std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) override;
    void GetXValues(const CFunctionImp& owner, std::vector<double>& out) const override;
    uint32_t GetType() const override { return 11; }

    double Floor() const { return m_dFloor; }

protected:
    virtual int32_t ClampMode() const { return 0; }

private:
    double EndOrFloor(double x, double value) const;

    double m_dFloor;
    std::vector<double> m_vX;
    std::vector<double> m_vY;
    std::vector<double> m_vSlopes;
};

class CSpec1dAkimaPosConstrainedElem : public CSpec1dAkimaElem
{
public:
    using CSpec1dAkimaElem::CSpec1dAkimaElem;
    CSpec1dAkimaPosConstrainedElem(const CSpec1dAkimaPosConstrainedElem&) = default;
    CSpec1dAkimaPosConstrainedElem& operator=(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    uint32_t GetType() const override { return 12; }

protected:
    int32_t ClampMode() const override { return 1; }
};

} // namespace KORU::QOR
