// The simulated host's file store: a directory standing for the host's file
// area. Names that could leave it are refused.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace bcfilt_sim {

class file_store {
  public:
    explicit file_store(std::filesystem::path directory = {});

    // A plain file name: 1..64 printable ASCII characters, no '/', '\\' or
    // ':', not starting with '.', no "..".
    static bool safe_name(const std::string& name);

    bool enabled() const { return !directory_.empty(); }
    const std::filesystem::path& directory() const { return directory_; }

    // Answers a handle > 0, or 0 when refused.
    int create(const std::string& name);
    bool discard(const std::string& name);
    // Answers the number of bytes written.
    unsigned long write(int handle, const void* data, unsigned long count);
    bool close(int handle);

    // Tests: make the n-th create (1-based) fail, or the n-th write short.
    int fail_create_number = 0;
    int short_write_number = 0;

  private:
    std::filesystem::path directory_;
    std::map<int, std::unique_ptr<std::ofstream>> open_;
    int next_handle_ = 1;
    int creates_ = 0;
    int writes_ = 0;
};

} // namespace bcfilt_sim
