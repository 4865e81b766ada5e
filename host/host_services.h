// Typed calls into the host's service table.
#pragma once

#include <bcfilt/host_interface.h>

#include <cstdint>

namespace bcfilt {

// The table the host handed to api_init; read afresh at every call.
void set_service_table(const bcf_service* table);
// Whether the table has the slot.
bool host_has_slot(bcf_slot index);

// A missing slot answers like a host that refuses: the plug-in never calls
// through a null pointer.
int host_next_command_byte();
int host_request_memory(uint32_t size, host_block** block);
void host_memory_retry();
void host_execute_line(const char* line);
uint32_t host_level();
void host_register_filter(const char* filter_name, const char* export_name);
void host_enable_filter();
int host_unit();
void host_startup_call();
int host_file_create(const char* name, host_file* file);
void host_file_close(const host_file& file);
unsigned long host_file_write(const host_file& file, const void* data, unsigned long count);
void host_file_discard(const char* name);

} // namespace bcfilt
