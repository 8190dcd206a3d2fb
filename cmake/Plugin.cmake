# fx_add_plugin(<target> ID <four letters or digits> NAME <name shown by hosts>
#               [DESCRIPTION <text>] SOURCES <sources>... LINK <libraries>...)
# A plug-in library a host loads, <target>.so or <target>.dll, whose only
# visible symbols are the two FFGL entry points. On Windows it imports nothing
# but system DLLs: the C++ runtime goes inside.
#
# The identity is given here and nowhere else: the build writes it into
# PluginIdentity.h, which the plug-in's registration includes, and on Windows
# into the DLL's version resource, with the project's version and company.
# A plug-in under examples/ is an example: the example tests drive it and the
# release puts it beside the others in a folder of its own.
#
# A plug-in whose libraries embed GLSL (fx_embed_glsl) is an effect: on a
# native build its effect is checked before it links (fx_check_effect_glsl),
# and it has a development build, <target>-dev, that reads those files.
set(FX_PLUGIN_EXPORTS_MAP "${CMAKE_CURRENT_LIST_DIR}/../plugin/exports.map")
set(FX_PLUGIN_VERSION_RC "${CMAKE_CURRENT_LIST_DIR}/PluginVersion.rc.in")
set(FX_PLUGIN_IDENTITY_H "${CMAKE_CURRENT_LIST_DIR}/PluginIdentity.h.in")
find_program(FX_GLSLANG_VALIDATOR glslangValidator)
if(NOT FX_GLSLANG_VALIDATOR AND NOT CMAKE_CROSSCOMPILING)
  message(STATUS "No glslangValidator: effect GLSL is not checked at build time (Debian: glslang-tools)")
endif()
# How a development build's description starts; the GLSL files it reads
# follow, separated by " | " (tools/fxhost/session/DevelopmentBuild.h).
set(FX_DEVELOPMENT_BUILD_PREFIX "Development build reading its GLSL from ")

# Every plug-in of the build, for `cmake --build ... --target fx_plugins`.
add_custom_target(fx_plugins)

# Both texts end up between double quotes in C++ and in the resource script.
function(fx_check_plugin_text target what text maxLength)
  string(LENGTH "${text}" length)
  if(length GREATER maxLength OR text MATCHES "[\"\\\\]" OR NOT text MATCHES "^[ -~]*$")
    message(FATAL_ERROR "${target}: the ${what} '${text}' must be at most ${maxLength} printable ASCII "
                        "characters without quotes or backslashes")
  endif()
endfunction()

