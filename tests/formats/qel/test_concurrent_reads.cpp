// Sixteen threads, each with analysis objects of its own (as the apartment
// model allows), read the same QEL analysis through the product server at
// once and get exactly what one thread reads alone. The spectra differ in
// length, so that every working buffer of a thread grows and shrinks from
// spectrum to spectrum.
#include "DamagedAnalysisSupport.h"
#include "ServerReadSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using namespace KORU::NUVOTEST;

constexpr uint32_t kSpectra = 24;
constexpr int kThreads = 16;

void WriteSpectraOfManyLengths(const std::string& folder)
{
    namespace DA = KORU::OMRA::WRITE;
    std::shared_ptr<DA::IAcquiredData> writer;
    NewQelWriter(folder, "concurrent", writer);
    if (!writer)
    {
        return;
    }
    for (uint32_t s = 0; s < kSpectra; ++s)
    {
        DA::SpectrumParameterPtr parameter;
        ExpectDelivered(writer->CreateSpectrumParameter(parameter));
        ExpectDelivered(parameter->SetRetentionTime(RetentionTimeOf(s)));
        ExpectDelivered(parameter->SetPolarity(s % 2));
        ExpectDelivered(parameter->SetCalibrationTransformator(DamageTestCalibration()));
        std::vector<float> profile((s * 977u) % 3000u + 1u);
        for (size_t i = 0; i < profile.size(); ++i)
        {
            profile[i] = static_cast<float>((i * 31u + s) % 1000u) + 0.5f;
        }
        DA::RawDataPtr raw;
        ExpectDelivered(writer->CreateRawData(raw));
        ExpectDelivered(raw->SetIntensityReal32(profile));
        ExpectDelivered(raw->SetPointCount(static_cast<uint32_t>(profile.size())));
        std::vector<double> positions;
        std::vector<double> intensities;
        for (uint32_t k = 0; k < 1 + s % 7; ++k)
        {
            positions.push_back(400.0 + 10.0 * k + s);
            intensities.push_back(100.0 * (k + 1));
        }
        DA::ReducedDataPtr lines;
        ExpectDelivered(writer->CreateReducedData(lines));
        ExpectDelivered(lines->SetRawAxis(positions));
        ExpectDelivered(lines->SetIntensity(intensities));
        KORU::DRL::GENERIC::CGuid spectrum;
        ExpectDelivered(writer->AddRawAndReducedSpectrum(spectrum, parameter, raw, lines));
    }
    auto* qel = dynamic_cast<CQelWriteAcqData*>(writer.get());
    ASSERT_NE(qel, nullptr);
    qel->Finish();
}

class ConcurrentReads : public CProductServer
{
};

bool SameRead(const ServerRead& a, const ServerRead& b)
{
    if (a.open != b.open || a.count != b.count || a.spectra.size() != b.spectra.size())
    {
        return false;
    }
    for (size_t s = 0; s < a.spectra.size(); ++s)
    {
        const ServerSpectrum& x = a.spectra[s];
        const ServerSpectrum& y = b.spectra[s];
        if (!(x.retentionTime == y.retentionTime && x.polarity == y.polarity && x.profile == y.profile &&
              x.line == y.line))
        {
            return false;
        }
    }
    return true;
}

TEST_F(ConcurrentReads, SixteenThreadsReadWhatOneThreadReads)
{
    const std::string folder = m_Dir.File("analysis");
    WriteSpectraOfManyLengths(folder);
    const ServerRead alone = ReadThroughTheServer(folder);
    ASSERT_EQ(alone.open, S_OK) << alone.openError;
    ASSERT_EQ(alone.count, static_cast<LONG>(kSpectra));
    for (const ServerSpectrum& spectrum : alone.spectra)
    {
        ASSERT_EQ(spectrum.profile.hr, S_OK) << spectrum.profile.error;
        ASSERT_EQ(spectrum.line.hr, S_OK) << spectrum.line.error;
    }

    std::vector<ServerRead> reads(kThreads);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    // Three rounds each, so that the threads overlap.
                    for (int round = 0; round < 3; ++round)
                    {
                        reads[static_cast<size_t>(t)] = ReadThroughTheServer(folder);
                        if (!SameRead(reads[static_cast<size_t>(t)], alone))
                        {
                            return;
                        }
                    }
                });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
    }
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_TRUE(SameRead(reads[static_cast<size_t>(t)], alone)) << "thread " << t;
    }
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
