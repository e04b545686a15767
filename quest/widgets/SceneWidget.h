#pragma once
// The widget that shows one scene of the running level and turns the mouse into quest events: draws the scene
// through a matrix and an origin, keeps the level's focused object under the pointer, and on a click runs the
// clicked object's script and tells the quest scripts whether the click was a right one. With a border it has a
// background, insets and a close button that closes the scene.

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
    kx::gui::CButtonWidget* GetCloseButton() const;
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
    void ApplyTemplate(const std::string& name, const kx::core::CSettingsGroup& templates);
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
