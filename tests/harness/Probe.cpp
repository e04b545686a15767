// The probe classes: a small class set that exercises every kind of parameter and result the binding
// handles, published under probe.* for the Lua suites.

#include "script/bind/Bind.h"
#include "tests/harness/TestLua.h"

#include "core/lifetime/RefCountedObj.h"
#include "core/misc/GenericIterator.h"

#include <boost/intrusive_ptr.hpp>

#include <cmath>
#include <list>
#include <string>
#include <vector>

namespace probe {

// A small value type that Derived takes and returns by copy, by reference and by pointer, so a
// suite can tell from the coordinates whether a call worked on the script's own object or on a
// copy.
struct Vec {
    float x = 0, y = 0;
    Vec() = default;
    Vec(float x_, float y_) : x(x_), y(y_) {}
    float Length() const { return std::sqrt(x * x + y * y); }
    Vec Scaled(float k) const { return {x * k, y * k}; }
    // Changes the object in place, while Scaled leaves it alone and returns a new Vec; scaling (3,
    // 4) by 2 gives (6, 8) either way.
    void Scale(float k)
    {
        x *= k;
        y *= k;
    }
};

// A reference-counted engine object that scripts hold through its pointer class.
struct Gadget : kx::misc::CRefCountedObj {
    // The constructor raises this count and the destructor lowers it, so GadgetsAlive shows
    // whether giving up the last reference really destroyed the object.
    static int alive;
    int id;
    explicit Gadget(int id_ = 0) : id(id_) { ++alive; }
    ~Gadget() override { --alive; }
    int Id() const { return id; }
};
int Gadget::alive = 0;
using GadgetPtr = boost::intrusive_ptr<Gadget>;
// Each entry owns one reference, so a gadget pushed here outlives the scripts' own pointers until
// DropGadgets clears the list. Holding the same gadget twice adds two references.
std::vector<GadgetPtr> g_heldGadgets;
void HoldGadget(const GadgetPtr& p) { g_heldGadgets.push_back(p); }
void DropGadgets() { g_heldGadgets.clear(); }
int GadgetsAlive() { return Gadget::alive; }
// The const reference parameter adds no reference of its own, so asking does not raise the count.
// An empty pointer yields 0 instead of being dereferenced.
int RefsOf(const GadgetPtr& p) { return p ? static_cast<int>(p->GetRefCount()) : 0; }

Vec Add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y}; }
// Adds the number to both coordinates: 10 and (1, 2) give (11, 12). AddToNumber is the same sum
// with the operands swapped, kept apart because the order of the operand types distinguishes the
// two overloads.
Vec AddNumber(float k, const Vec& v) { return {k + v.x, k + v.y}; }
Vec AddToNumber(const Vec& v, float k) { return {v.x + k, v.y + k}; }
Vec Negate(const Vec& v) { return {-v.x, -v.y}; }
// Compares exactly, without a tolerance, so suites should compare values that floats hold exactly,
// such as 0.5 or small whole numbers.
bool Equal(const Vec& a, const Vec& b) { return a.x == b.x && a.y == b.y; }
const char* VecText(const Vec& v)
{
    // The static string keeps the returned pointer valid after the call, but only until the next
    // call overwrites it. Coordinates are cut towards zero, so (1.9, -2.5) reads "(1, -2)".
    static std::string text;
    text = "(" + std::to_string(static_cast<int>(v.x)) + ", " + std::to_string(static_cast<int>(v.y)) + ")";
    return text.c_str();
}

// Counts live instances so suites can see what collection destroyed.
struct Tracked {
    static int alive;
    int id;
    explicit Tracked(int id_) : id(id_) { ++alive; }
    // Copies have to be counted as well, because the destructor lowers alive for each of them; an
    // uncounted copy would leave the count too low.
    Tracked(const Tracked& o) : id(o.id) { ++alive; }
    ~Tracked() { --alive; }
    int Id() const { return id; }
};
int Tracked::alive = 0;

