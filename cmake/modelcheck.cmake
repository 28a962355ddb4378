# kelvora_forbid_gui_links(TARGET): the configuration fails when TARGET links
# Qt Gui, Widgets or PrintSupport, directly or through another target. The
# check runs once the whole project is configured, so a link added later in
# any file is caught as well.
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
endfunction()

function(kelvora_forbid_gui_links target)
  # A deferred call expands its arguments only when it runs: put the name in
  # now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _kelvora_check_no_gui [[${target}]])")
endfunction()
