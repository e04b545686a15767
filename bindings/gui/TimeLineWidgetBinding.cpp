// "CTimeLineWidget" in kx.gui and, in its table, its bars, key points and spans ("CAnimationBarWidget",
// "CKeyPointWidget", "CAnimationWidget"), their counted pointers and the iterators over them.
#include "bindings/gui/GuiBinder.h"
#include "core/misc/SnapshotWalk.h"
#include "gui/editor/AnimationBarWidget.h"
#include "gui/editor/AnimationWidget.h"
#include "gui/editor/KeyPointWidget.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

using gui::CTimeLineWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;
using Span = CTimeLineWidget::CAnimationWidget;

// A free function because the script's text arrives wrapped; only the bare character pointer
// inside it goes on to the widget. The bar comes back as a plain pointer, so the result itself
// adds no count.
Bar* AddAnimationBar(CTimeLineWidget& t, kxbind::i::WStringRef name, int userData)
{
    return t.AddAnimationBar(name.data, userData);
}
// The state number goes through unchecked; only the texture name is unwrapped here.
void AddStateImage(KeyPoint& k, int state, kxbind::i::StringRef texture) { k.AddStateImage(state, texture.data); }
// There is only this const form, so a script gets the key point read-only even from a span it may
// change. To edit a key point, the script has to take it from the bar's look-ups or lists instead.
const KeyPoint* GetLeft(const Span& s) { return s.GetLeft(); }
// The look-ups give read-only parts from a read-only time line or bar.
Bar* BarByUserData(CTimeLineWidget& t, int userData) { return t.GetAnimationBarByUserData(userData); }
// The two forms have different C++ names so that a plain address picks one of them without a cast.
// In DeclareTimeLineWidget both are registered under one script name, and a read-only time line
// can bind only to this one.
const Bar* ConstBarByUserData(const CTimeLineWidget& t, int userData) { return t.GetAnimationBarByUserData(userData); }
KeyPoint* KeyPointByFrame(Bar& b, int frame) { return b.GetKeyPointByFrame(frame); }
const KeyPoint* ConstKeyPointByFrame(const Bar& b, int frame) { return b.GetKeyPointByFrame(frame); }
// Kept apart from KeyPointByFrame, down to the script name, because the engine treats a nearest
// look-up as a different question from a look-up by frame.
KeyPoint* NearestKeyPoint(Bar& b, int frame) { return b.GetNearestKeyPointByFrame(frame); }
const KeyPoint* ConstNearestKeyPoint(const Bar& b, int frame) { return b.GetNearestKeyPointByFrame(frame); }

// The walks hold copies of the entries as they were when the script asked (their counts with them): a bar or key
// point removed, or the whole list cleared, while a script keeps a walk leaves it on live objects.
template <class List>
using Iterator = misc::CSnapshotWalk<typename List::value_type, false, List, true>;
// Differs from Iterator only in the second argument, true here and false there, which makes the
// entries read-only. Keep the other arguments the same in both, or the two walks over one list
// will behave differently.
template <class List>
using ConstIterator = misc::CSnapshotWalk<typename List::value_type, true, List, true>;

// Since the walk is a snapshot, a bar added after this call does not turn up in it; the script has
// to ask again to see it.
Iterator<CTimeLineWidget::BarList> GetBars(CTimeLineWidget& t)
{
    return Iterator<CTimeLineWidget::BarList>(t.GetAnimationBars());
}
// Returned by value: the walk carries its own entries, so it needs nothing from this call's frame.
ConstIterator<CTimeLineWidget::BarList> GetConstBars(const CTimeLineWidget& t)
{
    return ConstIterator<CTimeLineWidget::BarList>(t.GetAnimationBars());
}
Iterator<Bar::KeyPointList> GetKeys(Bar& b) { return Iterator<Bar::KeyPointList>(b.GetKeyPoints()); }
ConstIterator<Bar::KeyPointList> GetConstKeys(const Bar& b)
{
    return ConstIterator<Bar::KeyPointList>(b.GetKeyPoints());
}
// Spans and key points are separate lists of the bar, each copied at its own call. A script that
// edits the bar between the two calls holds walks from two different moments.
Iterator<Bar::AnimationList> GetSpans(Bar& b) { return Iterator<Bar::AnimationList>(b.GetAnimations()); }
ConstIterator<Bar::AnimationList> GetConstSpans(const Bar& b)
{
    return ConstIterator<Bar::AnimationList>(b.GetAnimations());
}
const KeyPoint* GetRight(const Span& s) { return s.GetRight(); }

} // namespace

