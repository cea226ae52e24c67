// The process set-up of the analysis-reader tests: a registry store of the
// program's own that names the test compressor's folder, so that the
// process-wide compressor catalogue (built once, on first use) knows the
// test compressor, and the test serialisation factory for the calibrations
// of the spectrum conditions.
#pragma once

#include "QelObjectTestSupport.h"

#include "foundation/RegistryHelper.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace KORU::OMRA::QEL::TEST
{

class CReaderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("KORU_REGISTRY_FILE", m_Dir.File("registry.txt").c_str(), 1);
        KORU::DRL::GENERIC::CRegistryHelper::SetString(
            0, "SOFTWARE\\Vantor Selvane\\OMRA\\Compression", "Location_x64",
            std::filesystem::path(KORU_TEST_PLUGIN_FULL).parent_path().string());
        m_Factory = RegisterTestFactory();
    }

private:
    KORU::TEST::CScratchDir m_Dir{"qelreaderenv"};
    Koru::ZOP::CZOPPtr<CTestSerializationFactory> m_Factory;
};

} // namespace KORU::OMRA::QEL::TEST
