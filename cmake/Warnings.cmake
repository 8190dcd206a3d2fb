# fx_warnings: the warning set every target of ours compiles with.
add_library(fx_warnings INTERFACE)
target_compile_options(fx_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wformat=2>)
