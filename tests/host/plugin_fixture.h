// The built plug-in in a simulated host, loaded fresh for every test.
#pragma once

#include "sim/job.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Hosts are free to hand out blocks that are not 4-aligned; the tests' host
// always does.
inline bcfilt_sim::host_settings test_host() {
    bcfilt_sim::host_settings settings;
    settings.misaligned_block = true;
    return settings;
}

inline std::unique_ptr<bcfilt_sim::printer> load_printer(bcfilt_sim::host_settings settings = test_host()) {
    return std::make_unique<bcfilt_sim::printer>(BCFILT_LIBRARY_PATH, std::move(settings));
}

// A printer whose filter is registered ("2;").
inline std::unique_ptr<bcfilt_sim::printer> started_printer(bcfilt_sim::host_settings settings = test_host()) {
    auto printer = load_printer(std::move(settings));
    printer->control("2;");
    return printer;
}

inline int slot_calls(bcfilt_sim::printer& printer, int slot) {
    return printer.host().calls().per_slot[slot];
}
