# Shared build settings and helpers for every module.

option(KW_WERROR "Treat warnings as errors" OFF)
# The test programs and benchmarks make up most of the build; a build that only
# runs the suite (the demo) leaves them out.
option(KW_BUILD_TESTS "Build the test programs and the benchmarks" ON)
set(KW_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address (with undefined) or thread")

add_compile_options(-Wall -Wextra)
if(KW_WERROR)
  add_compile_options(-Werror)
endif()

if(KW_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KW_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KW_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KW_SANITIZE must be empty, address or thread")
endif()

find_program(KW_CCACHE ccache)
if(KW_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KW_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KW_CCACHE})
endif()

# Tests labelled "concurrency" are also collected here, so that the ThreadSanitizer
# build only has to build those.
if(NOT TARGET concurrency_tests)
  add_custom_target(concurrency_tests)
endif()

# A module's tests folder, left out when the tests are not built.
macro(kw_add_tests)
  if(KW_BUILD_TESTS)
    add_subdirectory(tests)
  endif()
endmacro()

# kw_add_test(NAME name SOURCES ... LIBS ... LABELS ... [TIMEOUT s] [EACH_CASE])
# One GoogleTest binary, registered with CTest under the module's labels.
# EACH_CASE registers every TEST/TEST_F of the sources as a test of its own,
# `name_Suite.Case`, run through a filter: slow cases (a real service on the
# simulator each) then run side by side, each with its own time limit, rather
# than one after the other under one limit.
function(kw_add_test)
  cmake_parse_arguments(T "EACH_CASE" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(tests)
  if(T_EACH_CASE)
    foreach(source ${T_SOURCES})
      get_filename_component(path ${source} ABSOLUTE)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
      file(STRINGS ${path} lines REGEX "^TEST(_F)?\\(")
      foreach(line ${lines})
        if(NOT line MATCHES "^TEST(_F)?\\( *([A-Za-z0-9_]+) *, *([A-Za-z0-9_]+) *\\)")
          message(FATAL_ERROR "${path}: a test case the filter cannot name: ${line}")
        endif()
        set(test ${T_NAME}_${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
        add_test(NAME ${test} COMMAND ${T_NAME} --gtest_filter=${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
        list(APPEND tests ${test})
      endforeach()
    endforeach()
    if(NOT tests)
      message(FATAL_ERROR "${T_NAME}: no test case found in ${T_SOURCES}")
    endif()
    # A filter that matches nothing would pass without running a case.
    set_tests_properties(${tests} PROPERTIES FAIL_REGULAR_EXPRESSION "Running 0 tests")
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(tests ${T_NAME})
  endif()
  set_tests_properties(${tests} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(KW_SANITIZE STREQUAL "thread")
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
  endif()
  if("concurrency" IN_LIST T_LABELS)
    add_dependencies(concurrency_tests ${T_NAME})
  endif()
endfunction()

# Registers a test made by kw_add_test once more under `name`, with extra
# arguments (ARGS) and environment (ENVIRONMENT), keeping its labels, time
# limit and environment: the same program run against another peer.
function(kw_add_test_variant test name)
  cmake_parse_arguments(V "" "" "ARGS;ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${test} ${V_ARGS})
  foreach(property LABELS TIMEOUT ENVIRONMENT)
    get_test_property(${test} ${property} value)
    if(value)
      set_tests_properties(${name} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${V_ENVIRONMENT})
endfunction()

# Shared libraries export only their documented C entry points.
function(kw_hide_symbols target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()

# `cmake --build --preset dev --target format` formats the suite's own sources.
find_program(KW_CLANG_FORMAT clang-format)
if(KW_CLANG_FORMAT AND NOT TARGET format)
  add_custom_target(format
    COMMAND git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r ${KW_CLANG_FORMAT} -i
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "clang-format on the tracked sources")
endif()

# Adds every subfolder of the current folder that has a CMakeLists.txt, in name
# order: one program per subfolder, with no list to keep in step.
function(kw_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kw_needs_zp3d_data(target): the target reads the HRIR data file the build
# makes, when it can make it. That target comes from a directory configured
# later than most of its users, so the link is made once everything is read;
# without it a build of only the tests (the ThreadSanitizer one) has no file and
# the plug-in's end-to-end tests skip.
function(kw_needs_zp3d_data target)
  # A deferred call reads its arguments when it runs: the name is put in now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _kw_link_zp3d_data \"${target}\")")
endfunction()
function(_kw_link_zp3d_data target)
  if(TARGET zp3d_data)
    add_dependencies(${target} zp3d_data)
  endif()
endfunction()
