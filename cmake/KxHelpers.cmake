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
  if(NOT KX_HAVE_LIBFUZZER)
    return()
  endif()
  # A bound that keeps the thirty targets within a few minutes of one processor in CI: the checked-in seeds are every
  # run's regression inputs, and a run by hand explores for as long as it is given (docs/building.md).
  if(NOT ARG_RUNS)
    set(ARG_RUNS 2500)
  endif()
  add_executable(${name} ${ARG_SOURCES})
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
