/*
 * Defines each listed pointer as null, then load() fills them in list order. It stops at the first
 * null lookup, so earlier pointers stay set and later ones are untouched.
 */
#include "desktop/gl.h"

namespace tess::desktop::gl {

#define TESS_GL_DEFINE(type, name) type name = nullptr;
TESS_GL_FUNCTIONS(TESS_GL_DEFINE)
#undef TESS_GL_DEFINE

bool load(void* (*getProc)(const char*), std::string& missing) {
#define TESS_GL_LOAD(type, name)                      \
  name = reinterpret_cast<type>(getProc("gl" #name)); \
  if (!name) {                                        \
    missing = "gl" #name;                             \
    return false;                                     \
  }
  TESS_GL_FUNCTIONS(TESS_GL_LOAD)
#undef TESS_GL_LOAD
  return true;
}

}  // namespace tess::desktop::gl
