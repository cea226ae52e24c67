/*
 * Prints an HTML page in one pass: head, list of parameters, then the peak table or a sentence
 * saying there is none. The table is driven by a constant array in which every entry joins a
 * header cell to a test and a print function, so that the header and the rows come from the same
 * source. A first pass over the records finds the columns in use, and a second prints the rows
 * with exactly those columns. The parameters have to be printed before the table, because the
 * table switches the shared stream to fixed notation and does not switch it back.
 */
#include "toolbox/tools/WispReport.h"

#include "toolbox/core/DumpFile.h"

#include <string>
#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

namespace
{

using Record = tagWispFinderResult;

// One column of the peak table: its header cell, whether a record has the
// value, and the value written into the cell.
struct Column
{
    // Finished markup, written as it stands without escaping, so entities such as &sigma; come
    // through.
    const char* header;
    bool (*has)(const Record&);
    // Does not test whether the value is there; call it only for a record for which has returned
    // true.
    void (*write)(std::ostream&, const Record&);
};

// k counts from 1, matching the header text: HasGoodness<3> asks for at least three values, and
// WriteGoodness<3> then reads index 2. With k = 0 the index would wrap around.
template <size_t k> bool HasGoodness(const Record& r)
{
    return r.m_bHasGoodnesses && r.m_vGoodnesses.size() >= k;
}

template <size_t k> void WriteGoodness(std::ostream& out, const Record& r)
{
    out << r.m_vGoodnesses[k - 1];
}

// A column of one flagged field of the record.
template <auto Flag, auto Value> Column FieldColumn(const char* header)
{
    // Flag and Value are template arguments, so the lambdas capture nothing and can convert to the
    // plain function pointers of Column.
    return {header, [](const Record& r) { return r.*Flag; },
            [](std::ostream& out, const Record& r) { out << r.*Value; }};
}

// The order here is the order of the columns on the page. A new entry needs no change elsewhere,
// since header and rows both walk this array.
const Column kColumns[] = {
    FieldColumn<&Record::m_bHasMIsoMass, &Record::m_dMIsoMass>("<th>mMIso</th>"),
    FieldColumn<&Record::m_bHasAbsIntensity, &Record::m_dAbsIntensity>("<th>IMIso</th>"),
    FieldColumn<&Record::m_bHasWispArea, &Record::m_dWispArea>("<th>Area</th>"),
    FieldColumn<&Record::m_bHasCharge, &Record::m_nCharge>("<th>z</th>"),
    FieldColumn<&Record::m_bHasGoodness, &Record::m_dGoodness>("<th>Goodness</th>"),
    FieldColumn<&Record::m_bHasFwhm, &Record::m_dFwhm>("<th>FWHM</th>"),
    FieldColumn<&Record::m_bHasSignalToNoise, &Record::m_dSignalToNoise>("<th>SNRatio</th>"),
    FieldColumn<&Record::m_bHasAcsn, &Record::m_dAcsn>("<th>ACSN</th>"),
    FieldColumn<&Record::m_bHasSigmaGauss, &Record::m_dSigmaGauss>("<th>&sigma;<sub>G</sub></th>"),
    FieldColumn<&Record::m_bHasSigmaEmg, &Record::m_dSigmaEmg>("<th>&sigma;<sub>EMG</sub></th>"),
    FieldColumn<&Record::m_bHasTauEmg, &Record::m_dTauEmg>("<th>&tau;<sub>EMG</sub></th>"),
    // The report's chi-square, the rated one.
    FieldColumn<&Record::m_bHasChiSq2, &Record::m_dChiSq2>("<th>&chi;<sup>2</sup></th>"),
    {"<th>Goodness 1</th>", HasGoodness<1>, WriteGoodness<1>},
    {"<th>Goodness 2</th>", HasGoodness<2>, WriteGoodness<2>},
    {"<th>Goodness 3</th>", HasGoodness<3>, WriteGoodness<3>},
    {"<th>Goodness 4</th>", HasGoodness<4>, WriteGoodness<4>},
    {"<th>Goodness 5</th>", HasGoodness<5>, WriteGoodness<5>},
    {"<th>Goodness 6</th>", HasGoodness<6>, WriteGoodness<6>},
    FieldColumn<&Record::m_bHasSigmaOfMassGauss, &Record::m_dSigmaOfMassGauss>("<th>&sigma;<sub>mG</sub></th>"),
    FieldColumn<&Record::m_bHasSigmaOfMassEmg, &Record::m_dSigmaOfMassEmg>("<th>&sigma;<sub>mEMG</sub></th>"),
    FieldColumn<&Record::m_bHasSigmaOfSigmaGauss, &Record::m_dSigmaOfSigmaGauss>("<th>&sigma;<sub>&sigma;G</sub></th>"),
    FieldColumn<&Record::m_bHasSigmaOfSigmaEmg, &Record::m_dSigmaOfSigmaEmg>("<th>&sigma;<sub>&sigma;EMG</sub></th>"),
    FieldColumn<&Record::m_bHasSigmaOfTauEmg, &Record::m_dSigmaOfTauEmg>("<th>&sigma;<sub>&tau;EMG</sub></th>"),
};

// The text with the four characters that HTML gives a meaning escaped.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    // A lower bound only: each escaped character makes the result longer and the string then grows
    // by itself.
    escaped.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        // Only characters of the source are examined, never the replacements, so "<" becomes
        // "&lt;" and its ampersand is not escaped a second time.
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// T is named by the caller because it must be the type that the getter fills through its reference
// argument. A parameter whose getter returns false leaves no item, so the list shows only what is
// set. Neither label nor value is escaped here, which suits the fixed labels and the numbers
// passed in.
template <class T, class Getter>
void WriteItem(std::ostream& out, const CWispParameter& parameter, const char* label, Getter get)
{
    T value{};
    if ((parameter.*get)(value))
    {
        out << "<li> " << label << ":" << value << "</li>\n";
    }
}

void WriteParameters(std::ostream& out, const CWispParameter& parameter)
{
    out << "<ul>\n";
    WriteItem<int32_t>(out, parameter, "ChargeLimit", &CWispParameter::GetChargeLimit);
    std::vector<std::string> blocks;
    if (parameter.GetBuildingBlockStrings(blocks))
    {
        // At most two blocks are listed, however many are set; the number in the label starts at
        // 1, as k + 1 is evaluated before the stream operators.
        for (size_t k = 0; k < blocks.size() && k < 2; ++k)
        {
            out << "<li> BuildingBlockString" << k + 1 << ": " << Escaped(blocks[k]) << "</li>\n";
        }
    }
    WriteItem<double>(out, parameter, "RelativeThresholdBasePeak", &CWispParameter::GetRelativeThresholdBasePeak);
    WriteItem<double>(out, parameter, "MinimumIntensity", &CWispParameter::GetMinimumIntensity);
    WriteItem<double>(out, parameter, "MaximumIntensity", &CWispParameter::GetMaximumIntensity);
    WriteItem<double>(out, parameter, "ThreshSN", &CWispParameter::GetThreshSN);
    WriteItem<double>(out, parameter, "GoodnessThreshold", &CWispParameter::GetGoodnessThreshold);
    WriteItem<uint32_t>(out, parameter, "MaxNumberOfPeaks", &CWispParameter::GetMaxNumberOfPeaks);
    out << "</ul>\n";
}

void WriteTable(std::ostream& out, const std::vector<Record>& records)
{
    // The header is the union of the columns over all records, so that
    // every row lines up with it.
    std::vector<const Column*> columns;
    // Columns form the outer loop so that the array's order is kept, and the break adds a column
    // once however many records have it. If one record has only a charge and another only an FWHM,
    // the header reads i, z, FWHM and each row has one empty cell.
    for (const Column& column : kColumns)
    {
        for (const Record& record : records)
        {
            if (column.has(record))
            {
                columns.push_back(&column);
                break;
            }
        }
    }
    // The running number has its own header cell because it is not an entry of kColumns.
    out << "<table border style=\"font-size:smaller\">\n<tr>\n<th>i</th>\n";
    for (const Column* column : columns)
    {
        out << column->header << '\n';
    }
    out << "</tr>\n";
    // In fixed notation the precision counts decimals, so 12.5 prints as 12.5000 with the
    // precision of 4 set below; integer fields such as the charge are unaffected.
    out.setf(std::ios::fixed, std::ios::floatfield);
    uint32_t r = 1;
    for (const Record& record : records)
    {
        out << "<tr>\n<td>" << r++ << "</td>\n";
        out.precision(4);
        for (const Column* column : columns)
        {
            out << "<td>";
            // The cell is opened and closed even without a value; leaving it out would shift the
            // rest of the row to the left.
            if (column->has(record))
            {
                column->write(out, record);
            }
            out << "</td>\n";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";
}

} // namespace

int32_t WispReport(const char* fileName, const char* reportName, const CWispResult& result,
                   const CWispParameter& parameter)
{
    const std::vector<Record> records = result.GetWispPeakList();
    // Escaped once here, since the name goes into both the title and the heading.
    const std::string name = Escaped(reportName == nullptr ? "" : reportName);
    return WriteDumpFile(fileName,
                         [&](std::ostream& out)
                         {
                             out << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                                 << "<html>\n<head>\n<title>WispReport for " << name << "</title>\n</head>\n"
                                 << "<body>\n<h1>WispReport for " << name << "</h1>\n"
                                 << "<h3>Parameter Settings:</h3>\n";
                             WriteParameters(out, parameter);
                             // A run without peaks still gives a complete page that shows the
                             // settings used and counts as written.
                             if (records.empty())
                             {
                                 out << "No results obtained for your parameter\n";
                             }
                             else
                             {
                                 WriteTable(out, records);
                             }
                             out << "</body>\n</html>\n";
                             return kDumpWritten;
                         });
}

} // namespace KORU::QOR::UNSUPPORTED
