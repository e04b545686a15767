// The engine side of the lifetime suites, published under lifetimes.*: it makes levels, scenes, objects, boxes
// and windows that the engine owns (a script gets plain values of them) and frees them on request, the way
// level switches, removals and reloads do, so that a suite can keep calling what it held.

#include "bindings/quest/QuestBinder.h"
#include "gui/Window.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "quest/Level.h"
#include "quest/ObjectsBox.h"
#include "quest/objects/Area.h"
#include "quest/objects/SceneGroup.h"
#include "quest/objects/SceneObject.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "quest/widgets/SceneWidget.h"
#include "script/bind/Bind.h"
#include "tests/harness/TestLua.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace lifetimes {

namespace {

using kx::gui::CWidget;
using kx::gui::CWindow;
using qe::CBaseSceneObject;
using qe::CLevel;
using qe::CObjectsBox;
using qe::CScene;

// What the engine holds; dropping an entry frees the object unless something else counts it.
std::vector<qe::CLevelPtrT> g_levels;
std::vector<qe::CObjectsBoxPtrT> g_boxes;
std::vector<boost::intrusive_ptr<CWindow>> g_windows;

// Numbers start at 0, so Named("scene", 0) gives the id "scene0".
qe::ObjectId Named(const char* prefix, int n) { return qe::ObjectId((prefix + std::to_string(n)).c_str()); }

// Builds the same shape for the same counts, with ids that repeat from scene to scene. Fill(level,
// 2, 3) gives scene0 and scene1, each holding plain objects object0 and object2, the group object1
// with state0 and state1, and one area. A count of zero or less adds nothing of that kind.
void Fill(CLevel& level, int scenes, int objects)
{
    for (int s = 0; s < scenes; ++s) {
        qe::CScenePtrT scene(new CScene(Named("scene", s)));
        for (int o = 0; o < objects; ++o) {
            qe::CBaseSceneObjectPtrT object;
            // Objects 1, 4, 7 and so on become groups, so a scene needs at least two objects
            // before StateAt can find a state in it.
            if (o % 3 == 1) {
                qe::CSceneGroupPtrT group(new qe::CSceneGroup());
                for (int state = 0; state < 2; ++state) {
                    qe::CBaseSceneObjectPtrT child(new qe::CSceneObject());
                    child->SetId(Named("state", state));
                    // The link back to the group is a plain pointer set by hand; ParentGroup is
                    // how a suite reads it.
                    child->SetParentGroup(group.get());
                    group->InsertChild(child, nullptr);
                }
                object = group;
            } else {
                object = new qe::CSceneObject();
            }
            object->SetId(Named("object", o));
            scene->InsertObject(object, nullptr);
        }
        scene->InsertArea(new qe::CArea(), nullptr);
        // Runs once all the objects are in; RemoveObject repeats it after taking one out.
        scene->UpdateTotalChildList();
        level.InsertScene(scene, nullptr);
    }
}

// Compares addresses only and never reads through the given pointer, so one that is not in the
// list, null included, leaves the list unchanged.
template <class List, class T>
void Drop(List& list, const T* object)
{
    std::erase_if(list, [&](const auto& p) { return p.get() == object; });
}

// Gives the plain pointer at a zero-based place, or null when the index is negative or past the
// end: with three entries, 2 is the last, and 3 and -1 give null. The decltype is not evaluated,
// so an empty list is never dereferenced, and std::next also serves lists without random access.
template <class List>
auto* At(const List& list, int index)
{
    using T = decltype(&**list.begin());
    if (index < 0 || size_t(index) >= list.size())
        return T(nullptr);
    return T(&**std::next(list.begin(), index));
}

CLevel* NewLevel(int scenes, int objects)
{
    // The list takes the level before it is filled. Later growth of the vector moves only the
    // counted pointers, so plain pointers handed out earlier stay good.
    g_levels.emplace_back(new CLevel());
    Fill(*g_levels.back(), scenes, objects);
    return g_levels.back().get();
}
void DropLevel(CLevel* level) { Drop(g_levels, level); }
// A reload: every scene and object goes and new ones come.
void ReloadLevel(CLevel& level, int scenes, int objects)
{
    // The level itself stays, so a script's value of it still holds. Clearing must come first, as
    // Fill hands out the same ids again: the new scene0 is a different object from the old one.
    level.ClearObjectsList();
    Fill(level, scenes, objects);
}
// The index is a place in the list as it stands at the call, not the number in a scene's id, so
// the two can part after a removal.
CScene* SceneAt(const CLevel& level, int index) { return At(level.GetScenes(), index); }
void RemoveScene(CLevel& level, int index)
{
    if (CScene* scene = SceneAt(level, index))
        level.RemoveScene(*scene);
}
CBaseSceneObject* ObjectAt(const CScene& scene, int index) { return At(scene.GetObjects(), index); }
CBaseSceneObject* StateAt(CBaseSceneObject& object, int index)
{
    // A plain object fails the cast and gives null, the same answer as an index out of range.
    auto* group = dynamic_cast<qe::CSceneGroup*>(&object);
    return group ? At(group->GetChilds(), index) : nullptr;
}
void RemoveObject(CScene& scene, int index)
{
    if (CBaseSceneObject* object = ObjectAt(scene, index)) {
        // The plain pointer may dangle from here on; only the scene is used afterwards.
        scene.RemoveObject(*object);
        scene.UpdateTotalChildList();
    }
}
void RemoveState(CBaseSceneObject& object, int index)
{
    // A state was found, so the object has already passed StateAt's dynamic_cast and the
    // static_cast holds. Otherwise nothing happens.
    if (CBaseSceneObject* state = StateAt(object, index))
        static_cast<qe::CSceneGroup&>(object).RemoveChild(*state);
}
qe::CBaseSceneObject* ParentGroup(const CBaseSceneObject& object) { return object.GetParentGroup(); }
CScene* ParentScene(const CBaseSceneObject& object) { return object.GetParentScene(); }

CObjectsBox* NewBox()
{
    g_boxes.emplace_back(new CObjectsBox());
    return g_boxes.back().get();
}
void DropBox(CObjectsBox* box) { Drop(g_boxes, box); }

// A window with a row of widgets of several kinds, a scene widget and an inventory strip.
CWindow* NewWindow(int widgets)
{
    g_windows.emplace_back(new CWindow());
    CWindow& window = *g_windows.back();
    for (int i = 0; i < widgets; ++i) {
        // The casts give the three branches one common type. NewWindow(4) makes a button, a label,
        // an image and another button, then the two quest widgets below, six children in all.
        CWidget* made = i % 3 == 0   ? static_cast<CWidget*>(new kx::gui::CButtonWidget())
                        : i % 3 == 1 ? static_cast<CWidget*>(new kx::gui::CLabelWidget())
                                     : static_cast<CWidget*>(new kx::gui::CImageWidget());
        window.AddWidget(made);
    }
    // Neither this widget nor the strip is given a scene or a box here.
    qe::CSceneWidget* scene = new qe::CSceneWidget();
    window.AddWidget(scene);
    qe::CObjectsBoxWidget* strip = new qe::CObjectsBoxWidget();
    window.AddWidget(strip);
    return &window;
}
void DropWindow(CWindow* window) { Drop(g_windows, window); }
CWidget* ChildAt(const CWindow& window, int index) { return At(window.GetWidgets(), index); }
void RemoveChild(CWindow& window, int index)
{
    if (CWidget* child = ChildAt(window, index))
        window.RemoveWidget(child);
}
void ClearChildren(CWindow& window) { window.RemoveAllWidgets(); }
// The frame a window goes through each frame: its children's scripts and effects see it.
void UpdateWindow(CWindow& window) { window.Update(); }

} // namespace

