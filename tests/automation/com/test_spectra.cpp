// The spectrum collection, its spectra and its enumerator through the test
// server: counting and indexing, spectrum identity, growth after Refresh,
// mass and intensity arrays, precursor data, failures of the reader, null
// pointers, and For Each enumeration.
#include "NuvoTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace KORU::NUVOTEST;

const char* const kThreeSpectra = R"(name=three
spectrum
rt=10.5
polarity=0
line=100:1,200:2,300:3
profile=100:5,100.5:6,101:7,101.5:8
spectrum
rt=20.5
polarity=1
precursors=500.25
line=150:4
spectrum
rt=30.5
polarity=7
profile=90:9
)";

class Spectra : public CTestServer
{
protected:
    void SetUp() override
    {
        CTestServer::SetUp();
        m_Analysis = OpenAnalysis("three", kThreeSpectra);
        ASSERT_TRUE(m_Analysis);
        m_Spectra = SpectraOf(m_Analysis.Get());
        ASSERT_TRUE(m_Spectra);
    }

    CComPtr<IMSAnalysis2> m_Analysis;
    CComPtr<IMSSpectrumCollection> m_Spectra;
};

CComPtr<IUnknown> Identity(IUnknown* object)
{
    CComPtr<IUnknown> identity;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, identity.ReceiveVoid()), S_OK);
    return identity;
}

TEST_F(Spectra, ItemServesEachSpectrumOnceByItsOneBasedNumber)
{
    LONG count = 0;
    ASSERT_EQ(m_Spectra->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);

    for (const LONG outside : std::initializer_list<LONG>{0, 4, -1})
    {
        CComPtr<IMSSpectrum> none;
        EXPECT_EQ(m_Spectra->get_Item(outside, none.Receive()), E_INVALIDARG) << outside;
        EXPECT_FALSE(none);
        const CErrorDetails error = TakeError();
        EXPECT_EQ(error.description, "Index out of range");
        EXPECT_EQ(error.guid, IID_IMSSpectrumCollection);
        EXPECT_EQ(error.source, "");
    }

    DOUBLE retentionTime = 0.0;
    ASSERT_EQ(SpectrumAt(m_Spectra.Get(), 1)->get_RetentionTime(&retentionTime), S_OK);
    EXPECT_EQ(retentionTime, 10.5);

    CComPtr<IMSSpectrum2> once = SpectrumAt(m_Spectra.Get(), 3);
    CComPtr<IMSSpectrum2> again = SpectrumAt(m_Spectra.Get(), 3);
    EXPECT_EQ(Identity(once.Get()).Get(), Identity(again.Get()).Get());

    // By name, as a script indexes the collection with its default member.
    CArguments args{I4(2)};
    CComVariant spectrum;
    ASSERT_EQ(CallByName(m_Spectra.Get(), "Item", args, &spectrum), S_OK);
    ASSERT_EQ(spectrum.vt, VT_DISPATCH);
    CComVariant time;
    ASSERT_EQ(GetByName(spectrum.pdispVal, "RetentionTime", &time), S_OK);
    EXPECT_EQ(time.dblVal, 20.5);
}

