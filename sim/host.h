// The simulated printer controller: the service table the plug-in is given,
// with every slot the plug-in uses, and a record of what it was asked.
#pragma once

#include "sim/file_store.h"

#include <bcfilt/host_interface.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bcfilt_sim {

enum class memory_grant {
    granted,   // slot 7 grants at once
    busy_once, // answers "busy" (29) once, then grants
    busy,      // answers "busy" every time
    refused,   // answers a refusal
    no_block,  // answers 0 but hands out no descriptor
    too_small, // grants half the size asked for
};

struct host_settings {
    uint32_t host_level = 80;
    int unit = 0; // 0 inch, 1 cm, 2 dots, 3 points
    memory_grant memory = memory_grant::granted;
    // Hand out a block whose base is not 4-aligned, as a host may.
    bool misaligned_block = false;
    std::filesystem::path files; // empty: the file slots refuse
    std::vector<int> missing_slots; // left NULL in the service table
};

struct host_calls {
    std::array<int, BCF_SERVICE_SLOTS> per_slot{};
    std::vector<std::string> executed_lines; // slot 11, the status page
    std::string registered_filter;           // slot 19
    std::string registered_export;
    bool filter_enabled = false; // slot 20
    uint32_t block_flags = 0;    // the flags word after the plug-in took the block
};

// Only one simulated host serves at a time: the slots are plain C functions.
class simulated_host {
  public:
    explicit simulated_host(host_settings settings = {});
    ~simulated_host();
    simulated_host(const simulated_host&) = delete;
    simulated_host& operator=(const simulated_host&) = delete;

    const bcf_service* services() const { return table_.data(); }

    // The control command that slot 0 serves next, byte by byte; after its
    // end slot 0 keeps answering ';'.
    void set_command(std::string bytes);
    bool command_consumed() const { return command_position_ >= command_.size(); }

    host_settings& settings() { return settings_; }
    host_calls& calls() { return calls_; }
    file_store& files() { return files_; }
    const host_block* granted_block() const { return block_granted_ ? &block_ : nullptr; }

    // Slot implementations (called through the table).
    int next_command_byte();
    int request_memory(uint32_t size, host_block** block);
    void execute(const char* const* lines, int count);

  private:
    host_settings settings_;
    host_calls calls_;
    file_store files_;
    std::array<bcf_service, BCF_SERVICE_SLOTS> table_{};
    std::string command_;
    size_t command_position_ = 0;
    std::vector<uint8_t> memory_;
    host_block block_{};
    bool block_granted_ = false;
    int memory_requests_ = 0;
};

} // namespace bcfilt_sim
