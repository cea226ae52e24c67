// Fits of the space-charge corrected ICR calibrator. The modes with a
// space-charge term are linear least-squares problems over the reference
// peaks of several spectra, each spectrum with its relative space-charge
// deviation r = (s - M) / M from the mean M of the values (0 for a spectrum
// without one); d = 1 / m, u = 1 / f, w' = w / max |w|:
//     mode      basis                       observation  weight  stored
//     13, 16    u, u^2, r u^2               m            1       C, A, k0 (B = 0)
//     14        1, d, r                     f            1       -B, C, -k0 (A = 0)
//     23, 26    u, u^2, r u^2, w' u^2       m            1       C, A, k0, k2 (B = 0)
//     25, 35    1, d, d^2, r, r d           f            m^2     B, C, A, k0, k1
//     33        u, u^2, r u^2, u^2 / r      m            1       C, A, k0, k2 (B = 0)
//     others    1, d, d^2, r                f            1       B, C, A, k0
// The coefficients become {k0, k1, k2, max |w|, k4}. Mode 35 then fits k2
// and k4 to the residuals of the first stage against the weights.
//
// Where the references of a record differ in length the fit runs over the
// pairs of raw position and reference mass; a missing weight counts as 0.0.
// The second stage of mode 35 needs all three and runs over the record's
// point count.
#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ICRSpaceChargeCalibImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CentralService.h"
#include "toolbox/numerics/DenseMatrix.h"
#include "toolbox/numerics/LinearAlgebra.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

using Records = std::vector<const CICRSpaceChargeCorrectionCalibrateData*>;

const char* const kSolveFailed = "solving equations failed for space charge correction\n";

// The records of the list, each tested to be of the space-charge class
// before anything is read; null entries are left out.
Records SpaceChargeRecords(const std::vector<CBaseCalibrateData*>& list)
{
    Records records;
    for (const CBaseCalibrateData* record : list)
    {
        if (record == nullptr)
        {
            continue;
        }
        const auto* data = dynamic_cast<const CICRSpaceChargeCorrectionCalibrateData*>(record);
        if (data == nullptr)
        {
            KORU_QOR_THROW_BASE_EXCEPTION("cast of cd failed");
        }
        records.push_back(data);
    }
    return records;
}

size_t UnknownCount(int32_t mode)
{
    switch (mode)
    {
    case 13:
    case 16:
    case 14:
        return 3;
    case 25:
    case 35:
        return 5;
    default:
        return 4;
    }
}

// Basis values, observation and weight of one reference peak.
void Model(int32_t mode, double f, double m, double w, double r, std::vector<double>& phi, double& y, double& g)
{
    const double d = 1.0 / m;
    const double u = 1.0 / f;
    g = 1.0;
    switch (mode)
    {
    case 13:
    case 16:
        phi = {u, u * u, r * u * u};
        y = m;
        break;
    case 14:
        phi = {1.0, d, r};
        y = f;
        break;
    case 23:
    case 26:
        phi = {u, u * u, r * u * u, w * u * u};
        y = m;
        break;
    case 25:
    case 35:
        phi = {1.0, d, d * d, r, r * d};
        y = f;
        g = m * m;
        break;
    case 33:
        phi = {u, u * u, r * u * u, u * u / r};
        y = m;
        break;
    default:
        phi = {1.0, d, d * d, r};
        y = f;
        break;
    }
}

void Accumulate(const std::vector<double>& phi, double y, double g, std::vector<std::vector<double>>& a,
                std::vector<double>& b)
{
    for (size_t j = 0; j < phi.size(); ++j)
    {
        for (size_t k = 0; k < phi.size(); ++k)
        {
            a[j][k] += g * phi[j] * phi[k];
        }
        b[j] += g * phi[j] * y;
    }
}

} // namespace

