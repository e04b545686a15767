#include "gui/layout/LayoutBox.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"
#include "gui/SettingKeys.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"

#include <boost/container/small_vector.hpp>
#include <boost/make_shared.hpp>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <new>
#include <string_view>
#include <vector>

namespace kx::gui {

namespace {

using Box = CBaseWidget::CLayoutBox;
using FloatVector = CBaseWidget::FloatVector;
// The children a pass visits; rows of a screen fit without a heap block.
using Children = boost::container::small_vector<Box*, 16>;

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

// Blocks of one size (a box with its shared count) kept for the next box: a screen makes one box per widget and
// drops them all together, and the heap is slow to hand out thousands of small blocks just after taking them back.
// Widgets and their boxes live on the main thread; the list is the thread's all the same. Kept blocks stay
// poisoned for the address sanitizer, which still sees a box used after it was freed.
class CFreeBlocks {
public:
    void* Pop(std::size_t size)
    {
        if (!m_head)
            return nullptr;
        Node* node = m_head;
        m_head = node->next;
        --m_count;
        ASAN_UNPOISON_MEMORY_REGION(node, size);
        return node;
    }
    bool Push(void* block, std::size_t size)
    {
        if (m_count >= MaxKept)
            return false;
        m_head = new (block) Node{m_head};
        ++m_count;
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + sizeof(Node), size - sizeof(Node));
        return true;
    }

private:
    // About a megabyte of boxes, what the largest screens hold.
    static constexpr int MaxKept = 8192;
    struct Node {
        Node* next;
    };
    Node* m_head = nullptr;
    int m_count = 0;
};

template <class T>
class CBoxAllocator {
public:
    using value_type = T;
    CBoxAllocator() = default;
    template <class U>
    CBoxAllocator(const CBoxAllocator<U>&)
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(sizeof(T) >= sizeof(void*));
        if (n == 1)
            if (void* block = s_free.Pop(sizeof(T)))
                return static_cast<T*>(block);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n)
    {
        if (n != 1 || !s_free.Push(block, sizeof(T)))
            ::operator delete(block);
    }
    template <class U>
    bool operator==(const CBoxAllocator<U>&) const
    {
        return true;
    }

private:
    // Nothing to run at exit: a box freed late in the exit still finds the list.
    static thread_local CFreeBlocks s_free;
};

template <class T>
thread_local CFreeBlocks CBoxAllocator<T>::s_free;

FloatVector Max(const FloatVector& a, const FloatVector& b) { return {std::max(a.X, b.X), std::max(a.Y, b.Y)}; }

// A template may name a widget whose own load reads that template again (a table whose scroll-bar template
// holds the table): the document's nesting is bounded by the XML reader, but such a cycle is not. One load
// of a screen, with everything its templates bring in, is bounded in depth and in the widgets it creates.
constexpr int MaxLoadDepth = 64;
constexpr int MaxLoadWidgets = 16384;

class CLoadBudget {
public:
    CLoadBudget() { ++s_depth; }
    ~CLoadBudget()
    {
        if (--s_depth == 0) {
            s_widgets = 0;
            s_reported = false;
        }
    }
    CLoadBudget(const CLoadBudget&) = delete;
    CLoadBudget& operator=(const CLoadBudget&) = delete;

    // False once the depth or the number of widgets of this load is used up; logged once per load.
    bool Allows(int newWidgets) const
    {
        if (s_depth <= MaxLoadDepth && s_widgets + newWidgets <= MaxLoadWidgets)
            return true;
        if (!s_reported)
            KX_LOG("gui", diag::LogError,
                   "layout: more than %d nested levels or %d widgets in one load (a template that contains "
                   "itself?), the rest is skipped",
                   MaxLoadDepth, MaxLoadWidgets);
        s_reported = true;
        return false;
    }
    void CountWidget() const { ++s_widgets; }

private:
    static thread_local int s_depth;
    static thread_local int s_widgets;
    static thread_local bool s_reported;
};

thread_local int CLoadBudget::s_depth = 0;
thread_local int CLoadBudget::s_widgets = 0;
thread_local bool CLoadBudget::s_reported = false;

} // namespace

