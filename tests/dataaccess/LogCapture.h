// A log handler for tests that keeps every line it receives, installed by a
// fixture that puts the default settings back afterwards.
#pragma once

#include "dataaccess/LogHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA::TEST
{

class CCapturingLogHandler : public COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t level) override
    {
        m_Lines.emplace_back(line, level);
    }
    std::vector<std::pair<std::string, uint32_t>> m_Lines;
};

class LogCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Handler = std::make_shared<CCapturingLogHandler>();
        COMRALogHandler::SetLogHandler(m_Handler);
    }
    void TearDown() override
    {
        COMRALogHandler::SetLogHandler(std::make_shared<COMRALogHandler>());
        COMRALogHandler::SetLogLevel(COMRALogHandler::LevelError);
    }
    const std::vector<std::pair<std::string, uint32_t>>& Lines() const { return m_Handler->m_Lines; }

    std::shared_ptr<CCapturingLogHandler> m_Handler;
};

} // namespace KORU::OMRA::TEST
