# fx_gl: OpenGL entry points through GLEW, plus what the platform layer needs
# to find the current context. fx_gl_private: the same for a host program that
# must keep its GL loading to itself (fxhost); fx_gl_api: only the headers.
#  - Linux: Debian's libGLEW, EGL and GLX through glvnd.
#  - Windows (mingw-w64): GLEW compiled statically from its source package,
#    located by FX_GLEW_SOURCE_DIR (scripts/fetch-glew-source.sh fetches it).
add_library(fx_gl INTERFACE)
if(WIN32)
  set(FX_GLEW_SOURCE_DIR "${PROJECT_SOURCE_DIR}/third_party/glew" CACHE PATH "GLEW source tree (src/glew.c, include/GL/glew.h)")
  if(NOT EXISTS "${FX_GLEW_SOURCE_DIR}/src/glew.c")
    message(FATAL_ERROR "GLEW source not found in ${FX_GLEW_SOURCE_DIR}; run scripts/fetch-glew-source.sh")
  endif()
  add_library(fx_glew_static STATIC "${FX_GLEW_SOURCE_DIR}/src/glew.c")
  target_include_directories(fx_glew_static SYSTEM PUBLIC "${FX_GLEW_SOURCE_DIR}/include")
  target_compile_definitions(fx_glew_static PUBLIC GLEW_STATIC GLEW_NO_GLU)
  target_link_libraries(fx_glew_static PUBLIC opengl32)
  target_link_libraries(fx_gl INTERFACE fx_glew_static)
  # GLEW is compiled into every module here, so each has its own already.
  add_library(fx_gl_private INTERFACE)
  target_link_libraries(fx_gl_private INTERFACE fx_glew_static)
  add_library(fx_gl_api INTERFACE)
  target_include_directories(fx_gl_api SYSTEM INTERFACE "${FX_GLEW_SOURCE_DIR}/include")
  target_compile_definitions(fx_gl_api INTERFACE GLEW_STATIC GLEW_NO_GLU)
else()
  set(OpenGL_GL_PREFERENCE GLVND)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
  find_package(GLEW REQUIRED)
  target_link_libraries(fx_gl INTERFACE GLEW::GLEW OpenGL::OpenGL OpenGL::EGL OpenGL::GLX)
  target_compile_definitions(fx_gl INTERFACE GLEW_NO_GLU)

  add_library(fx_gl_api INTERFACE)
  target_include_directories(fx_gl_api SYSTEM INTERFACE ${GLEW_INCLUDE_DIRS})
  target_link_libraries(fx_gl_api INTERFACE OpenGL::EGL)
  target_compile_definitions(fx_gl_api INTERFACE GLEW_NO_GLU)

  # A host program that links the shared GLEW and initialises it initialises
  # it for every plug-in in the process too: a plug-in that never loads its
  # own entry points would then work there and nowhere else. The static
  # library keeps the host's copy of GLEW's pointers out of the plug-ins' sight.
  find_library(FX_GLEW_STATIC_LIBRARY NAMES libGLEW.a REQUIRED)
  add_library(fx_glew_private STATIC IMPORTED)
  set_target_properties(fx_glew_private PROPERTIES IMPORTED_LOCATION "${FX_GLEW_STATIC_LIBRARY}")
  target_link_libraries(fx_glew_private INTERFACE OpenGL::OpenGL OpenGL::GLX)
  add_library(fx_gl_private INTERFACE)
  target_link_libraries(fx_gl_private INTERFACE fx_gl_api fx_glew_private OpenGL::OpenGL OpenGL::EGL OpenGL::GLX)
endif()
