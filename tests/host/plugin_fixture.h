// The built plug-in in a simulated host, loaded fresh for every test.
#pragma once

#include "sim/job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// A started plug-in whose host keeps its files in a folder of the test's own,
// created empty before and removed after each test.
class printer_with_files : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance();
        dir = std::filesystem::temp_directory_path() /
              ("bcfilt-files-" + std::to_string(test->random_seed()) + "-" +
               test->current_test_info()->test_suite_name() + "-" + test->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        bcfilt_sim::host_settings settings = test_host();
        settings.files = dir;
        printer = started_printer(settings);
    }
    void TearDown() override {
        printer.reset();
        std::filesystem::remove_all(dir);
    }
    // A file's bytes, or "<missing>".
    std::string file(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        if (!in) return "<missing>";
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir;
    std::unique_ptr<bcfilt_sim::printer> printer;
};
