#pragma once
// The scene as its objects see it: a named owner whose id prefixes theirs in full ids.

#include <string>

namespace qe {

class CScene {
public:
    explicit CScene(std::string id = {}) : m_id(std::move(id)) {}
    const std::string& GetId() const { return m_id; }
    void SetId(const std::string& id) { m_id = id; }

private:
    std::string m_id;
};

} // namespace qe
