// The WISP result's peak-list forms: two variants of the "pklist" XML form
// and a text table, plain or boxed. Each writes one entry per WISP record in
// position order and leaves every unset value out.
#include "platform/NumberText.h"
#include "toolbox/peaks/results/PeakListXml.h"
#include "toolbox/peaks/results/WispResult.h"

#include <cstdio>
#include <iomanip>
#include <string>

namespace KORU::QOR
{

namespace
{

using Record = tagWispFinderResult;

// Every caller-supplied text goes through here before it enters a tag, so quotes and markup
// characters in a creator or spectrum id are escaped and cannot end the attribute early.
std::string Quoted(const std::string& text)
{
    std::string quoted(1, '"');
    quoted.append(EscapeXmlAttribute(text)).push_back('"');
    return quoted;
}

void Declaration(std::ostream& os, const std::string& xmlVersion, bool declaration)
{
    if (declaration)
    {
        os << "<?xml version=" << Quoted(xmlVersion) << "?>" << std::endl;
    }
}

// The flag counts only when it was set itself: a record whose certainty is unset is treated like
// one with an uncertain charge.
bool ChargeCertain(const Record& peak)
{
    return peak.m_bHasChargeCertain && peak.m_bChargeCertain;
}

// Writes the entries and also the closing pklist tag, so the caller must have written the opening
// one. With no records the list is just opened and closed.
void WritePeaks(std::ostream& os, const std::vector<Record>& peaks)
{
    for (const Record& peak : peaks)
    {
        os << "<pk>" << std::endl << "<meth>4</meth>" << std::endl << "<type>0</type>" << std::endl;
        // The precision stays on the stream after the call; the caller's earlier setting is not
        // restored.
        os.precision(12);
        if (peak.m_bHasMass)
        {
            WritePeakListElement(os, "mass", peak.m_dMass);
        }
        // The index is unsigned: written so, it reads the same below 2^31.
        if (peak.m_bHasWispIndex)
        {
            os << "<ind>" << peak.m_nWispIndex << "</ind>" << std::endl;
        }
        WritePeakListElements(os, {
                                      {"lind", peak.m_bHasWispLeftIndex, peak.m_dWispLeftIndex},
                                      {"rind", peak.m_bHasWispRightIndex, peak.m_dWispRightIndex},
                                      {"absi", peak.m_bHasAbsIntensity, peak.m_dAbsIntensity},
                                      {"area", peak.m_bHasArea, peak.m_dArea},
                                  });
        // An uncertain charge is left out altogether here, whereas the boxed tables show it with a
        // mark. A reader of the XML therefore cannot tell an uncertain charge from an unset one.
        if (peak.m_bHasCharge && ChargeCertain(peak))
        {
            os << "<charge>" << peak.m_nCharge << "</charge>" << std::endl;
        }
        // The resolution is not read from a field of the record here but obtained from
        // PeakResolution; when that returns false, the element is left out.
        double resolution = 0.0;
        if (PeakResolution(peak, resolution))
        {
            WritePeakListElement(os, "reso", resolution);
        }
        WritePeakListElements(os, {
                                      {"chisq", peak.m_bHasChiSq, peak.m_dChiSq},
                                      {"s2n", peak.m_bHasSignalToNoise, peak.m_dSignalToNoise},
                                      {"ave_adev", peak.m_bHasMeanAbsDeviation, peak.m_dMeanAbsDeviation},
                                      {"goodn", peak.m_bHasGoodness, peak.m_dGoodness},
                                  });
        os << "</pk>" << std::endl;
    }
    os << "</pklist>" << std::endl;
}

// A charge cell: right-adjusted in 5 when certain, else marked "(*) ".
void Charge(std::ostream& os, int32_t charge, bool certain)
{
    // A certain 2 gives "    2" and an uncertain 2 gives "(*) 2", both five characters wide, so
    // one-digit charges keep the columns aligned. An uncertain 12 gives "(*) 12" and pushes the
    // rest of its row one place to the right.
    if (certain)
    {
        os << std::setw(5) << charge;
    }
    else
    {
        os << "(*) " << charge;
    }
}

} // namespace

void CWispResult::WriteXml(std::ostream& os, const std::string& xmlVersion, const std::string& date,
                           const std::string& creator, const std::string& version, bool declaration) const
{
    Declaration(os, xmlVersion, declaration);
    os << "<pklist date=" << Quoted(date) << "  creator=" << Quoted(creator) << "  version=" << Quoted(version) << ">"
       << std::endl;
    WritePeaks(os, m_vWispPeaks);
}

void CWispResult::WriteXml(std::ostream& os, bool declaration) const
{
    WriteXml(os, "1.0", "", MakePeakListCreator(), GetPeakListVersionTag(), declaration);
}

void CWispResult::WriteXmlWithHeader(std::ostream& os, const std::string& xmlVersion, const std::string& date,
                                     const std::string& creator, const std::string& version,
                                     const std::string& spectrumId, uint32_t shots, double parentMass,
                                     uint32_t parentCharge, bool declaration) const
{
    Declaration(os, xmlVersion, declaration);
    // Seventeen significant digits let a reader get the exact double back, and formatting into a
    // buffer keeps the stream's precision and float format out of it. The longest finite text
    // takes 24 characters (sign, 17 digits, point, "e-308"), so 40 is ample.
    char mass[40];
    KORU::PLATFORM::SnprintfC(mass, sizeof mass, "%.17g", parentMass);
    os << "<pklist  version=" << Quoted(version) << "  creator=" << Quoted(creator) << "  date=" << Quoted(date)
       << "  shots=\"" << shots << "\"  spectrumid=" << Quoted(spectrumId) << "  parentmass=\"" << mass
       << "\"  parentcharge=\"" << parentCharge << "\">" << std::endl;
    WritePeaks(os, m_vWispPeaks);
}

void CWispResult::WriteTable(std::ostream& os, uint32_t mode) const
{
    // In fixed notation the precision counts decimals, so all doubles below get four. These three
    // settings persist on the stream after the table is written.
    os.setf(std::ios::fixed, std::ios::floatfield);
    os.setf(std::ios::right, std::ios::adjustfield);
    os.precision(4);
    // A stream width lasts for one output only, so it has to be given anew with each value.
    // Returning the stream lets the separator be chained on: 1234.5 in width 9 becomes
    // "1234.5000".
    const auto number = [&os](int width, double value) -> std::ostream& { return os << std::setw(width) << value; };
    if (mode == 0)
    {
        // A missing value gets no placeholder, so the later values of that row move left and a
        // column cannot be identified by its position alone.
        for (const Record& peak : m_vWispPeaks)
        {
            if (peak.m_bHasMass)
            {
                number(9, peak.m_dMass) << ' ';
            }
            // The product needs both values: a mass of 500.25 with charge 2 gives 1000.5000. It is
            // formed whether or not the charge is certain.
            if (peak.m_bHasMass && peak.m_bHasCharge)
            {
                number(9, peak.m_nCharge * peak.m_dMass) << ' ';
            }
            if (peak.m_bHasAbsIntensity)
            {
                number(13, peak.m_dAbsIntensity) << ' ';
            }
            if (peak.m_bHasArea)
            {
                number(13, peak.m_dArea) << ' ';
            }
            if (peak.m_bHasCharge)
            {
                os << std::setw(5) << peak.m_nCharge << ' ';
            }
            if (peak.m_bHasGoodness)
            {
                number(10, peak.m_dGoodness) << ' ';
            }
            if (peak.m_bHasFwhm)
            {
                number(7, peak.m_dFwhm) << ' ';
            }
            os << std::endl;
        }
        return;
    }

    // Mode 9 has the common columns only, mode 10 adds zFuzzy, and any other nonzero mode adds
    // mzShift.
    const bool fuzzy = mode == 10;
    const bool shift = mode != 9 && mode != 10;
    // The widths must match the header line: the common columns take 65 characters up to z,
    // Goodness 13 and Width 10, which makes 88. The zFuzzy cell adds 9 for 97, the mzShift cell 10
    // for 98. Changing a column means changing these numbers and the row widths with it.
    const size_t dashes = mode == 9 ? 88 : (fuzzy ? 97 : 98);
    const std::string top(dashes, '-');
    std::string rule(1, '|');
    // The two bars replace two dashes, which keeps the rule as wide as the top line.
    rule.append(dashes - 2, '-');
    rule += '|';
    const std::string head = "|    m/z    | massMIso  |   Intensity   |       Area    |   z   |";
    os << top << std::endl
       << head << (fuzzy ? " zFuzzy |" : "") << "  Goodness  |  Width  |" << (shift ? " mzShift |" : "") << std::endl;
    for (size_t p = 0; p < m_vWispPeaks.size(); ++p)
    {
        const Record& peak = m_vWispPeaks[p];
        // Rules come before rows 0, 5, 10 and so on, so the first one also separates the header
        // from the data. An empty list has none.
        if (p % 5 == 0)
        {
            os << rule << std::endl;
        }
        if (peak.m_bHasMass)
        {
            os << "| ";
            number(9, peak.m_dMass) << " | ";
        }
        if (peak.m_bHasMass && peak.m_bHasCharge)
        {
            number(9, peak.m_nCharge * peak.m_dMass) << " | ";
        }
        if (peak.m_bHasAbsIntensity)
        {
            number(13, peak.m_dAbsIntensity) << " | ";
        }
        if (peak.m_bHasArea)
        {
            number(13, peak.m_dArea) << " | ";
        }
        if (peak.m_bHasCharge)
        {
            Charge(os, peak.m_nCharge, ChargeCertain(peak));
            os << " | ";
        }
        // The fuzzy charge has a certainty flag of its own, independent of the one for the plain
        // charge. The extra blank before the bar fills the cell to the width of its " zFuzzy "
        // heading.
        if (fuzzy && peak.m_bHasFuzzyCharge)
        {
            Charge(os, peak.m_nFuzzyCharge, peak.m_bHasFuzzyChargeCertain && peak.m_bFuzzyChargeCertain);
            os << "  | ";
        }
        if (peak.m_bHasGoodness)
        {
            number(10, peak.m_dGoodness) << " | ";
        }
        // The row's last cell closes it; a row whose last value is unset is
        // closed all the same, so that it cannot run into the next line.
        const bool widthLast = !shift;
        // Width ends the row in modes 9 and 10 and takes the closing bar without a trailing blank;
        // otherwise the mzShift cell still follows.
        if (peak.m_bHasFwhm)
        {
            number(7, peak.m_dFwhm) << (widthLast ? " |" : " | ");
        }
        if (shift && peak.m_bHasMzShift)
        {
            number(7, peak.m_dMzShift) << " |";
        }
        // Only the cell of the mode's last column decides, whichever other cells were written.
        const bool closed = shift ? peak.m_bHasMzShift : peak.m_bHasFwhm;
        if (!closed)
        {
            os << " |";
        }
        os << std::endl;
    }
    os << top << std::endl;
}

} // namespace KORU::QOR
