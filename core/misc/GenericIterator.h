#pragma once
// Iterators over a standard list (or vector) that scripts can walk: a container pointer and a
// position. Moving past the end is refused, so a script can never step outside the container.

namespace kx::misc {

template <class List>
class CGenericIterator {
public:
    using Position = typename List::iterator;
    using Value = typename List::value_type;

    CGenericIterator() = default;
    explicit CGenericIterator(List& list) : m_list(&list), m_position(list.begin()) {}
    CGenericIterator(List& list, Position position) : m_list(&list), m_position(position) {}

    // Only valid while !IsEnd().
    Value& Get() const { return *m_position; }
    void Next()
    {
        if (!IsEnd())
            ++m_position;
    }
    bool IsEnd() const { return !m_list || m_position == m_list->end(); }

private:
    List* m_list = nullptr;
    Position m_position{};
};

template <class List>
class CConstGenericIterator {
public:
    using Position = typename List::const_iterator;
    using Value = typename List::value_type;

    CConstGenericIterator() = default;
    explicit CConstGenericIterator(const List& list) : m_list(&list), m_position(list.begin()) {}
    CConstGenericIterator(const List& list, Position position) : m_list(&list), m_position(position) {}

    const Value& Get() const { return *m_position; }
    void Next()
    {
        if (!IsEnd())
            ++m_position;
    }
    bool IsEnd() const { return !m_list || m_position == m_list->end(); }

private:
    const List* m_list = nullptr;
    Position m_position{};
};

} // namespace kx::misc
