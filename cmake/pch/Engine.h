#pragma once
// The headers nearly every unit of the engine includes, compiled once per build instead of once per unit
// (cmake/KxHelpers.cmake, kx_precompiled_headers). Only headers that change rarely belong here: a change to any of
// them compiles every unit again.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/lifetime/LiveObject.h"
#include "core/misc/Color.h"
#include "core/misc/Rect.h"
#include "core/settings/Settings.h"
#include "core/text/String.h"
