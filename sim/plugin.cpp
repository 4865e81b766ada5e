#include "sim/plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace bcfilt_sim {
namespace {

std::filesystem::path copy_to_private_file(const std::filesystem::path& library) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bcfilt-XXXXXX.so").string();
    const int fd = mkstemps(pattern.data(), 3);
    if (fd < 0) throw std::runtime_error("cannot create a private copy of " + library.string());
    close(fd);
    std::filesystem::copy_file(library, pattern, std::filesystem::copy_options::overwrite_existing);
    return pattern;
}

template <typename Fn> void bind(void* handle, const char* name, Fn& target, const std::string& where) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr)
        throw std::runtime_error(where + " does not export " + name + "; is it the bcfilt plug-in?");
    target = reinterpret_cast<Fn>(symbol);
}

} // namespace

plugin::plugin(const std::filesystem::path& library, bool private_copy) {
    if (!std::filesystem::exists(library))
        throw std::runtime_error("plug-in library not found: " + library.string());
    const std::filesystem::path path = private_copy ? copy_to_private_file(library) : library;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (private_copy) std::filesystem::remove(path);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load " + library.string() + ": " +
                                 (reason ? reason : "unknown reason"));
    }
    const std::string where = library.string();
    try {
        bind(handle_, "api_init", exports_.api_init, where);
        bind(handle_, "api_main", exports_.api_main, where);
        bind(handle_, "main_start", exports_.main_start, where);
        bind(handle_, "filt_exec", exports_.filt_exec, where);
        bind(handle_, "filt_exec_1", exports_.filt_exec_1, where);
        bind(handle_, "filt_exec_2", exports_.filt_exec_2, where);
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

plugin::~plugin() {
    if (handle_ != nullptr) dlclose(handle_);
}

std::filesystem::path plugin::default_library() {
    if (const char* configured = std::getenv("BCFILT_LIBRARY"); configured && *configured)
        return configured;
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.parent_path() / "libbcfilt.so";
    return "libbcfilt.so";
}

} // namespace bcfilt_sim
