// The named numeric attributes of one peak: a map from attribute name to
// value in which each name occurs once and the first value set stays.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace KORU::OMRA
{

template <typename T> class CAttribMap
{
public:
    // The stored value, or a value-initialised T (0.0) for a missing name.
    T GetValue(const std::string& name) const
    {
        auto it = m_Values.find(name);
        return it == m_Values.end() ? T() : it->second;
    }

    // Inserts the pair only when the name is not stored yet.
    void SetValue(const std::string& name, const T& value) { m_Values.emplace(name, value); }

    // Replaces the content of names by every name in ascending order.
    void GetNames(std::vector<std::string>& names) const
    {
        names.clear();
        names.reserve(m_Values.size());
        for (const auto& entry : m_Values)
        {
            names.push_back(entry.first);
        }
    }

private:
    std::map<std::string, T> m_Values;
};

} // namespace KORU::OMRA
