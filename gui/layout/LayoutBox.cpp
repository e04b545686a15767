#include "gui/layout/LayoutBox.h"

#include "core/diag/Logger.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/ClosestName.h"
#include "core/text/StringTable.h"
#include "gui/SettingKeys.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

namespace kx::gui {

namespace {

using FloatVector = CLayoutBox::FloatVector;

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

// An element no widget type has, said with where it is (file, line, window) and the known name it most likely
// meant.
void ReportUnknownWidget(const core::CSettingsGroup& element, const CWidgetFactory& factory)
{
    const std::string_view name = element.GetId().view();
    std::string where = core::CSettings::SourceOf(element);
    if (const int line = core::CSettings::LineOf(element))
        where += ", line " + std::to_string(line);
    for (const core::CSettingsGroup* up = element.GetParent(); up; up = up->GetParent())
        if (up->GetId().view() == "window") {
            where += ", window \"" + up->GetValue("id") + "\"";
            break;
        }
    const std::vector<CWidgetFactory::TypeName> types = factory.GetTypeNames();
    std::vector<std::string_view> known = {"vbox", "hbox", "spacer"};
    for (const CWidgetFactory::TypeName& type : types)
        known.emplace_back(type.c_str(), type.length());
    const std::string_view closest = misc::ClosestName(name, known);
    KX_LOG("gui", diag::LogWarning, "layout: %s: no widget type \"%.*s\"%s%.*s%s, the element is skipped",
           where.c_str(), int(name.size()), name.data(), closest.empty() ? "" : " (closest: \"", int(closest.size()),
           closest.data(), closest.empty() ? "" : "\")");
}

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
    bool Allows(const core::CSettingsGroup& group, int newWidgets) const { return Fits(group, s_depth, newWidgets); }
    void CountWidget() const { ++s_widgets; }
    // What a budget made for a group with nothing below it would report, without making one (most widgets of a
    // screen are such leaves): a leaf inside a load is one level below the budgets alive.
    static void CheckLeaf(const core::CSettingsGroup& group) { Fits(group, s_depth + 1, 0); }

private:
    // The element where the budget ran out lies inside the cycle: its file and line lead to the template.
    static bool Fits(const core::CSettingsGroup& group, int depth, int newWidgets)
    {
        if (depth <= MaxLoadDepth && s_widgets + newWidgets <= MaxLoadWidgets)
            return true;
        if (!s_reported)
            KX_LOG("gui", diag::LogError,
                   "layout: %s: more than %d nested levels or %d widgets in one load (a template that contains "
                   "itself?), the rest is skipped",
                   core::DescribePlace(group).c_str(), MaxLoadDepth, MaxLoadWidgets);
        s_reported = true;
        return false;
    }

    static thread_local int s_depth;
    static thread_local int s_widgets;
    static thread_local bool s_reported;
};

thread_local int CLoadBudget::s_depth = 0;
thread_local int CLoadBudget::s_widgets = 0;
thread_local bool CLoadBudget::s_reported = false;

} // namespace

CLayoutBox::CLayoutBox(CBaseWidget* widget) : m_widget(widget) {}

CLayoutBox::~CLayoutBox()
{
    if (m_parent)
        m_parent->Unlink(this);
    ClearBoxes();
}

// While a pass lives, the box's children stay alive however its callbacks (a widget's resize may reload a widget or
// clear its children) change the run: the pass holds the children's widgets, and the boxes of their own taken out
// wait in m_retired. The box itself is held by the pass's caller (the widget being sized) or by a parent box that
// is in a pass too.
class CLayoutBox::CPass {
public:
    struct Child {
        CLayoutBox* box;
        boost::intrusive_ptr<CBaseWidget> widget; // null for a box of its own
        CLayoutBox* operator->() const { return box; }
    };
    // The children as the pass begins; rows of a screen fit without a heap block.
    using Children = boost::container::small_vector<Child, 16>;

    explicit CPass(CLayoutBox& box) : m_box(box) { ++m_box.m_passes; }
    ~CPass()
    {
        if (--m_box.m_passes == 0)
            m_box.m_retired.clear();
    }
    CPass(const CPass&) = delete;
    CPass& operator=(const CPass&) = delete;

    Children Snapshot() const
    {
        Children children;
        for (CLayoutBox* child : m_box.m_boxes)
            children.push_back({child, child->m_widget});
        return children;
    }

private:
    CLayoutBox& m_box;
};

inline void CLayoutBox::Append(CLayoutBox* child)
{
    child->m_parent = this;
    m_boxes.push_back(child);
}