function(fx_add_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ID;NAME;DESCRIPTION" "SOURCES;LINK")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "fx_add_plugin(${target}): expected ID, NAME, [DESCRIPTION], SOURCES and LINK; "
                        "got '${arg_UNPARSED_ARGUMENTS}' besides")
  endif()
  if(NOT arg_ID MATCHES "^[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]$")
    message(FATAL_ERROR "${target}: the plug-in ID '${arg_ID}' must be four letters or digits")
  endif()
  if(NOT arg_NAME)
    message(FATAL_ERROR "${target}: a plug-in needs a NAME")
  endif()
  # A host shows at most the 16 bytes of the FFGL name field.
  fx_check_plugin_text(${target} name "${arg_NAME}" 16)
  fx_check_plugin_text(${target} description "${arg_DESCRIPTION}" 200)
  # A host tells plug-ins apart by their ID alone.
  get_property(takenIds GLOBAL PROPERTY FX_PLUGIN_IDS)
  get_property(plugins GLOBAL PROPERTY FX_PLUGINS)
  list(FIND takenIds "${arg_ID}" taken)
  if(taken GREATER -1)
    list(GET plugins ${taken} owner)
    message(FATAL_ERROR "${target}: the plug-in ID '${arg_ID}' is already ${owner}'s")
  endif()
  set_property(GLOBAL APPEND PROPERTY FX_PLUGIN_IDS "${arg_ID}")
  set_property(GLOBAL APPEND PROPERTY FX_PLUGINS ${target})
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/examples/" underExamples)
  if(underExamples EQUAL 0)
    set_property(GLOBAL APPEND PROPERTY FX_EXAMPLE_PLUGINS ${target})
  endif()

  set(identityDir "${CMAKE_CURRENT_BINARY_DIR}/${target}_identity")
  set(FX_ID "${arg_ID}")
  set(FX_NAME "${arg_NAME}")
  set(FX_DESCRIPTION "${arg_DESCRIPTION}")
  configure_file("${FX_PLUGIN_IDENTITY_H}" "${identityDir}/PluginIdentity.h" @ONLY)

  fx_effect_files(${target} "${identityDir}" effectFiles effectFilesDev effectGlsl ${arg_LINK})
  fx_plugin_library(${target} "${identityDir}" "${arg_DESCRIPTION}" "${arg_NAME}"
    ${arg_SOURCES} ${effectFiles} LINK ${arg_LINK})
  add_dependencies(fx_plugins ${target})
  fx_write_link_map(${target})
  # For a test that compiles the registration into a program of its own.
  set_target_properties(${target} PROPERTIES FX_PLUGIN_ID "${arg_ID}" FX_PLUGIN_NAME "${arg_NAME}"
                                             FX_PLUGIN_IDENTITY_DIR "${identityDir}")

  if(effectGlsl AND NOT CMAKE_CROSSCOMPILING)
    fx_check_effect_glsl(${target} "${identityDir}" "${effectGlsl}" ${arg_SOURCES} ${effectFiles} LINK ${arg_LINK})
    # The development build: the same plug-in, reading its effect's GLSL from
    # the source files at every instantiation, for `fxhost watch`, which
    # finds the files in its description. Built only when asked for; never
    # packed.
    string(JOIN " | " devFiles ${effectGlsl})
    if(NOT devFiles MATCHES "[\"\\]")
      set(devIdentityDir "${CMAKE_CURRENT_BINARY_DIR}/${target}-dev_identity")
      set(FX_DESCRIPTION "${FX_DEVELOPMENT_BUILD_PREFIX}${devFiles}")
      configure_file("${FX_PLUGIN_IDENTITY_H}" "${devIdentityDir}/PluginIdentity.h" @ONLY)
      fx_plugin_library(${target}-dev "${devIdentityDir}" "${FX_DESCRIPTION}" "${arg_NAME}"
        ${arg_SOURCES} ${effectFilesDev} "${PROJECT_SOURCE_DIR}/framework/EffectFileReader.cpp" LINK ${arg_LINK})
      set_target_properties(${target}-dev PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endif()
endfunction()

# fx_plugin_library(<library> <identity dir> <description> <name>
#                   <sources>... LINK <libraries>...): a plug-in library with
# the identity of <identity dir>/PluginIdentity.h.
function(fx_plugin_library library identityDir description name)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "LINK")
  add_library(${library} SHARED ${arg_UNPARSED_ARGUMENTS} $<TARGET_OBJECTS:fx_ffgl_exports>)
  set_target_properties(${library} PROPERTIES PREFIX "")
  target_link_libraries(${library} PRIVATE ${arg_LINK} fx_warnings)
  target_include_directories(${library} PRIVATE "${identityDir}")

  if(WIN32)
    set(FX_FILE_NAME "${library}.dll")
    set(FX_FILE_DESCRIPTION "${description}")
    if(NOT FX_FILE_DESCRIPTION)
      set(FX_FILE_DESCRIPTION "${name} FFGL plug-in")
    endif()
    configure_file("${FX_PLUGIN_VERSION_RC}" "${identityDir}/${library}.rc" @ONLY)
    target_sources(${library} PRIVATE "${identityDir}/${library}.rc")
    target_link_options(${library} PRIVATE -static -static-libgcc -static-libstdc++)
  else()
    target_link_options(${library} PRIVATE
      "LINKER:--version-script=${FX_PLUGIN_EXPORTS_MAP}" "LINKER:--no-undefined")
    set_target_properties(${library} PROPERTIES LINK_DEPENDS "${FX_PLUGIN_EXPORTS_MAP}")
  endif()
endfunction()

