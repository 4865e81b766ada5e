// The built plug-in in a simulated host, loaded fresh for every test.
#pragma once

#include "sim/job.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline std::unique_ptr<bcfilt_sim::printer> load_printer(bcfilt_sim::host_settings settings = {}) {
    return std::make_unique<bcfilt_sim::printer>(BCFILT_LIBRARY_PATH, std::move(settings));
}

// A printer whose filter is registered ("2;").
inline std::unique_ptr<bcfilt_sim::printer> started_printer(bcfilt_sim::host_settings settings = {}) {
    auto printer = load_printer(std::move(settings));
    printer->control("2;");
    return printer;
}

inline int slot_calls(bcfilt_sim::printer& printer, int slot) {
    return printer.host().calls().per_slot[slot];
}
