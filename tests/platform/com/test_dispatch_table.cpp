// Interface tables refuse descriptions that do not match the interface, so
// that a wrong table fails when it is built and not when a client calls.
#include "test_server/TestInterfaces.h"

#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

using namespace KORU::PLATFORM;
using namespace KORU::TESTSERVER;

namespace
{

// Each case holds one description at odds with the method it names. The lambdas capture nothing,
// so they convert to the plain Factory pointer, and the description is not built until make() runs
// inside EXPECT_THROW.
TEST(DispatchTable, ParameterTypesMustMatchTheSignature)
{
    using Factory = CDispMember (*)();
    struct Case
    {
        const char* name;
        Factory make;
    } cases[] = {
        {"text_for_a_long",
         []
         {
             return DispMember<&ITestCalculator::Add>(1, INVOKE_FUNC, "Add",
                                                      {In(VT_BSTR, "a"), In(VT_I4, "b"), RetVal(VT_I4, "r")});
         }},
        {"missing_parameter",
         [] {
             return DispMember<&ITestCalculator::Add>(1, INVOKE_FUNC, "Add",
                                                      {In(VT_I4, "a"), RetVal(VT_I4, "r")});
         }},
        {"value_for_a_pointer",
         [] {
             // get_Name takes a BSTR*, whereas In(VT_BSTR) describes a BSTR passed by value. The
             // case after this one is the reverse.
             return DispMember<&ITestCalculator::get_Name>(2, INVOKE_PROPERTYGET, "Name", {In(VT_BSTR, "p")});
         }},
        {"pointer_for_a_value",
         [] {
             return DispMember<&ITestCalculator::put_Name>(2, INVOKE_PROPERTYPUT, "Name",
                                                           {InRef(VT_BSTR, "p")});
         }},
        {"array_declared_as_variant",
         []
         {
             // The third parameter is a SAFEARRAY**, so VT_VARIANT does not fit it; the VARIANT*
             // before it is described correctly, which leaves "s" as the one mismatch.
             return DispMember<&ITestCalculator::Range>(
                 4, INVOKE_FUNC, "Range",
                 {In(VT_I4, "c"), Out(VT_VARIANT, "v"), Out(VT_VARIANT, "s"), RetVal(VT_I4, "t")});
         }},
        {"dispatch_result_as_text",
         [] {
             return DispMember<&ITestCalculator::get_Self>(6, INVOKE_PROPERTYGET, "Self",
                                                           {RetVal(VT_BSTR, "p")});
         }},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.make(), CComTableError) << c.name;

    // The unknown interface fits an IDispatch-derived result as well.
    EXPECT_NO_THROW(
        DispMember<&ITestCalculator::get_Self>(6, INVOKE_PROPERTYGET, "Self", {RetVal(VT_UNKNOWN, "p")}));
    // A VT_BOOL result is a 16-bit signed value.
    EXPECT_NO_THROW(DispMember<&ITestCalculator::HasName>(3, INVOKE_FUNC, "HasName",
                                                          {InRef(VT_BSTR, "n"), RetVal(VT_BOOL, "r")}));
}

TEST(DispatchTable, MembersMustBeConsistent)
{
    // This description fits the signature of Add, so DispMember accepts it and the failures below
    // come from the table's own checks.
    auto add = [](DISPID id, const char* name)
    {
        return DispMember<&ITestCalculator::Add>(id, INVOKE_FUNC, name,
                                                 {In(VT_I4, "a"), In(VT_I4, "b"), RetVal(VT_I4, "r")});
    };
    EXPECT_THROW(CInterfaceTable("I", IID_ITestCalculator, "", {add(1, "Add"), add(1, "Plus")}),
                 CComTableError);
    // The identifiers differ here, but the names differ only in case. Names are looked up without
    // regard to case, so "Add" and "ADD" could not be told apart.
    EXPECT_THROW(CInterfaceTable("I", IID_ITestCalculator, "", {add(1, "Add"), add(2, "ADD")}),
                 CComTableError);

    CDispMember retvalFirst = add(1, "Add");
    // The order a, b, r becomes r, b, a, which puts the return value first. The member is altered
    // after DispMember has checked it, so the table has to check the order itself.
    std::swap(retvalFirst.params[0], retvalFirst.params[2]);
    EXPECT_THROW(CInterfaceTable("I", IID_ITestCalculator, "", {retvalFirst}), CComTableError);

    CDispMember noThunk = add(1, "Add");
    noThunk.thunk = nullptr;
    EXPECT_THROW(CInterfaceTable("I", IID_ITestCalculator, "", {noThunk}), CComTableError);

    // A derived table may not reuse an identifier of its base for the same
    // kind of member.
    CInterfaceTable base("I", IID_ITestCalculator, "", {add(1, "Add")});
    EXPECT_THROW(CInterfaceTable("I2", IID_ITestCalculator2, "", {add(1, "Sum")}, &base), CComTableError);
    CInterfaceTable derived(
        "I2", IID_ITestCalculator2, "",
        {DispMember<&ITestCalculator2::Twice>(7, INVOKE_FUNC, "Twice", {In(VT_R8, "v"), RetVal(VT_R8, "r")})},
        &base);
    ASSERT_EQ(derived.Members().size(), 2u);
    // Members of the base come before the table's own, so index 0 is "Add" although the derived
    // table lists just "Twice".
    EXPECT_EQ(derived.Members()[0]->name, "Add");
    EXPECT_EQ(derived.Find(7, INVOKE_FUNC)->name, "Twice");
    // The kind of call is part of the key. That lets the getter and the setter of a property share
    // one identifier.
    EXPECT_EQ(derived.Find(7, INVOKE_PROPERTYGET), nullptr);

    DISPID id = 0;
    // The lower-case name has to find "Add", and through the derived table although the base
    // declares it.
    LPOLESTR names[1] = {const_cast<LPOLESTR>(u"add")};
    EXPECT_EQ(derived.GetIDsOfNames(nullptr, 1, &id), E_POINTER);
    EXPECT_EQ(derived.GetIDsOfNames(names, 0, &id), E_INVALIDARG);
    EXPECT_EQ(derived.GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 1);
}

} // namespace
