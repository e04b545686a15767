#pragma once
// The identity of a bound native type. Its name (the demangled run-time type name) keys the host's
// classes-by-type registry and is what "__get_rtti_type" answers.

#include <string>
#include <typeindex>
#include <typeinfo>

namespace kxbind::i {

class TypeKey {
public:
    TypeKey() = default;
    explicit TypeKey(const std::type_info& info) : m_info(&info) {}

    template <typename T>
    static TypeKey Of()
    {
        return TypeKey(typeid(T));
    }

    bool IsValid() const { return m_info != nullptr; }
    std::type_index Index() const { return std::type_index(*m_info); }
    const std::string& Name() const;

    bool operator==(const TypeKey& other) const { return m_info && other.m_info && *m_info == *other.m_info; }
    bool operator<(const TypeKey& other) const { return Index() < other.Index(); }

private:
    const std::type_info* m_info = nullptr;
};

} // namespace kxbind::i
