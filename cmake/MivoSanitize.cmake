# Sanitizer builds, run by scripts/sanitize on the test programs grouped below.
# MIVO_SANITIZE=address: AddressSanitizer and UndefinedBehaviorSanitizer (leaks
# included, the first report ends the program). Built with clang, the same
# tree also links the fuzz targets of fuzz/ (run by scripts/fuzz), whose
# libraries then carry libFuzzer's coverage too: one build serves both stages.
# MIVO_SANITIZE=thread: ThreadSanitizer.

set(MIVO_SANITIZE "" CACHE STRING "Sanitizer build: empty, address (ASan+UBSan; with clang also the fuzz targets) or thread (TSan)")
set_property(CACHE MIVO_SANITIZE PROPERTY STRINGS "" address thread)

set(MIVO_FUZZ OFF)
if(MIVO_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(MIVO_FUZZ ON)
  endif()
elseif(MIVO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT MIVO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MIVO_SANITIZE must be empty, address or thread, not '${MIVO_SANITIZE}'")
endif()

# Everything `target` depends on, through our own targets: their links (of
# any kind, generator expressions unwrapped), what they were made to depend
# on, aliases resolved. Outside targets (Qt6::Core, GTest::gtest) are listed
# but not followed.
function(mivo_reachable target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
      get_target_property(deps ${current} ${property})
      if(deps)
        foreach(dep IN LISTS deps)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
          if(NOT dep MATCHES "^\\$<")
            list(APPEND queue ${dep})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Every library of ours that the fuzz targets reach carries libFuzzer's
# coverage (counters and comparison tracing); the test programs that link
# them run with it too, at a small cost, and the rest of the tree without.
function(mivo_fuzz_coverage)
  foreach(target IN LISTS ARGN)
    mivo_reachable(${target} reached)
    foreach(dep IN LISTS reached)
      if(NOT TARGET ${dep})
        continue()
      endif()
      get_target_property(imported ${dep} IMPORTED)
      get_target_property(type ${dep} TYPE)
      if(NOT imported AND type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
        target_compile_options(${dep} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
    endforeach()
  endforeach()
endfunction()

# True when target links Qt, directly or through one of our own libraries.
function(mivo_links_qt target out)
  mivo_reachable(${target} reached)
  list(FILTER reached INCLUDE REGEX "^Qt[0-9]*::")
  if(reached)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Groups the test programs after every component has been added:
#   mivo_core_tests  every test program free of Qt (platform, kernel, back-ends,
#                    configuration objects, broker, bridge, stepping engine ...),
#                    which the address build runs whole;
#   mivo_thread_tests the kernel's tests (its run, position and sound threads),
#                    every test program of windows (each links Qt: its slots
#                    meet our worker threads) and the checks that the thread
#                    sanitizer still reports a race (MIVO_THREAD_CHECKS), for
#                    the thread build. Their CTest labels go to
#                    mivo_thread_labels.txt, which scripts/sanitize reads.
function(mivo_group_tests)
  get_property(tests GLOBAL PROPERTY MIVO_TEST_TARGETS)
  add_custom_target(mivo_core_tests)
  add_custom_target(mivo_thread_tests)
  set(thread_tests "")
  if(TARGET kernel_tests)
    list(APPEND thread_tests kernel_tests)
  endif()
  foreach(test IN LISTS tests)
    mivo_links_qt(${test} with_qt)
    if(NOT with_qt)
      add_dependencies(mivo_core_tests ${test})
    else()
      list(APPEND thread_tests ${test})
    endif()
  endforeach()
  get_property(checks GLOBAL PROPERTY MIVO_THREAD_CHECKS)
  list(APPEND thread_tests ${checks})
  foreach(test IN LISTS thread_tests)
    add_dependencies(mivo_thread_tests ${test})
  endforeach()
  list(JOIN thread_tests "|" labels)
  file(WRITE ${CMAKE_BINARY_DIR}/mivo_thread_labels.txt "${labels}\n")
endfunction()