CBaseWidget::CLayoutBox::CLayoutBox(CBaseWidget* widget) : m_widget(widget) {}

CBaseWidget::CLayoutBox::Ptr CBaseWidget::CLayoutBox::Make(CBaseWidget* widget)
{
    return boost::allocate_shared<CLayoutBox>(CBoxAllocator<CLayoutBox>(), widget);
}

// While a pass lives, the box's children stay alive however its callbacks (a widget's resize may reload a widget or
// clear its children) change the list: what is taken out waits in m_retired. The box itself is held by the pass's
// caller (a widget's SetSize, UpdateLayout) or by the list of a parent that is in a pass too.
class CBaseWidget::CLayoutBox::CPass {
public:
    explicit CPass(CLayoutBox& box) : m_box(box) { ++m_box.m_passes; }
    ~CPass()
    {
        // The box may be among what waits (its widget let go of it): it goes last, with nothing touched after.
        if (--m_box.m_passes == 0)
            std::vector<Ptr>().swap(m_box.m_retired);
    }
    CPass(const CPass&) = delete;
    CPass& operator=(const CPass&) = delete;

    // The children as the pass begins.
    Children Snapshot() const
    {
        Children children;
        for (const Ptr& child : m_box.m_boxes)
            children.push_back(child.get());
        return children;
    }

private:
    CLayoutBox& m_box;
};

template <class Which>
void CBaseWidget::CLayoutBox::DropBoxes(Which which)
{
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        if (!which(it->get())) {
            ++it;
            continue;
        }
        if (m_passes > 0)
            m_retired.push_back(std::move(*it));
        it = m_boxes.erase(it);
    }
}

void CBaseWidget::CLayoutBox::Release(Ptr& box)
{
    if (box && box->m_passes > 0) {
        CLayoutBox& held = *box;
        held.m_retired.push_back(std::move(box));
    }
    box.reset();
}

void CBaseWidget::CLayoutBox::ClearBoxes()
{
    DropBoxes([](const CLayoutBox*) { return true; });
}

FloatVector CBaseWidget::CLayoutBox::FromAxes(float main, float cross) const
{
    return m_horizontal ? FloatVector(main, cross) : FloatVector(cross, main);
}

FloatVector CBaseWidget::CLayoutBox::GetSize() const { return m_widget ? m_widget->GetSize() : m_size; }

Insets<float> CBaseWidget::CLayoutBox::GetInsets() const { return m_widget ? m_widget->GetInsets() : m_insets; }

void CBaseWidget::CLayoutBox::SetInsets(const Insets<float>& insets)
{
    m_insets = insets;
    if (m_widget)
        m_widget->SetInsets(insets);
}

// --- parsing ------------------------------------------------------------------------------------------------

void CBaseWidget::CLayoutBox::ParseKeys(const core::CSettingsGroup& group)
{
    float width = 0, height = 0;
    ReadGuiLength(group, keys::Width, width);
    ReadGuiLength(group, keys::Height, height);
    SetMinSize(width, height);
    // A widget given its place ("x" or "y") stays there rather than being laid out in the run, unless "abs_pos"
    // says otherwise.
    if (group.IsValue(keys::AbsPos))
        m_absPos = group.GetBoolValue(keys::AbsPos);
    else if (group.IsValue(keys::X) || group.IsValue(keys::Y))
        m_absPos = true;
    const std::string& orient = group.GetValue(keys::Orient);
    if (orient == "horizontal")
        m_horizontal = true;
    else if (orient == "vertical")
        m_horizontal = false;
    group.ReadValue(keys::Flex, m_flex);
    static constexpr std::string_view aligns[] = {"stretch", "start", "center", "end"};
    static constexpr std::string_view packs[] = {"start", "center", "end"};
    const std::string& align = group.GetValue(keys::Align);
    for (int i = 0; i < 4; ++i)
        if (align == aligns[i])
            m_align = i;
    const std::string& pack = group.GetValue(keys::Pack);
    for (int i = 0; i < 3; ++i)
        if (pack == packs[i])
            m_pack = i;
    const core::CSettingsGroup* insets = group.GetChildren().empty() ? nullptr : group.GetChildRef("insets");
    if (insets) {
        Insets<float> in;
        ReadGuiLength(*insets, keys::Left, in.Left);
        ReadGuiLength(*insets, keys::Right, in.Right);
        ReadGuiLength(*insets, keys::Top, in.Top);
        ReadGuiLength(*insets, keys::Bottom, in.Bottom);
        SetInsets(in);
    }
}

