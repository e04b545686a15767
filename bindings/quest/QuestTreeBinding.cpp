// "CTreeNode", "CLevel", "CScene", "CBaseSceneObject", "CSceneObject", "CObjectsBox", the node numbers and the
// text, cursor, clip and editor-selection functions in qe.
#include "anim/Clip.h"
#include "anim/ClipObject.h"
#include "bindings/quest/QuestBinder.h"
#include "quest/EditorSelection.h"
#include "quest/Level.h"
#include "quest/ObjectsBox.h"
#include "quest/QuestFunctions.h"
#include "quest/TreeNodeHandles.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using qe::CBaseSceneObject;
using qe::CLevel;
using qe::CObjectsBox;
using qe::CScene;

// A null id becomes an empty string before the ObjectId is built, so the level's look-up is never
// handed a null pointer.
CScene* GetSceneById(const CLevel& l, const char* id) { return l.GetSceneById(qe::ObjectId(id ? id : "")); }
// With a null object the box is not called at all and stays as it was. after is passed on as it
// comes, null included, so what a null position means is left to the box.
void InsertObject(CObjectsBox& box, CBaseSceneObject* object, CBaseSceneObject* after)
{
    if (object)
        box.InsertObject(object, after);
}
bool FindObjectInBox(const CObjectsBox& box, const char* id) { return box.FindObjectInBox(qe::ObjectId(id ? id : "")); }
// Published to scripts as RemoveObject. It returns void, so a script learns nothing from the call
// itself and has to ask FindObjectInBox whether the id is there.
void RemoveFromBox(CObjectsBox& box, const char* id) { box.RemoveObject(qe::ObjectId(id ? id : "")); }
// The pointer returned leads into one string shared by every call, whatever the object. After
// GetFullId(a) and then GetFullId(b), the first pointer no longer stands for a's id, so a caller
// must copy the text before calling again.
const char* GetFullId(const CBaseSceneObject& o)
{
    // Copied into the state at once by the binding; one buffer per call site is enough.
    static std::string text;
    text = o.GetFullId();
    return text.c_str();
}

// Building a std::u16string from a null pointer is undefined, so null is replaced by an empty text
// first. The four text wrappers below pass their string arguments through here before the engine
// sees them.
std::u16string Text(const char16_t* text) { return text ? text : u""; }
std::u16string FormatInts(const char16_t* format, int a, int b) { return qe::StringFormat(Text(format), a, b); }
std::u16string FormatText(const char16_t* format, const char16_t* a) { return qe::StringFormat(Text(format), Text(a)); }
std::u16string ReplaceDollarByS(const char16_t* text) { return qe::ReplaceDollarByS(Text(text)); }
std::u16string PrepareProfileName(const char16_t* text) { return qe::PrepareProfileName(Text(text)); }
// Without a renderer to map the design point through, the cursor stays where it is.
void ChangeCursorPos(int x, int y)
{
    if (const graphics::CRenderer* renderer = qe::GetScriptRenderer())
        qe::ChangeCursorPos(*renderer, x, y);
}

} // namespace

