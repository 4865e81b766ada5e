#include "sim/host.h"

#include <cstring>
#include <stdexcept>

namespace bcfilt_sim {
namespace {

simulated_host* active = nullptr;

template <typename Fn> bcf_service as_service(Fn fn) { return reinterpret_cast<bcf_service>(fn); }

void count(int slot) { ++active->calls().per_slot[slot]; }

int slot_next_command_byte() {
    count(BCF_SLOT_NEXT_COMMAND_BYTE);
    return active->next_command_byte();
}

int slot_memory_request(uint32_t size, host_block** block) {
    count(BCF_SLOT_MEMORY_REQUEST);
    return active->request_memory(size, block);
}

void slot_memory_retry() { count(BCF_SLOT_MEMORY_RETRY); }

int slot_execute(const char* const* lines, int n) {
    count(BCF_SLOT_EXECUTE);
    active->execute(lines, n);
    return 0;
}

uint32_t slot_host_level() {
    count(BCF_SLOT_HOST_LEVEL);
    return active->settings().host_level;
}

int slot_register_filter(const char* filter_name, const char* export_name) {
    count(BCF_SLOT_REGISTER_FILTER);
    active->calls().registered_filter = filter_name ? filter_name : "";
    active->calls().registered_export = export_name ? export_name : "";
    return 0;
}

int slot_enable_filter(int on) {
    count(BCF_SLOT_ENABLE_FILTER);
    active->calls().filter_enabled = on == 1;
    return 0;
}

int slot_unit() {
    count(BCF_SLOT_UNIT);
    return active->settings().unit;
}

int slot_startup() {
    count(BCF_SLOT_STARTUP);
    return 0;
}

bool standard_file_call(int area, int type) { return area == BCF_FILE_AREA && type == BCF_FILE_TYPE; }

int slot_file_create(int area, const char* name, int type, int mode, host_file* file) {
    count(BCF_SLOT_FILE_CREATE);
    if (!standard_file_call(area, type) || mode != BCF_FILE_MODE_WRITE || name == nullptr ||
        file == nullptr)
        return 1;
    const int handle = active->files().create(name);
    if (handle == 0) return 2;
    std::memset(file, 0, sizeof *file);
    std::memcpy(file->tag, "SIMF", 4);
    file->handle = handle;
    std::strncpy(file->name, name, sizeof file->name - 1);
    return 0;
}

int slot_file_close(host_file file) {
    count(BCF_SLOT_FILE_CLOSE);
    return active->files().close(file.handle) ? 0 : 1;
}

int slot_file_write(host_file file, const void* data, unsigned long* n) {
    count(BCF_SLOT_FILE_WRITE);
    if (n == nullptr) return 1;
    *n = *n == 0 ? 0 : active->files().write(file.handle, data, *n);
    return 0;
}

int slot_file_discard(int area, const char* name, int type) {
    count(BCF_SLOT_FILE_DISCARD);
    if (!standard_file_call(area, type) || name == nullptr) return 1;
    active->files().discard(name);
    return 0;
}

constexpr size_t block_size = BCF_WORK_MEMORY_SIZE;

} // namespace

simulated_host::simulated_host(host_settings settings)
    : settings_(std::move(settings)), files_(settings_.files) {
    if (active != nullptr) throw std::logic_error("only one simulated host may serve at a time");
    active = this;
    table_[BCF_SLOT_NEXT_COMMAND_BYTE] = as_service(slot_next_command_byte);
    table_[BCF_SLOT_MEMORY_REQUEST] = as_service(slot_memory_request);
    table_[BCF_SLOT_MEMORY_RETRY] = as_service(slot_memory_retry);
    table_[BCF_SLOT_EXECUTE] = as_service(slot_execute);
    table_[BCF_SLOT_HOST_LEVEL] = as_service(slot_host_level);
    table_[BCF_SLOT_REGISTER_FILTER] = as_service(slot_register_filter);
    table_[BCF_SLOT_ENABLE_FILTER] = as_service(slot_enable_filter);
    table_[BCF_SLOT_UNIT] = as_service(slot_unit);
    table_[BCF_SLOT_STARTUP] = as_service(slot_startup);
    table_[BCF_SLOT_FILE_CREATE] = as_service(slot_file_create);
    table_[BCF_SLOT_FILE_CLOSE] = as_service(slot_file_close);
    table_[BCF_SLOT_FILE_WRITE] = as_service(slot_file_write);
    table_[BCF_SLOT_FILE_DISCARD] = as_service(slot_file_discard);
    for (const int slot : settings_.missing_slots)
        table_[static_cast<size_t>(slot)] = nullptr;
}

simulated_host::~simulated_host() { active = nullptr; }

void simulated_host::set_command(std::string bytes) {
    command_ = std::move(bytes);
    command_position_ = 0;
}

int simulated_host::next_command_byte() {
    if (command_position_ >= command_.size()) return ';';
    return static_cast<unsigned char>(command_[command_position_++]);
}

int simulated_host::request_memory(uint32_t size, host_block** block) {
    ++memory_requests_;
    switch (settings_.memory) {
    case memory_grant::refused: return 5;
    case memory_grant::busy: return BCF_MEMORY_BUSY;
    case memory_grant::busy_once:
        if (memory_requests_ == 1) return BCF_MEMORY_BUSY;
        break;
    case memory_grant::no_block: return 0;
    case memory_grant::granted:
    case memory_grant::too_small: break;
    }
    if (size != block_size || block == nullptr) return 6;
    // One spare byte so that the base can be offset from alignment.
    memory_.assign(block_size + 8, 0xA5);
    uint8_t* base = memory_.data();
    while ((reinterpret_cast<uintptr_t>(base) & 7u) != 0) ++base;
    if (settings_.misaligned_block) base += 1;
    const size_t granted = settings_.memory == memory_grant::too_small ? block_size / 2 : block_size;
    block_ = host_block{base, static_cast<int32_t>(granted), 0x11, nullptr};
    block_granted_ = true;
    *block = &block_;
    return 0;
}

void simulated_host::execute(const char* const* lines, int n) {
    for (int i = 0; i < n && lines != nullptr; ++i)
        if (lines[i] != nullptr) calls_.executed_lines.emplace_back(lines[i]);
}

} // namespace bcfilt_sim
