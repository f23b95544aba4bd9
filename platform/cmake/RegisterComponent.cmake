# moviehost_register_component(TARGET <module library target> CLSID "{...}")
#
# Registers a component library under a class identifier. The library lives in the library
# folder's own moviehost/ subfolder, apart from the public libraries, in the build tree (lib/) as
# once installed; its registration lands in moviehost/registry beside it (so per architecture
# where the library folder is). The build tree's registration names the library by its full path,
# the installed one by a path relative to the registry so the prefix can move.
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

  set(install_components ${CMAKE_INSTALL_LIBDIR}/moviehost)
  set(install_registry ${install_components}/registry)
  set(installed ${CMAKE_CURRENT_BINARY_DIR}/registration/install/${R_TARGET}.component)
  file(GENERATE OUTPUT ${installed}
       CONTENT "clsid=${R_CLSID}\nlibrary=../$<TARGET_FILE_NAME:${R_TARGET}>\n")
  # The public libraries it links are one folder up, in the build tree as once installed.
  set_target_properties(${R_TARGET} PROPERTIES INSTALL_RPATH "$ORIGIN/.."
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/moviehost)
  install(TARGETS ${R_TARGET} LIBRARY DESTINATION ${install_components})
  install(FILES ${installed} DESTINATION ${install_registry})
endfunction()