template <class Which>
void CLayoutBox::DropBoxes(Which which)
{
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        CLayoutBox* child = *it;
        if (!which(child)) {
            ++it;
            continue;
        }
        it = m_boxes.erase(it);
        child->m_parent = nullptr;
        if (child->m_widget)
            continue; // the widget's own
        if (m_passes > 0)
            m_retired.emplace_back(child);
        else
            delete child;
    }
}

void CLayoutBox::Unlink(const CLayoutBox* child)
{
    DropBoxes([child](const CLayoutBox* b) { return b == child; });
}

void CLayoutBox::ClearBoxes()
{
    DropBoxes([](const CLayoutBox*) { return true; });
}

void CLayoutBox::Reset()
{
    if (!m_boxes.empty())
        ClearBoxes();
    m_size = m_minSize = FloatVector();
    m_horizontal = true;
    m_absPos = false;
    m_pack = PackStart;
    m_align = AlignStretch;
    m_flex = 0;
    m_insets = Insets<float>();
}

inline FloatVector CLayoutBox::BoxSize() const { return m_widget ? m_widget->GetSize() : m_size; }

FloatVector CLayoutBox::GetSize() const { return BoxSize(); }

Insets<float> CLayoutBox::GetInsets() const { return m_widget ? m_widget->GetInsets() : m_insets; }

void CLayoutBox::SetInsets(const Insets<float>& insets)
{
    m_insets = insets;
    if (m_widget)
        m_widget->SetInsets(insets);
}

// --- parsing ------------------------------------------------------------------------------------------------

void CLayoutBox::ParseKeys(const core::CSettingsGroup& group)
{
    // Most widgets of a screen set one or two of these keys: the absent ones are told apart inline.
    float width = 0, height = 0;
    if (group.IsValue(keys::Width))
        ReadGuiLength(group, keys::Width, width);
    if (group.IsValue(keys::Height))
        ReadGuiLength(group, keys::Height, height);
    // A minimum that grows nothing and a box already at least that big (most widgets of a screen, which set no
    // size) leave the box as it is: SetMinSize would change nothing.
    if (width > m_minSize.X || height > m_minSize.Y || !(BoxSize().X >= m_minSize.X && BoxSize().Y >= m_minSize.Y))
        SetMinSize(width, height);
    group.ReadValue(keys::Flex, m_flex);
    // The keys of a place and of how a run is laid out: most widgets of a screen set none of them.
    static const core::CSettingsKeySet placing{keys::AbsPos, keys::X, keys::Y, keys::Orient, keys::Align, keys::Pack};
    if (group.MayHaveAny(placing))
        ParsePlacing(group);
}

void CLayoutBox::ParseInsets(const core::CSettingsGroup& insets)
{
    Insets<float> in;
    ReadGuiLength(insets, keys::Left, in.Left);
    ReadGuiLength(insets, keys::Right, in.Right);
    ReadGuiLength(insets, keys::Top, in.Top);
    ReadGuiLength(insets, keys::Bottom, in.Bottom);
    SetInsets(in);
}

void CLayoutBox::ParsePlacing(const core::CSettingsGroup& group)
{
    static constexpr std::string_view aligns[] = {"stretch", "start", "center", "end"};
    static constexpr std::string_view packs[] = {"start", "center", "end"};
    // A widget given its place ("x" or "y") stays there rather than being laid out in the run, unless "abs_pos"
    // says otherwise.
    if (group.IsValue(keys::AbsPos))
        m_absPos = group.GetBoolValue(keys::AbsPos);
    else if (group.IsValue(keys::X) || group.IsValue(keys::Y))
        m_absPos = true;
    if (group.IsValue(keys::Orient)) {
        const std::string& orient = group.GetValue(keys::Orient);
        if (orient == "horizontal")
            m_horizontal = true;
        else if (orient == "vertical")
            m_horizontal = false;
    }
    if (group.IsValue(keys::Align)) {
        const std::string& align = group.GetValue(keys::Align);
        for (int i = 0; i < 4; ++i)
            if (align == aligns[i])
                m_align = i;
    }
    if (group.IsValue(keys::Pack)) {
        const std::string& pack = group.GetValue(keys::Pack);
        for (int i = 0; i < 3; ++i)
            if (pack == packs[i])
                m_pack = i;
    }
}

