# The layers' checks, run once the whole project is configured so that a
# link or a source added later in any file is caught as well:
# - kelvora_forbid_gui(TARGET): the configuration fails when TARGET links
#   Qt Gui, Widgets or PrintSupport, directly or through another target, or
#   when one of its files includes a header of theirs, directly or through
#   one of the project's headers;
# - kelvora_forbid_link(TARGET LIBRARY): it fails when TARGET links LIBRARY.
include(${CMAKE_CURRENT_LIST_DIR}/includecheck.cmake)

function(_kelvora_collect_links target out)
  set(seen ${${out}})
  if(NOT TARGET ${target} OR target IN_LIST seen)
    return()
  endif()
  list(APPEND seen ${target})
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    _kelvora_collect_links(${aliased} seen)
  endif()
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${target} ${prop})
    if(links)
      foreach(link IN LISTS links)
        # $<LINK_ONLY:X> and similar wrappers name X all the same.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        _kelvora_collect_links(${link} seen)
      endforeach()
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The folders of Qt's GUI modules' headers, for the include check.
function(_kelvora_gui_header_dirs out)
  set(dirs)
  foreach(module Gui Widgets PrintSupport)
    if(TARGET Qt6::${module})
      get_target_property(includes Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(dir IN LISTS includes)
        if(dir MATCHES "/Qt${module}$")
          list(APPEND dirs ${dir})
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

function(_kelvora_check_no_gui target)
  set(all)
  _kelvora_collect_links(${target} all)
  # Qt's GUI modules under either of their names (Qt6::Gui, Qt::Widgets),
  # their internal targets included.
  foreach(link IN LISTS all)
    if(link MATCHES "^Qt6?::(Gui|Widgets|PrintSupport|OpenGL|Svg)")
      message(FATAL_ERROR "${target} must not link ${link}: it is linked by programs without a GUI")
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE file)
      list(APPEND files ${file})
    endif()
  endforeach()
  _kelvora_gui_header_dirs(gui_dirs)
  kelvora_find_gui_includes("${files}" "${CMAKE_SOURCE_DIR}/src" "${gui_dirs}" found)
  if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "${target} must not include Qt's GUI headers: it is linked by programs without a GUI\n  ${text}")
  endif()
endfunction()

function(kelvora_forbid_gui target)
  # A deferred call expands its arguments only when it runs: put the name in
  # now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kelvora_check_no_gui [[${target}]])")
endfunction()

function(_kelvora_check_no_link target library)
  set(all)
  _kelvora_collect_links(${target} all)
  if(library IN_LIST all)
    message(FATAL_ERROR "${target} must not link ${library}")
  endif()
endfunction()

function(kelvora_forbid_link target library)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kelvora_check_no_link [[${target}]] [[${library}]])")
endfunction()