void CBaseWidget::CLayoutBox::Parse(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                                    CBaseWidget* owner)
{
    const CPass pass(*this); // the widgets made below may reload or clear the owner
    ParseKeys(group);
    const CLoadBudget budget;
    if (!budget.Allows(0))
        return;
    const CWidgetFactory& factory = CWidgetFactory::Instance();
    m_boxes.reserve(m_boxes.size() + group.GetChildren().size());
    for (const auto& child : group.GetChildren()) {
        const std::string_view name = child->GetId().view();
        if (name == "vbox" || name == "hbox" || name == "spacer") {
            auto box = Make(nullptr);
            box->m_horizontal = name == "hbox";
            box->Parse(*child, templates, owner);
            m_boxes.push_back(std::move(box));
            continue;
        }
        const CWidgetFactory::Creator* creator = factory.FindCreator(child->GetId());
        if (!creator) {
            if (IsWidgetLikeName(name))
                KX_LOG("gui", diag::LogWarning, "layout: no widget type \"%s\", the element is skipped",
                       CWidgetFactory::TypeName(name).c_str());
            continue;
        }
        if (!budget.Allows(1))
            return;
        const boost::intrusive_ptr<CWidget> widget((*creator)());
        if (!widget)
            continue;
        budget.CountWidget();
        widget->Load(*child, templates);
        if (owner)
            owner->AddWidget(widget);
        Ptr box = widget->GetLayoutBox();
        if (!box) // a widget whose Load built no layout still takes its place in ours
            box = Make(widget.get());
        m_boxes.push_back(std::move(box));
    }
}

// --- sizing -------------------------------------------------------------------------------------------------

void CBaseWidget::CLayoutBox::SetMinSize(float width, float height)
{
    m_minSize = Max(m_minSize, {width, height});
    const FloatVector size = GetSize();
    const FloatVector target = Max(size, m_minSize);
    if (target.X != size.X || target.Y != size.Y)
        SetBoxSize(target.X, target.Y);
}

void CBaseWidget::CLayoutBox::SetBoxSize(float width, float height)
{
    m_size = Max({width, height}, m_minSize);
    if (m_widget) {
        m_widget->SetSize(m_size.X, m_size.Y);
        m_size = m_widget->GetSize(); // the widget may refuse or adjust the size
    } else {
        LayoutChildren();
    }
}

void CBaseWidget::CLayoutBox::LayoutChildren()
{
    if (m_boxes.empty()) // a leaf: every widget of a screen has a box
        return;
    const CPass pass(*this);
    const Children children = pass.Snapshot();
    double flexSum = 0;
    float fixed = 0;
    for (const auto& child : children) {
        if (child->m_absPos)
            continue;
        flexSum += child->m_flex;
        if (child->m_flex == 0)
            fixed += Main(child->GetSize());
    }
    const FloatVector size = GetSize();
    const Insets<float> in = GetInsets();
    const FloatVector avail(size.X - in.Left - in.Right, size.Y - in.Top - in.Bottom);
    // No space, or less than the fixed children take, leaves the flexible ones at 0, never below.
    const float freeMain = std::max(0.0f, Main(avail) - fixed);
    const float crossAvail = std::max(0.0f, Cross(avail));
    for (const auto& child : children) {
        if (child->m_absPos)
            continue;
        const FloatVector childSize = child->GetSize();
        if (child->m_flex > 0) {
            const float main = float(freeMain * (child->m_flex / flexSum));
            const float cross = m_align == AlignStretch ? crossAvail : Cross(childSize);
            const FloatVector target = FromAxes(main, cross);
            child->SetBoxSize(target.X, target.Y);
        } else if (m_align == AlignStretch) {
            const FloatVector target = FromAxes(Main(childSize), crossAvail);
            child->SetBoxSize(target.X, target.Y);
        } else if (!child->m_widget) {
            // Not resized, but its own content still needs arranging: otherwise the flexible children of an
            // aligned "hbox" or "vbox" would never get a size at all.
            child->LayoutChildren();
        }
    }
}