TEST_F(Spectra, ScalarPropertiesOfEachSpectrum)
{
    const struct
    {
        double retentionTime;
        SpectrumPolarity polarity;
        LONG stage;
        VARIANT_BOOL line;
        VARIANT_BOOL profile;
    } expected[] = {
        {10.5, IonPolarity_Positive, 1, VARIANT_TRUE, VARIANT_TRUE},
        {20.5, IonPolarity_Negative, 2, VARIANT_TRUE, VARIANT_FALSE},
        {30.5, IonPolarity_Unknown, 1, VARIANT_FALSE, VARIANT_TRUE},
    };
    for (LONG number = 1; number <= 3; ++number)
    {
        const auto& e = expected[number - 1];
        CComPtr<IMSSpectrum2> spectrum = SpectrumAt(m_Spectra.Get(), number);
        ASSERT_TRUE(spectrum);
        DOUBLE retentionTime = 0.0;
        ASSERT_EQ(spectrum->get_RetentionTime(&retentionTime), S_OK);
        EXPECT_EQ(retentionTime, e.retentionTime) << number;
        SpectrumPolarity polarity{};
        ASSERT_EQ(spectrum->get_Polarity(&polarity), S_OK);
        EXPECT_EQ(polarity, e.polarity) << number;
        LONG stage = 0;
        ASSERT_EQ(spectrum->get_MSMSStage(&stage), S_OK);
        EXPECT_EQ(stage, e.stage) << number;
        VARIANT_BOOL has = 0;
        ASSERT_EQ(spectrum->HasSpecType(SpectrumType_Line, &has), S_OK);
        EXPECT_EQ(has, e.line) << number;
        ASSERT_EQ(spectrum->HasSpecType(SpectrumType_Profile, &has), S_OK);
        EXPECT_EQ(has, e.profile) << number;
        ASSERT_EQ(spectrum->HasRecalibratedData(&has), S_OK);
        EXPECT_EQ(has, VARIANT_FALSE) << number;
    }
}

TEST_F(Spectra, AnalysisOfOneSpectrumReportsRetentionTimeZero)
{
    CComPtr<IMSAnalysis2> single = OpenAnalysis("single", "spectrum\nrt=42.5\n");
    ASSERT_TRUE(single);
    DOUBLE retentionTime = -1.0;
    ASSERT_EQ(SpectrumAt(SpectraOf(single.Get()).Get(), 1)->get_RetentionTime(&retentionTime), S_OK);
    EXPECT_EQ(retentionTime, 0.0);
}

TEST_F(Spectra, MassesAndIntensitiesAsArraysOfDoubles)
{
    const struct
    {
        LONG number;
        SpectrumTypes type;
        std::vector<double> masses;
        std::vector<double> intensities;
    } cases[] = {
        {1, SpectrumType_Line, {100, 200, 300}, {1, 2, 3}},
        {1, SpectrumType_Profile, {100, 100.5, 101, 101.5}, {5, 6, 7, 8}},
        {2, SpectrumType_Line, {150}, {4}},
        // No profile data: empty arrays.
        {2, SpectrumType_Profile, {}, {}},
    };
    for (const auto& c : cases)
    {
        CComPtr<IMSSpectrum2> spectrum = SpectrumAt(m_Spectra.Get(), c.number);
        ASSERT_TRUE(spectrum);
        VARIANT masses;
        VARIANT intensities;
        LONG count = -1;
        ASSERT_EQ(spectrum->GetMassIntensityValues(c.type, &masses, &intensities, &count), S_OK);
        CComVariant ownedMasses;
        ownedMasses.Attach(&masses);
        CComVariant ownedIntensities;
        ownedIntensities.Attach(&intensities);
        ASSERT_EQ(ownedMasses.vt, VT_ARRAY | VT_R8);
        ASSERT_EQ(ownedIntensities.vt, VT_ARRAY | VT_R8);
        EXPECT_EQ(ArrayValues<double>(ownedMasses.parray), c.masses);
        EXPECT_EQ(ArrayValues<double>(ownedIntensities.parray), c.intensities);
        LONG lower = -1;
        LONG upper = -2;
        SafeArrayGetLBound(ownedIntensities.parray, 1, &lower);
        SafeArrayGetUBound(ownedIntensities.parray, 1, &upper);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(count, upper + 1);

        // Without recalibration the recalibrated form gives the same masses,
        // whether asked for (VARIANT_TRUE) or not (1 is not VARIANT_TRUE).
        for (const VARIANT_BOOL access : {VARIANT_TRUE, VARIANT_BOOL{1}, VARIANT_FALSE})
        {
            CComVariant again;
            CComVariant againIntensities;
            ASSERT_EQ(spectrum->GetRecalibratedMassIntensityValues(c.type, access, &again, &againIntensities,
                                                                   &count),
                      S_OK);
            EXPECT_EQ(ArrayValues<double>(again.parray), c.masses);
        }
    }

    // Through IDispatch, with [out] VARIANTs by reference.
    CComPtr<IMSSpectrum2> first = SpectrumAt(m_Spectra.Get(), 1);
    CComVariant masses;
    CComVariant intensities;
    CArguments args{I4(SpectrumType_Line), RefTo(&masses), RefTo(&intensities)};
    CComVariant count;
    ASSERT_EQ(CallByName(first.Get(), "GetMassIntensityValues", args, &count), S_OK);
    EXPECT_EQ(count.vt, VT_I4);
    EXPECT_EQ(count.lVal, 3);
    EXPECT_EQ(ArrayValues<double>(masses.parray), (std::vector<double>{100, 200, 300}));
}