void CICRSpaceChargeCorrectionCalibImp::SolveSpaceChargeEquations(int32_t n, std::vector<std::vector<double>>& a,
                                                                  std::vector<double>& b, std::vector<double>& x)
{
    const auto size = static_cast<size_t>(n);
    // Each row is scaled by its largest element so that the pivots compare
    // rows of very different magnitude fairly.
    for (size_t i = 0; i < size; ++i)
    {
        double h = 0.0;
        for (size_t j = 0; j < size; ++j)
        {
            if (std::fabs(a[i][j]) > h)
            {
                h = std::fabs(a[i][j]);
            }
        }
        if (h < 1e-8)
        {
            h = 1e-8;
        }
        for (size_t j = 0; j < size; ++j)
        {
            a[i][j] *= 1.0 / h;
        }
        b[i] *= 1.0 / h;
    }
    DenseMatrix matrix(size, size);
    DenseMatrix rhs(size, 1);
    for (size_t i = 0; i < size; ++i)
    {
        for (size_t j = 0; j < size; ++j)
        {
            matrix(i, j) = a[i][j];
        }
        rhs(i, 0) = b[i];
    }
    // A system with non-finite sums (a reference at frequency or mass 0)
    // can come back "solved" with NaN: that is a failure too.
    if (SolveLinearSystem(matrix, rhs) != 0)
    {
        throw std::invalid_argument(kSolveFailed);
    }
    std::vector<double> solution(rhs.Data(), rhs.Data() + size);
    for (double value : solution)
    {
        if (!std::isfinite(value))
        {
            throw std::invalid_argument(kSolveFailed);
        }
    }
    x = solution;
}

bool CICRSpaceChargeCorrectionCalibImp::Calibrate(CCalibrator& owner, uint32_t,
                                                  const std::vector<CBaseCalibrateData*>& list)
{
    const Records records = SpaceChargeRecords(list);
    if (records.empty())
    {
        return false;
    }
    const int32_t mode = Mode();
    if (mode >= 3 && mode <= 6)
    {
        std::vector<double> raws, masses;
        for (const CICRSpaceChargeCorrectionCalibrateData* record : records)
        {
            std::vector<double> f, m;
            record->GetRawPositions(f);
            record->GetReferenceMasses(m);
            const size_t count = std::min(f.size(), m.size());
            raws.insert(raws.end(), f.begin(), f.begin() + static_cast<std::ptrdiff_t>(count));
            masses.insert(masses.end(), m.begin(), m.begin() + static_cast<std::ptrdiff_t>(count));
        }
        return CalibrateWithoutSpaceCharge(owner, raws, masses);
    }
    // The fit runs on a copy: a failure leaves every constant as it was.
    // Mode 35 fits twice, the second stage of the second run finding the
    // valid calibration of the first.
    const int runs = mode == 35 ? 2 : 1;
    for (int run = 0; run < runs; ++run)
    {
        CICRSpaceChargeCorrectionCalibImp work(*this);
        work.FitSpaceChargeCalibration(records);
        m_cc = work.m_cc;
        m_vertexPosition = work.m_vertexPosition;
        m_vertexValue = work.m_vertexValue;
        m_mirrorValue = work.m_mirrorValue;
        m_lowerLimit = work.m_lowerLimit;
        m_rawLowerClamp = work.m_rawLowerClamp;
        m_bValid = true;
    }
    return true;
}

