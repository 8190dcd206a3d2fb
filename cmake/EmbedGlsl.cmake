# fx_embed_glsl(<target> <header-name> <files...>)
# Compiles every listed .glsl file into <target> as a constant text named after
# the file's stem (glsl::<stem>) and writes a header declaring all of them.
function(fx_embed_glsl target header)
  set(genDir "${CMAKE_BINARY_DIR}/generated/glsl")
  set(declarations "")
  foreach(file IN LISTS ARGN)
    get_filename_component(abs "${file}" ABSOLUTE)
    get_filename_component(stem "${file}" NAME_WE)
    set(out "${genDir}/${stem}.glsl.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" -DINPUT=${abs} -DOUTPUT=${out} -DNAME=${stem}
              -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
      DEPENDS "${abs}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
      COMMENT "Embedding ${file}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
    set_property(TARGET ${target} APPEND PROPERTY FX_EMBEDDED_GLSL "${abs}")
    string(APPEND declarations "extern const char ${stem}[];\n")
  endforeach()
  file(CONFIGURE OUTPUT "${genDir}/${header}"
       CONTENT "// Generated: every embedded GLSL text of the build.\n#pragma once\n\nnamespace glsl {\n${declarations}} // namespace glsl\n")
  set_property(TARGET ${target} PROPERTY FX_EMBEDDED_GLSL_HEADER "${header}")
  target_include_directories(${target} PUBLIC "${genDir}")
endfunction()
