// The WISP exports: the four MGF forms and their choice by preset and
// mode, and the O-16/O-18 labelling table with its sort.
#include "tests/toolbox/tools/DumpTestSupport.h"
#include "toolbox/tools/WispExports.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::QOR::UNSUPPORTED;
using KORU::TEST::DUMPS::Content;
namespace fs = std::filesystem;

namespace
{

// The flags differ on purpose. Record 0 has both charge flags, record 1 is marked certain but
// lacks m_bHasChargeCertain, and record 2 has that flag but not m_bHasCharge. The charged form
// prints a charge for records 0 and 2 and none for record 1, so there m_bHasChargeCertain matters
// and m_bHasCharge does not. The other forms list just record 0, the one with charge 1.
CWispResult ThreePeaks()
{
    std::vector<tagWispFinderResult> records(3);
    records[0].SetMass(500.123456789);
    records[0].SetAbsIntensity(1000);
    records[0].m_dMIsoMass = 499.1234567891;
    records[0].m_dIntensityExtra1 = 2000.5;
    records[0].m_dWispArea = 3000;
    records[0].m_nCharge = 1;
    records[0].m_bHasCharge = true;
    records[0].m_bChargeCertain = true;
    records[0].m_bHasChargeCertain = true;
    records[1].SetMass(600.5);
    records[1].SetAbsIntensity(20);
    records[1].m_dMIsoMass = 599;
    records[1].m_nCharge = 3;
    records[1].m_bChargeCertain = true;
    records[2].SetMass(700.25);
    records[2].SetAbsIntensity(30);
    records[2].m_dMIsoMass = 699;
    records[2].m_nCharge = 2;
    records[2].m_bChargeCertain = true;
    records[2].m_bHasChargeCertain = true;
    CWispResult result;
    result.SetWispPeaks(records);
    return result;
}

// An empty optional leaves the option unset, which is not the same as setting it to zero: without
// option 1 the mode argument decides the form.
CWispParameter Preset(std::optional<uint32_t> option1, std::optional<double> option2 = std::nullopt)
{
    CWispParameter parameter;
    if (option1)
    {
        parameter.SetOption1(*option1);
    }
    if (option2)
    {
        parameter.SetOption2(*option2);
    }
    return parameter;
}

// PEPMASS comes from the 1234.56789 handed to DumpMgf, rounded to 1234.57.
const std::string kUser = "USERNAME=u\nUSEREMAIL=e@x\n";
const std::string kIons = "BEGIN IONS\nTITLE=Peak 1\nPEPMASS=1234.57\n";
// The mass list has no ion block: the charge stands in the header and the mass is m_dMIsoMass,
// 499.1234567891 written as 499.12346.
const std::string kMassList =
    "COM=c\nCLE=Trypsin\nPFA=1\n# MODS\nMASS=Monoisotopic\n" + kUser + "CHARGE=1+\n499.12346\n";
// The second number is m_dIntensityExtra1 (2000.5), not the absolute intensity of 1000, and two
// blanks separate it from the mass.
const std::string kIonList =
    "COM=c\nPFA=1\n# MODS\nMASS=Monoisotopic\n" + kUser + kIons + "499.12346  2000.5\nEND IONS\n";
// This form pairs the peak's own mass, 500.123456789 shortened to 500.123, with m_dWispArea, and
// has no PFA or MODS line.
const std::string kAreas = "COM=c\nMASS=Monoisotopic\n" + kUser + "CHARGE=1+\n" + kIons + "500.123 3000\nEND IONS\n";
// The sign goes before the charge digit of a peak and nowhere else; the CHARGE lines keep their
// plus even for a negative carrier.
std::string Charged(const char* sign)
{
    return "COM=c\nMASS=Monoisotopic\n" + kUser + "CHARGE=2+ and 3+\n" + kIons + "CHARGE=1+\n500.123 1000 " + sign +
           "1\n600.5 20\n700.25 30 " + sign + "2\nEND IONS\n";
}

struct MgfCase
{
    const char* name;
    CWispParameter parameter;
    int32_t mode;
    std::string text;
};

class WispExports : public KORU::TEST::DUMPS::DumpTest
{
};

// The cases write to one path in turn, so an exact match also shows that a dump replaces the
// previous file instead of appending to it. Preset 10 with mode 8 gives areas, not the ion list,
// which proves that the preset wins.
TEST_F(WispExports, ThePresetOrElseTheModeChoosesTheMgfForm)
{
    const MgfCase cases[] = {
        {"no preset, mode 0: mass list", Preset(std::nullopt), 0, kMassList},
        {"no preset, mode 8: ion list", Preset(std::nullopt), 8, kIonList},
        {"preset 7, mode 8: ion list", Preset(7), 8, kIonList},
        {"preset 10 over mode 8: areas", Preset(10), 8, kAreas},
        {"preset 4: areas", Preset(4), 0, kAreas},
        {"preset 5 with a negative carrier", Preset(5, -1.0), 8, Charged("-")},
        {"preset 5 with a positive carrier", Preset(5, 1.007), 0, Charged("+")},
        {"preset 5 without a carrier", Preset(5), 0, Charged("+")},
    };
    const CWispResult result = ThreePeaks();
    for (const MgfCase& c : cases)
    {
        const std::string path = m_Dir.File("peaks.mgf");
        EXPECT_EQ(DumpMgf(path.c_str(), "c", result, c.parameter, 1234.56789, "u", "e@x", "Trypsin", c.mode), 1)
            << c.name;
        EXPECT_EQ(Content(path), c.text) << c.name;
    }
}

// With no peaks the call still succeeds and creates the file, but writes not even a header. A null
// comment is accepted here, while a null path fails although there are peaks to write.
TEST_F(WispExports, AnEmptyResultGivesAnEmptyMgfFileAndANullNameNone)
{
    const std::string path = m_Dir.File("empty.mgf");
    EXPECT_EQ(DumpMgf(path.c_str(), nullptr, CWispResult(), CWispParameter(), 1.0, "", "", "", 8), 1);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Content(path), "");
    EXPECT_EQ(DumpMgf(nullptr, "c", ThreePeaks(), CWispParameter(), 1.0, "", "", "", 8), kDumpFileFailed);
}

