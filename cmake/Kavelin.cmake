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

# kv_test(name DIR dir DEPS ...): one GoogleTest binary per area, every test case a CTest test.
function(kv_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kv_testsupport GTest::gtest GTest::gmock)
  kv_warnings(${name})
  # Tests read the app bundle and the development server's sample images and packs.
  add_dependencies(${name} kv_bundle kv_devserver_images kv_devserver_packs)
  target_compile_definitions(${name} PRIVATE KV_DEVSERVER_IMAGES_DIR="${KV_DEVSERVER_IMAGES_DIR}"
                             KV_DEVSERVER_PACKS_DIR="${KV_DEVSERVER_PACKS_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};KV_BUNDLE_DIR=${KV_BUNDLE_DIR}")
endfunction()
