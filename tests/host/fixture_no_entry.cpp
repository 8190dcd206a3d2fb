// A shared library that is not an FFGL plug-in: it exports no plugMain.
#include "ffgl/FFGLTypes.h"

FF_EXPORT int fixtureSomethingElse() { return 42; }