// Without areas the flag m_bHasVAreaExtra1 stays unset, which makes the record incomplete for the
// table.
tagWispFinderResult Labelled(double mass, std::vector<double> intensities, std::optional<std::vector<double>> areas)
{
    tagWispFinderResult r;
    r.SetMass(mass);
    r.m_vIntensityExtra2 = std::move(intensities);
    r.m_bHasVIntensityExtra2 = true;
    if (areas)
    {
        r.m_vAreaExtra1 = *areas;
        r.m_bHasVAreaExtra1 = true;
    }
    return r;
}

// Only 800 and 700 are complete: 900 has no areas and 750 has two intensities instead of three.
// The masses are out of order so that the sort has work to do.
CWispResult LabelledPeaks()
{
    CWispResult result;
    result.SetWispPeaks({Labelled(800, {100, 50, 25}, std::vector<double>{10, 5, 2.5}),
                         Labelled(900, {1, 2, 3}, std::nullopt), Labelled(750, {1, 2}, std::vector<double>{1, 2, 3}),
                         Labelled(700, {0, 1, 1}, std::vector<double>{1, 1, 1})});
    return result;
}

std::vector<double> Masses(const CWispResult& result)
{
    std::vector<double> masses;
    for (const tagWispFinderResult& r : result.GetWispPeaksConst())
    {
        masses.push_back(r.m_dMass);
    }
    return masses;
}

// For mass 800 the ratios are (50+25)/100 = 0.75 and (5+2.5)/10 = 0.75. Mass 700 has a zero first
// intensity, so its ratio (1+1)/0 is printed as inf and the row is kept.
TEST_F(WispExports, TheLabellingTableListsCompleteRecordsByAscendingMass)
{
    CWispResult result = LabelledPeaks();
    const std::string path = m_Dir.File("labels.txt");
    ASSERT_EQ(DumpOxygenLabelling(path.c_str(), result), 1);
    EXPECT_EQ(Content(path), "# Mass, I(2*O-16), I(1*O-18), I(2*O-18), (I(1*O-18)+I(2*O-18))/I(2*O-16), A(2*O-16), "
                             "A(1*O-18), A(2*O-18), (A(1*O-18)+A(2*O-18))/A(2*O-16)\n"
                             "700 0 1 1 inf 1 1 1 2\n"
                             "800 100 50 25 0.75 10 5 2.5 0.75\n");
    // The dump sorts the caller's result in place; the incomplete records are left out of the file
    // but stay in the result.
    EXPECT_EQ(Masses(result), (std::vector<double>{700, 750, 800, 900}));
}

// A directory at the target path makes opening the file fail. The masses are in order afterwards,
// so the sort takes effect even when nothing can be written.
TEST_F(WispExports, AnUnwritableLabellingFileGives303AfterTheSort)
{
    CWispResult result = LabelledPeaks();
    const std::string folder = m_Dir.File("folder");
    fs::create_directory(folder);
    EXPECT_EQ(DumpOxygenLabelling(folder.c_str(), result), kDumpFileFailed);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(Masses(result), (std::vector<double>{700, 750, 800, 900}));
    EXPECT_EQ(DumpOxygenLabelling(nullptr, result), kDumpFileFailed);
}

} // namespace