// The overloads of F, G and H return their own signature, and K tells its const form from the
// other, so the returned text shows which overload a script's arguments and object selected.
class Base {
public:
    virtual ~Base() = default;
    const char* F(int) { return "f(int)"; }
    const char* F(float) { return "f(float)"; }
    const char* F(bool) { return "f(bool)"; }
    const char* G(const char*) { return "g(const char*)"; }
    const char* G(const char16_t*) { return "g(const wchar_t*)"; }
    const char* H(int) { return "h(int)"; }
    const char* H(bool) { return "h(bool)"; }
    const char* K(int) { return "k"; }
    const char* K(int) const { return "k const"; }
    // Virtual, so BaseName called with a Derived through a Base pointer returns "derived"; a plain
    // Base returns "base".
    virtual const char* Name() const { return "base"; }
    int BaseValue() const { return baseValue; }
    int baseValue = 7;
};

// Supplies one method for each way of passing or returning a value. The Echo methods return their
// argument unchanged, so a difference seen by a script comes from the conversion on the way in or
// out.
class Derived : public Base {
public:
    const char* Name() const override { return "derived"; }
    int DerivedOnly() const { return 42; }
    unsigned EchoUnsigned(unsigned v) const { return v; }
    int EchoInt(int v) const { return v; }
    bool EchoBool(bool v) const { return v; }
    const char* Text(const char* s) const { return s ? s : "<null>"; }
    int WideLength(const char16_t* s) const
    {
        // Counts 16-bit units up to the terminator, so a character stored as a surrogate pair
        // counts twice. A null pointer skips the loop and returns -1, which keeps it distinct from
        // an empty text's 0.
        int n = 0;
        while (s && s[n])
            ++n;
        return s ? n : -1;
    }
    float TakeRef(Vec& v)
    {
        // Writes through the reference, so the caller's own Vec must show the raised x afterwards:
        // (1, 2) becomes (2, 2) and the result is 2.
        v.x += 1;
        return v.x;
    }
    float TakeConstRef(const Vec& v) const { return v.Length(); }
    float TakeValue(Vec v) const
    {
        // Touches the parameter's copy alone. A script that finds 1000 in its own Vec after the
        // call was given a reference instead of a copy.
        v.x = 1000;
        return v.y;
    }
    bool IsNullBase(Base* b) const { return b == nullptr; }
    const char* BaseName(const Base* b) const { return b ? b->Name() : "<null>"; }
    Vec MakeVec(float x, float y) const { return {x, y}; }
    // PosRef, PosConstRef and PosPtr all lead to the same pos, so a change made through one shows
    // through the others. The results are valid only while this Derived lives, unlike the
    // independent value from MakeVec.
    Vec& PosRef() { return pos; }
    const Vec& PosConstRef() const { return pos; }
    Vec* PosPtr() { return &pos; }
    Base* NullPtr() { return nullptr; }
    // Points at a member, so the Derived stays the owner and nobody else may delete the result;
    // MakeTracked returns a separate object by value instead.
    Tracked* Borrowed() { return &borrowed; }
    Tracked MakeTracked(int id) const { return Tracked(id); }
    const char* TrackedText(const Tracked& t) const
    {
        // Shared by all calls, so the text returned by one call is replaced by the next.
        static std::string text;
        text = "tracked " + std::to_string(t.id);
        return text.c_str();
    }
    Vec pos{3, 4};
    int value = 5;
    std::pair<int, float> pair{1, 2.5f};
    // Counted in Tracked::alive for as long as the Derived exists, so creating a Derived raises
    // the count by one.
    Tracked borrowed{99};
};

// Shaped like the widget toolkit's insets: fields Left, Right, Top, Bottom.
template <class T>
struct Insets {
    T Left{};
    T Right{};
    T Top{};
    T Bottom{};
};

// Fields that no script may assign.
struct Frozen {
    const int serial = 1;
};
struct Sealed {
    const Vec* anchor = nullptr;
    const int serial = 3;
    // Not const itself, but its const serial deletes Frozen's assignment operator, so a whole
    // Frozen cannot be assigned either.
    Frozen frozen;
};

using VecList = std::list<Vec>;
using VecIterator = kx::misc::CGenericIterator<VecList>;
using ConstVecIterator = kx::misc::CConstGenericIterator<VecList>;
// The iterators run over points, a member of the Path, so the Path has to outlive them. The list
// starts with (1, 2) and (3, 4), which makes Count 2.
struct Path {
    VecList points{{1, 2}, {3, 4}};
    VecIterator Points() { return VecIterator(points); }
    ConstVecIterator ConstPoints() const { return ConstVecIterator(points); }
    // A default-constructed iterator, tied to no list, for testing how a script copes with an
    // iterator that has nothing to walk.
    VecIterator Nowhere() const { return VecIterator(); }
    int Count() const { return static_cast<int>(points.size()); }
};

