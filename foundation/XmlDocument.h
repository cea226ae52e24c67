// A small XML document with cursor navigation: a parent element, a main
// position among the parent's child elements and a child position among the
// main element's children. Searches move forward from the current position
// and leave it unchanged when nothing is found. The parser resolves no
// external entities.
#pragma once

#include <memory>
#include <string>

namespace KORU::DRL::GENERIC
{

class CXmlDocument
{
public:
    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Parses the file; false when it cannot be read or is not well formed.
    // The position is reset either way.
    bool Load(const std::string& path);

    // Parses a text; false, with an empty document, when it is not well
    // formed. The position is reset either way.
    bool SetDoc(const std::string& text);

    // Back to the document level, before its first element.
    void ResetPos();
    // The next element of that name at the main level, after the main
    // position; it becomes the main position and the child position is reset.
    bool FindElem(const std::string& name);
    // The next child element of that name of the main element, after the
    // child position; it becomes the child position. Without a main position
    // the first element of the level becomes the main position first.
    bool FindChildElem(const std::string& name);
    // Steps into the main element: it becomes the parent, the child position
    // becomes the main position. False without a main position.
    bool IntoElem();
    // Steps back out of the parent: the parent becomes the main position and
    // the former main position the child position. False at the document
    // level.
    bool OutOfElem();
    // The text of the child element at the child position; empty without one.
    std::string GetChildData() const;
    // The name of the element at the main position; empty without one.
    std::string GetTagName() const;

    // Adds an element of that name, with the text unless it is empty, after
    // the main position (at the end of the level without one); it becomes
    // the main position and the child position is reset. False for a name
    // that is no XML name.
    bool AddElem(const std::string& name, const std::string& text = std::string());
    // The document as text, without declaration, one element per line.
    std::string GetDoc() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace KORU::DRL::GENERIC
