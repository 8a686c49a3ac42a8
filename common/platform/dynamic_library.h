// Outside libraries loaded on their first use instead of at program start: every library a
// program is linked with costs each start its loading and symbol look-ups, even in runs that
// never call it.
#pragma once

#include <initializer_list>
#include <string>

namespace qx {

// The first of `names` that loads (all its symbols bound now, none shared with others), kept
// loaded for the rest of the run; null when none does.
void* OpenLibrary(std::initializer_list<const char*> names);

// Why the last OpenLibrary or LibrarySymbol failed, in the system loader's words ("" if unknown).
std::string LastLibraryError();

// The address of `symbol` in `library`; null when it has none.
void* LibrarySymbol(void* library, const char* symbol);

// Sets `function` to `symbol` of `library`; false (and `function` null) when it has none.
template <typename F>
bool BindSymbol(void* library, const char* symbol, F& function) {
    function = reinterpret_cast<F>(LibrarySymbol(library, symbol));
    return function != nullptr;
}

}  // namespace qx