// Stand-ins shaped like the engine's vector, polygon and location: the real classes are published by
// the game's own bindings, which this harness loads too, and one type has one class per host.
struct FloatVector {
    float X = 0, Y = 0;
    FloatVector() = default;
    FloatVector(float x, float y) : X(x), Y(y) {}
};
struct Poly4 {
    FloatVector Points[4];
    // Masking with 3 wraps the index into the four points, so 5 returns Points[1] and no index
    // leaves the array.
    FloatVector& Point(unsigned i) { return Points[i & 3]; }
};
struct Location {
    FloatVector Pos;
    Poly4 Contour;
    float Angle = 0;
    Location() = default;
    Location(const FloatVector& pos, const Poly4& contour, float angle) : Pos(pos), Contour(contour), Angle(angle) {}
};
// The location a polygon stands for: its first point, the contour relative to it.
Location* LocationFromPoly(const Poly4& poly)
{
    // Works on a copy while poly keeps the original first point. Subtracting contour.Points[0]
    // instead would fail after the first step, when it has become (0, 0). With a first point of
    // (10, 20), a point at (15, 20) becomes (5, 0).
    Poly4 contour = poly;
    for (FloatVector& p : contour.Points)
        p = FloatVector(p.X - poly.Points[0].X, p.Y - poly.Points[0].Y);
    // Allocated with new, so ownership passes to whoever receives the pointer.
    return new Location(poly.Points[0], contour, 0);
}
float AngleOf(const Location& loc) { return loc.Angle; }
// Which constructor made a Marker, so a suite can see the overload chosen.
struct Marker {
    // Set by the constructor that ran and never changed by the class afterwards; How returns a
    // pointer into it, valid while the Marker lives.
    std::string how;
    explicit Marker(const Location&) : how("location") {}
    explicit Marker(const Poly4&) : how("poly") {}
    Marker(const FloatVector&, float) : how("vector, float") {}
    Marker(int, int) : how("int, int") {}
    const char* How() const { return how.c_str(); }
};
// Yields a pointer object that holds no gadget, the case for which RefsOf returns 0.
GadgetPtr EmptyGadgetPtr() { return {}; }
// Not the engine's bool-float pair, which the game's bindings publish under its own name.
std::pair<bool, double> MakeFlag() { return {true, 0.5}; }
// The number counts only when the flag is set: MakeFlag's (true, 0.5) gives 0.5, and a false flag
// gives -1 whatever the number is.
double FlagValue(const std::pair<bool, double>& p) { return p.first ? p.second : -1; }
// Ignores the int and appends like HoldGadget; its purpose is to have the pointer arrive as the
// second argument.
void HoldGadgetAt(int, const GadgetPtr& p) { g_heldGadgets.push_back(p); }

enum class Mode { Off, On };
// The Derived is not read. It stands first because BindProbe registers this free function on the
// Derived class, as it does ValuePlus.
const char* ModeText(Derived& d, Mode m) { return m == Mode::On ? "on" : "off"; }
int ValuePlus(const Derived& d, int k) { return d.value + k; }
// The new object belongs to the caller. BindProbe publishes this one function under two names,
// with and without the Adopt policy on it.
Tracked* NewTracked(int id) { return new Tracked(id); }
Tracked* g_kept = nullptr;
// Takes over the object: the engine deletes it later.
void Keep(Tracked* t)
{
    // Deletes the object kept before, so at most one is held at a time. Deleting null is harmless,
    // which covers the first call, and passing null has the same effect as DropKept.
    delete g_kept;
    g_kept = t;
}
void DropKept()
{
    delete g_kept;
    // Clearing the pointer stops a later Keep or DropKept from deleting the same object twice.
    g_kept = nullptr;
}

int DoubledValue(Derived& d) { return d.value * 2; }
// Integer division drops an odd remainder: setting 7 stores 3, and DoubledValue then reads 6. Even
// numbers read back unchanged.
void SetDoubledValue(Derived& d, int v) { d.value = v / 2; }
const char* NameOf(Derived& d) { return d.Name(); }

