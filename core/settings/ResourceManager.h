#pragma once
// Turns the declarations of a group tree into loaded resources kept by value under their ids. A concrete
// manager says how one resource loads (LoadItem).

#include "core/settings/ResourceDeclarations.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace kx::core {

template <class T, class D>
class CResourceManager {
public:
    virtual ~CResourceManager() = default;

    // Children first, then the group's own declarations; a later load of an id replaces the earlier resource.
    virtual void LoadGroup(DeclarationGroup& group, uint32_t* counter)
    {
        for (DeclarationGroup& child : group.groups)
            LoadGroup(child, counter);
        for (D& declaration : group.fonts) {
            T resource{};
            if (LoadItem(declaration, resource))
                m_items.insert_or_assign(declaration.id, resource);
            if (counter)
                ++*counter;
        }
    }

    // A known id is filled again in place whatever its load says.
    virtual void ReloadGroup(DeclarationGroup& group, bool flag, uint32_t* counter)
    {
        for (DeclarationGroup& child : group.groups)
            ReloadGroup(child, flag, counter);
        for (D& declaration : group.fonts) {
            if (T* known = Find(declaration.id.view())) {
                LoadItem(declaration, *known);
            } else {
                T resource{};
                if (LoadItem(declaration, resource))
                    m_items.insert_or_assign(declaration.id, resource);
            }
            if (counter)
                ++*counter;
        }
    }

    virtual bool LoadItem(const D& declaration, T& resource) = 0;
    virtual bool ReloadItem(const D& declaration, T& resource, bool unused) = 0;

    T* GetItem(const char* name) { return name ? Find(name) : nullptr; }
    const T* GetItem(const char* name) const
    {
        return name ? const_cast<CResourceManager*>(this)->Find(name) : nullptr;
    }
    // The id the resource is stored under, or null when it is not one of this manager's.
    const char* GetItemId(const T* resource) const
    {
        for (const auto& [id, stored] : m_items)
            if (&stored == resource)
                return id.c_str();
        return nullptr;
    }
    size_t GetItemCount() const { return m_items.size(); }

protected:
    // Looked up by text so that asking for an unknown name interns nothing.
    struct ByText {
        using is_transparent = void;
        bool operator()(const misc::InternedString& a, const misc::InternedString& b) const
        {
            return a.view() < b.view();
        }
        bool operator()(const misc::InternedString& a, std::string_view b) const { return a.view() < b; }
        bool operator()(std::string_view a, const misc::InternedString& b) const { return a < b.view(); }
    };

    T* Find(std::string_view name)
    {
        auto it = m_items.find(name);
        return it == m_items.end() ? nullptr : &it->second;
    }

    std::map<misc::InternedString, T, ByText> m_items;
};

} // namespace kx::core
