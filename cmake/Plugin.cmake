# fx_add_plugin(<name> <sources>... LINK <libraries>...)
# A plug-in library a host loads, <name>.so or <name>.dll, whose only visible
# symbols are the two FFGL entry points. On Windows it imports nothing but
# system DLLs: the C++ runtime goes inside.
set(FX_PLUGIN_EXPORTS_MAP "${CMAKE_CURRENT_LIST_DIR}/../plugin/exports.map")

function(fx_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
  add_library(${name} SHARED ${arg_UNPARSED_ARGUMENTS} $<TARGET_OBJECTS:fx_ffgl_exports>)
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE ${arg_LINK} fx_warnings)
  if(WIN32)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  else()
    target_link_options(${name} PRIVATE
      "LINKER:--version-script=${FX_PLUGIN_EXPORTS_MAP}" "LINKER:--no-undefined")
    set_target_properties(${name} PROPERTIES LINK_DEPENDS "${FX_PLUGIN_EXPORTS_MAP}")
  endif()
endfunction()