// The parameter qe has the same name as the engine's namespace. In front of :: only namespaces,
// types and templates are looked up, so qe::CTreeNode still means the engine's class, while
// qe.AddClass acts on the table being filled.
void DeclareQuestTree(kxbind::i::NamespaceDeclaration& qe)
{
    // Declared without members: it gives CBaseSceneObject, CScene and CLevel below a common base
    // to name.
    kxbind::i::ClassDeclaration<qe::CTreeNode> node("CTreeNode");
    qe.AddClass(node);

    kxbind::i::ClassDeclaration<CBaseSceneObject> object("CBaseSceneObject");
    // Method binds a member function directly, while Function binds a free function whose first
    // parameter is the object. GetFullId takes the second way because it needs the wrapper above.
    // The flag enumerators are cast to int, so they are handed over as plain numbers.
    object.Base<qe::CTreeNode>()
        .Constant("ObjectFlagDisable", int(CBaseSceneObject::ObjectFlagDisable))
        .Constant("ObjectFlagHidden", int(CBaseSceneObject::ObjectFlagHidden))
        .Constant("ObjectFlagRemoved", int(CBaseSceneObject::ObjectFlagRemoved))
        .Method("GetId", &CBaseSceneObject::GetId)
        .Function("GetFullId", &GetFullId)
        .Method("GetObjectFlags", &CBaseSceneObject::GetObjectFlags)
        .Method("RaiseObjectFlag", &CBaseSceneObject::RaiseObjectFlag)
        .Method("ClearObjectFlag", &CBaseSceneObject::ClearObjectFlag)
        .Method("ReadObjectFlag", &CBaseSceneObject::ReadObjectFlag);
    qe.AddClass(object);

    kxbind::i::ClassDeclaration<qe::CSceneObject> sceneObject("CSceneObject");
    // Adds nothing of its own: the flag and id methods come from CBaseSceneObject, which in turn
    // names CTreeNode as its base.
    sceneObject.Base<CBaseSceneObject>();
    qe.AddClass(sceneObject);

    kxbind::i::ClassDeclaration<CScene> scene("CScene");
    scene.Base<qe::CTreeNode>()
        .Method("GetId", &CScene::GetId)
        .Method("EnumObjects", &CScene::EnumObjects)
        .Method("GetParentLevel", &CScene::GetParentLevel)
        .Method("RunSceneScript", &CScene::RunSceneScript);
    qe.AddClass(scene);

    kxbind::i::ClassDeclaration<CLevel> level("CLevel");
    level.Base<qe::CTreeNode>()
        .Method("GetId", &CLevel::GetId)
        .Method("EnumScenes", &CLevel::EnumScenes)
        .Function("GetSceneById", &GetSceneById)
        .Method("RunLevelScript", &CLevel::RunLevelScript)
        .Method("RunStartLevelScript", &CLevel::RunStartLevelScript)
        .Method("GetFocusedObject", &CLevel::GetFocusedObject);
    qe.AddClass(level);

    kxbind::i::ClassDeclaration<CObjectsBox> box("CObjectsBox");
    // Unlike the scene and level classes above, the box names no base. Its three calls that take
    // an object or an id go through the wrappers, which deal with null arguments before the box is
    // reached.
    box.Function("InsertObject", &InsertObject)
        .Function("RemoveObject", &RemoveFromBox)
        .Function("FindObjectInBox", &FindObjectInBox)
        .Method("EnumObjects", &CObjectsBox::EnumObjects)
        .Method("Clear", &CObjectsBox::Clear);
    qe.AddClass(box);

    // Two functions share the name StringFormat and differ in their arguments: a format with two
    // integers, as in (f, 3, 7), fits FormatInts, and a format with one text fits FormatText.
    qe.AddFunction(kxbind::i::DeclareFunction("StringFormat", &FormatInts));
    qe.AddFunction(kxbind::i::DeclareFunction("StringFormat", &FormatText));
    qe.AddFunction(kxbind::i::DeclareFunction("ReplaceDollarByS", &ReplaceDollarByS));
    qe.AddFunction(kxbind::i::DeclareFunction("PrepareProfileName", &PrepareProfileName));
    qe.AddFunction(kxbind::i::DeclareFunction("GetClipTime", &qe::GetClipTime));
    qe.AddFunction(kxbind::i::DeclareFunction("Clip_GetObjectById", &qe::Clip_GetObjectById));
    // This is the local wrapper, not the engine function of the same name: scripts pass only x and
    // y, and the wrapper supplies the renderer.
    qe.AddFunction(kxbind::i::DeclareFunction("ChangeCursorPos", &ChangeCursorPos));
    qe.AddFunction(kxbind::i::DeclareFunction("FindChildClipById", &qe::FindChildClipById));
    qe.AddFunction(kxbind::i::DeclareFunction("ReplaceImageInClip", &qe::ReplaceImageInClip));
    qe.AddFunction(kxbind::i::DeclareFunction("ReplaceTextInClip", &qe::ReplaceTextInClip));
    qe.AddFunction(kxbind::i::DeclareFunction("InitObjectEffectS14", &qe::InitObjectEffectS14));
    qe.AddFunction(kxbind::i::DeclareFunction("InitLeaveAreaEffectS15", &qe::InitLeaveAreaEffectS15));
    qe.AddFunction(kxbind::i::DeclareFunction("FindObjectInventCondition", &qe::FindObjectInventCondition));
    qe.AddFunction(kxbind::i::DeclareFunction("TreeNodeToInt", &qe::TreeNodeToInt));
    qe.AddFunction(kxbind::i::DeclareFunction("IntToIntTreeNode", &qe::IntToIntTreeNode));
    qe.AddFunction(kxbind::i::DeclareFunction("SincSelection", &qe::SincSelection));
    qe.AddFunction(kxbind::i::DeclareFunction("SincGroupSelection", &qe::SincGroupSelection));
}

} // namespace kx::bindings
