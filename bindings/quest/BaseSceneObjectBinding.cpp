// qe.CBaseSceneObject: identity, flags, scripts, placement and drawing of every scene thing. Virtual operations
// dispatch on the object, so a base-typed value of an image answers with the image's own position.
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/SceneObjectRows.h"
#include "core/settings/Settings.h"
#include "core/xml/XmlElement.h"
#include "graphics/Renderer.h"
#include "quest/objects/SceneGroup.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::Adopt;
using kxbind::i::ClassDeclaration;
using kxbind::i::IntConstant;

namespace {

using kx::bindings::Flags;
using qe::CBaseSceneObject;
using Scripts = CBaseSceneObject::Scripts;

// Describes to scripts what all scene objects share, on top of the CTreeNode base. Most entries
// point straight at members; small functions stand in where a result must be kept alive, ownership
// stated or a call given a plain signature, and the colour and flag entries use helpers from the
// bindings namespace. No constructor is registered, so scripts receive these objects from
// elsewhere or through Clone. GetFullId shares one static text between all objects, so its result
// holds only until the next call on any of them.
const std::string& GetFullId(const CBaseSceneObject& o)
{
    // One text that every call rewrites: a script that needs two copies the first.
    static std::string text;
    // The text is copied into static storage because the function returns a reference, which must
    // stay valid after the call ends.
    text = o.GetFullId();
    return text;
}
// The index picks one of the object's scripts and is one of the Script constants exported below,
// such as ScriptMouseClick.
const std::string& GetLuaScript(const CBaseSceneObject& o, Scripts index) { return o.GetLuaScript(index); }
// The text comes before the index, and scripts pass the two in this order.
void SetLuaScript(CBaseSceneObject& o, const std::string& text, Scripts index) { o.SetLuaScript(text, index); }
bool IsContains(CBaseSceneObject& o, const kx::misc::Vector<float>& point) { return o.IsContains(point); }
// Hands back a bare pointer, which says nothing about ownership. That is stated where the function
// is registered, with Adopt; without it there, the binding would no longer be told to take over
// the copy.
CBaseSceneObject* Clone(CBaseSceneObject& o) { return o.Clone(); }

// The Flag values and the ObjectFlag values belong to two separate sets, each with its own raise,
// read, clear, get and set entries. A value from one set passed to the other's functions would
// touch an unrelated bit. Each number is taken from the class's enums, so only the names are fixed
// here, and scripts depend on them.
constexpr IntConstant kConstants[] = {
    {"FlagSelected", CBaseSceneObject::FlagSelected},
    {"FlagNoDrag", CBaseSceneObject::FlagNoDrag},
    {"FlagInvisible", CBaseSceneObject::FlagInvisible},
    {"FlagExpanded", CBaseSceneObject::FlagExpanded},
    {"ScriptMouseClick", CBaseSceneObject::ScriptMouseClick},
    {"ScriptMouseEnter", CBaseSceneObject::ScriptMouseEnter},
    {"ScriptMouseLeave", CBaseSceneObject::ScriptMouseLeave},
    {"ScriptInventoryClick", CBaseSceneObject::ScriptInventoryClick},
    {"ScriptCount", CBaseSceneObject::ScriptCount},
    {"ObjectFlagDisable", CBaseSceneObject::ObjectFlagDisable},
    {"ObjectFlagHidden", CBaseSceneObject::ObjectFlagHidden},
    {"ObjectFlagRemoved", CBaseSceneObject::ObjectFlagRemoved},
    {"ObjectFlagDoNotNeed", CBaseSceneObject::ObjectFlagDoNotNeed},
    {"ObjectCanAlwaysTake", CBaseSceneObject::ObjectCanAlwaysTake},
    {"ObjectFlagSavePos", CBaseSceneObject::ObjectFlagSavePos},
    {"ObjectType", CBaseSceneObject::ObjectType},
    {"GroupType", CBaseSceneObject::GroupType},
};

} // namespace

