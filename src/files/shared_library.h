// Shared libraries that the game opens while it runs rather than at its start: the loader then
// maps them, and all they depend on, only when and where (on which thread) the game asks. A
// library opened is kept for the life of the process, so its functions never go away.
#pragma once

#include <dlfcn.h>

namespace zanto {

// The library by its file name (as the loader searches for it), or null when it cannot be
// loaded. Its functions are bound when first called, as those of linked libraries are: binding
// them all at once would cost the thousands the game never calls.
inline void *open_shared_library(const char *file_name) {
    return dlopen(file_name, RTLD_LAZY | RTLD_LOCAL);
}

// Points `function` at the library's function of that name; false when it has none.
template <typename FunctionPointer>
bool look_up(void *library, const char *name, FunctionPointer &function) {
    function = reinterpret_cast<FunctionPointer>(dlsym(library, name));
    return function != nullptr;
}

} // namespace zanto
