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
set(FX_PLUGIN_EXPORTS_MAP "${CMAKE_CURRENT_LIST_DIR}/../plugin/exports.map")
set(FX_PLUGIN_VERSION_RC "${CMAKE_CURRENT_LIST_DIR}/PluginVersion.rc.in")
set(FX_PLUGIN_IDENTITY_H "${CMAKE_CURRENT_LIST_DIR}/PluginIdentity.h.in")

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

  add_library(${target} SHARED ${arg_SOURCES} $<TARGET_OBJECTS:fx_ffgl_exports>)
  set_target_properties(${target} PROPERTIES PREFIX "" FX_PLUGIN_ID "${arg_ID}" FX_PLUGIN_NAME "${arg_NAME}")
  target_link_libraries(${target} PRIVATE ${arg_LINK} fx_warnings)
  add_dependencies(fx_plugins ${target})
  fx_write_link_map(${target})

  set(identityDir "${CMAKE_CURRENT_BINARY_DIR}/${target}_identity")
  set(FX_ID "${arg_ID}")
  set(FX_NAME "${arg_NAME}")
  set(FX_DESCRIPTION "${arg_DESCRIPTION}")
  configure_file("${FX_PLUGIN_IDENTITY_H}" "${identityDir}/PluginIdentity.h" @ONLY)
  target_include_directories(${target} PRIVATE "${identityDir}")
  # For a test that compiles the registration into a program of its own.
  set_target_properties(${target} PROPERTIES FX_PLUGIN_IDENTITY_DIR "${identityDir}")

  if(WIN32)
    set(FX_FILE_NAME "${target}.dll")
    set(FX_FILE_DESCRIPTION "${arg_DESCRIPTION}")
    if(NOT FX_FILE_DESCRIPTION)
      set(FX_FILE_DESCRIPTION "${arg_NAME} FFGL plug-in")
    endif()
    configure_file("${FX_PLUGIN_VERSION_RC}" "${identityDir}/${target}.rc" @ONLY)
    target_sources(${target} PRIVATE "${identityDir}/${target}.rc")
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  else()
    target_link_options(${target} PRIVATE
      "LINKER:--version-script=${FX_PLUGIN_EXPORTS_MAP}" "LINKER:--no-undefined")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS "${FX_PLUGIN_EXPORTS_MAP}")
  endif()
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