TEST_F(Spectra, AnInvalidSpectrumTypeIsAPointerError)
{
    CComPtr<IMSSpectrum2> spectrum = SpectrumAt(m_Spectra.Get(), 1);
    ASSERT_TRUE(spectrum);
    CComVariant masses;
    CComVariant intensities;
    LONG count = 0;
    EXPECT_EQ(spectrum->GetMassIntensityValues(static_cast<SpectrumTypes>(2), &masses, &intensities, &count),
              E_POINTER);
    const CErrorDetails error = TakeError();
    EXPECT_EQ(error.description, "Pointer Error");
    // The spectrum class is not registered: no source.
    EXPECT_EQ(error.guid, IID_IMSSpectrum);
    EXPECT_EQ(error.source, "");
    EXPECT_EQ(masses.vt, VT_EMPTY);
    VARIANT_BOOL has = VARIANT_TRUE;
    EXPECT_EQ(spectrum->HasSpecType(static_cast<SpectrumTypes>(-1), &has), E_POINTER);
    EXPECT_EQ(TakeError().description, "Pointer Error");
}

// The elements of a two-dimensional VT_R8 array as rows.
std::vector<std::vector<double>> Rows(SAFEARRAY* array)
{
    std::vector<std::vector<double>> rows;
    EXPECT_EQ(SafeArrayGetDim(array), 2u);
    LONG rowUpper = -1;
    LONG columnUpper = -1;
    SafeArrayGetUBound(array, 1, &rowUpper);
    SafeArrayGetUBound(array, 2, &columnUpper);
    for (LONG r = 0; r <= rowUpper; ++r)
    {
        rows.emplace_back();
        for (LONG c = 0; c <= columnUpper; ++c)
        {
            LONG index[2] = {r, c};
            double value = 0.0;
            EXPECT_EQ(SafeArrayGetElement(array, index, &value), S_OK);
            rows.back().push_back(value);
        }
    }
    return rows;
}