bool CICRSpaceChargeCorrectionCalibImp::FitSpaceChargeCalibration(const Records& records)
{
    const int32_t mode = Mode();
    const size_t n = UnknownCount(mode);
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    std::vector<double> b(n, 0.0);

    double sum = 0.0;
    double wmax = 0.0;
    for (const CICRSpaceChargeCorrectionCalibrateData* record : records)
    {
        double s = 0.0;
        if (record->GetSpaceChargeValue(s))
        {
            sum += std::fabs(s);
        }
        std::vector<double> w;
        record->GetWeights(w);
        for (double value : w)
        {
            wmax = std::max(wmax, std::fabs(value));
        }
    }
    wmax = std::max(wmax, 1e-8);
    const double mean = std::max(sum / static_cast<double>(records.size()), 1e-8);
    m_cc.spaceChargeReference = mean;

    std::vector<double> phi;
    for (const CICRSpaceChargeCorrectionCalibrateData* record : records)
    {
        double s = 0.0;
        const double r = record->GetSpaceChargeValue(s) ? (s - mean) / mean : 0.0;
        if (mode == 33 && r == 0.0)
        {
            // The model's u^2 / r term has no value at r = 0.
            throw std::invalid_argument(kSolveFailed);
        }
        std::vector<double> f, m, w;
        record->GetRawPositions(f);
        record->GetReferenceMasses(m);
        record->GetWeights(w);
        const size_t count = std::min(f.size(), m.size());
        for (size_t i = 0; i < count; ++i)
        {
            const double weight = i < w.size() ? w[i] : 0.0;
            double y = 0.0;
            double g = 0.0;
            Model(mode, f[i], m[i], weight / wmax, r, phi, y, g);
            Accumulate(phi, y, g, a, b);
        }
    }
    std::vector<double> c;
    SolveSpaceChargeEquations(static_cast<int32_t>(n), a, b, c);

    CICRCalibrationConstants& icr = m_cc.icrConstants;
    std::vector<double> k = {0.0, 0.0, 0.0, wmax, 0.0};
    switch (mode)
    {
    case 13:
    case 16:
        icr.C = c[0];
        icr.A = c[1];
        icr.B = 0.0;
        k[0] = c[2];
        break;
    case 14:
        icr.B = -c[0];
        icr.C = c[1];
        icr.A = 0.0;
        k[0] = -c[2];
        break;
    case 23:
    case 26:
    case 33:
        icr.C = c[0];
        icr.A = c[1];
        icr.B = 0.0;
        k[0] = c[2];
        k[2] = c[3];
        break;
    case 25:
    case 35:
        icr.B = c[0];
        icr.C = c[1];
        icr.A = c[2];
        k[0] = c[3];
        k[1] = c[4];
        break;
    default:
        icr.B = c[0];
        icr.C = c[1];
        icr.A = c[2];
        k[0] = c[3];
        break;
    }
    m_cc.spaceChargeCoefficients = k;
    m_cc.UpdateEffectiveConstants();
    UpdateConversionLimits();
    icr.rootFlag = true;

    if (mode == 35)
    {
        SecondStage(records, mean);
    }
    UpdateConversionLimits();
    m_bValid = true;
    return true;
}

void CICRSpaceChargeCorrectionCalibImp::SecondStage(const Records& records, double mean)
{
    std::vector<std::vector<double>> a(2, std::vector<double>(2, 0.0));
    std::vector<double> b(2, 0.0);
    for (const CICRSpaceChargeCorrectionCalibrateData* record : records)
    {
        // A record without value is evaluated at the mean (r = 0), as the
        // first stage evaluated it.
        double s = 0.0;
        if (!record->GetSpaceChargeValue(s))
        {
            s = mean;
        }
        m_cc.SetSpaceChargeValue(s);
        UpdateConversionLimits();
        std::vector<double> f, m, w;
        record->GetRawPositions(f);
        record->GetReferenceMasses(m);
        record->GetWeights(w);
        const uint32_t count = record->GetPointCount();
        for (size_t j = 0; j < count; ++j)
        {
            const double e = f[j] - MassToRaw(m[j]);
            const double q = w[j] / mean;
            Accumulate({q, 1.0}, e, 1.0, a, b);
        }
    }
    std::vector<double> x;
    SolveSpaceChargeEquations(2, a, b, x);
    m_cc.spaceChargeCoefficients[2] = x[0];
    m_cc.spaceChargeCoefficients[4] = x[1];
}