// The main program calls this after the last case, while the Lua host and the application still
// exist. Left to the globals' own destruction, these objects would outlive both.
void DropAll()
{
    g_windows.clear();
    g_boxes.clear();
    g_levels.clear();
}

void Bind(kx::lua::CLua& host)
{
    // The quest classes of the values these functions give.
    kx::bindings::BindQuest(host);
    using kxbind::i::DeclareFunction;
    // The namespace is created, filled and registered between BeginDeclaration and EndDeclaration,
    // after BindQuest has returned.
    host.BeginDeclaration();
    kxbind::i::NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration("lifetimes");
    ns->AddFunction(DeclareFunction("NewLevel", &NewLevel))
        .AddFunction(DeclareFunction("DropLevel", &DropLevel))
        .AddFunction(DeclareFunction("ReloadLevel", &ReloadLevel))
        .AddFunction(DeclareFunction("SceneAt", &SceneAt))
        .AddFunction(DeclareFunction("RemoveScene", &RemoveScene))
        .AddFunction(DeclareFunction("ObjectAt", &ObjectAt))
        .AddFunction(DeclareFunction("StateAt", &StateAt))
        .AddFunction(DeclareFunction("RemoveObject", &RemoveObject))
        .AddFunction(DeclareFunction("RemoveState", &RemoveState))
        .AddFunction(DeclareFunction("ParentGroup", &ParentGroup))
        .AddFunction(DeclareFunction("ParentScene", &ParentScene))
        .AddFunction(DeclareFunction("NewBox", &NewBox))
        .AddFunction(DeclareFunction("DropBox", &DropBox))
        .AddFunction(DeclareFunction("NewWindow", &NewWindow))
        .AddFunction(DeclareFunction("DropWindow", &DropWindow))
        .AddFunction(DeclareFunction("ChildAt", &ChildAt))
        .AddFunction(DeclareFunction("RemoveChild", &RemoveChild))
        .AddFunction(DeclareFunction("ClearChildren", &ClearChildren))
        .AddFunction(DeclareFunction("UpdateWindow", &UpdateWindow))
        .AddFunction(DeclareFunction("DropAll", &DropAll));
    host.RegisterNamespace(ns);
    host.EndDeclaration();
}

} // namespace lifetimes
