#pragma once
// The thin templates of the binding, one header per concern: the class record (ClassRecord), one trait per
// parameter kind (ParamTraits) and per result kind (ResultTraits), the call records of methods, functions,
// operators and constructors (MethodBindings), the member records (MemberBindings), constants
// (ConstantBindings), the declaration builder that registration files use (ClassDeclaration) and the shapes many
// classes share (ClassShapes). Class logic lives in the non-template core (ClassArgs, GenericClass).
// kxbind::i holds the binding core itself: these records, traits and call paths, written only in script/.
// Registration files live in kx::bindings and name what they use from here (kxbind::i::ClassDeclaration, ...).

#include "script/bind/ClassDeclaration.h"
#include "script/bind/ClassRecord.h"
#include "script/bind/ClassShapes.h"
#include "script/bind/ConstantBindings.h"
#include "script/bind/MemberBindings.h"
#include "script/bind/MethodBindings.h"
#include "script/bind/ParamTraits.h"
#include "script/bind/ResultTraits.h"
