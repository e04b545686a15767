#pragma once
// The iterators scripts walk the quest's lists with. A walk holds counted copies of the list's entries as they
// were when it began: the scene, group or area may drop an entry (or go away) mid-walk without leaving the script
// holding a dangling position, and an entry read from the walk lives as long as the walk does.

#include "core/misc/SnapshotWalk.h"

namespace kx::bindings {

// Const picks the class: the const accessor of an owner gives the const walk, which hands out const entries only.
template <class List, bool Const>
using CQuestIterator = misc::CSnapshotWalk<typename List::value_type, Const, List>;

template <class List>
using CWalk = CQuestIterator<List, false>;
template <class List>
using CConstWalk = CQuestIterator<List, true>;

// The accessor pair of an owner's list: the non-const one gives the walk, the const one the const walk.
template <class Owner, class List, const List& (Owner::*Items)() const>
CWalk<List> Walk(Owner& owner)
{
    return CWalk<List>((owner.*Items)());
}
template <class Owner, class List, const List& (Owner::*Items)() const>
CConstWalk<List> ConstWalk(const Owner& owner)
{
    return CConstWalk<List>((owner.*Items)());
}

} // namespace kx::bindings