TEST_F(Spectra, PrecursorDataIsPaddedAndModesAreMapped)
{
    // Two precursors from the quick information: isolation on with two
    // masses and off with one; fragmentation CID and IRMPD (code 256).
    CComPtr<IMSAnalysis2> analysis = OpenAnalysis("precursors", R"(spectrum
precursor=1,0|500,501;600|1,256|500;600
spectrum
)");
    ASSERT_TRUE(analysis);
    CComPtr<IMSSpectrumCollection> spectra = SpectraOf(analysis.Get());
    CComPtr<IMSSpectrum2> spectrum = SpectrumAt(spectra.Get(), 1);
    ASSERT_TRUE(spectrum);

    CComVariant masses;
    SAFEARRAY* modes = nullptr;
    LONG count = -1;
    ASSERT_EQ(spectrum->GetIsolationData(&masses, &modes, &count), S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(masses.vt, VT_ARRAY | VT_R8);
    EXPECT_EQ(Rows(masses.parray), (std::vector<std::vector<double>>{{500, 501}, {600, -1.0}}));
    EXPECT_EQ(ArrayValues<LONG>(modes), (std::vector<LONG>{IsolMode_On, IsolMode_Off}));
    SafeArrayDestroy(modes);

    CComVariant fragmentationMasses;
    modes = nullptr;
    ASSERT_EQ(spectrum->GetFragmentationData(&fragmentationMasses, &modes, &count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Rows(fragmentationMasses.parray), (std::vector<std::vector<double>>{{500}, {600}}));
    EXPECT_EQ(ArrayValues<LONG>(modes), (std::vector<LONG>{FragMode_CID, FragMode_IRMPD}));
    SafeArrayDestroy(modes);

    // Without precursor records: an empty two-dimensional array, no modes.
    CComPtr<IMSSpectrum2> plain = SpectrumAt(spectra.Get(), 2);
    CComVariant none;
    modes = nullptr;
    ASSERT_EQ(plain->GetIsolationData(&none, &modes, &count), S_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(none.vt, VT_ARRAY | VT_R8);
    EXPECT_EQ(SafeArrayGetDim(none.parray), 2u);
    EXPECT_TRUE(Rows(none.parray).empty());
    EXPECT_TRUE(ArrayValues<LONG>(modes).empty());
    SafeArrayDestroy(modes);

    // From the spectrum's own precursor masses when the quick information
    // has none for it.
    CComPtr<IMSSpectrum2> second = SpectrumAt(m_Spectra.Get(), 2);
    CComVariant own;
    modes = nullptr;
    ASSERT_EQ(second->GetIsolationData(&own, &modes, &count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Rows(own.parray), (std::vector<std::vector<double>>{{500.25}}));
    EXPECT_EQ(ArrayValues<LONG>(modes), (std::vector<LONG>{IsolMode_On}));
    SafeArrayDestroy(modes);
}

TEST_F(Spectra, RefreshCreatesSpectrumObjectsForAppendedSpectra)
{
    CComPtr<IMSSpectrum2> first = SpectrumAt(m_Spectra.Get(), 1);
    WriteAnalysis("three", std::string(kThreeSpectra) + "spectrum\nrt=40.5\n");
    LONG count = 0;
    ASSERT_EQ(m_Spectra->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);

    ASSERT_EQ(m_Analysis->Refresh(), S_OK);
    ASSERT_EQ(m_Spectra->get_Count(&count), S_OK);
    EXPECT_EQ(count, 4);
    CComPtr<IMSSpectrum2> fourth = SpectrumAt(m_Spectra.Get(), 4);
    ASSERT_TRUE(fourth);
    DOUBLE retentionTime = 0.0;
    ASSERT_EQ(fourth->get_RetentionTime(&retentionTime), S_OK);
    EXPECT_EQ(retentionTime, 40.5);
    // Spectrum objects keep their identity.
    EXPECT_EQ(Identity(SpectrumAt(m_Spectra.Get(), 1).Get()).Get(), Identity(first.Get()).Get());
}

// The collection holds no spectrum object: the client's release of its
// only reference ends the object, and the next Item makes a new one that
// works as the first did. A spectrum the client holds is the one Item
// gives while the client holds it.
TEST_F(Spectra, TheCollectionKeepsOnlyTheSpectraAClientHolds)
{
    for (int walk = 0; walk < 2; ++walk)
    {
        for (LONG number = 1; number <= 3; ++number)
        {
            IMSSpectrum* spectrum = nullptr;
            ASSERT_EQ(m_Spectra->get_Item(number, &spectrum), S_OK);
            DOUBLE retentionTime = 0.0;
            ASSERT_EQ(spectrum->get_RetentionTime(&retentionTime), S_OK);
            EXPECT_EQ(retentionTime, 10.0 * number + 0.5);
            EXPECT_EQ(spectrum->Release(), 0u) << number;
        }
    }
    CComPtr<IMSSpectrum2> held = SpectrumAt(m_Spectra.Get(), 2);
    IMSSpectrum* again = nullptr;
    ASSERT_EQ(m_Spectra->get_Item(2, &again), S_OK);
    EXPECT_EQ(Identity(again).Get(), Identity(held.Get()).Get());
    EXPECT_EQ(again->Release(), 1u);
    // A spectrum outlives the collection that made it.
    m_Spectra.Release();
    m_Analysis.Release();
    DOUBLE retentionTime = 0.0;
    ASSERT_EQ(held->get_RetentionTime(&retentionTime), S_OK);
    EXPECT_EQ(retentionTime, 20.5);
}

// Threads that ask for the same spectra and release them at once never get
// an object whose last reference is going: each works on a live one (the
// reads of the spectra adapter are for one thread at a time, so the threads
// only query the objects).
TEST_F(Spectra, ItemAndReleaseOnSeveralThreadsAtOnceServeLiveObjects)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    IMSSpectrumCollection* collection = m_Spectra.Get();
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 2000; ++round)
                {
                    const LONG number = 1 + (round + t) % 2;
                    IMSSpectrum* spectrum = nullptr;
                    IMSSpectrum2* spectrum2 = nullptr;
                    if (collection->get_Item(number, &spectrum) != S_OK ||
                        spectrum->QueryInterface(IID_IMSSpectrum2, reinterpret_cast<void**>(&spectrum2)) != S_OK)
                    {
                        ++failures;
                    }
                    if (spectrum2 != nullptr)
                        spectrum2->Release();
                    if (spectrum != nullptr)
                        spectrum->Release();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(Spectra, ReaderFailuresBecomeTheAdapterMessages)
{
    const std::string corruptPath = WriteAnalysis("corrupt", R"(spectrum
line=100:1
fail.data=133
fail.parameters=133
spectrum
fail.parameters=131
)");
    CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
    CComBSTR path(corruptPath);
    ASSERT_EQ(analysis->Open(path.Get()), S_OK);
    CComPtr<IMSSpectrumCollection> spectra = SpectraOf(analysis.Get());
    CComPtr<IMSSpectrum2> corrupt = SpectrumAt(spectra.Get(), 1);
    CComPtr<IMSSpectrum2> foreign = SpectrumAt(spectra.Get(), 2);
    ASSERT_TRUE(corrupt && foreign);
    const std::string corruptMessage = "The analysis file " + corruptPath + "/analysis.kez is corrupt.";

    const struct
    {
        const char* name;
        IMSSpectrum2* spectrum;
        std::function<HRESULT(IMSSpectrum2*)> call;
        std::string description;
    } cases[] = {
        {"masses", corrupt.Get(),
         [](IMSSpectrum2* s)
         {
             CComVariant m, i;
             LONG n = 0;
             return s->GetMassIntensityValues(SpectrumType_Line, &m, &i, &n);
         },
         corruptMessage},
        {"retention_time", corrupt.Get(),
         [](IMSSpectrum2* s)
         {
             DOUBLE t = 0;
             return s->get_RetentionTime(&t);
         },
         corruptMessage},
        {"stage_corrupt", corrupt.Get(),
         [](IMSSpectrum2* s)
         {
             LONG v = 0;
             return s->get_MSMSStage(&v);
         },
         corruptMessage},
        {"retention_time_unexpected", foreign.Get(),
         [](IMSSpectrum2* s)
         {
             DOUBLE t = 0;
             return s->get_RetentionTime(&t);
         },
         "Unexpected Error"},
        // The stage reports the unexpected failure by its message.
        {"stage_unexpected", foreign.Get(),
         [](IMSSpectrum2* s)
         {
             LONG v = 0;
             return s->get_MSMSStage(&v);
         },
         "Something unexpected happened."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.call(c.spectrum), E_FAIL) << c.name;
        const CErrorDetails error = TakeError();
        EXPECT_EQ(error.description, c.description) << c.name;
        EXPECT_EQ(error.guid, IID_IMSSpectrum) << c.name;
    }
}

TEST_F(Spectra, NullOutputPointersArePointerErrors)
{
    CComPtr<IMSSpectrum2> s = SpectrumAt(m_Spectra.Get(), 1);
    ASSERT_TRUE(s);
    CComVariant v;
    SAFEARRAY* a = nullptr;
    LONG n = 0;
    IMSSpectrumCollection* collection = m_Spectra.Get();
    const struct
    {
        const char* name;
        std::function<HRESULT()> call;
        IID iid;
    } cases[] = {
        {"Count", [&] { return collection->get_Count(nullptr); }, IID_IMSSpectrumCollection},
        {"Item", [&] { return collection->get_Item(1, nullptr); }, IID_IMSSpectrumCollection},
        {"_NewEnum", [&] { return collection->get__NewEnum(nullptr); }, IID_IMSSpectrumCollection},
        {"masses", [&] { return s->GetMassIntensityValues(SpectrumType_Line, nullptr, &v, &n); },
         IID_IMSSpectrum},
        {"intensities", [&] { return s->GetMassIntensityValues(SpectrumType_Line, &v, nullptr, &n); },
         IID_IMSSpectrum},
        {"count", [&] { return s->GetMassIntensityValues(SpectrumType_Line, &v, &v, nullptr); },
         IID_IMSSpectrum},
        {"MSMSStage", [&] { return s->get_MSMSStage(nullptr); }, IID_IMSSpectrum},
        {"RetentionTime", [&] { return s->get_RetentionTime(nullptr); }, IID_IMSSpectrum},
        {"Polarity", [&] { return s->get_Polarity(nullptr); }, IID_IMSSpectrum},
        {"HasSpecType", [&] { return s->HasSpecType(SpectrumType_Line, nullptr); }, IID_IMSSpectrum},
        {"HasRecalibratedData", [&] { return s->HasRecalibratedData(nullptr); }, IID_IMSSpectrum},
        {"isolation", [&] { return s->GetIsolationData(&v, nullptr, &n); }, IID_IMSSpectrum},
        {"fragmentation", [&] { return s->GetFragmentationData(nullptr, &a, &n); }, IID_IMSSpectrum},
        {"parameters", [&] { return s->get_MSSpectrumParameterCollection(nullptr); }, IID_IMSSpectrum},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.call(), E_POINTER) << c.name;
        const CErrorDetails error = TakeError();
        EXPECT_EQ(error.description, "Pointer Error") << c.name;
        EXPECT_EQ(error.guid, c.iid) << c.name;
    }
}

CComPtr<IEnumVARIANT> NewEnum(IMSSpectrumCollection* spectra)
{
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(spectra->get__NewEnum(unknown.Receive()), S_OK);
    CComPtr<IEnumVARIANT> enumerator;
    EXPECT_EQ(unknown.QueryInterface(IID_IEnumVARIANT, enumerator), S_OK);
    return enumerator;
}

double RetentionTimeOf(const VARIANT& item)
{
    EXPECT_EQ(item.vt, VT_DISPATCH);
    CComVariant time;
    EXPECT_EQ(GetByName(item.pdispVal, "RetentionTime", &time), S_OK);
    return time.dblVal;
}

TEST_F(Spectra, ForEachReturnsEverySpectrumThenFalse)
{
    CComPtr<IEnumVARIANT> enumerator = NewEnum(m_Spectra.Get());
    ASSERT_TRUE(enumerator);
    std::vector<double> times;
    for (int i = 0; i < 3; ++i)
    {
        CComVariant item;
        ULONG fetched = 9;
        ASSERT_EQ(enumerator->Next(1, &item, &fetched), S_OK);
        EXPECT_EQ(fetched, 1u);
        times.push_back(RetentionTimeOf(item));
    }
    EXPECT_EQ(times, (std::vector<double>{10.5, 20.5, 30.5}));

    VARIANT end;
    ULONG fetched = 9;
    EXPECT_EQ(enumerator->Next(1, &end, &fetched), S_FALSE);
    EXPECT_EQ(end.vt, VT_ERROR);
    EXPECT_EQ(fetched, 0u);
    const CErrorDetails error = TakeError();
    EXPECT_EQ(error.description, "IMSSpectrumEnumerator::Next: Index out of range.");
    EXPECT_EQ(error.guid, IID_IMSSpectrumCollection);

    // A request for more than remain delivers the rest and answers S_FALSE.
    ASSERT_EQ(enumerator->Reset(), S_OK);
    ASSERT_EQ(enumerator->Skip(1), S_OK);
    VARIANT items[4];
    ASSERT_EQ(enumerator->Next(4, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(RetentionTimeOf(items[0]), 20.5);
    EXPECT_EQ(RetentionTimeOf(items[1]), 30.5);
    for (ULONG i = 0; i < fetched; ++i)
        VariantClear(&items[i]);

    ASSERT_EQ(enumerator->Reset(), S_OK);
    ASSERT_EQ(enumerator->Skip(100), S_OK);
    CComVariant past;
    EXPECT_EQ(enumerator->Next(1, &past, &fetched), S_FALSE);
}

TEST_F(Spectra, NextWithoutFetchedCountTakesOneItemOnly)
{
    CComPtr<IEnumVARIANT> enumerator = NewEnum(m_Spectra.Get());
    ASSERT_TRUE(enumerator);
    VARIANT items[2];
    EXPECT_EQ(enumerator->Next(2, items, nullptr), E_INVALIDARG);
    const CErrorDetails error = TakeError();
    EXPECT_EQ(error.description, "IMSSpectrumEnumerator::Next: Request for multiple items without means of "
                                 "report how many returned.");
    EXPECT_EQ(error.guid, IID_IMSSpectrumEnumerator);
    CComVariant one;
    ASSERT_EQ(enumerator->Next(1, &one, nullptr), S_OK);
    EXPECT_EQ(RetentionTimeOf(one), 10.5);
    EXPECT_EQ(enumerator->Next(0, nullptr, nullptr), S_OK);
    EXPECT_EQ(enumerator->Next(1, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(TakeError().description, "Pointer Error");
}

TEST_F(Spectra, CloneEnumeratesOnFromTheSamePosition)
{
    CComPtr<IEnumVARIANT> enumerator = NewEnum(m_Spectra.Get());
    ASSERT_TRUE(enumerator);
    ASSERT_EQ(enumerator->Skip(1), S_OK);
    CComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(enumerator->Clone(clone.Receive()), S_OK);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.Get(), enumerator.Get());
    CComVariant fromClone;
    ASSERT_EQ(clone->Next(1, &fromClone, nullptr), S_OK);
    EXPECT_EQ(RetentionTimeOf(fromClone), 20.5);
    // The original has not moved.
    CComVariant fromOriginal;
    ASSERT_EQ(enumerator->Next(1, &fromOriginal, nullptr), S_OK);
    EXPECT_EQ(RetentionTimeOf(fromOriginal), 20.5);
    EXPECT_EQ(enumerator->Clone(nullptr), E_POINTER);

    // The dual interface is reached as IDispatch only; its Clone gives a
    // dispatch object that enumerates on.
    CComPtr<IUnknown> own;
    EXPECT_EQ(enumerator.QueryInterface(IID_IMSSpectrumEnumerator, own), E_NOINTERFACE);
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(enumerator.QueryInterface(IID_IDispatch, dispatch), S_OK);
    CComVariant cloned;
    ASSERT_EQ(GetByName(dispatch.Get(), "Clone", &cloned), S_OK);
    ASSERT_EQ(cloned.vt, VT_DISPATCH);
    CComVariant item;
    ULONG fetched = 0;
    VARIANT fetchedArgument{};
    fetchedArgument.vt = VT_BYREF | VT_UI4;
    fetchedArgument.pulVal = &fetched;
    CArguments next{I4(1), RefTo(&item), fetchedArgument};
    CComVariant none;
    ASSERT_EQ(CallByName(cloned.pdispVal, "Next", next, &none, DISPATCH_METHOD), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(RetentionTimeOf(item), 30.5);
}

TEST_F(Spectra, EnumeratorKeepsTheCollectionAlive)
{
    CComPtr<IEnumVARIANT> enumerator = NewEnum(m_Spectra.Get());
    m_Spectra.Release();
    m_Analysis.Release();
    int items = 0;
    for (;;)
    {
        CComVariant item;
        if (enumerator->Next(1, &item, nullptr) != S_OK)
            break;
        ++items;
    }
    EXPECT_EQ(items, 3);
}

} // namespace
