// Loading the plug-in as the firmware does: dlopen and the six exports.
#pragma once

#include <bcfilt/host_interface.h>

#include <filesystem>
#include <string>

namespace bcfilt_sim {

struct plugin_exports {
    void (*api_init)(const bcf_service*) = nullptr;
    int (*api_main)() = nullptr;
    int (*main_start)() = nullptr;
    void (*filt_exec)(char**, unsigned long*) = nullptr;
    void (*filt_exec_1)(char**, unsigned long*) = nullptr;
    void (*filt_exec_2)(char**, unsigned long*, long*) = nullptr;
};

class plugin {
  public:
    // Loads `library`. With `private_copy` the library is loaded from a copy
    // of its own, so that it starts with fresh module state even when the
    // same library is already loaded. Throws std::runtime_error with a
    // message for people on failure.
    explicit plugin(const std::filesystem::path& library, bool private_copy = false);
    ~plugin();
    plugin(const plugin&) = delete;
    plugin& operator=(const plugin&) = delete;

    const plugin_exports& exports() const { return exports_; }

    // Where the build put the library: $BCFILT_LIBRARY, else libbcfilt.so
    // beside the running program.
    static std::filesystem::path default_library();

  private:
    void* handle_ = nullptr;
    plugin_exports exports_;
};

} // namespace bcfilt_sim