# fx_effect_files(<target> <identity dir> <released var> <development var>
#                 <glsl var> <libraries>...): the GLSL files embedded by the
# libraries a plug-in links (fx_embed_glsl), and two generated sources that
# register them (framework/EffectFiles.h): with their names for messages, and
# for the development build also with a reader of each file.
function(fx_effect_files target identityDir releasedVar devVar glslVar)
  set(includes "")
  set(released "")
  set(dev "")
  set(files "")
  set(index 0)
  foreach(library IN LISTS ARGN)
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(embedded ${library} FX_EMBEDDED_GLSL)
    get_target_property(header ${library} FX_EMBEDDED_GLSL_HEADER)
    if(NOT embedded)
      continue()
    endif()
    string(APPEND includes "#include \"${header}\"\n")
    foreach(file IN LISTS embedded)
      get_filename_component(stem "${file}" NAME_WE)
      get_filename_component(fileName "${file}" NAME)
      string(APPEND released "const fx::EffectFileRegistration kFile${index}({ glsl::${stem}, \"${fileName}\", nullptr });\n")
      string(APPEND dev "std::optional<std::string> ReadFile${index}() { return fx::ReadEffectFileNow(R\"fxpath(${file})fxpath\"); }\n"
                        "const fx::EffectFileRegistration kFile${index}({ glsl::${stem}, \"${fileName}\", ReadFile${index} });\n")
      list(APPEND files "${file}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  if(NOT files)
    set(${releasedVar} "" PARENT_SCOPE)
    set(${devVar} "" PARENT_SCOPE)
    set(${glslVar} "" PARENT_SCOPE)
    return()
  endif()
  string(CONCAT head "// Generated by cmake/Plugin.cmake: the files ${target}'s GLSL texts come from.\n"
           "#include \"framework/EffectFiles.h\"\n")
  file(CONFIGURE OUTPUT "${identityDir}/EffectFiles.cpp"
       CONTENT "${head}${includes}\nnamespace {\n${released}} // namespace\n")
  file(CONFIGURE OUTPUT "${identityDir}/EffectFilesDev.cpp"
       CONTENT "${head}#include \"framework/EffectFileReader.h\"\n${includes}\nnamespace {\n${dev}} // namespace\n")
  set(${releasedVar} "${identityDir}/EffectFiles.cpp" PARENT_SCOPE)
  set(${devVar} "${identityDir}/EffectFilesDev.cpp" PARENT_SCOPE)
  set(${glslVar} "${files}" PARENT_SCOPE)
endfunction()

# fx_check_effect_glsl(<target> <identity dir> <glsl files> <sources>...
#                      LINK <libraries>...): before <target> links, a program
# made of its registration makes the effect as the plug-in does, checks its
# parameter names and compiles each of its programs, assembled as at run
# time, with glslangValidator; a failure stops the build and names the
# author's file and line, or the parameter.
function(fx_check_effect_glsl target identityDir glslFiles)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "LINK")
  if(NOT FX_GLSLANG_VALIDATOR)
    return()
  endif()
  set(checker ${target}_glsl_check)
  add_executable(${checker} ${arg_UNPARSED_ARGUMENTS} "${PROJECT_SOURCE_DIR}/framework/check/EffectCheck.cpp")
  target_link_libraries(${checker} PRIVATE ${arg_LINK} fx_warnings)
  target_include_directories(${checker} PRIVATE "${identityDir}")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_glsl/checked")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/${target}_glsl"
    # Build glue, not a test: in a sanitizer build the tests look for leaks;
    # this only says whether the effect compiles.
    COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:${checker}> "${FX_GLSLANG_VALIDATOR}" "${CMAKE_CURRENT_BINARY_DIR}/${target}_glsl" ${glslFiles}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${checker} ${glslFiles}
    COMMENT "Checking ${target}'s parameters and GLSL"
    VERBATIM)
  add_custom_target(${target}_glsl DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_glsl)
endfunction()

# fx_write_plugin_list(): once every plug-in is added, writes plugins.tsv in
# the build folder, one line per plug-in: kind (effect or example), file, ID
# and name, tab-separated. scripts/package.sh packs what it lists.
function(fx_write_plugin_list)
  get_property(plugins GLOBAL PROPERTY FX_PLUGINS)
  get_property(examples GLOBAL PROPERTY FX_EXAMPLE_PLUGINS)
  set(lines "")
  foreach(plugin IN LISTS plugins)
    set(kind effect)
    if(plugin IN_LIST examples)
      set(kind example)
    endif()
    get_target_property(id ${plugin} FX_PLUGIN_ID)
    get_target_property(name ${plugin} FX_PLUGIN_NAME)
    string(APPEND lines "${kind}\t$<TARGET_FILE:${plugin}>\t${id}\t${name}\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/plugins.tsv" CONTENT "${lines}")
endfunction()
