#include "gui/layout/LayoutBox.h"

#include "core/Logger.h"
#include "core/SettingsGroup.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace kx::gui {

namespace {

using Box = CBaseWidget::CLayoutBox;
using FloatVector = CBaseWidget::FloatVector;

// Looks like a widget type, but no creator is registered for it (a type not part of this build, or a typo
// such as a wrong letter case). Other elements (templates' own sub-groups, notes) pass silently.
bool IsWidgetLikeName(std::string_view name)
{
    constexpr std::string_view suffix = "_widget";
    if (name.size() <= suffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

FloatVector Max(const FloatVector& a, const FloatVector& b)
{
    return {std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

} // namespace

CBaseWidget::CLayoutBox::CLayoutBox(CBaseWidget* widget) : m_Widget(widget) {}

FloatVector CBaseWidget::CLayoutBox::FromAxes(float main, float cross) const
{
    return m_Horizontal ? FloatVector(main, cross) : FloatVector(cross, main);
}

FloatVector CBaseWidget::CLayoutBox::GetSize() const
{
    return m_Widget ? m_Widget->GetSize() : m_Size;
}

Insets<float> CBaseWidget::CLayoutBox::GetInsets() const
{
    return m_Widget ? m_Widget->GetInsets() : m_Insets;
}

void CBaseWidget::CLayoutBox::SetInsets(const Insets<float>& insets)
{
    m_Insets = insets;
    if (m_Widget)
        m_Widget->SetInsets(insets);
}

// --- parsing ------------------------------------------------------------------------------------------------

void CBaseWidget::CLayoutBox::ParseKeys(const core::CSettingsGroup& group)
{
    float width = 0, height = 0;
    ReadGuiLength(group, "width", width);
    ReadGuiLength(group, "height", height);
    SetMinSize(width, height);
    if (group.IsValue("abs_pos"))
        m_AbsPos = group.GetBoolValue("abs_pos");
    const std::string& orient = group.GetValue("orient");
    if (orient == "horizontal")
        m_Horizontal = true;
    else if (orient == "vertical")
        m_Horizontal = false;
    group.ReadValue("flex", m_Flex);
    static constexpr std::string_view aligns[] = {"stretch", "start", "center", "end"};
    static constexpr std::string_view packs[] = {"start", "center", "end"};
    const std::string& align = group.GetValue("align");
    for (int i = 0; i < 4; ++i)
        if (align == aligns[i])
            m_Align = i;
    const std::string& pack = group.GetValue("pack");
    for (int i = 0; i < 3; ++i)
        if (pack == packs[i])
            m_Pack = i;
    if (const core::CSettingsGroup* insets = group.GetChildRef("insets")) {
        Insets<float> in;
        ReadGuiLength(*insets, "left", in.Left);
        ReadGuiLength(*insets, "right", in.Right);
        ReadGuiLength(*insets, "top", in.Top);
        ReadGuiLength(*insets, "bottom", in.Bottom);
        SetInsets(in);
    }
}

void CBaseWidget::CLayoutBox::Parse(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                                    CBaseWidget* owner)
{
    ParseKeys(group);
    const CWidgetFactory& factory = CWidgetFactory::Instance();
    for (const auto& child : group.GetChildren()) {
        const std::string_view name = child->GetId().view();
        if (name == "vbox" || name == "hbox" || name == "spacer") {
            auto box = boost::make_shared<CLayoutBox>(nullptr);
            box->m_Horizontal = name == "hbox";
            box->Parse(*child, templates, owner);
            m_Boxes.push_back(box);
            continue;
        }
        const CWidgetFactory::TypeName type(name);
        if (!factory.IsRegistered(type)) {
            if (IsWidgetLikeName(name))
                KX_LOG("gui", diag::LogWarning, "layout: no widget type \"%s\", the element is skipped", type.c_str());
            continue;
        }
        const boost::intrusive_ptr<CWidget> widget = factory.Create(type);
        if (!widget)
            continue;
        widget->Load(*child, templates);
        if (owner)
            owner->AddWidget(widget);
        Ptr box = widget->GetLayoutBox();
        if (!box) // a widget whose Load built no layout still takes its place in ours
            box = boost::make_shared<CLayoutBox>(widget.get());
        m_Boxes.push_back(box);
    }
}

// --- sizing -------------------------------------------------------------------------------------------------

void CBaseWidget::CLayoutBox::SetMinSize(float width, float height)
{
    m_MinSize = Max(m_MinSize, {width, height});
    const FloatVector size = GetSize();
    const FloatVector target = Max(size, m_MinSize);
    if (target.X != size.X || target.Y != size.Y)
        SetBoxSize(target.X, target.Y);
}

void CBaseWidget::CLayoutBox::SetBoxSize(float width, float height)
{
    m_Size = Max({width, height}, m_MinSize);
    if (m_Widget) {
        m_Widget->SetSize(m_Size.X, m_Size.Y);
        m_Size = m_Widget->GetSize(); // the widget may refuse or adjust the size
    } else {
        LayoutChildren();
    }
}

void CBaseWidget::CLayoutBox::LayoutChildren()
{
    const std::vector<Ptr> children(m_Boxes.begin(), m_Boxes.end());
    double flexSum = 0;
    float fixed = 0;
    for (const auto& child : children) {
        if (child->m_AbsPos)
            continue;
        flexSum += child->m_Flex;
        if (child->m_Flex == 0)
            fixed += Main(child->GetSize());
    }
    const FloatVector size = GetSize();
    const Insets<float> in = GetInsets();
    const FloatVector avail(size.X - in.Left - in.Right, size.Y - in.Top - in.Bottom);
    // No space, or less than the fixed children take, leaves the flexible ones at 0, never below.
    const float freeMain = std::max(0.0f, Main(avail) - fixed);
    const float crossAvail = std::max(0.0f, Cross(avail));
    for (const auto& child : children) {
        if (child->m_AbsPos)
            continue;
        const FloatVector childSize = child->GetSize();
        if (child->m_Flex > 0) {
            const float main = float(freeMain * (child->m_Flex / flexSum));
            const float cross = m_Align == AlignStretch ? crossAvail : Cross(childSize);
            const FloatVector target = FromAxes(main, cross);
            child->SetBoxSize(target.X, target.Y);
        } else if (m_Align == AlignStretch) {
            const FloatVector target = FromAxes(Main(childSize), crossAvail);
            child->SetBoxSize(target.X, target.Y);
        } else if (!child->m_Widget) {
            // Not resized, but its own content still needs arranging: otherwise the flexible children of an
            // aligned "hbox" or "vbox" would never get a size at all.
            child->LayoutChildren();
        }
    }
}

void CBaseWidget::CLayoutBox::PlaceChildren(float x, float y, bool root)
{
    if (m_Widget && !root) {
        m_Widget->SetOffset(x, y);
        x = y = 0;
    }
    float sum = 0;
    for (const auto& child : m_Boxes)
        if (!child->m_AbsPos)
            sum += Main(child->GetSize());
    const FloatVector size = GetSize();
    const Insets<float> in = GetInsets();
    const FloatVector avail(size.X - in.Left - in.Right, size.Y - in.Top - in.Bottom);
    static constexpr float packShare[] = {0.0f, 0.5f, 1.0f};
    static constexpr float alignShare[] = {0.0f, 0.0f, 0.5f, 1.0f};
    float main = (m_Horizontal ? x + in.Left : y + in.Top) + (Main(avail) - sum) * packShare[m_Pack];
    const float crossStart = m_Horizontal ? y + in.Top : x + in.Left;
    const std::vector<Ptr> children(m_Boxes.begin(), m_Boxes.end());
    for (const auto& child : children) {
        if (child->m_AbsPos)
            continue;
        const FloatVector childSize = child->GetSize();
        const float cross = crossStart + (Cross(avail) - Cross(childSize)) * alignShare[m_Align];
        const FloatVector pos = FromAxes(main, cross);
        child->PlaceChildren(pos.X, pos.Y, false);
        main += Main(childSize);
    }
}

FloatVector CBaseWidget::CLayoutBox::ContentSize(const std::vector<Counted>& counted) const
{
    double flexSum = 0;
    float fixed = 0, crossMax = 0, flexMain = 0;
    for (const auto& c : counted) {
        flexSum += c.box->m_Flex;
        if (c.box->m_Flex == 0)
            fixed += Main(c.size);
        crossMax = std::max(crossMax, Cross(c.size));
    }
    // The flexible children keep their shares: the content is as long as the child that needs most per share.
    for (const auto& c : counted)
        if (c.box->m_Flex > 0)
            flexMain = std::max(flexMain, float(Main(c.size) * flexSum / c.box->m_Flex));
    const Insets<float> in = GetInsets();
    const float main = flexMain + fixed;
    return {in.Left + in.Right + (m_Horizontal ? main : crossMax), in.Top + in.Bottom + (m_Horizontal ? crossMax : main)};
}

void CBaseWidget::CLayoutBox::FitToContent()
{
    const std::vector<Ptr> children(m_Boxes.begin(), m_Boxes.end());
    for (const auto& child : children)
        child->FitToContent();
    std::vector<Counted> counted;
    for (const auto& child : children)
        if (!child->m_AbsPos)
            counted.push_back({child.get(), child->GetSize()});
    if (!counted.empty()) {
        FloatVector content = ContentSize(counted);
        if (m_Widget)
            content = Max(content, m_Widget->GetPreferredSize());
        SetBoxSize(content.X, content.Y);
    } else if (m_Widget) {
        const FloatVector size = GetSize();
        const FloatVector target = Max(size, m_Widget->GetPreferredSize());
        if (target.X != size.X || target.Y != size.Y)
            SetBoxSize(target.X, target.Y);
    }
}

FloatVector CBaseWidget::CLayoutBox::CalcPreferredSize() const
{
    std::vector<Counted> counted;
    for (const auto& child : m_Boxes)
        if (!child->m_AbsPos)
            counted.push_back({child.get(), child->CalcPreferredSize()});
    if (!counted.empty()) {
        FloatVector content = ContentSize(counted);
        if (m_Widget)
            content = Max(content, m_Widget->GetPreferredSize());
        return Max(content, m_MinSize);
    }
    if (m_Widget)
        return Max(Max(GetSize(), m_Widget->GetPreferredSize()), m_MinSize);
    return {0, 0};
}

void CBaseWidget::CLayoutBox::RemoveBox(const Ptr& box)
{
    m_Boxes.remove(box);
    for (const auto& child : m_Boxes)
        child->RemoveBox(box);
}

} // namespace kx::gui
