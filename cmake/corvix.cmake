# Helpers shared by every folder's CMakeLists.txt.
#
#   corvix_library(<folder-name> SOURCES ... [LIBS ...])
#       static library corvix_<folder-name> (slashes become underscores),
#       include root is the source tree, links Qt and the given libraries.
#   corvix_test(<name> SOURCES ... [LIBS ...] [SHARDS n])
#       one GoogleTest executable registered with CTest, with the shared
#       test main and tests/support; with SHARDS, registered as n tests
#       (<name>_1 ... <name>_n) that each run a share of its cases, so CTest
#       runs the shares side by side. Each share has a temporary folder of
#       its own, so programs two shares start at once never meet in it.

find_package(GTest REQUIRED)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# CI builds with warnings as errors (scripts/build), so a new warning stops
# the build at the line that wrote it.
option(CORVIX_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(CORVIX_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# The debug test programs link every folder library with its debug
# information: lld links them in a fraction of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld CORVIX_HAVE_LLD)
if(CORVIX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

function(corvix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  string(REPLACE "/" "_" target "corvix_${name}")
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS}
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Sql Qt6::SerialPort Qt6::Xml)
  if(NOT name STREQUAL "platform")
    target_precompile_headers(${target} REUSE_FROM corvix_platform)
  endif()
  set_property(GLOBAL APPEND PROPERTY CORVIX_LIBRARIES ${target})
endfunction()

function(corvix_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE corvix_testsupport ${ARG_LIBS} GTest::gtest)
  target_precompile_headers(${name} REUSE_FROM corvix_testsupport)
  set(env "QT_QPA_PLATFORM=offscreen;CORVIX_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if(ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      set(tmp ${CMAKE_CURRENT_BINARY_DIR}/${name}_${n}.tmp)
      file(MAKE_DIRECTORY ${tmp})
      add_test(NAME ${name}_${n} COMMAND ${name})
      set_tests_properties(${name}_${n} PROPERTIES
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i};TMPDIR=${tmp}"
        TIMEOUT 900)
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  endif()
endfunction()
