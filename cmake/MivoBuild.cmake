# Shared build rules: compiler cache, warnings, and the test helper.

find_program(MIVO_CCACHE ccache)
if(MIVO_CCACHE)
  # With precompiled headers (cmake/MivoPch.cmake) ccache must not refuse the
  # compiles that use them: their header is made in the build tree (fresh
  # times) and defines __DATE__/__TIME__ and macros ccache cannot see.
  # Paths below the top of the tree are compared from there, and a compile's
  # folder is not compared: another checkout of the same sources (a CI run's
  # fresh clone) finds the same results. Debug information then names the
  # folder of the checkout that compiled first.
  set(launcher ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true ${MIVO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# mold (installed by scripts/setup) links the test programs in a fraction of
# the time ld takes; without it the build links as before.
option(MIVO_MOLD "Link with mold when it is installed" ON)
find_program(MIVO_MOLD_PROGRAM mold)
if(MIVO_MOLD AND MIVO_MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()

option(MIVO_WERROR "Treat warnings in our own code as errors" ON)

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# Warnings for a target of our own code.
function(mivo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  # In a combined batch no file is the main file, so gcc takes a file-local
  # type used by a class of the same file for one shared between files.
  if(MIVO_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(MIVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # gcc 12 at -O3 (Release) reports -Wrestrict inside std::string's own
    # inlined code (a known false positive of that compiler, fixed in gcc 13):
    # there it stays a warning; every other warning stays an error.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-error=restrict>)
    endif()
  endif()
endfunction()

# mivo_library(name [STATIC|SHARED] SOURCES ... [DEPS ...])
# A library of our own code. Headers are included by their path from the
# top of the tree ("platform/sync/event.h"), so every target shares one root.
function(mivo_library name)
  cmake_parse_arguments(ARG "STATIC;SHARED" "" "SOURCES;DEPS" ${ARGN})
  set(kind STATIC)
  if(ARG_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  mivo_warnings(${name})
endfunction()

option(MIVO_UNOPTIMIZED_TESTS "Compile the test programs' own sources without optimisation" ON)

# The test programs' own code is set-up, calls and checks: optimising it costs
# about half of their compile time and buys nothing, while the code they test
# keeps the build's flags in its libraries. Their precompiled headers follow
# (cmake/MivoPch.cmake), since GCC only reuses a header built at the same
# optimisation.
function(mivo_test_code_flags target)
  if(MIVO_UNOPTIMIZED_TESTS)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# mivo_test(name SOURCES ... [DEPS ...] [RESOURCE_LOCK name])
# A GoogleTest program whose cases are listed to CTest one by one. Cases of
# programs that share a RESOURCE_LOCK never run at the same time. A folder
# has one test program (one free of Qt and one for its windows where it has
# both, since the address-sanitizer stage runs only the first): its
# sub-folders name the same program, and their sources and libraries join it.
function(mivo_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;DEPS" ${ARGN})
  if(TARGET ${name})
    if(ARG_RESOURCE_LOCK)
      message(FATAL_ERROR "mivo_test(${name}): a resource lock is given where the program is first named")
    endif()
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    return()
  endif()
  set(lock "")
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY MIVO_TEST_TARGETS ${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  mivo_warnings(${name})
  mivo_test_code_flags(${name})
  # Listed right after linking: CMake 3.25's PRE_TEST mode can leave a
  # test list that includes itself after a re-configure.
  gtest_discover_tests(${name} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 30
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "MIVO_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}"
               LABELS "unit:${name}" ${lock})
endfunction()
