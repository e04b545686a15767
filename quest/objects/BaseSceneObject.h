#pragma once
// The common base of every scene thing: identity (id, hint, four scripts, user data), editor and game-state flags,
// links to its group and scene, the fade factor, the rotated rectangle its hit test uses, the drawing protocol of
// the game and editor views, and the full and state-only XML forms.

#include "core/lifetime/LivePtr.h"
#include "core/misc/Color.h"
#include "core/misc/Poly.h"
#include "core/misc/Vector.h"
#include "core/text/String.h"
#include "quest/editor/TreeNode.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <string>

namespace kx::core {
class CSettingsGroup;
}
namespace kx::graphics {
class CRenderer;
}
namespace kx::misc {
class CXmlElement;
}

namespace qe {

class CScene;
class CSceneGroup;

using ObjectId = kx::String<char, 88>;

class CBaseSceneObject : public CTreeNode {
public:
    enum Flags : uint32_t { FlagSelected = 1, FlagNoDrag = 2, FlagInvisible = 4, FlagExpanded = 8 };
    enum Scripts : int {
        ScriptMouseClick = 0,
        ScriptMouseEnter = 1,
        ScriptMouseLeave = 2,
        ScriptInventoryClick = 3,
        ScriptCount = 4
    };
    enum SceneObjectFlags : uint32_t {
        ObjectFlagDisable = 1,
        ObjectFlagHidden = 2,
        ObjectFlagRemoved = 4,
        ObjectFlagDoNotNeed = 8,
        ObjectCanAlwaysTake = 16,
        ObjectFlagSavePos = 32
    };
    enum Types : int { ObjectType = 1, GroupType = 2 };
    // At or below this the transparency is "not set".
    static constexpr float NoTransparency = -1.0f;

    CBaseSceneObject() = default;
    CBaseSceneObject(const CBaseSceneObject& other) = default;
    CBaseSceneObject& operator=(const CBaseSceneObject&) = delete;

    bool IsSelected() const override { return ReadFlag(FlagSelected); }
    void SetSelected(bool selected) override;
    virtual ObjectId GetSourceId() const { return {}; }
    virtual const ObjectId& GetId() const { return m_id; }
    virtual kx::misc::Vector<float> GetPos() const { return {}; }
    virtual kx::misc::Vector<float> GetSize() const { return {}; }
    virtual float GetAngle() const { return 0; }
    virtual kx::graphics::Color GetColor() const { return {}; }
    virtual void SetId(const ObjectId& id) { m_id = id; }
    virtual void SetPos(const kx::misc::Vector<float>&) {}
    virtual void SetSize(const kx::misc::Vector<float>&) {}
    virtual void SetAngle(float) {}
    virtual void SetColor(const kx::graphics::Color&) {}
    virtual void SetHint(const std::u16string& hint) { m_hint = hint; }
    virtual void Update() {}
    virtual void Draw(kx::graphics::CRenderer* renderer) const {}
    virtual void DoDrawForEditor(kx::graphics::CRenderer* renderer) const;
    virtual void DoDrawGame(kx::graphics::CRenderer* renderer) const;
    virtual void DrawGame(kx::graphics::CRenderer* renderer) const;
    virtual void RaiseFlag(uint32_t flags);
    virtual void ClearFlag(uint32_t flags);
    virtual bool ReadFlag(uint32_t flags) const { return (m_flags & flags) != 0; }
    virtual int GetFlags() const { return int(m_flags); }
    virtual void SetFlags(int flags) { m_flags = uint32_t(flags); }
    virtual void RaiseObjectFlag(uint32_t flags);
    virtual void ClearObjectFlag(uint32_t flags);
    virtual bool ReadObjectFlag(uint32_t flags) const { return (m_objectFlags & flags) != 0; }
    virtual void SetParentScene(CScene* scene);
    virtual int GetType() const { return ObjectType; }
    virtual bool IsContains(const kx::misc::Vector<float>& point) const { return false; }
    // Whether the object, drawn over something, hides it at the point: where it is opaque, less its soft edges that
    // still let what lies beneath show through. Only a picture can tell: a clip or an effect played over a thing (a
    // find's sparkle, a miss's ring) never keeps it from a click.
    virtual bool IsCovering(const kx::misc::Vector<float>& point) const { return false; }
    // stateOnly: only what changes during play, for the scripts' saves; else the quest file's full form.
    virtual void Save(kx::misc::CXmlElement& element, bool stateOnly);
    virtual void Load(const kx::core::CSettingsGroup* group, bool stateOnly);
    virtual CBaseSceneObject* Clone() const = 0;

    const std::string& GetUserData() const { return m_userData; }
    void SetUserData(const std::string& data) { m_userData = data; }
    const std::u16string& GetHint() const { return m_hint; }
    // The scene id, "/" and the object id; the object id alone without a scene.
    std::string GetFullId() const;
    kx::misc::Poly<4> GetPoly() const;
    CScene* GetParentScene() const;
    CSceneGroup* GetParentGroup() const;
    void SetParentGroup(CSceneGroup* group);
    bool IsParentGroupVisible() const;
    bool HasScript() const;
    const std::string& GetLuaScript(int index) const;
    void SetLuaScript(const std::string& text, int index);
    int GetObjectFlags() const { return int(m_objectFlags); }
    void SetObjectFlags(int flags) { m_objectFlags = uint32_t(flags); }
    float GetTransparency() const { return m_transparency; }
    void SetTransparency(float transparency) { m_transparency = transparency; }

protected:
    // Rotation about the centre, then the move to it: the frame in which Draw works.
    void ApplyPlacement(kx::graphics::CRenderer& renderer) const;

private:
    uint32_t m_flags = 0;
    uint32_t m_objectFlags = 0;
    ObjectId m_id;
    std::u16string m_hint;
    std::array<std::string, ScriptCount> m_scripts;
    std::string m_userData;
    // Scripts may set any group, also one that does not list this object and that they then let go.
    kx::misc::CLivePtr<CSceneGroup> m_parentGroup;
    // A scene copied by a script shares its objects with the original without being their parent.
    kx::misc::CLivePtr<CScene> m_parentScene;
    float m_transparency = NoTransparency;
};

using CBaseSceneObjectPtrT = boost::intrusive_ptr<CBaseSceneObject>;

// The quest engine's version text, printed by the start-up's version report.
std::u16string CEngineVersion();

} // namespace qe
