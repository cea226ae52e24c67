#include "objectmodel/ZopClassRegistry.h"
#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/ZopValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Koru::ZOP;

// A recorded creation: the arguments' texts and the version that made it.
class CRecord final : public CObjectBase, public IString
{
public:
    explicit CRecord(std::string text) : m_Text(std::move(text)) {}
    CZOPPtr<IObject> Clone() const override { return NewZOPObject<CRecord>(m_Text); }
    void GetText(std::string& text) const override { text = m_Text; }
    const std::string& GetValue() const override { return m_Text; }

private:
    std::string m_Text;
};

ZOPCreator Recorder(const std::string& tag)
{
    return [tag](const ZOPArguments& arguments) -> CZOPPtr<IObject>
    {
        std::string text = tag;
        for (const auto& argument : arguments)
        {
            std::string part;
            argument->GetText(part);
            text += "|" + part;
        }
        return NewZOPObject<CRecord>(text);
    };
}

std::string TextOf(const CZOPPtr<IObject>& object)
{
    std::string text;
    object->GetText(text);
    return text;
}

constexpr ZOP_GUID Id(uint32_t n)
{
    return ZOP_GUID(0x11110000u + n, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8});
}

// Runs the call and returns the caught object-model exception (empty when
// nothing was thrown).
template <class F> CZOPPtr<IException> Caught(F call)
{
    try
    {
        call();
    }
    catch (const CZOPPtr<IException>& exception)
    {
        return exception;
    }
    return {};
}

TEST(ZopClassRegistry, GuidTextIsTheRegistryForm)
{
    EXPECT_EQ(ExceptionClassId.ToString(), "{F8046E62-7EE2-47AB-A7B5-D4AF71FBEE29}");
}

TEST(ZopClassRegistry, CreatesANewObjectPerCallFromTheArgumentsInOrder)
{
    RegisterZOPClass(Id(1), "2.1.73.0", Recorder("A"));
    CZOPPtr<IObject> first = CreateZOPObject(Id(1), "2.1.73.0");
    CZOPPtr<IObject> second = CreateZOPObject(Id(1), "2.1.73.0");
    EXPECT_FALSE(first == second);
    EXPECT_EQ(TextOf(first), "A");

    CZOPPtr<IObject> withArgs = CreateZOPObjectWithArgs(
        Id(1), "2.1.73.0", ZOPArguments{MakeReal64(1.5), MakeInt32(7), MakeString("x")});
    EXPECT_EQ(TextOf(withArgs), "A|1.5|7|x");
}

TEST(ZopClassRegistry, UnknownClassOrVersionThrowsAnObjectModelException)
{
    RegisterZOPClass(Id(2), "1.0", Recorder("B"));
    struct Case
    {
        ZOP_GUID id;
        const char* version;
        const char* key;
    };
    const Case cases[] = {
        {Id(99), "1.0", "Koru.ZOP.Exception.ClassNotRegistered"},
        {Id(2), "2.1.73.0", "Koru.ZOP.Exception.VersionNotRegistered"},
    };
    for (const Case& c : cases)
    {
        CZOPPtr<IException> exception = Caught([&] { CreateZOPObject(c.id, c.version); });
        ASSERT_TRUE(exception) << c.key;
        EXPECT_EQ(GetExceptionText(exception).rfind(GetZOPConstant(c.key), 0), 0u)
            << GetExceptionText(exception);
        EXPECT_NE(GetExceptionText(exception).find(c.id.ToString()), std::string::npos);
    }
}

TEST(ZopClassRegistry, ReplaceOrKeepAnExistingRegistration)
{
    EXPECT_TRUE(RegisterZOPClass(Id(3), "1.0", Recorder("old")));
    EXPECT_FALSE(RegisterZOPClass(Id(3), "1.0", Recorder("kept out"), false));
    EXPECT_EQ(TextOf(CreateZOPObject(Id(3), "1.0")), "old");
    EXPECT_TRUE(RegisterZOPClass(Id(3), "1.0", Recorder("new")));
    EXPECT_EQ(TextOf(CreateZOPObject(Id(3), "1.0")), "new");
}

TEST(ZopClassRegistry, CreatorThatMakesNothingIsAnError)
{
    RegisterZOPClass(Id(4), "1.0", [](const ZOPArguments&) { return CZOPPtr<IObject>(); });
    CZOPPtr<IException> exception = Caught([] { CreateZOPObject(Id(4), "1.0"); });
    ASSERT_TRUE(exception);
    EXPECT_NE(GetExceptionText(exception).find(GetZOPConstant("Koru.ZOP.Exception.CreationFailed")),
              std::string::npos);
}

TEST(ZopClassRegistry, CountedFormUsesTheHighestVersionAndChecksTheCount)
{
    RegisterZOPClass(Id(5), "2.9.0", Recorder("2.9"));
    RegisterZOPClass(Id(5), "2.10.0", Recorder("2.10"));
    RegisterZOPClass(Id(5), "2.10", Recorder("2.10 short"));
    EXPECT_EQ(TextOf(CreateZOPObjectWithArgs(Id(5), 2, MakeInt32(1), MakeString("b"))), "2.10|1|b");

    CZOPPtr<IException> exception = Caught([] { CreateZOPObjectWithArgs(Id(5), 3, MakeInt32(1)); });
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->GetArgumentName(), "count");
}

