# Precompiled headers. Much of a translation unit's compile time goes into
# parsing the same standard, Qt and GoogleTest headers again; each kind of
# target below reuses one precompiled set of them, built once per build tree by
# a small donor target compiled with the same flags as its users (GCC rejects a
# precompiled header built with other code-generation flags). The force-included
# headers are only ever a head start: every source still includes what it uses.
#   core    libraries of our own code                  standard library
#   test    GoogleTest programs free of Qt             standard library, gtest
#   widgets libraries and programs on Qt Widgets       standard library, Qt Widgets
#   widgets_test GoogleTest programs on Qt Widgets     all of the above
# Targets of other kinds (hidden visibility, no warnings of ours, Qt Core
# only, single sources) compile as before.

option(MIVO_PCH "Compile each target against a shared precompiled set of common headers" ON)

set(MIVO_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
  <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex>
  <optional> <string> <string_view> <thread> <vector>)
set(MIVO_PCH_GTEST <gtest/gtest.h>)
set(MIVO_PCH_WIDGETS
  <QApplication> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter>
  <QPointer> <QPushButton> <QTimer> <QVBoxLayout> <QWidget>)

# Every target defined below dir, recursively.
function(mivo_pch_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    mivo_pch_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# True when target sees the headers of lib: linked directly, or through the
# public (not link-only) dependencies of what it links.
function(mivo_pch_sees target lib out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR current MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL lib)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(deps ${current} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The donor of one kind: a target with our warnings, built once, whose
# precompiled headers the kind's targets reuse.
function(mivo_pch_donor kind type)
  set(name mivo_pch_${kind})
  set(source ${CMAKE_BINARY_DIR}/mivo_pch/${kind}.cpp)
  if(type STREQUAL EXECUTABLE)
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${name} EXCLUDE_FROM_ALL ${source})
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the shared precompiled headers only.\n")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN})
  mivo_warnings(${name})
  set(headers ${MIVO_PCH_STD})
  if(kind MATCHES "widgets")
    list(APPEND headers ${MIVO_PCH_WIDGETS})
  endif()
  if(kind MATCHES "test")
    list(APPEND headers ${MIVO_PCH_GTEST})
    mivo_test_code_flags(${name})
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# The kind of precompiled headers target can reuse, or "" for none.
function(mivo_pch_kind target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH sources count)
  # Objects it takes from object libraries (the GUI tests' shared QApplication)
  # count as its own: a test program whose other source is its test file keeps
  # its header.
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(link_type ${link} TYPE)
      if(link_type STREQUAL OBJECT_LIBRARY)
        math(EXPR count "${count} + 1")
      endif()
    endif()
  endforeach()
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  if(count LESS 2 OR NOT "-Wall" IN_LIST options OR visibility OR own)
    return()
  endif()
  mivo_pch_sees(${target} GTest::gtest test)
  mivo_pch_sees(${target} Qt6::Widgets widgets)
  if(NOT widgets)
    mivo_pch_sees(${target} Qt6::Core core_only)
    if(core_only)
      return()
    endif()
  endif()
  if(widgets AND test AND type STREQUAL EXECUTABLE)
    set(${out} widgets_test PARENT_SCOPE)
  elseif(widgets)
    set(${out} widgets PARENT_SCOPE)
  elseif(test AND type STREQUAL EXECUTABLE)
    set(${out} test PARENT_SCOPE)
  elseif(NOT type STREQUAL EXECUTABLE)
    set(${out} core PARENT_SCOPE)
  endif()
endfunction()

# Called once every component has been added.
function(mivo_precompile_headers)
  # Only GCC falls back to parsing when a reused header does not fit a target
  # (and says so under -Winvalid-pch); clang stops the build instead.
  if(NOT MIVO_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  mivo_pch_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(donors "")
  foreach(target IN LISTS targets)
    mivo_pch_kind(${target} kind)
    if(NOT kind)
      continue()
    endif()
    # A test kind's header is built with the test programs' flags: only
    # programs made by mivo_test can reuse it.
    get_property(test_programs GLOBAL PROPERTY MIVO_TEST_TARGETS)
    if(kind MATCHES "test" AND NOT target IN_LIST test_programs)
      continue()
    endif()
    if(NOT kind IN_LIST donors)
      list(APPEND donors ${kind})
      set(deps Threads::Threads)
      if(kind MATCHES "widgets")
        # Qt's targets are known only below the folders that looked for it.
        find_package(Qt6 REQUIRED COMPONENTS Widgets)
        list(APPEND deps Qt6::Widgets)
      endif()
      if(kind MATCHES "test")
        mivo_pch_donor(${kind} EXECUTABLE GTest::gtest ${deps})
      else()
        mivo_pch_donor(${kind} OBJECT ${deps})
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM mivo_pch_${kind})
    # gcc 12 reports a known false -Warray-bounds inside std::string's
    # inlined copy (gone in gcc 13) once the string header comes from a
    # precompiled header: there it stays a warning.
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=array-bounds)
    endif()
  endforeach()
endfunction()
