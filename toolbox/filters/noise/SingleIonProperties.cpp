/*
 * Streams the eight reals of a single-ion model behind a tag and a version, and builds the noise
 * parameter that carries them. Writer and reader must go through tag, version and values in the
 * same order, as the values are written without names. Both use one shared tag object, so the two
 * directions cannot drift apart in it.
 */
#include "toolbox/filters/noise/SingleIonProperties.h"

#include "foundation/TaggedRecord.h"

namespace KORU::QOR
{

namespace GENERIC = KORU::DRL::GENERIC;

namespace
{

const GENERIC::CMagicNumber& SingleIonMagic()
{
    // Built on the first call, so the tag is ready even when start-up code elsewhere streams an
    // object before this file's globals are initialised.
    static const GENERIC::CMagicNumber tag("CSingleIonProperties");
    return tag;
}

// Registered at start-up, so that a wrong tag names this class even before
// the first object is written or read.
[[maybe_unused]] const GENERIC::CMagicNumber& g_RegisteredSingleIonMagic = SingleIonMagic();

} // namespace

// The six reals not given become 0.0 and are still streamed.
CSingleIonProperties::CSingleIonProperties(double intercept, double slope) : m_Values{intercept, slope} {}

CSingleIonProperties::CSingleIonProperties(double p1, double p2, double p3, double p4, double p5, double p6,
                                           double p7, double p8)
    : m_Values{p1, p2, p3, p4, p5, p6, p7, p8}
{
}

GENERIC::OBinaryBase& operator<<(GENERIC::OBinaryBase& stream, const CSingleIonProperties& properties)
{
    GENERIC::Write(stream, SingleIonMagic());
    GENERIC::Write(stream, GENERIC::CVersionNumber(1, 0));
    for (const double value : properties.m_Values)
    {
        GENERIC::Write(stream, value);
    }
    return stream;
}

GENERIC::IBinaryBase& operator>>(GENERIC::IBinaryBase& stream, CSingleIonProperties& properties)
{
    GENERIC::Read(stream, SingleIonMagic());
    GENERIC::CVersionNumber version;
    GENERIC::Read(stream, version);
    if (!(version == GENERIC::CVersionNumber(1, 0)))
    {
        // Tag and version are already consumed here, and nothing rewinds the stream; the
        // properties are still unchanged.
        throw kSingleIonVersionRefused;
    }
    // Read into a copy first: a stream that ends early leaves the object as
    // it was.
    std::array<double, 8> values{};
    for (double& value : values)
    {
        GENERIC::Read(stream, value);
    }
    properties.m_Values = values;
    return stream;
}

CIonNoiseParameter::CIonNoiseParameter(const CSingleIonProperties& properties) : m_Properties(properties) {}

CIonNoiseParameter::CIonNoiseParameter(const CSingleIonProperties& properties, const SIonNoiseSettings& settings)
    : m_Properties(properties), m_Settings(settings)
{
}

void CIonNoiseParameter::Assign(const CIonNoiseParameter& other)
{
    if (&other != this)
    {
        *this = other;
    }
}

} // namespace KORU::QOR
