/*
 * Thin wrappers over dlopen, dlerror and dlsym: names are tried in order, and a null library gives
 * a null symbol without calling the loader.
 */
#include "common/platform/dynamic_library.h"

#include <dlfcn.h>

namespace qx {

void* OpenLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    return nullptr;
}

std::string LastLibraryError() {
    const char* error = ::dlerror();
    return error ? error : "";
}

void* LibrarySymbol(void* library, const char* symbol) { return library ? ::dlsym(library, symbol) : nullptr; }

}  // namespace qx
