// The parser driven through the real filter pump, with its state open to
// inspection.
#pragma once

#include "module_fixture.h"
#include "host/hex_escape.h"
#include "parser/barcode_job.h"
#include "parser/keywords.h"
#include "parser/wide_scan.h"
#include "parser/parser.h"
#include "plugin/entry_points.h"
#include "parser/stream.h"

#include <string>

class parser_fixture : public module_fixture {
  protected:
    void SetUp() override {
        module_fixture::SetUp();
        bcfilt::hex_escape_char = 0;
        bcfilt::parser_startup(0, bcfilt::run_command_letter);
    }
    // A fresh module within one test.
    void restart() {
        TearDown();
        SetUp();
    }

    // One filter call; answers what the host gets.
    std::string feed(const std::string& data) {
        std::string input = data;
        char* buffer = input.data();
        unsigned long length = input.size();
        bcfilt::run_filter(&buffer, &length);
        return {buffer, length};
    }
    // One symbol requested by a barcode font in a fresh module: the font's
    // fields (e.g. "4p24672"), then the data ended by CR.
    std::string print(const std::string& fields, const std::string& data) {
        restart();
        return feed("\x1b(s" + fields + "T" + data + "\r");
    }
    // The same with the data given counted ("ESC&p<n>X"): control bytes and
    // spaces are data then, not terminators.
    std::string print_counted(const std::string& fields, const std::string& data) {
        restart();
        return feed("\x1b(s" + fields + "T\x1b&p" + std::to_string(data.size()) + "X" + data);
    }
    // The data in buffers of `size` bytes; answers the concatenated output.
    std::string feed_split(const std::string& data, size_t size) {
        std::string out;
        for (size_t i = 0; i < data.size(); i += size) out += feed(data.substr(i, size));
        return out;
    }
};

inline const std::string esc = "\x1b";
