# fx_gl: OpenGL entry points through GLEW, plus what the platform layer needs
# to find the current context.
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
else()
  set(OpenGL_GL_PREFERENCE GLVND)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
  find_package(GLEW REQUIRED)
  target_link_libraries(fx_gl INTERFACE GLEW::GLEW OpenGL::OpenGL OpenGL::EGL OpenGL::GLX)
  target_compile_definitions(fx_gl INTERFACE GLEW_NO_GLU)
endif()
