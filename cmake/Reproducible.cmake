# The same commit builds into the same bytes wherever it is checked out:
# the folders of the source and of the build are mapped out of debug
# information and __FILE__ (so the GNU build ID, a hash of the linked file,
# no longer depends on them either), and a Windows module carries no link
# time stamp. The build folder's map is given last so that it wins over the
# source folder's when it lies inside it.
add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=./build")
if(MINGW)
  add_link_options("LINKER:--no-insert-timestamp")
endif()