Derived g_shared;
// Returns the address of an object with static storage, so the receiver must not delete it.
// Changes made to it by one script remain for the next.
Derived* Shared() { return &g_shared; }
int Twice(int v) { return 2 * v; }
// Same result as Twice, so scripts get 2 * v whichever of the two registrations under that name
// they reach.
int Twice2(int v) { return 2 * v; }
float Half(float v) { return v / 2; }
const char* Pick(int) { return "pick(int)"; }
const char* Pick(const char*) { return "pick(const char*)"; }
// Includes the borrowed member of each living Derived, g_shared among them, so the count is at
// least 1 while scripts run. Suites should compare it with an earlier reading instead of with
// zero.
int TrackedAlive() { return Tracked::alive; }
int Sum3(int a, int b, int c) { return a + b + c; }

} // namespace probe

namespace kx::test {

// Describes the probe types in local declaration objects, collects these in namespace
// declarations, and finally registers the namespaces with the host. A type has to be declared here
// before scripts can use the functions and members that exchange it.
void BindProbe(kxbind::CHost& host)
{
    using namespace kxbind::i;
    using probe::Base;
    using probe::Derived;
    using probe::Tracked;
    using probe::Vec;

    // Opens the declaration block; everything up to EndDeclaration at the bottom belongs to it,
    // and both namespaces are registered before it closes.
    host.BeginDeclaration();
    NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration("probe");

    ClassDeclaration<Vec> vec("Vec");
    // Addition has three forms, for two vectors and for a number on either side. Multiplication is
    // declared once, from the member Scaled, whose object is the vector and whose argument is the
    // factor.
    vec.Ctor<>()
        .Ctor<float, float>()
        .Method("Length", &Vec::Length)
        .Method("Scale", &Vec::Scale)
        .Member("x", &Vec::x)
        .Member("y", &Vec::y)
        .Operator(OpAdd, &probe::Add)
        .Operator(OpAdd, &probe::AddNumber)
        .Operator(OpAdd, &probe::AddToNumber)
        .Operator(OpUnm, &probe::Negate)
        .Operator(OpEq, &probe::Equal)
        .Operator(OpToString, &probe::VecText)
        .MethodOperator(OpMul, &Vec::Scaled);

    ClassDeclaration<Tracked> tracked("Tracked");
    tracked.Ctor<int>(nullptr, true).Method("Id", &Tracked::Id);

    ClassDeclaration<Base> base("Base");
    // Each cast selects one overload, because &Base::F alone names three functions and would be
    // ambiguous. K is registered in its const and non-const forms, so that the object's constness
    // can decide between them.
    base.Ctor<>()
        .Method("F", static_cast<const char* (Base::*)(int)>(&Base::F))
        .Method("F", static_cast<const char* (Base::*)(float)>(&Base::F))
        .Method("F", static_cast<const char* (Base::*)(bool)>(&Base::F))
        .Method("G", static_cast<const char* (Base::*)(const char*)>(&Base::G))
        .Method("G", static_cast<const char* (Base::*)(const char16_t*)>(&Base::G))
        .Method("H", static_cast<const char* (Base::*)(int)>(&Base::H))
        .Method("H", static_cast<const char* (Base::*)(bool)>(&Base::H))
        .Method("K", static_cast<const char* (Base::*)(int)>(&Base::K))
        .Method("K", static_cast<const char* (Base::*)(int) const>(&Base::K))
        .Method("Name", &Base::Name)
        .Method("BaseValue", &Base::BaseValue)
        .Member("baseValue", &Base::baseValue)
        .Constant("Answer", 42)
        .Constant("Shadowed", 1);

    ClassDeclaration<Derived> derived("Derived");
    // The property doubled has a getter and a setter, while name has a getter alone. Shadowed is
    // declared with 2 here and with 1 on Base, so its value tells in which class a lookup ended.
    derived.Base<Base>()
        .Ctor<>()
        .Method("DerivedOnly", &Derived::DerivedOnly)
        .Method("EchoUnsigned", &Derived::EchoUnsigned)
        .Method("EchoInt", &Derived::EchoInt)
        .Method("EchoBool", &Derived::EchoBool)
        .Method("Text", &Derived::Text)
        .Method("WideLength", &Derived::WideLength)
        .Method("TakeRef", &Derived::TakeRef)
        .Method("TakeConstRef", &Derived::TakeConstRef)
        .Method("TakeValue", &Derived::TakeValue)
        .Method("IsNullBase", &Derived::IsNullBase)
        .Method("BaseName", &Derived::BaseName)
        .Method("MakeVec", &Derived::MakeVec)
        .Method("PosRef", &Derived::PosRef)
        .Method("PosConstRef", &Derived::PosConstRef)
        .Method("PosPtr", &Derived::PosPtr)
        .Method("NullPtr", &Derived::NullPtr)
        .Method("Borrowed", &Derived::Borrowed)
        .Method("MakeTracked", &Derived::MakeTracked)
        .Method("TrackedText", &Derived::TrackedText)
        .Function("ModeText", &probe::ModeText)
        .Function("ValuePlus", &probe::ValuePlus)
        .Property("doubled", &probe::DoubledValue, &probe::SetDoubledValue)
        .Property("name", &probe::NameOf)
        .Member("pair", &Derived::pair)
        .Member("pos", &Derived::pos)
        .Member("value", &Derived::value)
        .Constant("Shadowed", 2);

    auto pair = DeclarePairClass<int, float>("IntFloatPair");
    ClassDeclaration<probe::Gadget> gadget("Gadget");
    // Gadget describes the object itself and GadgetPtrT the intrusive_ptr around it. HoldGadget
    // and RefsOf take the pointer type, so scripts need both classes.
    gadget.Ctor<int>().Method("Id", &probe::Gadget::Id);
    auto gadgetPtr = DeclarePointerClass<probe::GadgetPtr>("GadgetPtrT");

    auto floatInsets = DeclareInsetsClass<probe::Insets<float>>("FloatInsets");
    auto intInsets = DeclareInsetsClass<probe::Insets<int>>("IntInsets");
    // No constructor is declared for Frozen; the instance offered here is the frozen member of
    // Sealed, which does have one.
    ClassDeclaration<probe::Frozen> frozen("Frozen");
    frozen.Member("serial", &probe::Frozen::serial);
    ClassDeclaration<probe::Sealed> sealed("Sealed");
    sealed.Ctor<>()
        .Member("anchor", &probe::Sealed::anchor)
        .Member("serial", &probe::Sealed::serial)
        .Member("frozen", &probe::Sealed::frozen);

    ClassDeclaration<probe::FloatVector> floatVector("FloatVector");
    floatVector.Ctor<>().Ctor<float, float>().Member("X", &probe::FloatVector::X).Member("Y", &probe::FloatVector::Y);
    ClassDeclaration<probe::Poly4> poly("Poly4");
    poly.Ctor<>().Method("Point", static_cast<probe::FloatVector& (probe::Poly4::*)(unsigned)>(&probe::Poly4::Point));
    ClassDeclaration<probe::Location> location("Location");
    // Location has no C++ constructor that takes a Poly4, so that way of making one comes from the
    // factory function LocationFromPoly.
    location.Ctor<>()
        .Ctor<const probe::FloatVector&, const probe::Poly4&, float>()
        .Ctor<const probe::Location&>(nullptr, true)
        .Factory<&probe::LocationFromPoly>()
        .Member("Pos", &probe::Location::Pos)
        .Member("Contour", &probe::Location::Contour)
        .Member("Angle", &probe::Location::Angle);
    ClassDeclaration<probe::Marker> marker("Marker");
    // The four constructors differ in argument count and type, including two with two arguments,
    // so the text from How reveals how a script's call was resolved.
    marker.Ctor<const probe::Location&>()
        .Ctor<const probe::Poly4&>()
        .Ctor<const probe::FloatVector&, float>()
        .Ctor<int, int>()
        .Method("How", &probe::Marker::How);

    ClassDeclaration<probe::Path> path("Path");
    path.Ctor<>()
        .Method("Points", &probe::Path::Points)
        .Method("ConstPoints", &probe::Path::ConstPoints)
        .Method("Nowhere", &probe::Path::Nowhere)
        .Method("Count", &probe::Path::Count);
    // The iterators live in the table of the class they serve: probe.Path.VecIteratorT.
    NamespaceDeclaration* pathNs = kxbind::CHost::CreateNamespaceDeclaration("Path");
    // Both arguments are default-constructed iterators over no list, so declaring the classes
    // needs no Path object.
    pathNs->AddClass(DeclareIteratorClass(probe::VecIterator(), "VecIteratorT"))
        .AddClass(DeclareConstIteratorClass(probe::ConstVecIterator(), "ConstVecIteratorT"));

    // Static storage keeps the table alive after this function returns, so the declarations made
    // from it cannot be left with pointers to a dead local array.
    static constexpr IntConstant kLevels[] = {{"LevelLow", 1}, {"LevelHigh", 3}};
    // Done before derived is handed to AddClass below, so the declaration already contains the
    // levels by then. The same table is also added to the namespace, which puts LevelLow and
    // LevelHigh in both places.
    derived.Constants(kLevels);

    // The type that MakeFlag returns and FlagValue takes; it is declared together with them so the
    // result of one can be passed to the other.
    auto unnamed = DeclarePairClass<bool, double>("");
    ns->AddClass(unnamed);
    ns->AddFunction(DeclareFunction("MakeFlag", &probe::MakeFlag));
    ns->AddFunction(DeclareFunction("FlagValue", &probe::FlagValue));
    ns->AddClass(floatInsets).AddClass(intInsets).AddClass(frozen).AddClass(sealed);
    ns->AddClass(floatVector).AddClass(poly).AddClass(location).AddClass(marker).AddClass(path);
    ns->AddNamespace(pathNs);
    ns->AddFunction(DeclareFunction("AngleOf", &probe::AngleOf));
    ns->AddFunction(DeclareFunction("EmptyGadgetPtr", &probe::EmptyGadgetPtr));
    ns->AddFunction(DeclareFunction("HoldGadgetAt", &probe::HoldGadgetAt));
    AddConstants(*ns, kLevels);
    ns->AddClass(vec).AddClass(tracked).AddClass(base).AddClass(derived).AddClass(pair).AddClass(gadget).AddClass(
        gadgetPtr);
    ns->AddFunction(DeclareFunction("HoldGadget", &probe::HoldGadget));
    ns->AddFunction(DeclareFunction("DropGadgets", &probe::DropGadgets));
    ns->AddFunction(DeclareFunction("GadgetsAlive", &probe::GadgetsAlive));
    ns->AddFunction(DeclareFunction("RefsOf", &probe::RefsOf));
    // Publishes the same object that Shared returns, so a script can reach one address by two
    // routes and compare what it gets.
    ns->AddConstant(DeclareConstant("SharedObject", &probe::g_shared));
    ns->AddFunction(DeclareFunction("Shared", &probe::Shared));
    ns->AddFunction(DeclareFunction("Twice", &probe::Twice));
    ns->AddFunction(DeclareFunction("Half", &probe::Half));
    // The cast is needed to name one of the two Pick overloads; both go under one script name and
    // are told apart by the argument.
    ns->AddFunction(DeclareFunction("Pick", static_cast<const char* (*)(int)>(&probe::Pick)));
    ns->AddFunction(DeclareFunction("Pick", static_cast<const char* (*)(const char*)>(&probe::Pick)));
    ns->AddFunction(DeclareFunction("TrackedAlive", &probe::TrackedAlive));
    ns->AddFunction(DeclareFunction("Sum3", &probe::Sum3));
    // Declared twice with one signature, as a binder run twice would: the second replaces the first.
    ns->AddFunction(DeclareFunction("Twice", &probe::Twice2));
    // The same C++ function as NewTrackedBorrowed below, so any difference in what becomes of the
    // object stems from the Adopt policy alone.
    ns->AddFunction(DeclareFunction("NewTracked", &probe::NewTracked, Adopt(-1)));
    ns->AddFunction(DeclareFunction("NewTrackedBorrowed", &probe::NewTracked));
    // Keep deletes its argument later, so the script side must give the object up here; two owners
    // would delete it twice.
    ns->AddFunction(DeclareFunction("Keep", &probe::Keep, Adopt(1)));
    ns->AddFunction(DeclareFunction("DropKept", &probe::DropKept));
    ns->AddConstant(DeclareConstant("Version", 3));
    ns->AddConstant(DeclareConstant("ModeOn", probe::Mode::On));

    // A nested pair of namespaces that gives scripts kx.gui.KX_LEFT. The inner one is attached to
    // the outer before the outer is registered.
    NamespaceDeclaration* outer = kxbind::CHost::CreateNamespaceDeclaration("kx");
    NamespaceDeclaration* gui = kxbind::CHost::CreateNamespaceDeclaration("gui");
    gui->AddConstant(DeclareConstant("KX_LEFT", 10000));
    outer->AddNamespace(gui);
    host.RegisterNamespace(outer);
    host.RegisterNamespace(ns);
    host.EndDeclaration();
}

} // namespace kx::test
