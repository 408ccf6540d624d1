# Helpers shared by every folder's CMakeLists.

# Where the app bundle is assembled (cmake/Bundle.cmake): the program and the tests read it.
set(KV_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundle)
# Where the development server's sample photos, covers and avatars are drawn at build time
# (tools/sampleart, target kv_devserver_images).
set(KV_DEVSERVER_IMAGES_DIR ${CMAKE_BINARY_DIR}/devserver-images)
# Where the development server's sample watermark packs are made at build time (zips, icons,
# preview photos and packs.json; tools/icons, target kv_devserver_packs).
set(KV_DEVSERVER_PACKS_DIR ${CMAKE_BINARY_DIR}/devserver-packs)

# Warnings for our own code only; third-party headers come in as SYSTEM.
function(kv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Test programs' own code (fixtures, GoogleTest's macros, the cases) compiles at -O1 in optimised
# builds: it is most of the build's compile time and almost none of the tests' run time, which
# is spent in the libraries under test, still at -O2. -O1 compiles it in about 60% of the time.
function(kv_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()

# kv_library(name DIR dir | DIRS dir... DEPS ...): one library per folder (or per set of folders),
# sources globbed so a new file needs no edit here.
# UNITY_BY_TARGET batches the library's files together across its folders.
function(kv_library name)
  cmake_parse_arguments(ARG "UNITY_BY_TARGET" "DIR" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIR} ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kv_warnings(${name})
  if(ARG_UNITY_BY_TARGET)
    kv_unity_groups(${name} ${CMAKE_CURRENT_SOURCE_DIR} BY_TARGET)
  else()
    kv_unity_groups(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()

# Libraries and test programs compile a folder's files together, a few at a time (a unity
# build): most of a file's cost is the headers and templates it shares with its neighbours, so
# this cuts the compile time three- to fourfold. Names a file keeps to itself (its anonymous
# namespace) must therefore not clash with another file's of the same folder, or of the same
# library where it is batched whole (services). OFF compiles each file on its own (as
# scripts/test-clang does, so every file keeps the includes it needs).
option(KV_UNITY_BUILD "Compile libraries and test programs in batches of a folder's files" ON)
set(KV_UNITY_BATCH 8)

# Puts `target`'s sources (under `base`) into unity groups of KV_UNITY_BATCH files in sorted
# order: each folder's files apart, or all of them together with BY_TARGET.
function(kv_unity_groups target base)
  cmake_parse_arguments(ARG "BY_TARGET" "" "" ${ARGN})
  if(NOT KV_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  set(previous "")
  set(count 0)
  set(batch 0)
  foreach(source ${sources})
    if(ARG_BY_TARGET)
      set(folder ${target})
    else()
      get_filename_component(folder ${source} DIRECTORY)
      file(RELATIVE_PATH folder ${base} ${folder})
      string(MAKE_C_IDENTIFIER "${folder}" folder)
    endif()
    if(NOT folder STREQUAL previous OR count EQUAL KV_UNITY_BATCH)
      if(folder STREQUAL previous)
        math(EXPR batch "${batch} + 1")
      else()
        set(batch 0)
      endif()
      set(previous ${folder})
      set(count 0)
    endif()
    math(EXPR count "${count} + 1")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${folder}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # gcc takes each file of a batch for a header, and so warns of a class with outside linkage
  # (a test case, a friend) built on a type of the file's own unnamed namespace, as a header
  # could define it twice. A batched file is compiled once: there is no second definition.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# kv_test(name DIR dir [SHARDS n] [UNITY_BY_TARGET] DEPS ...): one GoogleTest binary per area. Its tests run as
# `n` CTest tests (1 by default), name/0 to name/n-1, each one shard of them in one process
# (GoogleTest's own sharding): a process per test case spent more time starting, loading its
# libraries and setting up fonts and threads than testing. One case runs by hand with
# `<build>/tests/<name> --gtest_filter=Suite.Case`.
# WEBKIT_CASES (a GoogleTest filter) names the cases that run WPE WebKit in the test's process:
# the sanitized tree (KV_BUILD_FUZZ) runs them apart, as name/webkit, recording each allocation's
# whole stack (tests/sanitizers/sanitizer_defaults.cpp says why and what it costs), and the
# shards run the other cases.
function(kv_test name)
  cmake_parse_arguments(ARG "UNITY_BY_TARGET" "DIR;SHARDS;WEBKIT_CASES" "DEPS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  if(ARG_UNITY_BY_TARGET)
    kv_unity_groups(${name} ${CMAKE_CURRENT_SOURCE_DIR} BY_TARGET)
  else()
    kv_unity_groups(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kv_testsupport GTest::gtest GTest::gmock)
  kv_warnings(${name})
  kv_test_code_options(${name})
  # Tests read the app bundle and the development server's sample images and packs.
  add_dependencies(${name} kv_bundle kv_devserver_images kv_devserver_packs)
  target_compile_definitions(${name} PRIVATE KV_DEVSERVER_IMAGES_DIR="${KV_DEVSERVER_IMAGES_DIR}"
                             KV_DEVSERVER_PACKS_DIR="${KV_DEVSERVER_PACKS_DIR}")
  set(environment "KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};KV_BUNDLE_DIR=${KV_BUNDLE_DIR}")
  set(others "")
  if(KV_BUILD_FUZZ AND ARG_WEBKIT_CASES)
    add_test(NAME ${name}/webkit COMMAND ${name})
    set_tests_properties(${name}/webkit PROPERTIES TIMEOUT 600
      ENVIRONMENT "GTEST_FILTER=${ARG_WEBKIT_CASES};${environment}"
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
    set(others "GTEST_FILTER=-${ARG_WEBKIT_CASES};")
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name})
    # A shard holds several end-to-end runs at most; its limit is theirs together, on a loaded
    # two-core machine.
    set_tests_properties(${name}/${shard} PROPERTIES TIMEOUT 600
      ENVIRONMENT "${others}GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard};${environment}")
  endforeach()
endfunction()
