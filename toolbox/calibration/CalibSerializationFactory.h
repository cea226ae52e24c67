// The creating side of the facade's serialization interfaces: facades from
// their text form, binary state, split binary state and plain constants
// values, and reference-calibration keys from a binary state. Everything a
// factory returns belongs to the caller, who hands it back to a factory
// (any factory object: they keep no state) to be destroyed.
//
// The HPC arguments of the creators ending in WithHPC are, in this order:
// coefficients, c0, c2, lower mass limit, upper mass limit, use flag.
#pragma once

#include "toolbox/calibration/RefCalibKey.h"
#include "toolbox/core/CalibInterfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::QOR
{

class ICalibSerializationFactory
{
public:
    // A facade of mode 5 read from the text with the facade's text reader,
    // in whatever state the reader left it.
    virtual ICalibSerialization* CreateFromText(const std::string& text) = 0;
    // FF FF FF FF gives a facade of mode 5.
    virtual ICalibSerialization* CreateFromBinaryState(const std::vector<unsigned char>& bytes) = 0;
    // Null: nothing.
    virtual void Destroy(ICalibSerialization* object) = 0;
    virtual ~ICalibSerializationFactory() = default;
};

// Facades from plain constants values. The facade's status is not examined:
// constants that fail validation still give a facade, whose status reports
// it.
class ICalibSerializationCompatibilityFactory
{
public:
    virtual ICalibSerialization* CreateFromQelQuickInfo(uint16_t typeCode, uint16_t hpcFlag,
                                                        const std::vector<unsigned char>& body) = 0;
    // A TOF facade fitted to the positive axis values (index i at the i-th
    // of them), with the spectrum put onto its index grid: the vectors then
    // hold the spectrum on the grid, index i of the facade at axis[i], each
    // mass the caller's i-th positive one within 1e-9 relative and the
    // rounding of the caller's axis (its decimals, or single precision).
    // Null, the vectors unchanged, when intensities is shorter than axis,
    // the fit fails, the grid step fails, no library has filled the step's
    // slot (MassAxisFilterSlot.h) or the grid's masses are not the caller's
    // (an axis that no TOF calibration follows: a descending one, one with
    // a gap).
    virtual ICalibSerialization* CreateFromMassAxis(std::vector<double>& axis, std::vector<double>& intensities) = 0;
    // Ion trap: c0 0, c1 1, c2 0 and the two values.
    virtual ICalibSerialization* CreateFromHalberdConstants(const double& startPoint,
                                                            const double& samplingRate) = 0;
    virtual ICalibSerialization* CreateFromLinearConstantsWithHPC(
        const double& intercept, const double& slope, const std::vector<double>& hpcCoefficients,
        const double& hpcC0, const double& hpcC2, const double& minMass, const double& maxMass, bool use) = 0;
    virtual ICalibSerialization* CreateFromLinearConstants(const double& intercept, const double& slope) = 0;
    virtual ICalibSerialization* CreateFromIcrConstants(const int32_t& pointCount, const int32_t& calibMode,
                                                        const int32_t& lowFrequencyMode, bool rootFlag,
                                                        const double& lowFrequency, const double& bandwidth,
                                                        const double& a, const double& b,
                                                        const double& c) = 0;
    virtual ICalibSerialization* CreateFromTofConstantsWithHPC(
        const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
        const std::vector<double>& hpcCoefficients, const double& hpcC0, const double& hpcC2,
        const double& minMass, const double& maxMass, bool use) = 0;
    virtual ICalibSerialization* CreateFromTofConstants(const double& delay, const double& timebase,
                                                        const double& c0, const double& c1,
                                                        const double& c2) = 0;
    // The PSD facade of the state with new type-1 coefficients; a state that
    // gives no PSD facade raises CQORBaseException 1114.
    virtual ICalibSerialization* CreateWithPsdType1Coefficients(const std::vector<unsigned char>& bytes,
                                                                const std::vector<double>& w) = 0;
    virtual ICalibSerialization* CreateFromPsdConstantsWithHPC(
        const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
        const double& a, const double& b, const double& c, int32_t start, int32_t end,
        const std::vector<double>& w, const std::vector<double>& hpcCoefficients, const double& hpcC0,
        const double& hpcC2, const double& minMass, const double& maxMass, bool use) = 0;
    // Type 1 for a non-empty W, type 3 for an empty one.
    virtual ICalibSerialization* CreateFromPsdConstants(const double& delay, const double& timebase,
                                                        const double& c0, const double& c1, const double& c2,
                                                        const double& a, const double& b, const double& c,
                                                        int32_t start, int32_t end,
                                                        const std::vector<double>& w) = 0;
    // As the type-1 form with new type-2 coefficients and correction.
    virtual ICalibSerialization* CreateWithPsdType2Coefficients(const std::vector<unsigned char>& bytes,
                                                                const std::vector<double>& w,
                                                                const std::vector<double>& u) = 0;
    virtual ICalibSerialization* CreateFromPsdType2ConstantsWithHPC(
        const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
        const double& a, const double& b, const double& c, const double& d, int32_t start, int32_t end,
        const std::vector<double>& w, const std::vector<double>& u,
        const std::vector<double>& hpcCoefficients, const double& hpcC0, const double& hpcC2,
        const double& minMass, const double& maxMass, bool use) = 0;
    virtual ICalibSerialization*
    CreateFromPsdType2Constants(const double& delay, const double& timebase, const double& c0,
                                const double& c1, const double& c2, const double& a, const double& b,
                                const double& c, const double& d, int32_t start, int32_t end,
                                const std::vector<double>& w, const std::vector<double>& u) = 0;
    virtual ICalibSerialization* CreateFromKiteConstantsWithHPC(
        const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
        const double& parentMass, const double& tKite, const std::vector<double>& coefficients,
        const double& calibrationParentMass, const double& rangeLow, const double& rangeHigh,
        int32_t tofOption1, int32_t tofOption2, const std::vector<double>& hpcCoefficients,
        const double& hpcC0, const double& hpcC2, const double& minMass, const double& maxMass, bool use) = 0;
    virtual ICalibSerialization* CreateFromKiteConstants(const double& delay, const double& timebase,
                                                         const double& c0, const double& c1, const double& c2,
                                                         const double& parentMass, const double& tKite,
                                                         const std::vector<double>& coefficients,
                                                         const double& calibrationParentMass,
                                                         const double& rangeLow, const double& rangeHigh,
                                                         int32_t tofOption1, int32_t tofOption2) = 0;
    virtual void Destroy(ICalibSerialization* object) = 0;
    virtual ~ICalibSerializationCompatibilityFactory() = default;
};

class IRefCalibKeyFactory
{
public:
    // The calibrator implementation of the state, as key; null for the
    // state FF FF 00 00 (no calibrator). Other states without a calibrator
    // raise as the binary-state reader does (FF FF FF FF: 1109).
    virtual IRefCalibKey* CreateRefCalibKey(const std::vector<unsigned char>& bytes) = 0;
    // Null: nothing.
    virtual void DestroyRefCalibKey(IRefCalibKey* key) = 0;
    virtual ~IRefCalibKeyFactory() = default;
};

class CalibSerializationFactory : public ICalibSerializationFactory,
                                  public ICalibSerializationCompatibilityFactory,
                                  public IRefCalibKeyFactory
{
public:
    ICalibSerialization* CreateFromText(const std::string& text) override;
    ICalibSerialization* CreateFromBinaryState(const std::vector<unsigned char>& bytes) override;
    void Destroy(ICalibSerialization* object) override;

    ICalibSerialization* CreateFromQelQuickInfo(uint16_t typeCode, uint16_t hpcFlag,
                                                const std::vector<unsigned char>& body) override;
    ICalibSerialization* CreateFromMassAxis(std::vector<double>& axis, std::vector<double>& intensities) override;
    ICalibSerialization* CreateFromHalberdConstants(const double& startPoint,
                                                    const double& samplingRate) override;
    ICalibSerialization* CreateFromLinearConstantsWithHPC(const double& intercept, const double& slope,
                                                          const std::vector<double>& hpcCoefficients,
                                                          const double& hpcC0, const double& hpcC2,
                                                          const double& minMass, const double& maxMass,
                                                          bool use) override;
    ICalibSerialization* CreateFromLinearConstants(const double& intercept, const double& slope) override;
    ICalibSerialization* CreateFromIcrConstants(const int32_t& pointCount, const int32_t& calibMode,
                                                const int32_t& lowFrequencyMode, bool rootFlag,
                                                const double& lowFrequency, const double& bandwidth,
                                                const double& a, const double& b, const double& c) override;
    ICalibSerialization* CreateFromTofConstantsWithHPC(const double& delay, const double& timebase,
                                                       const double& c0, const double& c1, const double& c2,
                                                       const std::vector<double>& hpcCoefficients,
                                                       const double& hpcC0, const double& hpcC2,
                                                       const double& minMass, const double& maxMass,
                                                       bool use) override;
    ICalibSerialization* CreateFromTofConstants(const double& delay, const double& timebase, const double& c0,
                                                const double& c1, const double& c2) override;
    ICalibSerialization* CreateWithPsdType1Coefficients(const std::vector<unsigned char>& bytes,
                                                        const std::vector<double>& w) override;
    ICalibSerialization* CreateFromPsdConstantsWithHPC(
        const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
        const double& a, const double& b, const double& c, int32_t start, int32_t end,
        const std::vector<double>& w, const std::vector<double>& hpcCoefficients, const double& hpcC0,
        const double& hpcC2, const double& minMass, const double& maxMass, bool use) override;
    ICalibSerialization* CreateFromPsdConstants(const double& delay, const double& timebase, const double& c0,
                                                const double& c1, const double& c2, const double& a,
                                                const double& b, const double& c, int32_t start, int32_t end,
                                                const std::vector<double>& w) override;
    ICalibSerialization* CreateWithPsdType2Coefficients(const std::vector<unsigned char>& bytes,
                                                        const std::vector<double>& w,
                                                        const std::vector<double>& u) override;
    ICalibSerialization* CreateFromPsdType2ConstantsWithHPC(
        const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
        const double& a, const double& b, const double& c, const double& d, int32_t start, int32_t end,
        const std::vector<double>& w, const std::vector<double>& u,
        const std::vector<double>& hpcCoefficients, const double& hpcC0, const double& hpcC2,
        const double& minMass, const double& maxMass, bool use) override;
    ICalibSerialization* CreateFromPsdType2Constants(const double& delay, const double& timebase,
                                                     const double& c0, const double& c1, const double& c2,
                                                     const double& a, const double& b, const double& c,
                                                     const double& d, int32_t start, int32_t end,
                                                     const std::vector<double>& w,
                                                     const std::vector<double>& u) override;
    ICalibSerialization* CreateFromKiteConstantsWithHPC(
        const double& delay, const double& timebase, const double& c0, const double& c1, const double& c2,
        const double& parentMass, const double& tKite, const std::vector<double>& coefficients,
        const double& calibrationParentMass, const double& rangeLow, const double& rangeHigh,
        int32_t tofOption1, int32_t tofOption2, const std::vector<double>& hpcCoefficients,
        const double& hpcC0, const double& hpcC2, const double& minMass, const double& maxMass,
        bool use) override;
    ICalibSerialization* CreateFromKiteConstants(const double& delay, const double& timebase,
                                                 const double& c0, const double& c1, const double& c2,
                                                 const double& parentMass, const double& tKite,
                                                 const std::vector<double>& coefficients,
                                                 const double& calibrationParentMass, const double& rangeLow,
                                                 const double& rangeHigh, int32_t tofOption1,
                                                 int32_t tofOption2) override;

    IRefCalibKey* CreateRefCalibKey(const std::vector<unsigned char>& bytes) override;
    void DestroyRefCalibKey(IRefCalibKey* key) override;
};

// Deleter of a shared pointer to a key: hands the key back to the factory
// that made it (which must outlive the pointer).
class InterfaceDeleter
{
public:
    explicit InterfaceDeleter(IRefCalibKeyFactory& factory) : m_pFactory(&factory) {}
    void operator()(IRefCalibKey* key) const { m_pFactory->DestroyRefCalibKey(key); }

private:
    IRefCalibKeyFactory* m_pFactory;
};

} // namespace KORU::QOR
