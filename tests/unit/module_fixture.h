// A started module for unit tests: the library's internals linked in, a
// simulated host behind the service table and an arena of the test's own.
#pragma once

#include "host/arena.h"
#include "host/find_replace.h"
#include "host/host_services.h"
#include "host/module_state.h"
#include "plugin/entry_points.h"
#include "host/output.h"
#include "host/pump.h"
#include "matrix/matrix_workspace.h"
#include "sim/host.h"
#include "symbols/messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class module_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<bcfilt_sim::simulated_host>();
        bcfilt::set_service_table(host->services());
        arena_storage = std::make_unique<bcfilt::BIG_ARRAYS>();
        bcfilt::work_arena = arena_storage.get();
        bcfilt::life = {};
        bcfilt::capture = {};
        bcfilt::find_replace_startup();
        bcfilt::matrix_startup();
        bcfilt::output_attach(bcfilt::work_arena->output_buffer);
        bcfilt::pump_startup();
        bcfilt::unprinted_notes_startup();
    }
    void TearDown() override {
        bcfilt::work_arena = nullptr;
        bcfilt::set_service_table(nullptr);
        host.reset();
    }

    // Runs one control-command letter with its parameters, read from the host.
    int host_letter(const std::string& command) {
        host->set_command(command);
        return bcfilt::run_command_letter(bcfilt::command_source::host_command);
    }

    // Makes `data` the current input buffer, read from `position` on.
    void data_stream(const std::string& data, uint32_t position = 0) {
        data_ = data;
        bcfilt::pump.input_buffer = reinterpret_cast<const uint8_t*>(data_.data());
        bcfilt::pump.input_length = static_cast<uint32_t>(data_.size());
        bcfilt::set_data_stream_position(position);
    }

    std::unique_ptr<bcfilt_sim::simulated_host> host;
    std::unique_ptr<bcfilt::BIG_ARRAYS> arena_storage;

  private:
    std::string data_;
};
