#pragma once
// The binding core's templates, which every unit of the script API and most of the areas above it include.

#include "script/bind/Bind.h"
