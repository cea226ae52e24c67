/*
 * Each export copies the peak records into a local list and hands WriteDumpFile a callback that
 * prints them to the stream it is given; the callback's return value reports the outcome. For the
 * database search list, the parameters and the mode first select one of four layouts, which differ
 * in header lines, in the peaks kept and in the fields printed. The stream's precision is state
 * that carries from line to line, so where it is changed decides how the reals after it look. The
 * labelling table reorders the caller's result before copying it, whereas the search list leaves
 * the result as it is.
 */
#include "toolbox/tools/WispExports.h"

#include "toolbox/core/DumpFile.h"

#include <vector>

namespace KORU::QOR::UNSUPPORTED
{

namespace
{

using Record = tagWispFinderResult;

enum class MgfForm
{
    MassList,
    IonList,
    IonListWithCharges,
    IonListOfAreas
};

// The preset outranks the mode: preset 5 with mode 8 gives IonListWithCharges, while preset 7 with
// mode 8 falls through to the mode and gives IonList.
MgfForm ChooseForm(const CWispParameter& parameter, int32_t mode)
{
    uint32_t preset = 0;
    if (parameter.GetOption1(preset))
    {
        if (preset == 4 || preset == 10)
        {
            return MgfForm::IonListOfAreas;
        }
        if (preset == 5)
        {
            return MgfForm::IonListWithCharges;
        }
    }
    // Without a preset the mode chooses, as for any other preset.
    return mode == 8 ? MgfForm::IonList : MgfForm::MassList;
}

// The charge is compared whether or not it is set.
bool IsSinglyCharged(const Record& r)
{
    return r.m_nCharge == 1;
}

constexpr int kMgfMassPrecision = 8;
constexpr int kDefaultPrecision = 6;

} // namespace

int32_t DumpMgf(const char* fileName, const char* comment, const CWispResult& result,
                const CWispParameter& parameter, double precursorMz, const std::string& userName,
                const std::string& userEmail, const std::string& enzyme, int32_t mode)
{
    const std::vector<Record> records = result.GetWispPeakList();
    const std::string com = comment == nullptr ? "" : comment;
    return WriteDumpFile(
        fileName,
        [&](std::ostream& out)
        {
            // Leaves before the header, so not even a COM line is written, and still reports
            // success.
            if (records.empty())
            {
                return kDumpWritten;
            }
            out.precision(kDefaultPrecision);
            const auto user = [&] {
                out << "USERNAME=" << userName << '\n' << "USEREMAIL=" << userEmail << '\n';
            };
            // PEPMASS prints with the precision in force when this is called, so the call has to
            // come before a form raises it.
            const auto ions = [&] {
                out << "BEGIN IONS\n" << "TITLE=Peak 1\n" << "PEPMASS=" << precursorMz << '\n';
            };
            switch (ChooseForm(parameter, mode))
            {
            case MgfForm::MassList:
                out << "COM=" << com << '\n' << "CLE=" << enzyme << '\n' << "PFA=1\n" << "# MODS\n"
                    << "MASS=Monoisotopic\n";
                user();
                out << "CHARGE=1+\n";
                // The precision goes up only for the peak lines; peaks of any other charge than 1
                // are left out, which can leave a header with no masses below it.
                out.precision(kMgfMassPrecision);
                for (const Record& r : records)
                {
                    if (IsSinglyCharged(r))
                    {
                        out << r.m_dMIsoMass << '\n';
                    }
                }
                break;
            case MgfForm::IonList:
                out << "COM=" << com << '\n' << "PFA=1\n" << "# MODS\n" << "MASS=Monoisotopic\n";
                user();
                ions();
                // Set after ions(), so PEPMASS keeps 6 digits while the masses and the intensities
                // below get 8.
                out.precision(kMgfMassPrecision);
                for (const Record& r : records)
                {
                    if (IsSinglyCharged(r))
                    {
                        out << r.m_dMIsoMass << "  " << r.m_dIntensityExtra1 << '\n';
                    }
                }
                out << "END IONS\n";
                break;
            // The braces confine carrier and negative to this case; without them the jump to the
            // next label would cross their initialisation and not compile.
            case MgfForm::IonListWithCharges:
            {
                out << "COM=" << com << '\n' << "MASS=Monoisotopic\n";
                user();
                out << "CHARGE=2+ and 3+\n";
                ions();
                // This line stands inside the ion block and so applies to this one query, whereas
                // the CHARGE line before BEGIN IONS holds for the whole file.
                out << "CHARGE=1+\n";
                double carrier = 0.0;
                // Only a set and negative Option2 gives the minus sign; unset or zero gives plus.
                // A certain charge of 2 is thus appended as " +2", or as " -2" when Option2 is
                // -1.0.
                const bool negative = parameter.GetOption2(carrier) && carrier < 0.0;
                for (const Record& r : records)
                {
                    out << r.m_dMass << ' ' << r.m_dAbsIntensity;
                    // The first flag tells whether the certainty is known, the second what it is;
                    // both must hold, otherwise the line ends after the intensity.
                    if (r.m_bHasChargeCertain && r.m_bChargeCertain)
                    {
                        out << (negative ? " -" : " +") << r.m_nCharge;
                    }
                    out << '\n';
                }
                out << "END IONS\n";
                break;
            }
            case MgfForm::IonListOfAreas:
                out << "COM=" << com << '\n' << "MASS=Monoisotopic\n";
                user();
                out << "CHARGE=1+\n";
                ions();
                for (const Record& r : records)
                {
                    if (IsSinglyCharged(r))
                    {
                        out << r.m_dMass << ' ' << r.m_dWispArea << '\n';
                    }
                }
                out << "END IONS\n";
                break;
            }
            return kDumpWritten;
        });
}

int32_t DumpOxygenLabelling(const char* fileName, CWispResult& result)
{
    // Sorting must precede the copy below, since the rows follow the order of the copy. It also
    // reorders the caller's own object.
    result.Sort(1);
    const std::vector<Record> records = result.GetWispPeakList();
    return WriteDumpFile(fileName,
                         [&](std::ostream& out)
                         {
                             out << "# Mass, I(2*O-16), I(1*O-18), I(2*O-18), (I(1*O-18)+I(2*O-18))/I(2*O-16), "
                                    "A(2*O-16), A(1*O-18), A(2*O-18), (A(1*O-18)+A(2*O-18))/A(2*O-16)\n";
                             for (const Record& r : records)
                             {
                                 const std::vector<double>& i = r.m_vIntensityExtra2;
                                 const std::vector<double>& a = r.m_vAreaExtra1;
                                 // The row reads the elements 0 to 2 of both lists, so a record
                                 // with any other count is passed over without a line; this check
                                 // must stay ahead of the indexing.
                                 if (!r.m_bHasVIntensityExtra2 || !r.m_bHasVAreaExtra1 || i.size() != 3 ||
                                     a.size() != 3)
                                 {
                                     continue;
                                 }
                                 // With intensities 100, 20 and 30 the ratio column holds (20 +
                                 // 30) / 100 = 0.5; the areas are treated the same way.
                                 out << r.m_dMass << ' ' << i[0] << ' ' << i[1] << ' ' << i[2] << ' '
                                     << (i[1] + i[2]) / i[0] << ' ' << a[0] << ' ' << a[1] << ' ' << a[2] << ' '
                                     << (a[1] + a[2]) / a[0] << '\n';
                             }
                             return kDumpWritten;
                         });
}

} // namespace KORU::QOR::UNSUPPORTED
