# moviehost_register_component(TARGET <module library target> CLSID "{...}")
#
# Registers a component library under a class identifier: once the library is built, its
# registration file lands in the build tree's registry (lib/moviehost/registry), and installing
# puts the library in the library folder and the registration in <prefix>/lib/moviehost/registry,
# naming the library by a path relative to the registry so the prefix can move.
function(moviehost_register_component)
  cmake_parse_arguments(R "" "TARGET;CLSID" "" ${ARGN})
  if(NOT R_TARGET OR NOT R_CLSID)
    message(FATAL_ERROR "moviehost_register_component needs TARGET and CLSID")
  endif()
  # CMake's expressions have no counted repeats: the pattern spells the digit groups out.
  set(h "[0-9A-Fa-f]")
  set(h4 "${h}${h}${h}${h}")
  if(NOT R_CLSID MATCHES "^{${h4}${h4}-${h4}-${h4}-${h4}-${h4}${h4}${h4}}$")
    message(FATAL_ERROR "moviehost_register_component: CLSID must be in the braced form, got ${R_CLSID}")
  endif()

  set(build_registry ${CMAKE_BINARY_DIR}/lib/moviehost/registry)
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/registration/${R_TARGET}.component)
  file(GENERATE OUTPUT ${staged}
       CONTENT "clsid=${R_CLSID}\nlibrary=$<TARGET_FILE:${R_TARGET}>\n")
  add_custom_command(TARGET ${R_TARGET} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${build_registry}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${staged} ${build_registry}/${R_TARGET}.component
    VERBATIM)

  set(install_registry lib/moviehost/registry)
  file(RELATIVE_PATH library_from_registry /prefix/${install_registry} /prefix/${CMAKE_INSTALL_LIBDIR})
  set(installed ${CMAKE_CURRENT_BINARY_DIR}/registration/install/${R_TARGET}.component)
  file(GENERATE OUTPUT ${installed}
       CONTENT "clsid=${R_CLSID}\nlibrary=${library_from_registry}/$<TARGET_FILE_NAME:${R_TARGET}>\n")
  install(TARGETS ${R_TARGET} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${installed} DESTINATION ${install_registry})
endfunction()
