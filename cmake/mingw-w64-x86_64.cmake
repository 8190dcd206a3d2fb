# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (x86_64-w64-mingw32).
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The result is a DLL that a host loads into its own process, so it must not
# need any DLL that a stock Windows lacks: the C++ runtime, libgcc and
# winpthreads are linked in statically and only system DLLs are imported.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingwTriplet x86_64-w64-mingw32)

# Debian ships two thread models. gcc 12's "win32" one has no std::mutex,
# std::thread or std::call_once, so the "posix" one (winpthreads) is required.
find_program(mingwCc NAMES ${mingwTriplet}-gcc-posix)
find_program(mingwCxx NAMES ${mingwTriplet}-g++-posix)
find_program(mingwRc NAMES ${mingwTriplet}-windres)
if(NOT mingwCc OR NOT mingwCxx OR NOT mingwRc)
  message(FATAL_ERROR "mingw-w64 posix compilers or windres not found; "
                      "install g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64 (scripts/setup-debian.sh)")
endif()
set(CMAKE_C_COMPILER "${mingwCc}")
set(CMAKE_CXX_COMPILER "${mingwCxx}")
set(CMAKE_RC_COMPILER "${mingwRc}")

# Libraries and headers come from the mingw sysroot only, never from the
# build machine; programs (code generators, glslang) come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static makes the linker pick libwinpthread.a over its import library; the
# other two do the same for the C++ runtime and libgcc (SEH unwinder).
set(mingwStaticRuntime "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${mingwStaticRuntime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${mingwStaticRuntime}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${mingwStaticRuntime}")

# What a Release build makes is what ships: without the symbol table, which
# only doubles a DLL's size (a Release build has no debugging information).
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
