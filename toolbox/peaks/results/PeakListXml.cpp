/*
 * Turns a peak list into line-based XML text and reads such text back. The writer walks the
 * records and emits a line for each set property it covers; the reader loads the whole text, steps
 * through the pk elements and appends one record for each. Only mass, absolute intensity, area and
 * width are read back, so positions, border values, signal-to-noise ratio and goodness do not
 * survive a round trip. The CPeakFinderResult members at the end forward to these two functions.
 */
#include "toolbox/peaks/results/PeakListXml.h"

#include "foundation/XmlDocument.h"
#include "platform/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace KORU::QOR
{

namespace
{

void Line(std::ostream& os, const std::string& text)
{
    os << text << '\n' << std::flush;
}

} // namespace

void WritePeakListElement(std::ostream& os, const char* name, double value)
{
    os << '<' << name << '>' << value << "</" << name << '>' << '\n' << std::flush;
}

void WritePeakListElements(std::ostream& os, std::initializer_list<PeakListField> fields)
{
    for (const PeakListField& field : fields)
    {
        if (field.set)
        {
            WritePeakListElement(os, field.name, field.value);
        }
    }
}

// No resolution for a zero width: the quotient would not be a number.
bool PeakResolution(const tagPeakFinderResult& peak, double& resolution)
{
    // The zero test comes before the division; the finite test also turns away NaN operands and a
    // quotient that overflows. A mass of 500 with a width of 0.05 gives 10000. On false,
    // resolution keeps the caller's value.
    if (!peak.m_bHasMass || !peak.m_bHasFwhm || peak.m_dFwhm == 0.0 || !std::isfinite(peak.m_dMass / peak.m_dFwhm))
    {
        return false;
    }
    resolution = peak.m_dMass / peak.m_dFwhm;
    return true;
}

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again.
// An apostrophe or a '>' passes unchanged, since neither ends a double-quoted value.
std::string EscapeXmlAttribute(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '"':
            escaped += "&quot;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string GetPeakListComponentTag()
{
    return "QMT";
}
std::string GetPeakListVersionTag()
{
    return "0_0_0_127";
}
std::string GetPeakListCompilerTag()
{
    return "vc80";
}
std::string MakePeakListCreator()
{
    return GetPeakListComponentTag() + GetPeakListVersionTag() + ", " + GetPeakListCompilerTag();
}

void WritePeakListXml(const CPeakFinderResult& list, std::ostream& os, bool widthAndNoise, uint32_t method,
                      const std::string& creator)
{
    Line(os, "<?xml version=\"1.0\"?>");
    Line(os, "<pklist creator=\"" + EscapeXmlAttribute(creator) + "\">");
    for (const tagPeakFinderResult& peak : list.GetPeaks())
    {
        os.precision(12);
        Line(os, "<pk>");
        os << "<meth>" << method << "</meth>" << '\n' << std::flush;
        Line(os, "<type>0</type>");
        // The list copies each value, set or not; the flag alone decides whether its line is
        // written.
        WritePeakListElements(os, {
                                      {"mass", peak.m_bHasMass, peak.m_dMass},
                                      {"ind", peak.m_bHasDoubleIndex, peak.m_dIndex},
                                      {"lind", peak.m_bHasLeftIndex, peak.m_dLeftIndex},
                                      {"rind", peak.m_bHasRightIndex, peak.m_dRightIndex},
                                      {"ly", peak.m_bHasLeftY, peak.m_dLeftY},
                                      {"ry", peak.m_bHasRightY, peak.m_dRightY},
                                      {"absi", peak.m_bHasAbsIntensity, peak.m_dAbsIntensity},
                                      {"area", peak.m_bHasArea, peak.m_dArea},
                                  });
        // Does not depend on widthAndNoise, so a reader can still regain the width when no fwhm
        // element is written.
        double resolution = 0.0;
        if (PeakResolution(peak, resolution))
        {
            WritePeakListElement(os, "reso", resolution);
        }
        if (widthAndNoise && peak.m_bHasFwhm)
        {
            WritePeakListElement(os, "fwhm", peak.m_dFwhm);
        }
        if (widthAndNoise && peak.m_bHasSignalToNoise)
        {
            WritePeakListElement(os, "sn", peak.m_dSignalToNoise);
        }
        if (peak.m_bHasGoodness)
        {
            WritePeakListElement(os, "goodn", peak.m_dGoodness);
        }
        Line(os, "</pk>");
    }
    Line(os, "</pklist>");
}

uint32_t ReadPeakListXml(CPeakFinderResult& list, std::istream& is)
{
    std::string text;
    std::string line;
    // getline drops the line ends, so the parser gets the document as one long line.
    while (std::getline(is, line))
    {
        text += line;
    }
    KORU::DRL::GENERIC::CXmlDocument document;
    if (!document.SetDoc(text))
    {
        return kPeakListNotXml;
    }
    if (!document.FindElem("pklist") || !document.IntoElem())
    {
        return kPeakListElementMissing;
    }
    // Takes the data of the child found last, so it is called only right after a successful
    // FindChildElem.
    const auto number = [&document] { return KORU::PLATFORM::AtofC(document.GetChildData().c_str()); };
    while (document.FindElem("pk"))
    {
        tagPeakFinderResult peak;
        if (!document.FindChildElem("mass"))
        {
            return kPeakListElementMissing;
        }
        peak.SetMass(number());
        if (document.FindChildElem("absi"))
        {
            peak.SetAbsIntensity(number());
        }
        if (document.FindChildElem("area"))
        {
            peak.SetArea(number());
        }
        // A direct width wins and reso is the fallback: mass 500 with reso 10000 gives 500 / 10000
        // = 0.05. This needs the mass, which is read first.
        if (document.FindChildElem("fwhm"))
        {
            peak.SetFwhm(number());
        }
        else if (document.FindChildElem("reso"))
        {
            const double resolution = number();
            if (std::isfinite(resolution) && resolution > 0.0)
            {
                peak.SetFwhm(peak.m_dMass / resolution);
            }
        }
        // Appended last, so a peak turned away for its missing mass never reaches the list.
        list.AppendPeak(peak);
    }
    return 1;
}

void CPeakFinderResult::WriteXml(std::ostream& os, bool widthAndNoise, uint32_t method, std::string creator) const
{
    WritePeakListXml(*this, os, widthAndNoise, method, creator);
}

uint32_t CPeakFinderResult::ReadXml(std::istream& is)
{
    return ReadPeakListXml(*this, is);
}

} // namespace KORU::QOR
