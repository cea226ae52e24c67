// The XML document's cursor over a text: stepping into and out of elements.

#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

namespace
{

using KORU::DRL::GENERIC::CXmlDocument;

TEST(XmlDocument, OutOfElemReturnsToTheParentsLevelAfterTheElementLeft)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDoc("<root><a><x>1</x></a><a><x>2</x></a><b>3</b></root>"));
    ASSERT_TRUE(doc.FindElem("root"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem("a"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem("x"));
    ASSERT_TRUE(doc.OutOfElem()); // back at the level of the a elements, on the first
    ASSERT_TRUE(doc.FindElem("a"));
    ASSERT_TRUE(doc.FindChildElem("x"));
    EXPECT_EQ(doc.GetChildData(), "2");
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.FindChildElem("b"));
    EXPECT_EQ(doc.GetChildData(), "3");
    EXPECT_FALSE(doc.OutOfElem());
}

TEST(XmlDocument, TextThatIsNoDocumentIsRefused)
{
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetDoc("<open>"));
    EXPECT_FALSE(doc.FindElem("open"));
    EXPECT_TRUE(doc.SetDoc("<open/>"));
    EXPECT_TRUE(doc.FindElem("open"));
}

TEST(XmlDocument, AddedElementsAreWrittenOutAndReadBack)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElem("root"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem("a", "1 < 2 & \"x\""));
    ASSERT_TRUE(doc.AddElem("empty"));
    ASSERT_TRUE(doc.OutOfElem());
    EXPECT_EQ(doc.GetTagName(), "root");
    EXPECT_FALSE(doc.AddElem("no name"));
    EXPECT_FALSE(doc.AddElem(""));
    ASSERT_TRUE(doc.AddElem("second")); // after root, at the document level

    CXmlDocument back;
    ASSERT_TRUE(back.SetDoc("<all>" + doc.GetDoc() + "</all>"));
    ASSERT_TRUE(back.FindElem("all"));
    ASSERT_TRUE(back.IntoElem());
    ASSERT_TRUE(back.FindElem("root"));
    ASSERT_TRUE(back.FindChildElem("a"));
    EXPECT_EQ(back.GetChildData(), "1 < 2 & \"x\"");
    ASSERT_TRUE(back.FindChildElem("empty"));
    EXPECT_EQ(back.GetChildData(), "");
    EXPECT_TRUE(back.FindElem("second"));
}

} // namespace