// Fills two places: the time line class goes straight into the scope, while its parts gather in
// lineTable, which joins the scope at the end. Both carry the name CTimeLineWidget, so scripts
// find a part as CTimeLineWidget.CKeyPointWidget; rename both together.
void DeclareTimeLineWidget(NamespaceDeclaration& scope)
{
    // The parts, their counted pointers and the iterators live in the time line's table.
    NamespaceDeclaration* lineTable = kxbind::CHost::CreateNamespaceDeclaration("CTimeLineWidget");
    // There is no Ctor row, so this declaration gives scripts no way to make a time line
    // themselves; they work with one the engine hands them.
    kxbind::i::ClassDeclaration<CTimeLineWidget> line("CTimeLineWidget");
    // GetFrameByPos takes a pixel position from the script, so it is declared InPixelRange, which
    // holds the number to the int range before the engine converts it. The names registered twice
    // differ only in whether the time line is const, so a read-only one yields read-only bars and
    // walks.
    line.Base<gui::CWidget>()
        .Method("GetCurrentFrame", &CTimeLineWidget::GetCurrentFrame)
        .Method("SetCurrentFrame", &CTimeLineWidget::SetCurrentFrame)
        .Method("GetFramesPerSecond", &CTimeLineWidget::GetFramesPerSecond)
        .Method("GetTotalFrames", &CTimeLineWidget::GetTotalFrames)
        .Method("IsDraggable", &CTimeLineWidget::IsDraggable)
        .Method("SetDraggable", &CTimeLineWidget::SetDraggable)
        .Method("FrameToTime", &CTimeLineWidget::FrameToTime)
        .Method("TimeToFrame", &CTimeLineWidget::TimeToFrame)
        .Method("GetPosByFrame", &CTimeLineWidget::GetPosByFrame)
        .Method("GetFrameByPos", kxbind::i::InPixelRange(&CTimeLineWidget::GetFrameByPos))
        .Method("EnumAnimationBars", &CTimeLineWidget::EnumAnimationBars)
        .Function("AddAnimationBar", &AddAnimationBar)
        .Function("GetAnimationBarByUserData", &BarByUserData)
        .Function("GetAnimationBarByUserData", &ConstBarByUserData)
        .Method("GetSelectedKeyPoint", &CTimeLineWidget::GetSelectedKeyPoint)
        .Method("GetSelectedAnimation", &CTimeLineWidget::GetSelectedAnimation)
        .Method("RemoveAnimationBar", &CTimeLineWidget::RemoveAnimationBar)
        .Method("Clear", &CTimeLineWidget::Clear)
        .Method("SetScrollValue", &CTimeLineWidget::SetScrollValue)
        .Method("GetScrollValue", &CTimeLineWidget::GetScrollValue)
        .Function("GetAnimationBars", &GetBars)
        .Function("GetAnimationBars", &GetConstBars);
    scope.AddClass(line);

    // The parts are widgets in the engine, but scripts reach only the rows declared here: no base class.
    kxbind::i::ClassDeclaration<KeyPoint> key("CKeyPointWidget");
    // Method rows take the member function directly. AddStateImage is a Function row because its
    // text argument has to be unwrapped first by the free function above.
    key.Method("GetFrame", &KeyPoint::GetFrame)
        .Method("SetFrame", &KeyPoint::SetFrame)
        .Method("IsLock", &KeyPoint::IsLock)
        .Method("SetLock", &KeyPoint::SetLock)
        .Method("IsInterpolate", &KeyPoint::IsInterpolate)
        .Method("SetInterpolate", &KeyPoint::SetInterpolate)
        .Method("IsSelected", &KeyPoint::IsSelected)
        .Method("SetState", &KeyPoint::SetState)
        .Function("AddStateImage", &AddStateImage)
        .Method("ClearStates", &KeyPoint::ClearStates);
    lineTable->AddClass(key);

    kxbind::i::ClassDeclaration<Span> span("CAnimationWidget");
    // Both neighbours come through const-only functions, so this class offers no path from a span
    // to a key point that can be changed.
    span.Function("GetLeft", &GetLeft)
        .Function("GetRight", &GetRight)
        .Method("IsAssigned", &Span::IsAssigned)
        .Method("SetAssigned", &Span::SetAssigned)
        .Method("IsSelected", &Span::IsSelected);
    lineTable->AddClass(span);

    kxbind::i::ClassDeclaration<Bar> bar("CAnimationBarWidget");
    // Four names here have a changing and a read-only form: two look-ups and two lists, eight rows
    // in all. Add or remove such rows in pairs; with only the changing form left, a read-only bar
    // would have no match for that name.
    bar.Method("EnumKeyPoints", &Bar::EnumKeyPoints)
        .Method("InsertKeyPoint", &Bar::InsertKeyPoint)
        .Method("RemoveKeyPoint", &Bar::RemoveKeyPoint)
        .Function("GetKeyPointByFrame", &KeyPointByFrame)
        .Function("GetKeyPointByFrame", &ConstKeyPointByFrame)
        .Function("GetNearestKeyPointByFrame", &NearestKeyPoint)
        .Function("GetNearestKeyPointByFrame", &ConstNearestKeyPoint)
        .Method("IsKeyPointSelected", &Bar::IsKeyPointSelected)
        .Method("GetSelectedKeyPoint", &Bar::GetSelectedKeyPoint)
        .Method("GetSelectedAnimation", &Bar::GetSelectedAnimation)
        .Method("Clear", &Bar::Clear)
        .Method("GetUserData", &Bar::GetUserData)
        .Function("GetKeyPoints", &GetKeys)
        .Function("GetKeyPoints", &GetConstKeys)
        .Function("GetAnimations", &GetSpans)
        .Function("GetAnimations", &GetConstSpans);
    lineTable->AddClass(bar);

    // A script can hold a part by counted pointer, which keeps the part alive after its bar or
    // time line lets go of it. The three lists each need two iterator classes, as the changing and
    // the read-only walk are different C++ types: two for bars here and four in the next
    // statement.
    lineTable->AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<Bar>>("CAnimationBarWidgetPtrT"))
        .AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<KeyPoint>>("CKeyPointWidgetPtrT"))
        .AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<Span>>("CAnimationWidgetPtrT"))
        // A bar with its label: "first" and "second". Named, so that scripts reach it and reports name it as
        // scripts know it rather than by its C++ type.
        .AddClass(kxbind::i::DeclarePairClass<CTimeLineWidget::BarPtr, CTimeLineWidget::LabelPtr>("AnimationBarPair"))
        .AddClass(kxbind::i::DeclareIteratorClass(Iterator<CTimeLineWidget::BarList>(), "AnimationBarIteratorT"))
        .AddClass(kxbind::i::DeclareConstIteratorClass(ConstIterator<CTimeLineWidget::BarList>(),
                                                       "ConstAnimationBarIteratorT"));
    // Key point and span walks get their own names because each list type makes a different
    // iterator type. A further list returned by a Get function would need its own pair of rows
    // here.
    lineTable->AddClass(kxbind::i::DeclareIteratorClass(Iterator<Bar::KeyPointList>(), "KeyPointIteratorT"))
        .AddClass(kxbind::i::DeclareConstIteratorClass(ConstIterator<Bar::KeyPointList>(), "ConstKeyPointIteratorT"))
        .AddClass(kxbind::i::DeclareIteratorClass(Iterator<Bar::AnimationList>(), "AnimationIteratorT"))
        .AddClass(kxbind::i::DeclareConstIteratorClass(ConstIterator<Bar::AnimationList>(), "ConstAnimationIteratorT"));
    // Attached once every part is in it; leaving this out would keep the parts, their pointers and
    // the iterators out of the scripts' reach.
    scope.AddNamespace(lineTable);
}

} // namespace kx::bindings
