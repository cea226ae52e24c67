#include "objectmodel/ZopClassRegistry.h"

#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <string_view>

namespace Koru::ZOP
{
namespace detail
{
CZOPPtr<IObject> CreateExceptionFromArguments(const ZOPArguments& arguments);
}

namespace
{

// Dotted version texts compare part by part, as numbers where both parts
// are numbers ("2.10" after "2.9") and as text otherwise.
std::vector<std::string_view> SplitVersion(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t dot = text.find('.', start);
        parts.push_back(
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
        {
            return parts;
        }
        start = dot + 1;
    }
}

bool ParseNumber(std::string_view part, unsigned long long& number)
{
    const auto result = std::from_chars(part.data(), part.data() + part.size(), number);
    return !part.empty() && result.ec == std::errc() && result.ptr == part.data() + part.size();
}

bool VersionLess(const std::string& left, const std::string& right)
{
    const auto leftParts = SplitVersion(left);
    const auto rightParts = SplitVersion(right);
    for (std::size_t i = 0; i < leftParts.size() && i < rightParts.size(); ++i)
    {
        unsigned long long l = 0;
        unsigned long long r = 0;
        if (ParseNumber(leftParts[i], l) && ParseNumber(rightParts[i], r))
        {
            if (l != r)
            {
                return l < r;
            }
        }
        else if (leftParts[i] != rightParts[i])
        {
            return leftParts[i] < rightParts[i];
        }
    }
    if (leftParts.size() != rightParts.size())
    {
        return leftParts.size() < rightParts.size();
    }
    return left < right;
}

struct ClassTable
{
    std::mutex classMutex;
    std::map<ZOP_GUID, std::map<std::string, ZOPCreator>> classes;
    std::mutex singletonMutex;
    std::map<std::string, CZOPPtr<IObject>> singletons;
};

void RegisterBuiltInClasses(ClassTable& table)
{
    table.classes[ExceptionClassId][ZOPVersion] = &detail::CreateExceptionFromArguments;
}

// Created on first use and deliberately never destroyed: objects held by
// statics of other translation units may still be released after the end
// of main, and singletons stay valid until the process ends.
ClassTable& Table()
{
    static ClassTable* const table = []
    {
        auto* created = new ClassTable;
        RegisterBuiltInClasses(*created);
        return created;
    }();
    return *table;
}

[[noreturn]] void ThrowRegistryError(const char* function, const char* key, const std::string& detail)
{
    ThrowZOPException({"ZOP", __FILE__, __LINE__, function, GetZOPConstant(key) + " " + detail, "classId"});
}

ZOPCreator FindCreator(const ZOP_GUID& classId, const std::string* version, const char* function)
{
    ClassTable& table = Table();
    std::lock_guard lock(table.classMutex);
    const auto found = table.classes.find(classId);
    if (found == table.classes.end() || found->second.empty())
    {
        ThrowRegistryError(function, "Koru.ZOP.Exception.ClassNotRegistered", classId.ToString());
    }
    if (version == nullptr)
    {
        const auto highest =
            std::max_element(found->second.begin(), found->second.end(),
                             [](const auto& a, const auto& b) { return VersionLess(a.first, b.first); });
        return highest->second;
    }
    const auto match = found->second.find(*version);
    if (match == found->second.end())
    {
        ThrowRegistryError(function, "Koru.ZOP.Exception.VersionNotRegistered",
                           classId.ToString() + " " + *version);
    }
    return match->second;
}

CZOPPtr<IObject> Run(const ZOPCreator& creator, const ZOP_GUID& classId, const ZOPArguments& arguments,
                     const char* function)
{
    // The creator runs outside the lock: it may create further objects.
    CZOPPtr<IObject> object = creator(arguments);
    if (!object)
    {
        ThrowRegistryError(function, "Koru.ZOP.Exception.CreationFailed", classId.ToString());
    }
    return object;
}

} // namespace

bool RegisterZOPClass(const ZOP_GUID& classId, const std::string& version, ZOPCreator creator,
                      bool replaceExisting)
{
    if (!creator)
    {
        ThrowZOPException({"ZOP", __FILE__, __LINE__, "Koru::ZOP::RegisterZOPClass",
                           GetZOPConstant("Koru.ZOP.Exception.ArgumentInvalid"), "creator"});
    }
    ClassTable& table = Table();
    std::lock_guard lock(table.classMutex);
    auto& versions = table.classes[classId];
    const auto [position, inserted] = versions.try_emplace(version, creator);
    if (!inserted)
    {
        if (!replaceExisting)
        {
            return false;
        }
        position->second = std::move(creator);
    }
    return true;
}

CZOPPtr<IObject> CreateZOPObject(const ZOP_GUID& classId, const std::string& version)
{
    return CreateZOPObjectWithArgs(classId, version, ZOPArguments{});
}

CZOPPtr<IObject> CreateZOPObjectWithArgs(const ZOP_GUID& classId, const std::string& version,
                                         const ZOPArguments& arguments)
{
    static const char* const function = "Koru::ZOP::CreateZOPObjectWithArgs";
    return Run(FindCreator(classId, &version, function), classId, arguments, function);
}

CZOPPtr<IObject> CreateZOPObjectWithArgList(const ZOP_GUID& classId, std::size_t count,
                                            const ZOPArguments& arguments)
{
    static const char* const function = "Koru::ZOP::CreateZOPObjectWithArgs";
    if (count != arguments.size())
    {
        ThrowZOPException({"ZOP", __FILE__, __LINE__, function,
                           GetZOPConstant("Koru.ZOP.Exception.ArgumentCount"), "count"});
    }
    return Run(FindCreator(classId, nullptr, function), classId, arguments, function);
}

CZOPPtr<IObject> GetZOPSingleton(const std::string& name)
{
    ClassTable& table = Table();
    std::lock_guard lock(table.singletonMutex);
    const auto found = table.singletons.find(name);
    return found == table.singletons.end() ? CZOPPtr<IObject>() : found->second;
}

CZOPPtr<IObject> CreateZOPSingleton(const std::string& name, const ZOP_GUID& classId)
{
    if (CZOPPtr<IObject> existing = GetZOPSingleton(name))
    {
        return existing;
    }
    static const char* const function = "Koru::ZOP::CreateZOPSingleton";
    CZOPPtr<IObject> created =
        Run(FindCreator(classId, nullptr, function), classId, ZOPArguments{}, function);
    ClassTable& table = Table();
    std::lock_guard lock(table.singletonMutex);
    return table.singletons.try_emplace(name, std::move(created)).first->second;
}

} // namespace Koru::ZOP
