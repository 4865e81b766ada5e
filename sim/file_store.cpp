#include "sim/file_store.h"

namespace bcfilt_sim {

file_store::file_store(std::filesystem::path directory) : directory_(std::move(directory)) {}

bool file_store::safe_name(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    if (name.find("..") != std::string::npos) return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 33 || byte > 126 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

int file_store::create(const std::string& name) {
    ++creates_;
    if (!enabled() || !safe_name(name) || creates_ == fail_create_number) return 0;
    auto stream = std::make_unique<std::ofstream>(directory_ / name, std::ios::binary | std::ios::trunc);
    if (!*stream) return 0;
    const int handle = next_handle_++;
    open_[handle] = std::move(stream);
    return handle;
}

bool file_store::discard(const std::string& name) {
    if (!enabled() || !safe_name(name)) return false;
    std::error_code ignored;
    return std::filesystem::remove(directory_ / name, ignored);
}

unsigned long file_store::write(int handle, const void* data, unsigned long count) {
    ++writes_;
    const auto found = open_.find(handle);
    if (found == open_.end()) return 0;
    unsigned long accepted = count;
    if (writes_ == short_write_number && accepted > 0) accepted -= 1;
    found->second->write(static_cast<const char*>(data), static_cast<std::streamsize>(accepted));
    found->second->flush();
    return *found->second ? accepted : 0;
}

bool file_store::close(int handle) { return open_.erase(handle) == 1; }

} // namespace bcfilt_sim
