// PROBE
#include "tests/automation/com/ClientTestSupport.h"
#include "tests/formats/kez/KezTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/read/AcquiredData.h"
#include "formats/kez/KezLibrary.h"
#include "formats/qel/adapters/QelLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>

namespace KORU::NUVOTEST
{
namespace
{

using OpenErrors = CProductServer;

std::string InProcess(const std::string& path)
{
    static const bool init = KORU::OMRA::QEL::InitialiseLibrary() && KORU::OMRA::KEZ::InitialiseLibrary();
    (void)init;
    try
    {
        KORU::OMRA::READ::IAcquiredData::Open(path);
        return "opened";
    }
    catch (const KORU::OMRA::COMRAFileException& e)
    {
        return "file " + std::to_string(e.GetCode()) + " [" + e.GetText() + "] file=" + e.GetFileName() + " " + e.GetSourceFile();
    }
    catch (const KORU::OMRA::COMRABaseException& e)
    {
        return std::string(typeid(e).name()) + " " + std::to_string(e.GetCode()) + " [" + e.GetText() + "] " + e.GetSourceFile() + ":" + std::to_string(e.GetLine());
    }
    catch (const std::exception& e)
    {
        return std::string("std ") + typeid(e).name() + " " + e.what();
    }
}

TEST_F(OpenErrors, Probe)
{
    ASSERT_EQ(RunProgram(KORU_QEL_WRITE_SAMPLE, {m_Dir.File("intact")}), 0);
    struct C { std::string name; std::string file; uintmax_t size; };
    std::vector<C> cases = {{"intact", "", 0}};
    for (uintmax_t s : std::initializer_list<uintmax_t>{0, 8, 16, 17, 24, 64, 100, 256, 1000, 4096, 8192, 16384, 20000, 24576, 30000, 35000})
        cases.push_back({"qel" + std::to_string(s), "analysis.qel", s});
    for (const char* f : {"calib.bin", "analysis.qel_idx", "analysis.qel_xtr"})
        for (uintmax_t s : std::initializer_list<uintmax_t>{0, 5, 20, 100})
            cases.push_back({std::string(f) + std::to_string(s), f, s});
    for (const C& c : cases)
    {
        const std::string folder = m_Dir.File(c.name);
        if (c.name != "intact")
        {
            std::filesystem::copy(m_Dir.File("intact"), folder);
            std::filesystem::resize_file(folder + "/" + c.file, c.size);
        }
        CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
        CComBSTR path(folder);
        const HRESULT hr = analysis->Open(path.Get());
        const std::string error = hr == S_OK ? "" : TakeError().description;
        std::cout << c.name << ": " << std::hex << hr << std::dec << " " << error << "\n    inproc: " << InProcess(folder) << "\n";
    }
    using namespace KORU::OMRA::KEZ::TEST;
    const std::string kez = StandardKez().Write(m_Dir, "kez.d");
    const auto kezSize = std::filesystem::file_size(kez);
    std::cout << "kez size " << kezSize << "\n";
    for (uintmax_t s : {uintmax_t{0}, uintmax_t{8}, uintmax_t{100}, kezSize / 4, kezSize / 2, kezSize * 3 / 4, kezSize - 8, kezSize - 1, uintmax_t{1000000}})
    {
        const std::string folder = m_Dir.File("kez" + std::to_string(s) + ".d");
        StandardKez().Write(m_Dir, "kez" + std::to_string(s) + ".d");
        std::filesystem::resize_file(folder + "/analysis.kez", s);
        CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
        CComBSTR path(folder);
        const HRESULT hr = analysis->Open(path.Get());
        const std::string error = hr == S_OK ? "" : TakeError().description;
        std::cout << "kez " << s << ": " << std::hex << hr << std::dec << " " << error << "\n    inproc: " << InProcess(folder) << "\n";
    }
    for (const std::string& p : {m_Dir.File("intact/analysis.qel"), m_Dir.File("missing"), kez})
    {
        CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
        CComBSTR path(p);
        const HRESULT hr = analysis->Open(path.Get());
        const std::string error = hr == S_OK ? "" : TakeError().description;
        std::cout << p << ": " << std::hex << hr << std::dec << " " << error << "\n";
    }
}

} // namespace
} // namespace KORU::NUVOTEST
