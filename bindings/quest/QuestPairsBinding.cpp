// The pair classes of qe: the (found, corner) answer of an area query, and a (flag, text) pair kept for scripts.
#include "bindings/quest/QuestBinder.h"
#include "quest/objects/AreaPoint.h"
#include "script/bind/Bind.h"

#include <string>

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::Arg;
using kxbind::i::ClassDeclaration;
using kxbind::i::DeclarePairClass;
using kxbind::i::GenericMember;
using kxbind::i::kNoMatch;
using kxbind::i::ObjectHeader;
using kxbind::i::Ret;
using kxbind::i::TemporariesScope;

namespace {

using AreaPointPair = std::pair<bool, qe::CAreaPoint*>;

// "second" reads the corner the pair names; assigning it moves that corner to the assigned point's position and
// leaves the pair naming the same corner. A pair that names none has nothing to move: refused.
class AreaPointMember final : public GenericMember {
public:
    int PerformIndexOperator(lua_State* L, ObjectHeader* h) override
    {
        return Ret<qe::CAreaPoint*>::Push(L, CHost::ForState(L), static_cast<AreaPointPair*>(h->object)->second);
    }
    int PerformNewIndexOperator(lua_State* L, ObjectHeader* h, int valueIndex) override
    {
        CHost& host = CHost::ForState(L);
        qe::CAreaPoint* point = static_cast<AreaPointPair*>(h->object)->second;
        using P = Arg<const qe::CAreaPoint&>;
        if (!point || P::Match(L, valueIndex, true) >= kNoMatch) {
            host.Error("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n");
            return 0;
        }
        TemporariesScope scope(host);
        point->SetPos(P::Extract(L, valueIndex).GetPos());
        return 0;
    }
};

} // namespace

void DeclareBoolAreaPointPair(NamespaceDeclaration& scope)
{
    ClassDeclaration<AreaPointPair> cls("BoolAreaPointPair");
    cls.Ctor<>().Member("first", &AreaPointPair::first);
    cls.Get()->AddMember("second", CHost::Make<AreaPointMember>());
    scope.AddClass(cls);
}

void DeclareBoolStringPair(NamespaceDeclaration& scope)
{
    scope.AddClass(DeclarePairClass<bool, std::string>("BoolStringPair"));
}

} // namespace kx::bindings