TEST(ZopClassRegistry, ExceptionClassIsBuiltFromItsSixArguments)
{
    CZOPPtr<IObject> object = CreateZOPObjectWithArgs(
        ExceptionClassId, 6, MakeString("ZOP"), MakeString("TransformationUtilities.h"), MakeInt32(373),
        MakeString("Koru::WUN::Utilities::IsQuadratic"),
        MakeString(GetZOPConstant("Koru.ZOP.Exception.ObjectInvalid1")),
        MakeString("ICalibrationTransformatorPtr"));
    CZOPDynPtr<IException> exception(object);
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->GetComponent(), "ZOP");
    EXPECT_EQ(exception->GetSourceFile(), "TransformationUtilities.h");
    EXPECT_EQ(exception->GetLine(), 373);
    EXPECT_EQ(exception->GetFunction(), "Koru::WUN::Utilities::IsQuadratic");
    EXPECT_EQ(GetExceptionText(exception), GetZOPConstant("Koru.ZOP.Exception.ObjectInvalid1"));
    EXPECT_FALSE(GetExceptionText(exception).empty());
    EXPECT_EQ(exception->GetArgumentName(), "ICalibrationTransformatorPtr");

    // A line that is not an Int32 is refused with the argument's name.
    CZOPPtr<IException> refused = Caught(
        [] {
            CreateZOPObjectWithArgs(ExceptionClassId, 3, MakeString("ZOP"), MakeString("f"), MakeString("1"));
        });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetArgumentName(), "line");
}

TEST(ZopClassRegistry, UnknownConstantHasNoText)
{
    EXPECT_EQ(GetZOPConstant("Koru.ZOP.NoSuchConstant"), "");
}

// Counts its live objects, to see what becomes of the objects that callers
// racing for a singleton created in vain.
class CLiveRecord final : public CObjectBase, public IString
{
public:
    explicit CLiveRecord(std::atomic<int>& live) : m_Live(live) { ++m_Live; }
    ~CLiveRecord() override { --m_Live; }
    CZOPPtr<IObject> Clone() const override { return NewZOPObject<CLiveRecord>(m_Live); }
    void GetText(std::string& text) const override { text = "single"; }
    const std::string& GetValue() const override
    {
        static const std::string value = "single";
        return value;
    }

private:
    std::atomic<int>& m_Live;
};

// Callers that race may each create an object; all of them receive the one
// stored first, and the others are released.
TEST(ZopClassRegistry, ConcurrentCallersShareTheFirstStoredSingletonAndTheRestIsReleased)
{
    // Static: the stored singleton outlives the test.
    static std::atomic<int> created{0};
    static std::atomic<int> live{0};
    RegisterZOPClass(Id(6), "1.0",
                     [](const ZOPArguments&) -> CZOPPtr<IObject>
                     {
                         ++created;
                         return NewZOPObject<CLiveRecord>(live);
                     });
    EXPECT_FALSE(GetZOPSingleton("Test.Singleton"));

    std::vector<CZOPPtr<IObject>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        threads.emplace_back([&seen, i] { seen[i] = CreateZOPSingleton("Test.Singleton", Id(6)); });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    for (const auto& object : seen)
    {
        EXPECT_TRUE(object == seen[0]);
    }
    EXPECT_TRUE(GetZOPSingleton("Test.Singleton") == seen[0]);
    EXPECT_GE(created.load(), 1);
    EXPECT_LE(created.load(), static_cast<int>(seen.size()));
    EXPECT_EQ(live.load(), 1) << "objects created in vain are released, only the stored one lives";
    const int afterwards = created.load();
    EXPECT_TRUE(CreateZOPSingleton("Test.Singleton", Id(6)) == seen[0]);
    EXPECT_EQ(created.load(), afterwards) << "an existing singleton is not created again";
}

// Constructed before main and so destroyed after every function-local
// static of the registry would be: its destructor still creates an object,
// looks up a singleton and releases what it holds. Were the registry an
// ordinary static, this would touch freed memory at exit.
struct ExitTimeUser
{
    CZOPPtr<IObject> held;
    ~ExitTimeUser()
    {
        try
        {
            held = CreateZOPObject(ExceptionClassId, ZOPVersion);
            held = GetZOPSingleton("Test.Singleton");
            held.reset();
        }
        catch (...)
        {
            std::abort();
        }
    }
} exitTimeUser;

TEST(ZopClassRegistry, RegistryOutlivesStaticsThatHoldItsObjects)
{
    RegisterZOPClass(Id(7), "1.0", Recorder("static"));
    static CZOPPtr<IObject> heldByLocalStatic = CreateZOPSingleton("Test.Singleton", Id(7));
    exitTimeUser.held = CreateZOPObject(Id(7), "1.0");
    EXPECT_TRUE(heldByLocalStatic);
}

} // namespace
