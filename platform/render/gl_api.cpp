/*
 * Looks up each listed GL function by name through the caller's loader, stopping at the first one
 * missing, and remembers whether the last attempt succeeded.
 */
#include "platform/render/gl_api.h"

namespace engine::gl {
namespace {
bool g_loaded = false;
}

bool load(ProcLoader loader, std::string& error) {
    // Cleared first, so a failed reload reads as not loaded.
    g_loaded = false;
    if (!loader) {
        error = "no GL loader";
        return false;
    }
#define SNIPER_GL_LOAD(ret, name, params)                  \
    name = reinterpret_cast<name##Fn>(loader("gl" #name)); \
    if (!name) {                                           \
        error = "the GL context has no gl" #name;          \
        return false;                                      \
    }
    SNIPER_GL_FUNCTIONS(SNIPER_GL_LOAD)
#undef SNIPER_GL_LOAD
    g_loaded = true;
    return true;
}

bool loaded() {
    return g_loaded;
}

}  // namespace engine::gl
