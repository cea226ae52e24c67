#include "foundation/XmlDocument.h"

#include "foundation/BinaryStream.h"
#include "platform/FileSystem.h"

#include <exception>
#include <pugixml.hpp>
#include <vector>

namespace KORU::DRL::GENERIC
{

struct CXmlDocument::Impl
{
    pugi::xml_document document;
    pugi::xml_node parent;
    pugi::xml_node main;
    pugi::xml_node child;

    // The next element sibling of that name after 'after' (or from the first
    // child of 'level' when 'after' is empty).
    static pugi::xml_node NextElement(pugi::xml_node level, pugi::xml_node after, const std::string& name)
    {
        pugi::xml_node node = after ? after.next_sibling() : level.first_child();
        for (; node; node = node.next_sibling())
        {
            if (node.type() == pugi::node_element && name == node.name())
            {
                return node;
            }
        }
        return {};
    }

    static pugi::xml_node FirstElement(pugi::xml_node level)
    {
        for (pugi::xml_node node = level.first_child(); node; node = node.next_sibling())
        {
            if (node.type() == pugi::node_element)
            {
                return node;
            }
        }
        return {};
    }
};

CXmlDocument::CXmlDocument() : m_pImpl(std::make_unique<Impl>())
{
    ResetPos();
}

CXmlDocument::~CXmlDocument() = default;

bool CXmlDocument::Load(const std::string& path)
{
    m_pImpl->document.reset();
    ResetPos();
    // Only a regular file is read, and its bytes are taken as they arrive:
    // the size the system reports for other kinds of path means nothing.
    KORU::PLATFORM::FileInfo info;
    if (KORU::PLATFORM::GetFileInfo(path, info) || info.kind != KORU::PLATFORM::EntryKind::RegularFile)
    {
        return false;
    }
    std::vector<char> content;
    try
    {
        KORU::DRL::GENERIC::IFileBinary file(path, KORU::DRL::GENERIC::FileMode::Read);
        char chunk[64 * 1024];
        for (;;)
        {
            const uint64_t got = file.ReadSome(chunk, sizeof chunk);
            content.insert(content.end(), chunk, chunk + got);
            if (got < sizeof chunk)
            {
                break;
            }
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    return SetDoc(std::string(content.begin(), content.end()));
}

bool CXmlDocument::SetDoc(const std::string& text)
{
    m_pImpl->document.reset();
    const pugi::xml_parse_result result = m_pImpl->document.load_buffer(text.data(), text.size());
    if (!result)
    {
        // No part of a text that is not well formed is offered.
        m_pImpl->document.reset();
    }
    ResetPos();
    return static_cast<bool>(result);
}

void CXmlDocument::ResetPos()
{
    m_pImpl->parent = m_pImpl->document;
    m_pImpl->main = pugi::xml_node();
    m_pImpl->child = pugi::xml_node();
}

bool CXmlDocument::FindElem(const std::string& name)
{
    const pugi::xml_node found = Impl::NextElement(m_pImpl->parent, m_pImpl->main, name);
    if (!found)
    {
        return false;
    }
    m_pImpl->main = found;
    m_pImpl->child = pugi::xml_node();
    return true;
}

bool CXmlDocument::FindChildElem(const std::string& name)
{
    pugi::xml_node main = m_pImpl->main ? m_pImpl->main : Impl::FirstElement(m_pImpl->parent);
    if (!main)
    {
        return false;
    }
    if (main != m_pImpl->main)
    {
        m_pImpl->main = main;
        m_pImpl->child = pugi::xml_node();
    }
    const pugi::xml_node found = Impl::NextElement(main, m_pImpl->child, name);
    if (!found)
    {
        return false;
    }
    m_pImpl->child = found;
    return true;
}

bool CXmlDocument::IntoElem()
{
    if (!m_pImpl->main)
    {
        return false;
    }
    m_pImpl->parent = m_pImpl->main;
    m_pImpl->main = m_pImpl->child;
    m_pImpl->child = pugi::xml_node();
    return true;
}

bool CXmlDocument::OutOfElem()
{
    if (m_pImpl->parent == m_pImpl->document)
    {
        return false;
    }
    m_pImpl->child = m_pImpl->main;
    m_pImpl->main = m_pImpl->parent;
    m_pImpl->parent = m_pImpl->parent.parent();
    return true;
}

std::string CXmlDocument::GetChildData() const
{
    return m_pImpl->child ? std::string(m_pImpl->child.text().get()) : std::string();
}

std::string CXmlDocument::GetTagName() const
{
    return m_pImpl->main ? std::string(m_pImpl->main.name()) : std::string();
}

namespace
{

// A name the document can write back and read again: a letter, '_' or ':'
// first, then letters, digits, '_', ':', '.' or '-'.
bool IsXmlName(const std::string& name)
{
    if (name.empty())
    {
        return false;
    }
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; };
    if (!letter(name.front()))
    {
        return false;
    }
    for (const char c : name)
    {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-')
        {
            return false;
        }
    }
    return true;
}

} // namespace

bool CXmlDocument::AddElem(const std::string& name, const std::string& text)
{
    if (!IsXmlName(name))
    {
        return false;
    }
    pugi::xml_node added = m_pImpl->main ? m_pImpl->parent.insert_child_after(pugi::node_element, m_pImpl->main)
                                         : m_pImpl->parent.append_child(pugi::node_element);
    if (!added)
    {
        return false;
    }
    added.set_name(name.c_str());
    if (!text.empty())
    {
        added.text().set(text.c_str());
    }
    m_pImpl->main = added;
    m_pImpl->child = pugi::xml_node();
    return true;
}

std::string CXmlDocument::GetDoc() const
{
    struct Writer : pugi::xml_writer
    {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    m_pImpl->document.save(writer, "", pugi::format_indent | pugi::format_no_declaration);
    return writer.text;
}

} // namespace KORU::DRL::GENERIC
