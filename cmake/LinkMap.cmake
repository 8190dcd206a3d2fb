# fx_write_link_map(<target>): the linker writes <target>.map beside the
# target's file, naming every object file and library member that went into
# it. The release's third-party notices are worked out from these maps
# (scripts/third-party-notices.sh), so a library linked in is never missed.
function(fx_write_link_map target)
  target_link_options(${target} PRIVATE "LINKER:-Map=${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
endfunction()