bool CICRSpaceChargeCorrectionCalibImp::CalibrateWithoutSpaceCharge(CCalibrator&, const std::vector<double>& raws,
                                                                    const std::vector<double>& masses)
{
    const int32_t mode = Mode();
    const bool massAxis = mode == 4 || mode == 5;
    std::vector<double> x, y;
    const size_t count = std::min(raws.size(), masses.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (!(raws[i] > 0.0))
        {
            continue;
        }
        const double m = HPCMassToRawMass(masses[i]);
        x.push_back(massAxis ? 1.0 / m : 1.0 / raws[i]);
        y.push_back(massAxis ? raws[i] : m);
    }
    double fa = 0.0, fb = 0.0, fc = 0.0;
    bool root = false;
    CCentralService service;
    if (mode == 4 && x.size() > 2)
    {
        double a0 = 0.0, a1 = 0.0;
        if (service.FitLine(x, y, a0, a1) != 1)
        {
            return false;
        }
        fb = -a0;
        fc = a1;
    }
    else if ((mode == 3 || mode == 5 || mode == 6) && x.size() >= 4)
    {
        double a0 = 0.0, a1 = 0.0, a2 = 0.0;
        if (service.FitQuadratic(x, y, a0, a1, a2) != 1)
        {
            return false;
        }
        fb = a0;
        fc = a1;
        fa = a2;
        root = true;
    }
    else
    {
        return false;
    }
    if (!std::isfinite(fa) || !std::isfinite(fb) || !std::isfinite(fc))
    {
        return false;
    }
    CICRCalibrationConstants& icr = m_cc.icrConstants;
    icr.A = m_cc.effectiveA = fa;
    icr.B = m_cc.effectiveB = fb;
    icr.C = m_cc.effectiveC = fc;
    if (root)
    {
        icr.rootFlag = true;
    }
    UpdateConversionLimits();
    m_bValid = true;
    if (m_nStatus == kNotCalibrated)
    {
        m_nStatus = 1;
    }
    if (m_nStatus == kSuccess || m_nStatus == kInvalidConstants || m_nStatus == kNotCalibrated)
    {
        m_nStatus = icr.CheckConstants();
    }
    return true;
}

bool CICRSpaceChargeCorrectionCalibImp::Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                                                  const std::vector<double>& masses)
{
    CICRSpaceChargeCorrectionCalibrateData record;
    record.SetRawPositions(raws);
    record.SetReferenceMasses(masses);
    record.SetWeights(std::vector<double>(raws.size(), 1.0));
    return Calibrate(owner, 0, std::vector<CBaseCalibrateData*>{&record});
}

bool CICRSpaceChargeCorrectionCalibImp::CalibrateWithOption(CCalibrator& owner, int32_t option,
                                                            const std::vector<double>& raws,
                                                            const std::vector<double>& masses)
{
    if (option == 8)
    {
        // The mean relative deviation of the references from their masses
        // under the calibration as it stands.
        std::vector<double> c;
        RawToMass(raws, c);
        double sum = 0.0;
        size_t count = 0;
        for (size_t i = 0; i < std::min(c.size(), masses.size()); ++i)
        {
            if (c[i] > 1e-10)
            {
                sum += (masses[i] - c[i]) / c[i] * 1e6;
                ++count;
            }
        }
        if (count != 0)
        {
            m_cc.correction = {2.0, sum / static_cast<double>(count)};
        }
        m_cc.UpdateEffectiveConstants();
        return count != 0;
    }
    if (option == 9)
    {
        std::vector<double> c;
        MassToRaw(masses, c);
        const size_t count = std::min(c.size(), raws.size());
        if (count != 0)
        {
            double sum = 0.0;
            for (size_t i = 0; i < count; ++i)
            {
                sum += raws[i] - c[i];
            }
            m_cc.correction = {1.0, sum / static_cast<double>(count)};
        }
        m_cc.UpdateEffectiveConstants();
        return count != 0;
    }
    return Calibrate(owner, raws, masses);
}

void CICRSpaceChargeCorrectionCalibImp::CalcErrorInPPM(CCalibrator&, const std::vector<CBaseCalibrateData*>& records)
{
    for (CBaseCalibrateData* record : records)
    {
        if (record == nullptr)
        {
            continue;
        }
        std::vector<double> raws, masses;
        record->GetRawPositions(raws);
        record->GetReferenceMasses(masses);
        double s = m_cc.spaceChargeReference;
        const auto* data = dynamic_cast<const CICRSpaceChargeCorrectionCalibrateData*>(record);
        if (data == nullptr)
        {
            KORU_QOR_THROW_BASE_EXCEPTION("cast of cd failed");
        }
        double value = 0.0;
        if (data->GetSpaceChargeValue(value))
        {
            s = value;
        }
        CICRSpaceChargeCorrectionCalibrationConstants constants = m_cc;
        constants.SetSpaceChargeValue(s);
        CCalibrator facade(static_cast<uint32_t>(CalibrationModes::kModeNone));
        facade.SetCalibConstants(constants);
        std::vector<double> errors;
        facade.CalcErrorInPPM(raws, masses, errors);
        record->SetMassDeviations(errors);
    }
}

} // namespace KORU::QOR
