#include "objectmodel/ZopException.h"
#include "objectmodel/ZopObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
using namespace Koru::ZOP;

class IFirst : public virtual IObject
{
public:
    virtual int First() const = 0;
};

class ISecond : public virtual IObject
{
public:
    virtual int Second() const = 0;
};

class IUnoffered : public virtual IObject
{
};

// An object offering two interfaces that counts its live instances.
class CTwoFaced final : public CObjectBase, public IFirst, public ISecond
{
public:
    explicit CTwoFaced(int* live) : m_Live(live) { ++*m_Live; }
    CTwoFaced(const CTwoFaced& other) : CObjectBase(other), IFirst(), ISecond(), m_Live(other.m_Live)
    {
        ++*m_Live;
    }
    ~CTwoFaced() override { --*m_Live; }

    CZOPPtr<IObject> Clone() const override { return NewZOPObject<CTwoFaced>(*this); }
    void GetText(std::string& text) const override { text = "two"; }
    int First() const override { return 1; }
    int Second() const override { return 2; }

private:
    int* m_Live;
};

TEST(ZopPtr, LastReferenceDestroysTheObjectAndCopiesShareIt)
{
    int live = 0;
    {
        CZOPPtr<IFirst> first = NewZOPObject<CTwoFaced>(&live);
        EXPECT_EQ(live, 1);
        {
            CZOPPtr<IFirst> copy = first;
            CZOPPtr<IFirst> moved = std::move(copy);
            EXPECT_FALSE(copy);
            EXPECT_TRUE(moved == first);
            EXPECT_EQ(live, 1);
        }
        EXPECT_EQ(live, 1);
        EXPECT_EQ(first->First(), 1);
    }
    EXPECT_EQ(live, 0);
}

TEST(ZopPtr, ReassignmentReleasesThePreviousObject)
{
    int live = 0;
    CZOPPtr<IFirst> held = NewZOPObject<CTwoFaced>(&live);
    held = NewZOPObject<CTwoFaced>(&live);
    EXPECT_EQ(live, 1);
    held = held; // self-assignment keeps the object
    EXPECT_EQ(live, 1);
    held.reset();
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(held);
}

TEST(ZopPtr, DynamicViewSharesTheObjectOrIsEmpty)
{
    int live = 0;
    CZOPPtr<IFirst> first = NewZOPObject<CTwoFaced>(&live);

    CZOPDynPtr<ISecond> second(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Second(), 2);
    EXPECT_TRUE(second == first) << "two views of one object compare equal";

    CZOPDynPtr<IUnoffered> none(first);
    EXPECT_FALSE(none);

    CZOPDynPtr<ISecond> fromEmpty{CZOPPtr<IFirst>()};
    EXPECT_FALSE(fromEmpty);

    // The view holds its own reference.
    first.reset();
    EXPECT_EQ(live, 1);
    CZOPPtr<ISecond> kept = second;
    second = CZOPDynPtr<ISecond>();
    EXPECT_EQ(live, 1);
    kept.reset();
    EXPECT_EQ(live, 0);
}

TEST(ZopPtr, CloneIsAnIndependentObject)
{
    int live = 0;
    CZOPPtr<IFirst> original = NewZOPObject<CTwoFaced>(&live);
    CZOPPtr<IObject> clone = original->Clone();
    EXPECT_EQ(live, 2);
    EXPECT_FALSE(clone == original);
    original.reset();
    EXPECT_EQ(live, 1);
    CZOPDynPtr<IFirst> cloneFirst(clone);
    ASSERT_TRUE(cloneFirst);
    EXPECT_EQ(cloneFirst->First(), 1);
}

TEST(ZopPtr, DereferencingAnEmptyPointerThrowsAnObjectModelException)
{
    CZOPPtr<IFirst> empty;
    try
    {
        (void)empty->First();
        FAIL() << "no exception";
    }
    catch (const CZOPPtr<IException>& exception)
    {
        ASSERT_TRUE(exception);
        EXPECT_EQ(exception->GetComponent(), "ZOP");
        EXPECT_FALSE(GetExceptionText(exception).empty());
    }
}

} // namespace
