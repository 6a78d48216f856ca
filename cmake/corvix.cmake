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

# The name the dynamic linker finds a shared library by (its SONAME), for
# code that opens the library at its first call rather than linking it.
function(corvix_soname var)
  foreach(file IN LISTS ARGN)
    if(file MATCHES "\\.so")
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump ERROR_QUIET)
      if(dump MATCHES "SONAME +([^ \n]+)")
        set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "no shared library with a SONAME among ${ARGN}")
endfunction()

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

# Batched compiles: every target's C++ sources are compiled a few at a
# time, each batch as one translation unit that includes its files, so the
# headers they share are parsed once per batch rather than once per file.
# A batch includes its files by their path relative to the batch file, so
# with the build folder in the same place under the checkout the batch files
# read the same in every clone and the compiler cache hits across checkouts.
# Files in one batch share one translation unit: two files' file-local
# helpers need distinct names. A source file marked
# SKIP_UNITY_BUILD_INCLUSION, or listed in cmake/unbatched.cmake, is
# compiled on its own. Much of a batch's time goes to the headers its files
# share, so larger batches cost less in all: batches of 16 took a cold build
# about 8 % less compiler time than batches of 8. A target whose files'
# helpers meet too often keeps smaller batches (its CORVIX_BATCH_SIZE).
option(CORVIX_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CORVIX_BATCH_SIZE 16 CACHE STRING "Sources per batch of a batched compile")
include(${CMAKE_CURRENT_LIST_DIR}/unbatched.cmake)

function(corvix_unity_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batchable)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE in_build)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE in_tree)
    if(in_build OR NOT in_tree)
      continue()
    endif()
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(relative IN_LIST CORVIX_UNBATCHED)
      continue()
    endif()
    set(own_settings FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own_settings TRUE)
      endif()
    endforeach()
    if(NOT own_settings)
      list(APPEND batchable ${path})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES batchable)
  list(SORT batchable)
  list(LENGTH batchable count)
  get_target_property(size ${target} CORVIX_BATCH_SIZE)
  if(NOT size)
    set(size ${CORVIX_BATCH_SIZE})
  endif()
  set(index 0)
  set(batch 0)
  while(index LESS count)
    list(SUBLIST batchable ${index} ${size} files)
    set(batch_dir ${binary_dir}/${target}_batches)
    # Included into the batch, a source's own anonymous-namespace types (a
    # test's fixture) look to GCC as if a header defined them: it would warn
    # on every test built on such a fixture.
    set(content "// Generated by the build: compiles these sources as one.\n")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      string(APPEND content "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n")
    endif()
    foreach(file IN LISTS files)
      cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${batch_dir} OUTPUT_VARIABLE relative)
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(unity_file ${batch_dir}/batch_${batch}.cpp)
    file(CONFIGURE OUTPUT ${unity_file} CONTENT "${content}" @ONLY)
    set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${unity_file})
    math(EXPR index "${index} + ${size}")
    math(EXPR batch "${batch} + 1")
  endwhile()
endfunction()

# Batches every target defined in dir and the folders below it.
function(corvix_unity_directory dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    corvix_unity_target(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    corvix_unity_directory(${subdir})
  endforeach()
endfunction()
