// Opening a damaged or mistaken analysis path through the product server,
// as a client does: each failure gives E_FAIL with a description that says
// what is wrong and names the file or path concerned, and an intact copy of
// the same analysis still opens.
#include "tests/automation/com/ClientTestSupport.h"
#include "tests/formats/kez/KezTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace KORU::NUVOTEST
{
namespace
{

using OpenErrors = CProductServer;

void Cut(const std::string& file, uintmax_t size)
{
    ASSERT_GT(std::filesystem::file_size(file), size) << file;
    std::filesystem::resize_file(file, size);
}

void Overwrite(const std::string& file, std::streamoff offset, char byte)
{
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out.put(byte);
    ASSERT_TRUE(out.good()) << file;
}

struct OpenCase
{
    const char* name;
    // The analysis to start from: "qel" (the sample writer's analysis) or
    // "kez" (the KEZ fixture).
    const char* kind;
    // Damages the copy in the folder.
    std::function<void(const std::string& folder)> damage;
    // The path to open, below the folder ("" for the folder itself).
    const char* opened;
    // The expected description, with the folder for "{}" ("" when the
    // open succeeds).
    const char* description;
};

std::string WithFolder(const std::string& text, const std::string& folder)
{
    std::string result = text;
    const std::string::size_type at = result.find("{}");
    if (at != std::string::npos)
    {
        result.replace(at, 2, folder);
    }
    return result;
}

TEST_F(OpenErrors, EachFailureSaysWhatIsWrongWithWhichFile)
{
    ASSERT_EQ(RunProgram(KORU_QEL_WRITE_SAMPLE, {m_Dir.File("intact-qel")}, m_Dir.File("writer.txt")), 0)
        << ReadFile(m_Dir.File("writer.txt"));
    ASSERT_GT(std::filesystem::file_size(m_Dir.File("intact-qel/analysis.qel")), 24576u);
    KORU::OMRA::KEZ::TEST::StandardKez().Write(m_Dir, "intact-kez");
    const auto cutTo = [](const char* file, uintmax_t size)
    { return [=](const std::string& folder) { Cut(folder + "/" + file, size); }; };
    const auto intact = [](const std::string&) {};

    const OpenCase cases[] = {
        {"QelIntact", "qel", intact, "", ""},
        {"QelCutTo16", "qel", cutTo("analysis.qel", 16), "", "The analysis file {}/analysis.qel is corrupt."},
        {"QelCutTo4096", "qel", cutTo("analysis.qel", 4096), "",
         "The analysis file {}/analysis.qel is corrupt."},
        {"QelCutTo24576", "qel", cutTo("analysis.qel", 24576), "",
         "The analysis file {}/analysis.qel is corrupt."},
        {"CalibrationFileCut", "qel", cutTo("calib.bin", 5), "",
         "The analysis file {}/calib.bin is corrupt."},
        {"IndexCompanionCut", "qel", cutTo("analysis.qel_idx", 5), "",
         "The analysis file {}/analysis.qel_idx is corrupt."},
        {"QuickInformationCompanionCut", "qel", cutTo("analysis.qel_xtr", 5), "",
         "The analysis file {}/analysis.qel_xtr is corrupt."},
        {"PathNamesTheQelFile", "qel", intact, "analysis.qel",
         "The analysis {}/analysis.qel is a file, not an analysis folder."},
        {"MissingFolder", "qel", [](const std::string& folder) { std::filesystem::remove_all(folder); }, "",
         "The analysis {} does not exist."},
        {"KezIntact", "kez", intact, "", ""},
        {"KezCutInsideItsData", "kez",
         [](const std::string& folder)
         {
             const std::string file = folder + "/analysis.kez";
             Cut(file, std::filesystem::file_size(file) / 2);
         },
         "", "The analysis file {}/analysis.kez is corrupt."},
        {"KezBadSignature", "kez",
         [](const std::string& folder) { Overwrite(folder + "/analysis.kez", 0, 't'); }, "",
         "The analysis file {}/analysis.kez is corrupt."},
        {"PathNamesTheKezFile", "kez", intact, "analysis.kez",
         "The analysis {}/analysis.kez is a file, not an analysis folder."},
    };
    for (const OpenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = m_Dir.File(c.name);
        std::filesystem::copy(m_Dir.File(std::string("intact-") + c.kind), folder);
        c.damage(folder);
        const std::string opened = *c.opened == '\0' ? folder : folder + "/" + c.opened;
        CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
        ASSERT_TRUE(analysis);
        CComBSTR path(opened);
        const HRESULT hr = analysis->Open(path.Get());
        const CErrorDetails error = TakeError();
        if (*c.description == '\0')
        {
            EXPECT_EQ(hr, S_OK) << error.description;
            continue;
        }
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(error.description, WithFolder(c.description, folder));
        EXPECT_EQ(error.guid, IID_IMSAnalysis);
    }
}

} // namespace
} // namespace KORU::NUVOTEST
