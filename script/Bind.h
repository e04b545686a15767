#pragma once
// The thin templates of the binding, one header per concern: the class record (ClassRecord), one trait per
// parameter kind (ParamTraits) and per result kind (ResultTraits), the call records of methods, functions,
// operators and constructors (MethodBindings), the member records (MemberBindings), constants
// (ConstantBindings), the declaration builder that registration files use (ClassDeclaration) and the shapes many
// classes share (ClassShapes). Class logic lives in the non-template core (ClassArgs, GenericClass).
// kxbind::i holds the binding core itself: these records, traits and call paths, written only in script/.
// Registration files live in kx::bindings and name what they use from here (kxbind::i::ClassDeclaration, ...).

#include "script/ClassDeclaration.h"
#include "script/ClassRecord.h"
#include "script/ClassShapes.h"
#include "script/ConstantBindings.h"
#include "script/MemberBindings.h"
#include "script/MethodBindings.h"
#include "script/ParamTraits.h"
#include "script/ResultTraits.h"