void CLayoutBox::Parse(const core::CSettingsGroup& group, const core::CSettingsGroup& templates, CBaseWidget* owner)
{
    if (group.GetChildren().empty()) { // most widgets of a screen: nothing below to make
        ParseKeys(group);
        CLoadBudget::CheckLeaf(group); // reports a load gone too deep; nothing below is made either way
        return;
    }
    const CLoadBudget budget;
    const CPass pass(*this); // the widgets made below may reload or clear the owner
    ParseKeys(group);
    if (!budget.Allows(group, 0))
        return;
    static const misc::InternedString vbox("vbox"), hbox("hbox"), spacer("spacer"), insets("insets");
    // The first "insets" counts. It is read in the one walk over the children that makes them: a search of its own
    // beforehand would read every child's settings twice.
    const core::CSettingsGroup* insetsGroup = nullptr;
    const CWidgetFactory& factory = CWidgetFactory::Instance();
    m_boxes.reserve(m_boxes.size() + group.GetChildren().size());
    for (const auto& child : group.GetChildren()) {
        const misc::InternedString& name = child->GetId();
        if (name == insets) {
            if (!insetsGroup)
                ParseInsets(*(insetsGroup = child.get()));
            continue;
        }
        if (name == vbox || name == hbox || name == spacer) {
            auto box = std::make_unique<CLayoutBox>(nullptr);
            box->m_horizontal = name == hbox;
            box->Parse(*child, templates, owner);
            Append(box.release());
            continue;
        }
        const CWidgetFactory::Creator* creator = factory.FindCreator(child->GetId());
        if (!creator) {
            if (IsWidgetLikeName(name.view()))
                ReportUnknownWidget(*child, factory);
            continue;
        }
        if (!budget.Allows(*child, 1))
            return;
        const boost::intrusive_ptr<CWidget> widget((*creator)());
        if (!widget)
            continue;
        budget.CountWidget();
        // A string reference of its text that names no string is said with the widget's file and line.
        std::optional<misc::CStringTable::CAskedIn> asked;
        if (child->GetValue("text").find('$') != std::string::npos)
            asked.emplace(core::DescribePlace(*child));
        widget->Load(*child, templates);
        asked.reset();
        if (owner)
            owner->AddWidget(widget);
        // A widget whose Load built no layout still takes its place in ours; a box already in a run (the widget
        // was loaded twice) moves to this one.
        CLayoutBox& box = widget->m_layoutBox;
        if (box.m_parent)
            box.m_parent->Unlink(&box);
        Append(&box);
    }
}

// --- sizing -------------------------------------------------------------------------------------------------

void CLayoutBox::SetMinSize(float width, float height)
{
    m_minSize = Max(m_minSize, {width, height});
    const FloatVector size = BoxSize();
    const FloatVector target = Max(size, m_minSize);
    if (target.X != size.X || target.Y != size.Y)
        SetBoxSize(target.X, target.Y);
}

void CLayoutBox::SetBoxSize(float width, float height) { Resize(width, height); }

inline void CLayoutBox::Resize(float width, float height)
{
    m_size = Max({width, height}, m_minSize);
    if (m_widget) {
        m_widget->SetSize(m_size.X, m_size.Y);
        m_size = m_widget->GetSize(); // the widget may refuse or adjust the size
    } else {
        LayoutChildren();
    }
}

void CLayoutBox::LayoutChildren()
{
    if (!m_boxes.empty()) // else a leaf: every widget of a screen has a box
        SizeRun();
}

inline void CLayoutBox::PlaceAt(float x, float y)
{
    if (m_widget) {
        m_widget->SetOffset(x, y);
        x = y = 0;
    }
    if (!m_boxes.empty())
        PlaceRun(x, y);
}

void CLayoutBox::PlaceChildren(float x, float y, bool root)
{
    if (!root)
        PlaceAt(x, y);
    else if (!m_boxes.empty())
        PlaceRun(x, y);
}

void CLayoutBox::ArrangeChildren()
{
    if (!m_boxes.empty())
        ArrangeRun(0, 0, this);
}

template <class Children>
void CLayoutBox::SizeEach(const Children& children, bool arranging)
{
    double flexSum = 0;
    float fixed = 0;
    for (const auto& child : children) {
        if (child->m_absPos)
            continue;
        flexSum += child->m_flex;
        if (child->m_flex == 0)
            fixed += Main(child->BoxSize());
    }
    const FloatVector size = BoxSize();
    const Insets<float> in = GetInsets();
    const FloatVector avail(size.X - in.Left - in.Right, size.Y - in.Top - in.Bottom);
    // No space, or less than the fixed children take, leaves the flexible ones at 0, never below.
    const float freeMain = std::max(0.0f, Main(avail) - fixed);
    const float crossAvail = std::max(0.0f, Cross(avail));
    // While arranging, a box of its own takes its size alone: its run is sized where it is placed.
    const auto resize = [arranging](CLayoutBox& child, const FloatVector& target) {
        if (arranging && !child.m_widget)
            child.m_size = Max(target, child.m_minSize);
        else
            child.Resize(target.X, target.Y);
    };
    for (const auto& child : children) {
        if (child->m_absPos)
            continue;
        const FloatVector childSize = child->BoxSize();
        if (child->m_flex > 0) {
            const float main = float(freeMain * (child->m_flex / flexSum));
            const float cross = m_align == AlignStretch ? crossAvail : Cross(childSize);
            resize(*child.box, FromAxes(main, cross));
        } else if (m_align == AlignStretch) {
            resize(*child.box, FromAxes(Main(childSize), crossAvail));
        } else if (!child->m_widget && !arranging) {
            // Not resized, but its own content still needs arranging: otherwise the flexible children of an
            // aligned "hbox" or "vbox" would never get a size at all.
            child->LayoutChildren();
        }
    }
}

