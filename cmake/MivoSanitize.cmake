# Sanitizer builds. MIVO_SANITIZE=address builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer (leaks included, the first
# report ends the program); MIVO_SANITIZE=thread with ThreadSanitizer; both are
# run by scripts/sanitize on the test programs grouped below.
# MIVO_SANITIZE=fuzzer (clang) adds the fuzz targets of fuzz/, run by scripts/fuzz.

set(MIVO_SANITIZE "" CACHE STRING "Sanitizer build: empty, address (ASan+UBSan), thread (TSan) or fuzzer (clang, libFuzzer)")
set_property(CACHE MIVO_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

if(MIVO_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(MIVO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MIVO_SANITIZE STREQUAL "fuzzer")
  # Coverage for libFuzzer in every library a fuzz target reaches (clang only).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT MIVO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MIVO_SANITIZE must be empty, address, thread or fuzzer, not '${MIVO_SANITIZE}'")
endif()

# True when target links Qt, directly or through one of our own libraries.
function(mivo_links_qt target out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^Qt[0-9]*::")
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
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
      get_target_property(deps ${current} ${property})
      if(deps)
        foreach(dep IN LISTS deps)
          # Link items can be generator expressions such as $<LINK_ONLY:x>.
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
          if(NOT dep MATCHES "^\\$<")
            list(APPEND queue ${dep})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Groups the test programs after every component has been added:
#   mivo_core_tests  every test program free of Qt (platform, kernel, back-ends,
#                    configuration objects, broker, bridge, stepping engine ...),
#                    which the address build runs whole;
#   mivo_thread_tests the kernel's tests (its run, position and sound threads)
#                    and the application's tests, whose programs run through
#                    the frame's windows, for the thread build.
function(mivo_group_tests)
  get_property(tests GLOBAL PROPERTY MIVO_TEST_TARGETS)
  add_custom_target(mivo_core_tests)
  foreach(test IN LISTS tests)
    mivo_links_qt(${test} with_qt)
    if(NOT with_qt)
      add_dependencies(mivo_core_tests ${test})
    endif()
  endforeach()
  add_custom_target(mivo_thread_tests)
  foreach(test IN ITEMS kernel_tests shell_app_tests)
    if(TARGET ${test})
      add_dependencies(mivo_thread_tests ${test})
    endif()
  endforeach()
endfunction()
