// Sixteen threads, each with analysis objects of its own (as the apartment
// model allows), read the same QEL analysis through the product server at
// once and get exactly what one thread reads alone. The spectra differ in
// length, so that every working buffer of a thread grows and shrinks from
// spectrum to spectrum; scan objects that the threads hold keep their values
// while the threads read on.
#include "DamagedAnalysisSupport.h"
#include "tests/automation/com/ServerReadSupport.h"

#include "formats/qel/reader/AnalysisReadImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using namespace KORU::NUVOTEST;

constexpr uint32_t kSpectra = 24;
constexpr size_t kThreads = 16;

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

void OnEveryThread(const std::function<void(size_t)>& body)
{
    KORU::NUVOTEST::OnEveryThread(kThreads, body);
}

class ConcurrentReads : public CProductServer
{
};

TEST_F(ConcurrentReads, SixteenThreadsReadWhatOneThreadReads)
{
    const std::string folder = m_Dir.File("analysis");
    WriteSpectraOfManyLengths(folder);
    const std::string copy = m_Dir.File("copy");
    std::filesystem::copy(folder, copy);
    // Three rounds each, so that the threads overlap; most threads share
    // the one folder, the others read their copy.
    const std::vector<ServerRead> alone =
        ExpectThreadsReadWhatOneThreadReads({folder, folder, folder, copy}, kThreads, 3);
    ASSERT_EQ(alone[0].open, S_OK) << alone[0].openError;
    ASSERT_EQ(alone[0].count, static_cast<LONG>(kSpectra));
    for (const ServerSpectrum& spectrum : alone[0].spectra)
    {
        ASSERT_EQ(spectrum.profile.hr, S_OK) << spectrum.profile.error;
        ASSERT_EQ(spectrum.line.hr, S_OK) << spectrum.line.error;
    }
}

// Threads reading an intact analysis and two differently damaged copies of
// it at once: the damaged spectra fail on every thread as they fail alone,
// with the same error, and the others read intact.
TEST_F(ConcurrentReads, IntactAndTwoDamagedAnalysesOnSixteenThreads)
{
    const std::string intact = m_Dir.File("intact");
    WriteFiveSpectra(intact);
    const std::vector<DamageCase> damages = DamageCases();
    ASSERT_GE(damages.size(), 3u);
    const std::string first = m_Dir.File("damaged-first");
    const std::string second = m_Dir.File("damaged-second");
    std::filesystem::copy(intact, first);
    std::filesystem::copy(intact, second);
    damages[0].damage(first);
    damages[2].damage(second);
    const std::vector<ServerRead> alone =
        ExpectThreadsReadWhatOneThreadReads({intact, first, second}, kThreads, 3);
    // Each damaged copy loses exactly the data its damage reaches.
    const DamageCase* const applied[] = {&damages[0], &damages[2]};
    for (size_t d = 1; d < alone.size(); ++d)
    {
        ASSERT_EQ(alone[d].open, S_OK) << alone[d].openError;
        ASSERT_EQ(alone[d].spectra.size(), kDamagedSpectra);
        for (uint32_t s = 0; s < kDamagedSpectra; ++s)
        {
            const Damaged hit = applied[d - 1]->At(s);
            const ServerSpectrum& spectrum = alone[d].spectra[s];
            EXPECT_EQ(FAILED(spectrum.profile.hr), ProfileLost(hit)) << applied[d - 1]->name << ", spectrum " << s;
            EXPECT_EQ(FAILED(spectrum.line.hr), LineLost(hit)) << applied[d - 1]->name << ", spectrum " << s;
        }
    }
}

// Every scan's intensities through the reader, the scan objects held: a
// held object's values must stay its own while its thread reads on.
struct HeldScans
{
    std::vector<READ::ScanSpectrumPtr> scans;
    std::vector<std::vector<double>> values;
};

void ReadAndHoldScans(const std::string& folder, HeldScans& held)
{
    uint32_t metaNumber = 0;
    CAnalysisReadImpl reader(folder, metaNumber);
    for (uint32_t s = 0; s < kSpectra; ++s)
    {
        READ::ScanSpectrumPtr scan;
        uint32_t scanNumber = 0;
        reader.GetSpectrum(scan, scanNumber, s);
        ASSERT_NE(scan, nullptr);
        held.scans.push_back(scan);
        held.values.emplace_back();
        scan->GetIntensities(held.values.back());
    }
}

// Sixteen threads each read every scan three times with their own reader
// and hold the objects; at the end every held object, made on any of the
// threads, gives what one thread read first. The objects are let go of on
// the main thread, not on the ones that read them.
TEST_F(ConcurrentReads, ScansHeldOnSixteenThreadsKeepTheirValues)
{
    const std::string folder = m_Dir.File("analysis");
    WriteSpectraOfManyLengths(folder);
    HeldScans alone;
    ReadAndHoldScans(folder, alone);
    ASSERT_EQ(alone.values.size(), kSpectra);

    std::vector<HeldScans> held(kThreads);
    OnEveryThread(
        [&](size_t t)
        {
            for (int round = 0; round < 3; ++round)
            {
                ReadAndHoldScans(folder, held[t]);
            }
        });
    for (size_t t = 0; t < kThreads; ++t)
    {
        const HeldScans& read = held[t];
        ASSERT_EQ(read.scans.size(), 3 * kSpectra) << "thread " << t;
        for (size_t k = 0; k < read.scans.size(); ++k)
        {
            const std::vector<double>& expected = alone.values[k % kSpectra];
            EXPECT_EQ(read.values[k], expected) << "thread " << t << ", read " << k;
            std::vector<double> now;
            read.scans[k]->GetIntensities(now);
            EXPECT_EQ(now, expected) << "thread " << t << ", held scan " << k;
        }
    }
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
