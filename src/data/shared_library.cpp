#include "data/shared_library.h"

#include "data/platform.h"

namespace velmar::data {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names)
    : names_(names.begin(), names.end()) {}

SharedLibrary::~SharedLibrary() {
    // Left loaded on purpose: libraries such as libcurl keep global state
    // (and atexit handlers) that must outlive every user in the process.
}

Status SharedLibrary::load() {
    std::call_once(once_, [this] {
        std::string tried;
        for (const std::string& name : names_) {
            auto handle = platform::openLibrary(name);
            if (handle) {
                handle_ = *handle;
                return;
            }
            tried += (tried.empty() ? "" : ", ") + handle.error().message;
        }
        error_ = "ライブラリを読み込めません: " + tried;
    });
    if (!handle_)
        return Error{ErrorKind::Library, error_};
    return okStatus();
}

void* SharedLibrary::symbol(const char* name) const {
    return platform::librarySymbol(handle_, name);
}

} // namespace velmar::data
