# Combined batches of sources. Much of a file's compile time goes into the
# shared headers; a target's sources compiled as a few files of up to sixteen
# each parse them once per batch: a third of the compile time.
#
# CMake's own unity builds name the combined files by absolute paths, so a
# compiler cache never finds them again from another checkout; these batches
# name them from the top of the tree, and `-I <top>` finds them.
#
# The files of a batch share one anonymous namespace, so file-local helpers
# of the same name in two files of a target clash: they are named for what
# they do, or shared from one header (a clash is a compile error, never a
# silent change). A file that must stay alone says so with the source
# property SKIP_UNITY_BUILD_INCLUSION; files with compile definitions or
# options of their own are batched with files that have the same.

option(MIVO_UNITY "Compile each target's sources in combined batches" ON)
set(MIVO_BATCH_SIZE 16)

# The sources of `target` that can be combined, by their full paths: C++
# files of the tree.
function(mivo_batchable_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(found "")
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE inside)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE generated)
    get_source_file_property(alone ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(inside AND NOT generated AND NOT alone)
      list(APPEND found ${path})
    endif()
  endforeach()
  # A file named by two folders that joined one test program is one file.
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# What a source is compiled with besides the target's flags: files that
# differ here go into batches of their own.
set(MIVO_SOURCE_FLAVOUR COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
function(mivo_source_flavour target path out)
  set(flavour "")
  foreach(property IN LISTS MIVO_SOURCE_FLAVOUR)
    get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
    if(value)
      string(APPEND flavour "${property}=${value};")
    endif()
  endforeach()
  set(${out} "${flavour}" PARENT_SCOPE)
endfunction()

# Writes one batch of `target` and puts it in place of its files, which
# share their flavour. The files' headers stay in the target, so that Qt's
# meta-object compiler still finds the classes declared in them.
function(mivo_write_batch target index files)
  set(content "// ${target}: sources compiled together (cmake/MivoBatch.cmake).\n")
  set(headers "")
  foreach(path IN LISTS files)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    string(APPEND content "#include \"${relative}\"\n")
    cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
    if(EXISTS ${header})
      list(APPEND headers ${header})
    endif()
  endforeach()
  set(batch ${CMAKE_BINARY_DIR}/mivo_batches/${target}/batch_${index}.cpp)
  file(CONFIGURE OUTPUT ${batch} CONTENT "${content}")
  # The target names its files as its folders gave them: relative or full.
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(kept "")
  foreach(src IN LISTS sources)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    if(NOT path IN_LIST files)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${headers} ${batch})
  list(GET files 0 first)
  foreach(property IN LISTS MIVO_SOURCE_FLAVOUR)
    get_source_file_property(value ${first} TARGET_DIRECTORY ${target} ${property})
    if(value)
      set_property(SOURCE ${batch} TARGET_DIRECTORY ${target} PROPERTY ${property} "${value}")
    endif()
  endforeach()
endfunction()

function(mivo_combine_target target)
  mivo_batchable_sources(${target} sources)
  list(LENGTH sources count)
  if(count LESS 2)
    return()
  endif()
  # Files of each flavour, in their order in the target.
  set(flavours "")
  foreach(src IN LISTS sources)
    mivo_source_flavour(${target} ${src} flavour)
    string(MD5 key "${flavour}")
    if(NOT key IN_LIST flavours)
      list(APPEND flavours ${key})
      set(files_${key} "")
    endif()
    list(APPEND files_${key} ${src})
  endforeach()
  set(index 0)
  foreach(key IN LISTS flavours)
    set(batch "")
    foreach(src IN LISTS files_${key})
      list(APPEND batch ${src})
      list(LENGTH batch size)
      if(size EQUAL MIVO_BATCH_SIZE)
        mivo_write_batch(${target} ${index} "${batch}")
        math(EXPR index "${index} + 1")
        set(batch "")
      endif()
    endforeach()
    if(batch)
      mivo_write_batch(${target} ${index} "${batch}")
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
endfunction()

# Called once every component has been added (after the precompiled headers,
# which go to targets by their number of sources).
function(mivo_combine_sources)
  if(NOT MIVO_UNITY)
    return()
  endif()
  mivo_pch_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    mivo_combine_target(${target})
  endforeach()
endfunction()
