#pragma once
// The widget that shows one scene of the running level and turns the mouse into quest events: draws the scene
// through a matrix and an origin, keeps the level's focused object under the pointer, and on a click runs the
// clicked object's script and tells the quest scripts whether the click was a right one. With a border (a framed
// close-up) it has the background, insets and close button of its template, and Escape closes it as that button
// does; a template that does not exist is said in the log, and the close-up then has no frame and no close button.

#include "core/misc/FloatMatrix.h"
#include "gui/Widget.h"
#include "quest/Scene.h"

#include <string>

namespace kx::gui {
class CButtonWidget;
class CImageWidget;
} // namespace kx::gui

namespace qe {

class CSceneWidget : public kx::gui::CWidget {
public:
    static constexpr const char* TypeName = "scene_widget";

    CSceneWidget();
    CSceneWidget(const std::string& templateName, bool showBorder, const kx::core::CSettingsGroup* templates);
    ~CSceneWidget() override;

    void SetSize(float width, float height) override;
    void OnChildAction(const char* action, kx::gui::CWidget* sender) override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    // The level's focus leaves this scene's things.
    void LosePointer() override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    // Escape closes the framed close-up in front (IsFrontCloseUp).
    bool OnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast) override;
    void Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates) override;
    void DoDraw(kx::graphics::CRenderer* renderer) const override;
    void DoUpdate() override;

    void SetScene(CScene* scene);
    CScene* GetScene() const { return m_scene.get(); }
    const ObjectId& GetSceneId() const;
    void SetTransformationMatrix(const kx::misc::FloatMatrix& matrix) { m_matrix = matrix; }
    const kx::misc::FloatMatrix& GetTransformationMatrix() const { return m_matrix; }
    void SetInitPos(const kx::misc::Vector<float>& pos) { m_initPos = pos; }
    const kx::misc::Vector<float>& GetInitPos() const { return m_initPos; }
    void SetCloseButtonText(const std::u16string& text);
    // Null for a widget without a frame, or whose frame's template does not exist.
    kx::gui::CButtonWidget* GetCloseButton() const;
    bool IsFramed() const { return m_showBorder; }
    // A framed close-up the player can close now (not closed yet, its close button, if any, not greyed), with no other
    // framed close-up over it: inside it, or a sibling in front of it.
    bool IsFrontCloseUp() const;
    void UpdateCloseButtonPos();
    void DisableCloseButton(bool disable);
    bool IsDead() const { return m_dead; }
    void CloseChildScenes();
    void CloseChildSceneById(const ObjectId& id, bool argument);
    // The focus follows a scene change without a mouse movement.
    void UpdateFocusedObject();
    void RunMouseCickScript(CBaseSceneObject* object, const kx::misc::Vector<float>& clickPos);
    void RunIventoryClickScript(CBaseSceneObject* object);
    // The first clickable thing at a scene point: group states and objects first, then areas.
    CBaseSceneObject* HitTest(const kx::misc::Vector<float>& scenePoint) const;

private:
    // The frame's template; without one (none named, or none of that id) the shared empty group, said in the log with
    // the place that asked for it.
    static const kx::core::CSettingsGroup& FrameTemplate(const kx::core::CSettingsGroup& templates,
                                                         const std::string& name, const std::string& place);
    void ApplyTemplate(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates);
    // The close button's press, or Escape: the parent hears it, then the scripts.
    void CloseAsPlayer();
    bool ClickDispatch(const kx::misc::Vector<float>& scenePoint);
    void Close(bool argument);
    kx::misc::Vector<int> OriginInt() const { return kx::misc::Vector<int>::FromFloat(m_origin); }
    // The scene point a pointer position shows: the transformation undone, relative to the origin.
    kx::misc::Vector<float> ToScene(const IntVector& pos) const;

    boost::intrusive_ptr<kx::gui::CImageWidget> m_background;
    boost::intrusive_ptr<kx::gui::CButtonWidget> m_closeButton;
    CScenePtrT m_scene;
    kx::misc::Vector<float> m_origin;
    bool m_showBorder = false;
    kx::misc::Vector<float> m_initPos;
    std::u16string m_closeButtonText;
    bool m_dead = false;
    kx::misc::FloatMatrix m_matrix = kx::misc::MatrixIdentity();
};

using CSceneWidgetPtrT = boost::intrusive_ptr<CSceneWidget>;

} // namespace qe