void CBaseWidget::CLayoutBox::PlaceChildren(float x, float y, bool root)
{
    if (m_widget && !root) {
        m_widget->SetOffset(x, y);
        x = y = 0;
    }
    if (m_boxes.empty())
        return;
    float sum = 0;
    for (const auto& child : m_boxes)
        if (!child->m_absPos)
            sum += Main(child->GetSize());
    const FloatVector size = GetSize();
    const Insets<float> in = GetInsets();
    const FloatVector avail(size.X - in.Left - in.Right, size.Y - in.Top - in.Bottom);
    static constexpr float packShare[] = {0.0f, 0.5f, 1.0f};
    static constexpr float alignShare[] = {0.0f, 0.0f, 0.5f, 1.0f};
    float main = (m_horizontal ? x + in.Left : y + in.Top) + (Main(avail) - sum) * packShare[m_pack];
    const float crossStart = m_horizontal ? y + in.Top : x + in.Left;
    const CPass pass(*this);
    const Children children = pass.Snapshot();
    for (const auto& child : children) {
        if (child->m_absPos)
            continue;
        const FloatVector childSize = child->GetSize();
        const float cross = crossStart + (Cross(avail) - Cross(childSize)) * alignShare[m_align];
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
        flexSum += c.box->m_flex;
        if (c.box->m_flex == 0)
            fixed += Main(c.size);
        crossMax = std::max(crossMax, Cross(c.size));
    }
    // The flexible children keep their shares: the content is as long as the child that needs most per share.
    for (const auto& c : counted)
        if (c.box->m_flex > 0)
            flexMain = std::max(flexMain, float(Main(c.size) * flexSum / c.box->m_flex));
    const Insets<float> in = GetInsets();
    const float main = flexMain + fixed;
    return {in.Left + in.Right + (m_horizontal ? main : crossMax),
            in.Top + in.Bottom + (m_horizontal ? crossMax : main)};
}

void CBaseWidget::CLayoutBox::FitToContent()
{
    const CPass pass(*this);
    const Children children = pass.Snapshot();
    for (const auto& child : children)
        child->FitToContent();
    std::vector<Counted> counted;
    for (const auto& child : children)
        if (!child->m_absPos)
            counted.push_back({child, child->GetSize()});
    if (!counted.empty()) {
        FloatVector content = ContentSize(counted);
        if (m_widget)
            content = Max(content, m_widget->GetPreferredSize());
        SetBoxSize(content.X, content.Y);
    } else if (m_widget) {
        const FloatVector size = GetSize();
        const FloatVector target = Max(size, m_widget->GetPreferredSize());
        if (target.X != size.X || target.Y != size.Y)
            SetBoxSize(target.X, target.Y);
    }
}

FloatVector CBaseWidget::CLayoutBox::CalcPreferredSize() const
{
    std::vector<Counted> counted;
    for (const auto& child : m_boxes)
        if (!child->m_absPos)
            counted.push_back({child.get(), child->CalcPreferredSize()});
    if (!counted.empty()) {
        FloatVector content = ContentSize(counted);
        if (m_widget)
            content = Max(content, m_widget->GetPreferredSize());
        return Max(content, m_minSize);
    }
    if (m_widget)
        return Max(Max(GetSize(), m_widget->GetPreferredSize()), m_minSize);
    return {0, 0};
}

void CBaseWidget::CLayoutBox::DetachWidget()
{
    if (m_widget)
        m_size = m_widget->GetSize();
    m_widget = nullptr;
    ClearBoxes();
}

void CBaseWidget::CLayoutBox::RemoveBox(const Ptr& box) { RemoveFromTree(box.get()); }

void CBaseWidget::CLayoutBox::RemoveFromTree(const CLayoutBox* gone)
{
    DropBoxes([gone](const CLayoutBox* b) { return b == gone; });
    for (const auto& child : m_boxes)
        child->RemoveFromTree(gone);
}

} // namespace kx::gui
