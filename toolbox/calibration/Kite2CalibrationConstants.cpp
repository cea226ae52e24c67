/*
 * Derives, from polynomials calibrated at several parent masses, the one that applies at the
 * current parent mass, and checks, compares, writes and reads the constants around it. Each setter
 * stores one part, marks it as set and asks for the derivation, which does nothing until both
 * parts are marked, so the setters may be called in either order. The derivation picks the nearest
 * local polynomial, moves it to the current mass and may mix in a neighbour. Kite2 and Kite3 share
 * this work through the helpers in the unnamed namespace. The text form carries the derived
 * polynomials beside their inputs, so reading does not derive them again.
 */
#include "toolbox/calibration/Kite2CalibrationConstants.h"

#include "toolbox/calibration/ConstantsEquality.h"
#include "toolbox/calibration/ConstantsText.h"
#include "toolbox/calibration/VectorDoubleText.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace KORU::QOR
{

using namespace ConstantsEquality;
using namespace ConstantsText;

namespace
{

// The local polynomial whose parent mass is nearest to M (the first on
// ties).
size_t Nearest(const std::vector<CCalibPolynomial>& locals, double m)
{
    // The list must not be empty, because DeriveParent indexes it with the result. Both
    // UpdateParentPolynomials methods return early on an empty list.
    size_t best = 0;
    for (size_t i = 1; i < locals.size(); ++i)
    {
        if (std::fabs(locals[i].parentMass - m) < std::fabs(locals[best].parentMass - m))
        {
            best = i;
        }
    }
    return best;
}

// The c0 polynomial at sqrt(M), replacing coefficient 0 of the parent
// polynomial. A parent polynomial without coefficients has no coefficient
// 0 to replace and is left alone (its validation then gives 109).
void ApplyC0(const std::vector<double>& c0, double m, CCalibPolynomial& parent)
{
    // An empty c0 list keeps coefficient 0 as it came from the local polynomial.
    // RecalibrateWithReferences relies on this: it passes an empty list so that its corrected
    // coefficient 0 survives.
    if (c0.empty() || parent.coefficients.empty())
    {
        return;
    }
    const double root = std::sqrt(m);
    double power = 1.0;
    double s0 = 0.0;
    // Ascending powers of sqrt(M) are built up by multiplication. With c0 = {1, 2} and M = 9 the
    // root is 3 and the sum is 1 + 2 * 3 = 7.
    for (double c : c0)
    {
        s0 += c * power;
        power *= root;
    }
    parent.coefficients[0] = s0;
}

// The nearest local polynomial moved to M; with `mix`, mixed linearly in M
// with its neighbour on the side of M. Neighbours of the same parent mass
// give no line to mix along and are not mixed. Returns the index of the
// nearest polynomial.
void DeriveParent(const std::vector<CCalibPolynomial>& locals, double m, bool mix, CCalibPolynomial& parent,
                  const std::vector<double>* c0)
{
    const size_t i = Nearest(locals, m);
    const double mi = locals[i].parentMass;
    // If either mass is not above 1e-12, the parent polynomial keeps what it held before the call.
    if (m > 1e-12 && mi > 1e-12)
    {
        parent = locals[i].MovedByRoot(m);
    }
    // Applied before the early returns below, so that a polynomial that is not mixed has its c0
    // term too.
    if (c0 != nullptr)
    {
        ApplyC0(*c0, m, parent);
    }
    if (!mix || locals.size() < 2)
    {
        return;
    }
    // The neighbour is taken by position, so it lies on the side of M when the list ascends in
    // parent mass. Beyond either end of the list there is no neighbour and the nearest polynomial
    // stands alone.
    size_t j = 0;
    if (m > mi)
    {
        if (i + 1 >= locals.size())
        {
            return;
        }
        j = i + 1;
    }
    else
    {
        if (i == 0)
        {
            return;
        }
        j = i - 1;
    }
    const double mj = locals[j].parentMass;
    // Equal masses would make the divisor of the weight below zero.
    if (mj == mi)
    {
        return;
    }
    CCalibPolynomial q;
    if (mj > 1e-12 && m > 1e-12)
    {
        q = locals[j].MovedByRoot(m);
    }
    // The weight is 0 at the nearest mass and grows towards the neighbour. With parent masses 1000
    // and 2000, M = 1250 picks 1000 and gives w = 250 / 1000 = 0.25, so the result is 0.75 of the
    // nearest and 0.25 of the neighbour. M = 1750 picks 2000 and gives -250 / -1000, again 0.25.
    const double w = (m - mi) / (mj - mi);
    // Polynomials of different length are not mixed, which also covers a neighbour left empty
    // above. The mix touches the coefficients alone: aux1 and aux2 stay those of the nearest
    // polynomial.
    if (parent.coefficients.size() == q.coefficients.size())
    {
        for (size_t k = 0; k < q.coefficients.size(); ++k)
        {
            parent.coefficients[k] = (1.0 - w) * parent.coefficients[k] + w * q.coefficients[k];
        }
    }
    // Mixing has blended coefficient 0 with the neighbour's, which never received the c0 term, so
    // the term is put back.
    if (c0 != nullptr)
    {
        ApplyC0(*c0, m, parent);
    }
}

uint32_t CheckFragmentConstants(const CCalibrationConstants& self, const CTOFCalibrationConstants& tof,
                                int32_t polynomialsSet, int32_t tofSet, const CCalibPolynomial& parent)
{
    // The qualified name calls the base check directly. A virtual call would reach the override in
    // the derived class, which calls this function, and would recurse without end.
    if (self.CCalibrationConstants::CheckConstants() != CalibrationStatus::kSuccess)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    // The negated comparisons also reject NaN, for which >= is false.
    if (tof.delay < 0.0 || !(tof.m_timebase >= 1e-12) || polynomialsSet == 0 || tofSet == 0 ||
        parent.coefficients.size() <= 1 || !(parent.parentMass >= 1e-12))
    {
        return CalibrationStatus::kInvalidConstants;
    }
    return CalibrationStatus::kSuccess;
}

void WritePolynomials(std::ostream& os, const std::vector<CCalibPolynomial>& locals)
{
    os << locals.size() << " ";
    for (const CCalibPolynomial& p : locals)
    {
        CCalibPolynomial::WriteText(os, p);
        os << " ";
    }
}

// The polynomials are read one by one: a count in the text allocates
// nothing before its polynomials are actually there.
void ReadPolynomials(std::istream& is, std::vector<CCalibPolynomial>& locals)
{
    unsigned long count = 0;
    is >> count;
    std::vector<CCalibPolynomial> read;
    for (unsigned long k = 0; k < count && is; ++k)
    {
        CCalibPolynomial p;
        CCalibPolynomial::ReadText(is, p);
        if (is)
        {
            read.push_back(p);
        }
    }
    // The list is replaced after the stream check, from polynomials gathered aside.
    CheckStream(is);
    locals = std::move(read);
}

// The TOF part of both classes: tKite and tKiteAdjusted both become tKite.
template <class T>
void StoreTOF(T& cc, const CTOFCalibrationConstants& tof, double parentMass, double tKite, int32_t tofOption1,
              int32_t tofOption2, bool tofFlag)
{
    cc.tofConstants = tof;
    cc.parentMass = parentMass;
    cc.tKite = tKite;
    // An earlier adjustment of TKite is lost here; SetPolynomials leaves it alone.
    cc.tKiteAdjusted = tKite;
    cc.tofOption1 = tofOption1;
    cc.tofOption2 = tofOption2;
    cc.tofFlag = tofFlag;
    // Must be set before the update below, which returns at once while either part is unmarked.
    cc.tofSet = 1;
    cc.UpdateParentPolynomials();
}

// The common tail of both text forms.
template <class T> void WriteTail(std::ostream& os, const T& cc)
{
    // ReadTail takes these fields back by position, so the two lists must change together.
    os << cc.tofOption1 << " " << cc.tofOption2 << " " << (cc.tofFlag ? 1 : 0) << " " << cc.polynomialsSet << " "
       << cc.tofSet << " " << cc.option << " ";
}

template <class T> void ReadTail(std::istream& is, T& cc)
{
    // The && chain stops at the first field that is not read, and the stream check then covers the
    // whole group.
    ReadField(is, cc.tofOption1) && ReadField(is, cc.tofOption2) && ReadFlag(is, cc.tofFlag) &&
        ReadField(is, cc.polynomialsSet) && ReadField(is, cc.tofSet) && ReadField(is, cc.option);
    CheckStream(is);
}

void ReadTag(std::istream& is, const char* tag)
{
    // A different first word is an error here, whereas CCalibPolynomial::ReadText returns quietly
    // on one.
    if (ReadWord(is) != tag)
    {
        ThrowIncomplete();
    }
}

} // namespace

// --- The polynomial -----------------------------------------------------------------

bool CCalibPolynomial::operator==(const CCalibPolynomial& other) const
{
    return SameVector(coefficients, other.coefficients) && Same(parentMass, other.parentMass) &&
           Same(aux1, other.aux1) && Same(aux2, other.aux2);
}

CCalibPolynomial CCalibPolynomial::MovedByRoot(double m) const
{
    if (!(parentMass > 1e-12 && m > 1e-12))
    {
        return *this;
    }
    CCalibPolynomial moved = *this;
    const double root = std::sqrt(m / parentMass);
    const double back = std::sqrt(parentMass / m);
    // Coefficient 0 takes the factor root, and each further one takes 1 / root more. For M = 4 Mp
    // the factors are 2, 1, 0.5, 0.25. The result equals root * p(x / root), which is why the
    // argument range is scaled by root as well.
    double factor = root;
    for (double& c : moved.coefficients)
    {
        c *= factor;
        factor *= back;
    }
    moved.aux1 = root * aux1;
    moved.aux2 = root * aux2;
    moved.parentMass = m;
    return moved;
}

CCalibPolynomial CCalibPolynomial::MovedPlainly(double m) const
{
    if (!(parentMass > 1e-12 && m > 1e-12))
    {
        return *this;
    }
    CCalibPolynomial moved = *this;
    const double ratio = m / parentMass;
    const double back = parentMass / m;
    // The same scheme with the plain mass ratio: for M = 4 Mp the factors are 4, 1, 0.25.
    double factor = ratio;
    for (double& c : moved.coefficients)
    {
        c *= factor;
        factor *= back;
    }
    moved.aux1 = ratio * aux1;
    moved.aux2 = ratio * aux2;
    moved.parentMass = m;
    return moved;
}

std::ostream& CCalibPolynomial::WriteText(std::ostream& os, const CCalibPolynomial& p)
{
    os << "V1.0CCalibPolynomial ";
    os << p.coefficients << " ";
    os << p.parentMass << " " << p.aux1 << " " << p.aux2 << " ";
    return os;
}

std::istream& CCalibPolynomial::ReadText(std::istream& is, CCalibPolynomial& p)
{
    if (ReadWord(is) != "V1.0CCalibPolynomial")
    {
        return is;
    }
    // Read into a local object, so that p changes only after the stream check.
    CCalibPolynomial read;
    is >> read.coefficients;
    ReadField(is, read.parentMass) && ReadField(is, read.aux1) && ReadField(is, read.aux2);
    CheckStream(is);
    p = read;
    return is;
}

// --- Kite2 --------------------------------------------------------------------------

std::unique_ptr<CCalibrationConstants> CKite2CalibrationConstants::Clone() const
{
    return std::make_unique<CKite2CalibrationConstants>(*this);
}

uint32_t CKite2CalibrationConstants::CheckConstants() const
{
    return CheckFragmentConstants(*this, tofConstants, polynomialsSet, tofSet, parentPolynomial);
}

bool CKite2CalibrationConstants::operator==(const CKite2CalibrationConstants& other) const
{
    // Derived polynomials and the adjusted TKite count too, so constants with the same inputs
    // differ once one of them has been recalibrated to other values.
    return BaseEquals(other) && tofConstants == other.tofConstants && localPolynomials == other.localPolynomials &&
           globalPolynomial == other.globalPolynomial && SameVector(c0Coefficients, other.c0Coefficients) &&
           polynomialMode == other.polynomialMode && polynomialOption == other.polynomialOption &&
           tofOption1 == other.tofOption1 && tofOption2 == other.tofOption2 && tofFlag == other.tofFlag &&
           Same(tKite, other.tKite) && Same(tKiteAdjusted, other.tKiteAdjusted) &&
           Same(parentMass, other.parentMass) && parentPolynomial == other.parentPolynomial &&
           scaledGlobalPolynomial == other.scaledGlobalPolynomial && polynomialsSet == other.polynomialsSet &&
           tofSet == other.tofSet;
}

void CKite2CalibrationConstants::SetPolynomials(const std::vector<CCalibPolynomial>& locals,
                                                const CCalibPolynomial& global, const std::vector<double>& c0,
                                                int32_t mode, int32_t option_)
{
    // RecalibrateWithReferences passes a single polynomial already at the current parent mass. It
    // then moves by a factor of 1, has no neighbour to mix with and becomes the parent polynomial
    // unchanged.
    localPolynomials = locals;
    globalPolynomial = global;
    c0Coefficients = c0;
    polynomialMode = mode;
    polynomialOption = option_;
    polynomialsSet = 1;
    UpdateParentPolynomials();
}

void CKite2CalibrationConstants::GetPolynomials(std::vector<CCalibPolynomial>& locals, CCalibPolynomial& global,
                                                std::vector<double>& c0, int32_t& mode, int32_t& option_) const
{
    // These are the stored inputs, not the polynomials derived for the current parent mass, so
    // they can be passed back to SetPolynomials without being scaled twice.
    locals = localPolynomials;
    global = globalPolynomial;
    c0 = c0Coefficients;
    mode = polynomialMode;
    option_ = polynomialOption;
}

void CKite2CalibrationConstants::SetTOFConstants(const CTOFCalibrationConstants& tof, double parentMass_,
                                                 double tKite_, int32_t tofOption1_, int32_t tofOption2_,
                                                 bool tofFlag_)
{
    StoreTOF(*this, tof, parentMass_, tKite_, tofOption1_, tofOption2_, tofFlag_);
}

void CKite2CalibrationConstants::GetTOFConstants(CTOFCalibrationConstants& tof, double& parentMass_,
                                                 double& tKite_, int32_t& tofOption1_, int32_t& tofOption2_,
                                                 bool& tofFlag_) const
{
    tof = tofConstants;
    parentMass_ = parentMass;
    // The given TKite; the adjusted one is read through GetTKiteAdjusted.
    tKite_ = tKite;
    tofOption1_ = tofOption1;
    tofOption2_ = tofOption2;
    tofFlag_ = tofFlag;
}

void CKite2CalibrationConstants::UpdateParentPolynomials()
{
    // On this return the derived polynomials keep their earlier values.
    if (localPolynomials.empty() || tofSet != 1 || polynomialsSet != 1)
    {
        return;
    }
    // The global polynomial moves from its own parent mass.
    if (globalPolynomial.parentMass > 1e-12 && parentMass > 1e-12)
    {
        scaledGlobalPolynomial = globalPolynomial.MovedPlainly(parentMass);
    }
    // Mode 0 mixes and applies c0, mode 3 does neither, and other modes apply c0 without mixing.
    // SetPolynomialMode only stores the mode, so a change takes effect at the next update.
    const std::vector<double>* c0 = polynomialMode != 3 ? &c0Coefficients : nullptr;
    DeriveParent(localPolynomials, parentMass, polynomialMode == 0, parentPolynomial, c0);
}

std::ostream& CKite2CalibrationConstants::WriteText(std::ostream& os, const CKite2CalibrationConstants& cc)
{
    os << "V1.0CKite2CalibrationConstants ";
    // Set before the first number is written; the precision stays on the stream afterwards.
    os.precision(kScalarPrecision);
    CTOFCalibrationConstants::WriteText(os, cc.tofConstants);
    WritePolynomials(os, cc.localPolynomials);
    CCalibPolynomial::WriteText(os, cc.globalPolynomial) << " ";
    os << cc.c0Coefficients << " ";
    os << cc.polynomialMode << " " << cc.polynomialOption << " " << cc.tKite << " " << cc.tKiteAdjusted << " "
       << cc.parentMass << " ";
    CCalibPolynomial::WriteText(os, cc.parentPolynomial) << " ";
    CCalibPolynomial::WriteText(os, cc.scaledGlobalPolynomial) << " ";
    WriteTail(os, cc);
    return os;
}

std::istream& CKite2CalibrationConstants::ReadText(std::istream& is, CKite2CalibrationConstants& cc)
{
    // Fields are stored as they are read, in the order of WriteText, so a failure part way leaves
    // the earlier ones already replaced.
    ReadTag(is, "V1.0CKite2CalibrationConstants");
    CTOFCalibrationConstants::ReadText(is, cc.tofConstants);
    ReadPolynomials(is, cc.localPolynomials);
    CCalibPolynomial::ReadText(is, cc.globalPolynomial);
    is >> cc.c0Coefficients;
    ReadField(is, cc.polynomialMode) && ReadField(is, cc.polynomialOption) && ReadField(is, cc.tKite) &&
        ReadField(is, cc.tKiteAdjusted) && ReadField(is, cc.parentMass);
    CCalibPolynomial::ReadText(is, cc.parentPolynomial);
    CCalibPolynomial::ReadText(is, cc.scaledGlobalPolynomial);
    ReadTail(is, cc);
    return is;
}

// --- Kite3 --------------------------------------------------------------------------

std::unique_ptr<CCalibrationConstants> CKite3CalibrationConstants::Clone() const
{
    return std::make_unique<CKite3CalibrationConstants>(*this);
}

uint32_t CKite3CalibrationConstants::CheckConstants() const
{
    return CheckFragmentConstants(*this, tofConstants, polynomialsSet, tofSet, parentPolynomial);
}

bool CKite3CalibrationConstants::operator==(const CKite3CalibrationConstants& other) const
{
    return BaseEquals(other) && tofConstants == other.tofConstants && localPolynomials == other.localPolynomials &&
           tofOption1 == other.tofOption1 && tofOption2 == other.tofOption2 && tofFlag == other.tofFlag &&
           Same(tKite, other.tKite) && Same(tKiteAdjusted, other.tKiteAdjusted) &&
           Same(parentMass, other.parentMass) && parentPolynomial == other.parentPolynomial &&
           polynomialsSet == other.polynomialsSet && tofSet == other.tofSet;
}

void CKite3CalibrationConstants::SetPolynomials(const std::vector<CCalibPolynomial>& locals)
{
    localPolynomials = locals;
    polynomialsSet = 1;
    UpdateParentPolynomials();
}

void CKite3CalibrationConstants::SetTOFConstants(const CTOFCalibrationConstants& tof, double parentMass_,
                                                 double tKite_, int32_t tofOption1_, int32_t tofOption2_,
                                                 bool tofFlag_)
{
    StoreTOF(*this, tof, parentMass_, tKite_, tofOption1_, tofOption2_, tofFlag_);
}

void CKite3CalibrationConstants::UpdateParentPolynomials()
{
    if (localPolynomials.empty() || tofSet != 1 || polynomialsSet != 1)
    {
        return;
    }
    // Without a c0 list, coefficient 0 is mixed like the others and keeps the mixed value.
    DeriveParent(localPolynomials, parentMass, true, parentPolynomial, nullptr);
}

std::ostream& CKite3CalibrationConstants::WriteText(std::ostream& os, const CKite3CalibrationConstants& cc)
{
    os << "V1.0CKite3CalibrationConstants ";
    os.precision(kScalarPrecision);
    CTOFCalibrationConstants::WriteText(os, cc.tofConstants);
    WritePolynomials(os, cc.localPolynomials);
    // Kite3 has no global polynomial, c0 list or mode, so TKite follows the local polynomials
    // directly. ReadText must match this shorter order.
    os << cc.tKite << " " << cc.tKiteAdjusted << " " << cc.parentMass << " ";
    CCalibPolynomial::WriteText(os, cc.parentPolynomial) << " ";
    WriteTail(os, cc);
    return os;
}

std::istream& CKite3CalibrationConstants::ReadText(std::istream& is, CKite3CalibrationConstants& cc)
{
    ReadTag(is, "V1.0CKite3CalibrationConstants");
    CTOFCalibrationConstants::ReadText(is, cc.tofConstants);
    ReadPolynomials(is, cc.localPolynomials);
    ReadField(is, cc.tKite) && ReadField(is, cc.tKiteAdjusted) && ReadField(is, cc.parentMass);
    CCalibPolynomial::ReadText(is, cc.parentPolynomial);
    ReadTail(is, cc);
    return is;
}

} // namespace KORU::QOR
