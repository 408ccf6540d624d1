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

# kv_library(name DIR dir DEPS ...): one library per folder, sources globbed so a new file
# needs no edit here.
function(kv_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kv_warnings(${name})
endfunction()

# Test programs compile a folder's files together, a few at a time (a unity build): most of a
# test file's cost is the headers and templates it shares with its neighbours, so this cuts the
# suite's compile time about threefold. Names a test file keeps to itself must therefore not
# clash with another file's of the same folder. OFF compiles each file on its own (as
# scripts/test-clang does, so every file keeps the includes it needs).
option(KV_UNITY_TESTS "Compile the test programs in batches of a folder's files" ON)
set(KV_UNITY_BATCH 8)

# Puts `target`'s sources (under `base`) into unity groups: each folder's files in sorted order,
# KV_UNITY_BATCH to a group.
function(kv_unity_groups target base)
  get_target_property(sources ${target} SOURCES)
  list(SORT sources)
  set(previous "")
  set(count 0)
  set(batch 0)
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    file(RELATIVE_PATH folder ${base} ${folder})
    string(MAKE_C_IDENTIFIER "${folder}" folder)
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
endfunction()

# kv_test(name DIR dir DEPS ...): one GoogleTest binary per area, every test case a CTest test.
function(kv_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  if(KV_UNITY_TESTS)
    kv_unity_groups(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kv_testsupport GTest::gtest GTest::gmock)
  kv_warnings(${name})
  # Tests read the app bundle and the development server's sample images and packs.
  add_dependencies(${name} kv_bundle kv_devserver_images kv_devserver_packs)
  target_compile_definitions(${name} PRIVATE KV_DEVSERVER_IMAGES_DIR="${KV_DEVSERVER_IMAGES_DIR}"
                             KV_DEVSERVER_PACKS_DIR="${KV_DEVSERVER_PACKS_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};KV_BUNDLE_DIR=${KV_BUNDLE_DIR}")
endfunction()