void DeclareBaseSceneObject(NamespaceDeclaration& scope)
{
    namespace rows = kx::bindings;
    // The name rows is merely a short form of kx::bindings, so rows::SetColor and its like are
    // ordinary functions of this namespace.
    ClassDeclaration<CBaseSceneObject> cls("CBaseSceneObject");
    // Size, position, angle and transparency are set through InPixelRange, which checks the
    // numbers before the member runs; the getters need no such wrapper. Clone is the one entry
    // with an ownership policy.
    cls.Base<qe::CTreeNode>()
        .Method("SetUserData", &CBaseSceneObject::SetUserData)
        .Method("GetUserData", &CBaseSceneObject::GetUserData)
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Method("GetPos", &CBaseSceneObject::GetPos)
        .Method("GetAngle", &CBaseSceneObject::GetAngle)
        .Method("SetSize", kxbind::i::InPixelRange(&CBaseSceneObject::SetSize))
        .Method("SetPos", kxbind::i::InPixelRange(&CBaseSceneObject::SetPos))
        .Method("SetAngle", kxbind::i::InPixelRange(&CBaseSceneObject::SetAngle))
        .Function("GetColor", &rows::GetColor)
        .Function("SetColor", &rows::SetColor)
        .Method("GetSourceId", &CBaseSceneObject::GetSourceId)
        .Method("GetId", &CBaseSceneObject::GetId)
        .Function("GetFullId", &GetFullId)
        .Method("SetId", &CBaseSceneObject::SetId)
        .Method("GetHint", &CBaseSceneObject::GetHint)
        .Method("SetHint", &CBaseSceneObject::SetHint)
        .Method("Update", &CBaseSceneObject::Update)
        .Method("Draw", &CBaseSceneObject::Draw)
        .Method("DrawGame", &CBaseSceneObject::DrawGame)
        .Method("GetPoly", &CBaseSceneObject::GetPoly)
        .Function("IsContains", &IsContains)
        .Method("GetType", &CBaseSceneObject::GetType)
        .Method("GetParentScene", &CBaseSceneObject::GetParentScene)
        .Method("GetParentGroup", &CBaseSceneObject::GetParentGroup)
        .Method("SetParentGroup", &CBaseSceneObject::SetParentGroup)
        .Method("IsParentGroupVisible", &CBaseSceneObject::IsParentGroupVisible)
        .Function("RaiseFlag", &rows::RaiseFlag)
        .Function("ReadFlag", &rows::ReadFlag)
        .Function("ClearFlag", &rows::ClearFlag)
        .Method("GetFlags", &CBaseSceneObject::GetFlags)
        .Method("SetFlags", &CBaseSceneObject::SetFlags)
        .Function("GetLuaScript", &GetLuaScript)
        .Function("SetLuaScript", &SetLuaScript)
        .Method("HasScript", &CBaseSceneObject::HasScript)
        .Method("DoDrawForEditor", &CBaseSceneObject::DoDrawForEditor)
        .Function("RaiseObjectFlag", &rows::RaiseObjectFlag)
        .Function("ClearObjectFlag", &rows::ClearObjectFlag)
        .Function("ReadObjectFlag", &rows::ReadObjectFlag)
        .Method("GetObjectFlags", &CBaseSceneObject::GetObjectFlags)
        .Method("SetObjectFlags", &CBaseSceneObject::SetObjectFlags)
        .Function("Clone", &Clone, Adopt(-1))
        .Method("Save", &CBaseSceneObject::Save)
        .Method("Load", &CBaseSceneObject::Load)
        .Method("GetTransparency", &CBaseSceneObject::GetTransparency)
        .Method("SetTransparency", kxbind::i::InPixelRange(&CBaseSceneObject::SetTransparency))
        .Constants(kConstants);
    scope.AddClass(cls);
}

} // namespace kx::bindings