template <class Children>
void CLayoutBox::PlaceEach(const Children& children, float x, float y, const CLayoutBox* arranging)
{
    // Only a run packed at its centre or end needs its length: most runs start at the start.
    float sum = 0;
    if (m_pack != PackStart)
        for (const auto& child : m_boxes)
            if (!child->m_absPos)
                sum += Main(child->BoxSize());
    const FloatVector size = BoxSize();
    const Insets<float> in = GetInsets();
    const FloatVector avail(size.X - in.Left - in.Right, size.Y - in.Top - in.Bottom);
    static constexpr float packShare[] = {0.0f, 0.5f, 1.0f};
    static constexpr float alignShare[] = {0.0f, 0.0f, 0.5f, 1.0f};
    float main = (m_horizontal ? x + in.Left : y + in.Top) + (Main(avail) - sum) * packShare[m_pack];
    const float crossStart = m_horizontal ? y + in.Top : x + in.Left;
    for (const auto& child : children) {
        // A child a callback took out of the run since the pass began is no longer placed here.
        if (child->m_absPos || child->m_parent != this)
            continue;
        const FloatVector childSize = child->BoxSize();
        const float cross = crossStart + (Cross(avail) - Cross(childSize)) * alignShare[m_align];
        const FloatVector pos = FromAxes(main, cross);
        if (arranging && !child->m_widget) {
            if (!child->m_boxes.empty())
                child->ArrangeRun(pos.X, pos.Y, arranging);
        } else {
            child->PlaceAt(pos.X, pos.Y);
        }
        main += Main(childSize);
    }
}

void CLayoutBox::SizeRun()
{
    const CPass pass(*this);
    SizeEach(pass.Snapshot(), false);
}

void CLayoutBox::PlaceRun(float x, float y)
{
    const CPass pass(*this);
    PlaceEach(pass.Snapshot(), x, y, nullptr);
}

void CLayoutBox::ArrangeRun(float x, float y, const CLayoutBox* top)
{
    const CPass pass(*this);
    const CPass::Children children = pass.Snapshot();
    SizeEach(children, true);
    // A callback of the sizing may have taken this box, or one above it, out of the tree being arranged.
    for (const CLayoutBox* box = this; box != top; box = box->m_parent)
        if (!box)
            return;
    PlaceEach(children, x, y, top);
}

FloatVector CLayoutBox::ContentSize(const std::vector<Counted>& counted) const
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

void CLayoutBox::FitToContent()
{
    const CPass pass(*this);
    const CPass::Children children = pass.Snapshot();
    for (const auto& child : children)
        child->FitToContent();
    std::vector<Counted> counted;
    for (const auto& child : children)
        if (!child->m_absPos)
            counted.push_back({child.box, child->BoxSize()});
    if (!counted.empty()) {
        FloatVector content = ContentSize(counted);
        if (m_widget)
            content = Max(content, m_widget->GetPreferredSize());
        SetBoxSize(content.X, content.Y);
    } else if (m_widget) {
        const FloatVector size = BoxSize();
        const FloatVector target = Max(size, m_widget->GetPreferredSize());
        if (target.X != size.X || target.Y != size.Y)
            SetBoxSize(target.X, target.Y);
    }
}

FloatVector CLayoutBox::CalcPreferredSize() const
{
    std::vector<Counted> counted;
    for (const auto& child : m_boxes)
        if (!child->m_absPos)
            counted.push_back({child, child->CalcPreferredSize()});
    if (!counted.empty()) {
        FloatVector content = ContentSize(counted);
        if (m_widget)
            content = Max(content, m_widget->GetPreferredSize());
        return Max(content, m_minSize);
    }
    if (m_widget)
        return Max(Max(BoxSize(), m_widget->GetPreferredSize()), m_minSize);
    return {0, 0};
}

void CLayoutBox::LeaveTreeOf(const CLayoutBox& root)
{
    for (const CLayoutBox* above = m_parent; above; above = above->m_parent)
        if (above == &root) {
            m_parent->Unlink(this);
            return;
        }
}

} // namespace kx::gui
