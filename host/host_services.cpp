#include "host/host_services.h"

namespace bcfilt {
namespace {

const bcf_service* service_table = nullptr;

template <typename Fn> Fn slot(bcf_slot index) {
    if (service_table == nullptr) return nullptr;
    return reinterpret_cast<Fn>(service_table[index]);
}

} // namespace

void set_service_table(const bcf_service* table) { service_table = table; }

bool host_has_slot(bcf_slot index) { return slot<bcf_service>(index) != nullptr; }

int host_next_command_byte() {
    auto fn = slot<bcf_next_command_byte_fn>(BCF_SLOT_NEXT_COMMAND_BYTE);
    // A host with nothing more to give ends the command, so no reading loop
    // can run forever.
    if (fn == nullptr) return ';';
    int byte = fn();
    return byte < 0 ? ';' : byte;
}

int host_request_memory(uint32_t size, host_block** block) {
    auto fn = slot<bcf_memory_request_fn>(BCF_SLOT_MEMORY_REQUEST);
    return fn == nullptr ? -1 : fn(size, block);
}

void host_memory_retry() {
    if (auto fn = slot<bcf_memory_retry_fn>(BCF_SLOT_MEMORY_RETRY)) fn();
}

void host_execute_line(const char* line) {
    const char* lines[1] = {line};
    if (auto fn = slot<bcf_execute_fn>(BCF_SLOT_EXECUTE)) fn(lines, 1);
}

uint32_t host_level() {
    auto fn = slot<bcf_host_level_fn>(BCF_SLOT_HOST_LEVEL);
    return fn == nullptr ? 0 : fn();
}

void host_register_filter(const char* filter_name, const char* export_name) {
    if (auto fn = slot<bcf_register_filter_fn>(BCF_SLOT_REGISTER_FILTER))
        fn(filter_name, export_name);
}

void host_enable_filter() {
    if (auto fn = slot<bcf_enable_filter_fn>(BCF_SLOT_ENABLE_FILTER)) fn(1);
}

int host_unit() {
    auto fn = slot<bcf_unit_fn>(BCF_SLOT_UNIT);
    return fn == nullptr ? 0 : fn();
}

void host_startup_call() {
    if (auto fn = slot<bcf_startup_fn>(BCF_SLOT_STARTUP)) fn();
}

int host_file_create(const char* name, host_file* file) {
    auto fn = slot<bcf_file_create_fn>(BCF_SLOT_FILE_CREATE);
    return fn == nullptr ? -1 : fn(BCF_FILE_AREA, name, BCF_FILE_TYPE, BCF_FILE_MODE_WRITE, file);
}

void host_file_close(const host_file& file) {
    if (auto fn = slot<bcf_file_close_fn>(BCF_SLOT_FILE_CLOSE)) fn(file);
}

unsigned long host_file_write(const host_file& file, const void* data, unsigned long count) {
    auto fn = slot<bcf_file_write_fn>(BCF_SLOT_FILE_WRITE);
    if (fn == nullptr) return 0;
    unsigned long written = count;
    fn(file, data, &written);
    return written;
}

void host_file_discard(const char* name) {
    if (auto fn = slot<bcf_file_discard_fn>(BCF_SLOT_FILE_DISCARD))
        fn(BCF_FILE_AREA, name, BCF_FILE_TYPE);
}

} // namespace bcfilt
