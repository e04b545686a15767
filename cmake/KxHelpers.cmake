# kx_add_area(<name> [DEPS targets...])
#   One static library kx_<name> from every .cpp below the calling folder.
#   Sources include each other from the repository root: #include "core/diag/Logger.h".
function(kx_add_area name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(kx_${name} STATIC ${sources})
    target_include_directories(kx_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(kx_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(kx_${name} INTERFACE)
    target_include_directories(kx_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(kx_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kx_add_gtest(<name> LIBS targets... [SOURCES files...] [UNSANITIZED files...] [LABELS labels...] [SERIAL])
#   A GoogleTest executable from the .cpp files of the calling folder (or SOURCES),
#   each test registered with CTest. Tests run from the build folder of the
#   executable; fixtures are found through KX_SOURCE_DIR. A failed test's scratch folders stay, named on
#   standard error (tests/support/core/KeepFailedTestFiles.cpp, compiled once for every program: test support
#   links as a library, never as a source of each program that uses it). SERIAL runs them with no
#   other test beside them (a game window that must keep the input focus).
#   In the sanitizer build a process takes about a third of a second to start and end
#   (the sanitizers' set-up and leak check, Mesa's driver), more than most tests take: there the
#   program runs as four shards (GoogleTest's own sharding), each one process for its share of
#   the tests. Every program passes run whole, in one process: a test puts back what it changes for the process.
#   UNSANITIZED names the sources (among the program's) holding tests the sanitizer build skips or stretches (a fork
#   of a threaded process, the C library's own allocator), and UNSANITIZED_TESTS those tests, as a GoogleTest filter.
#   A build without the unit tests (KX_UNIT_TESTS off: the test command's gcc build, whose unit tests the sanitizer
#   build runs) makes the program of those sources alone and lists only the filter's tests, so that the others of
#   those sources run once, sanitized; a program without them stays out of its default build (it builds by name) and
#   lists no test. Every build adds the test <name>.unsanitized_names, which fails when a name of UNSANITIZED_TESTS
#   matches no test of the program (cmake/check-test-names.cmake).
find_package(GTest)
include(GoogleTest)
set(KX_GTEST_SHARDS 4)
function(kx_add_gtest name)
  cmake_parse_arguments(ARG "SERIAL" "UNSANITIZED_TESTS" "LIBS;SOURCES;UNSANITIZED;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  set(filter "")
  if(NOT KX_UNIT_TESTS AND ARG_UNSANITIZED)
    if(NOT ARG_UNSANITIZED_TESTS)
      message(FATAL_ERROR "${name}: UNSANITIZED sources without UNSANITIZED_TESTS would run all their tests twice")
    endif()
    set(ARG_SOURCES ${ARG_UNSANITIZED})
    set(filter TEST_FILTER ${ARG_UNSANITIZED_TESTS})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES KX_GTEST ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kx_test_keep_failed_files kx_test_source_dir GTest::gtest
                                        GTest::gtest_main GTest::gmock)
  if(NOT KX_UNIT_TESTS AND NOT ARG_UNSANITIZED)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  # In every build, the names of UNSANITIZED_TESTS must each match a test of the program: one renamed would match
  # nothing, and the filter would leave it out of the one pass meant to run it, unseen.
  if(ARG_UNSANITIZED_TESTS)
    add_test(NAME ${name}.unsanitized_names
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DFILTER=${ARG_UNSANITIZED_TESTS}
                     -P ${PROJECT_SOURCE_DIR}/cmake/check-test-names.cmake)
    set_tests_properties(${name}.unsanitized_names PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(KX_SANITIZE)
    math(EXPR last "${KX_GTEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}.shard${shard} PROPERTIES LABELS "${ARG_LABELS}" RUN_SERIAL ${ARG_SERIAL}
        ENVIRONMENT "KX_SOURCE_DIR=${CMAKE_SOURCE_DIR};GTEST_TOTAL_SHARDS=${KX_GTEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    return()
  endif()
  # The tests are listed once, when the program is linked: a listing made at each ctest start rewrote every program's
  # list there, and a ctest that started beside another read a list half written and ran a part of it.
  gtest_discover_tests(${name} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "KX_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                                  RUN_SERIAL ${ARG_SERIAL})
endfunction()

# kx_add_fuzzer(<name> SOURCES files... LIBS targets... [CORPUS dir] [RUNS n])
#   A libFuzzer target, built only where the compiler supports -fsanitize=fuzzer
#   (the clang sanitizer build). CTest runs it for a bounded number of inputs.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
check_cxx_source_compiles("
#include <cstdint>
#include <cstddef>
extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }" KX_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
# The mutations libFuzzer tries depend on the values its targets compare, pointers among them: with address
# randomisation every run explores differently, and a finding in CI could not be reproduced. Where the
# system lets us, the bounded runs of the test suite start without it, so the same build explores the same
# inputs every time (no corpus reloads: they come on a clock; longer runs by hand explore freely).
if(NOT DEFINED KX_FUZZ_LAUNCHER)
  set(KX_FUZZ_LAUNCHER "")
  find_program(KX_SETARCH setarch)
  if(KX_SETARCH)
    execute_process(COMMAND ${KX_SETARCH} -R true RESULT_VARIABLE setarch_result OUTPUT_QUIET ERROR_QUIET)
    if(setarch_result EQUAL 0)
      set(KX_FUZZ_LAUNCHER ${KX_SETARCH} -R)
    endif()
  endif()
endif()

function(kx_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;RUNS" "SOURCES;LIBS" ${ARGN})
  # The coverage counters libFuzzer's instrumentation bumps on every branch are plain bytes that every thread writes:
  # under ThreadSanitizer each target that starts a thread reports them as races, none in our code. There each target
  # is a test that says so and is skipped; the sanitizer pass fuzzes them.
  if(KX_SANITIZE_THREAD)
    add_test(NAME fuzz.${name} COMMAND sh -c "echo \"$1\"; exit 77" sh
             "${name} skipped under ThreadSanitizer: libFuzzer's coverage counters are written by every thread unsynchronised")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz SKIP_RETURN_CODE 77)
    return()
  endif()
  if(NOT KX_HAVE_LIBFUZZER)
    return()
  endif()
  # A bound that keeps the thirty targets within a few minutes of one processor in CI: the checked-in seeds are every
  # run's regression inputs, and a run by hand explores for as long as it is given (docs/building.md).
  if(NOT ARG_RUNS)
    set(ARG_RUNS 2500)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES KX_FUZZER ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # A run by hand writes what it finds into the build tree's folder (docs/building.md), so that the checked-in seeds
  # stay as they are; the test's run goes through cmake/run-fuzzer.sh, into a folder of its own under TMPDIR.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  add_test(NAME fuzz.${name}
           COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run-fuzzer.sh ${name} "${ARG_CORPUS}" ${KX_FUZZ_LAUNCHER}
                   $<TARGET_FILE:${name}> -runs=${ARG_RUNS} -max_total_time=20 -seed=1 -reload=0 -max_len=65536)
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endfunction()

# kx_add_fuzzers(LIBS targets...)
#   Every fuzz/<name>.cpp of the calling folder becomes fuzzer <name>, seeded from fuzz/corpus/<name>/ when present.
function(kx_add_fuzzers)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src ${fuzzers})
    get_filename_component(name ${src} NAME_WE)
    set(corpus)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
      set(corpus CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
    endif()
    kx_add_fuzzer(${name} SOURCES ${src} LIBS ${ARG_LIBS} ${corpus})
  endforeach()
endfunction()

# kx_unity_build()
#   Called once at the end of the top-level CMakeLists.txt, when every target exists. With KX_UNITY (the default),
#   every library and program of more than one source compiles its sources in batches of KX_UNITY_BATCH, each batch
#   one unit: the standard library and our own headers are parsed once per batch instead of once per source, which
#   more than halves a clean build. The layout check reads the sources, so a batch cannot hide a breach there.
#   Sources listed in KX_UNITY_ALONE keep a unit of their own: they define names in an anonymous namespace that
#   another source of the same target also defines, or they declare something the others must not see.
option(KX_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(KX_UNITY_BATCH 8 CACHE STRING "Sources per unit of the unity build")
set(KX_UNITY_ALONE
    anim/ClipsLoader.cpp
    anim/particles/ParticleSystem.cpp
    bindings/graphics/ParticleSystemBinding.cpp
    bindings/gui/EditWidgetBinding.cpp
    bindings/misc/LocationBinding.cpp
    bindings/quest/QuestDataBinding.cpp
    bindings/misc/anim/ClipObjectBinding.cpp
    core/settings/Settings.cpp
    graphics/texture/TextureManager.cpp
    graphics/video/VideoPlayer.cpp
    gui/BaseWindow.cpp
    gui/widgets/EditWidget.cpp
    gui/widgets/ListWidget.cpp
    gui/widgets/TabWidget.cpp
    platform/x11/X11DisplayWatch.cpp
    platform/x11/X11Pointer.cpp
    quest/scripts/QuestFunctions.cpp
    script/bind/GenericClass.cpp
    tests/anim/ParticleTextPixelTest.cpp
    tests/app/LoadingWindowTest.cpp
    tests/app/ScriptDrawTest.cpp
    tests/game/SavesTest.cpp
    tests/graphics/FramePipelineTest.cpp
    tests/graphics/TextPixelTest.cpp
    tests/gui/TransformationWidgetTest.cpp
    tests/gui/TreeWidgetTest.cpp
    tests/platform/X11DisplayWatchTest.cpp
)

# kx_fuzz_coverage()
#   Called once at the end of the top-level CMakeLists.txt, when every target exists. The fuzz targets learn from
#   coverage of the engine code they drive, not only of their own file: in the sanitizer build every library is
#   compiled with libFuzzer's coverage (KX_FUZZ_COVERAGE), its programs are not. No program but a fuzzer links
#   libFuzzer, so nothing reads their coverage, which cost a fifth of each of their units' compile time (the test
#   programs are most of that build). A fuzzer's own file gets it through -fsanitize=fuzzer (kx_add_fuzzer).
set(KX_FUZZ_COVERAGE "")
if(KX_SANITIZE AND KX_HAVE_LIBFUZZER)
  set(KX_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
endif()
function(kx_fuzz_coverage)
  if(NOT KX_FUZZ_COVERAGE)
    return()
  endif()
  kx_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
      target_compile_options(${target} PRIVATE ${KX_FUZZ_COVERAGE})
    endif()
  endforeach()
endfunction()

# kx_targets_below(<folder> <variable>): every target defined in the folder and the folders below it.
function(kx_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    kx_targets_below(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kx_unity_build)
  if(NOT KX_UNITY)
    return()
  endif()
  # gcc takes a type in an anonymous namespace of an included file for a header's, and warns about each test class
  # derived from one; in a unity unit every source is an included file, so the warning only speaks of the batching.
  kx_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KX_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(relative IN_LIST KX_UNITY_ALONE)
        set_property(SOURCE ${path} DIRECTORY ${source_dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# kx_precompiled_headers()
#   Called once at the end of the top-level CMakeLists.txt, after kx_unity_build. With KX_PCH (the default), the units
#   of every library and program start from precompiled headers (cmake/pch/) instead of parsing the standard library,
#   boost, core's common headers and the binding core's templates again: those were a third to a half of a
#   sanitized unit's time. Engine.h for every target, Script.h (the binding core) where Lua's headers are at hand, and
#   Tests.h (GoogleTest) for the test programs.
#   clang compiles them once for the whole build, in a target of its own for each kind of target (kx_pch_library,
#   kx_pch_program, kx_pch_fuzzer), and every target of the kind reuses them: clang takes a header compiled with
#   fewer macros than the unit defines, and asks only that position-independent code (a library's -fPIC, a
#   program's -fPIE) and the sanitizers match. gcc uses a header only where every macro the unit defines was defined
#   for it too, and otherwise ignores it without a word: there each target of KX_PCH_MIN_UNITS units or more
#   compiles its own. Targets in KX_PCH_NONE keep none: kx_slow_disk is built without the sanitizers, which a shared
#   header must match, and kx_test_source_dir is the one object meant to miss the compiler cache in every clone.
set(KX_PCH_MIN_UNITS 3 CACHE STRING "Units a target needs for precompiled headers of its own (gcc)")
set(KX_PCH_NONE kx_slow_disk kx_test_source_dir)

# kx_links(<target> <library> <variable>): whether the target links the library, directly or through others.
function(kx_links target library out)
  set(seen)
  set(pending ${target})
  list(LENGTH pending left)
  while(left GREATER 0)
    list(POP_FRONT pending current)
    list(LENGTH pending left)
    if(current STREQUAL library)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      list(APPEND links ${direct})
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    list(APPEND links ${interface})
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        list(APPEND pending ${link})
        math(EXPR left "${left} + 1")
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The kind of a target as its precompiled headers go: library, program, fuzzer or none.
function(kx_pch_kind target out)
  get_target_property(type ${target} TYPE)
  get_target_property(fuzzer ${target} KX_FUZZER)
  set(kind none)
  if(target IN_LIST KX_PCH_NONE OR target MATCHES "^kx_pch_")
    set(kind none)
  elseif(fuzzer)
    set(kind fuzzer)
  elseif(type STREQUAL "EXECUTABLE")
    set(kind program)
  elseif(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
    set(kind library)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# The units a target compiles, as the unity build batches its sources.
function(kx_unit_count target out)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(batched 0)
  set(alone 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(KX_UNITY AND NOT relative IN_LIST KX_UNITY_ALONE)
      math(EXPR batched "${batched} + 1")
    else()
      math(EXPR alone "${alone} + 1")
    endif()
  endforeach()
  math(EXPR units "${alone} + (${batched} + ${KX_UNITY_BATCH} - 1) / ${KX_UNITY_BATCH}")
  if(NOT KX_UNITY)
    math(EXPR units "${alone} + ${batched}")
  endif()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

function(kx_precompiled_headers)
  if(NOT KX_PCH)
    return()
  endif()
  # Named from the checkout's root, not by absolute path: the compiler cache then finds what another clone cached.
  set(engine [["cmake/pch/Engine.h"]])
  set(script [["cmake/pch/Script.h"]])
  set(tests [["cmake/pch/Tests.h"]])
  kx_targets_below(${CMAKE_SOURCE_DIR} targets)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The targets that compile the shared headers: one source each, and the folders of what the headers include
    # (the binding core's, Lua's and boost's, as kx_script passes them on). Not linked to kx_script: every target
    # waits for the one it reuses headers from, kx_core among them.
    set(includes ${CMAKE_SOURCE_DIR} $<TARGET_PROPERTY:kx_script,INTERFACE_INCLUDE_DIRECTORIES>)
    add_library(kx_pch_library OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/Anchor.cpp)
    add_library(kx_pch_program OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/Anchor.cpp)
    # An object library compiles as a library does; the program's headers are compiled as its units are.
    set_target_properties(kx_pch_program PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(kx_pch_program PRIVATE -fPIE)
    if(TARGET GTest::gtest)
      target_link_libraries(kx_pch_program PRIVATE GTest::gtest GTest::gmock)
    endif()
    target_include_directories(kx_pch_library PRIVATE ${includes})
    target_include_directories(kx_pch_program PRIVATE ${includes})
    target_precompile_headers(kx_pch_library PRIVATE ${engine} ${script})
    # A header is used only by units compiled with the coverage it was compiled with: the libraries' has it.
    target_compile_options(kx_pch_library PRIVATE ${KX_FUZZ_COVERAGE})
    if(TARGET GTest::gtest)
      target_precompile_headers(kx_pch_program PRIVATE ${engine} ${script} ${tests})
    else()
      target_precompile_headers(kx_pch_program PRIVATE ${engine} ${script})
    endif()
    if(KX_HAVE_LIBFUZZER)
      add_library(kx_pch_fuzzer OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/Anchor.cpp)
      set_target_properties(kx_pch_fuzzer PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(kx_pch_fuzzer PRIVATE -fPIE -fsanitize=fuzzer)
      target_include_directories(kx_pch_fuzzer PRIVATE ${includes})
      target_precompile_headers(kx_pch_fuzzer PRIVATE ${engine} ${script})
    endif()
  endif()
  foreach(target ${targets})
    kx_pch_kind(${target} kind)
    if(kind STREQUAL "none")
      continue()
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_precompile_headers(${target} REUSE_FROM kx_pch_${kind})
      # The compiler cache preprocesses a unit to look it up, which reads the headers as text: Lua's must be at hand
      # in every target, not only in those that link it.
      target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:PkgConfig::LUA51,INTERFACE_INCLUDE_DIRECTORIES>)
      continue()
    endif()
    kx_unit_count(${target} units)
    if(units LESS KX_PCH_MIN_UNITS)
      continue()
    endif()
    set(headers ${engine})
    kx_links(${target} kx_script with_script)
    if(with_script)
      list(APPEND headers ${script})
    endif()
    get_target_property(gtest ${target} KX_GTEST)
    if(gtest)
      list(APPEND headers ${tests})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
endfunction()
