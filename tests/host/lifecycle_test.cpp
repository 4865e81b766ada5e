#include "plugin_fixture.h"

using bcfilt_sim::bytes_of;
using bcfilt_sim::memory_grant;
using bcfilt_sim::text_of;

namespace {

bcfilt_sim::host_settings at_level(uint32_t level) {
    bcfilt_sim::host_settings settings = test_host();
    settings.host_level = level;
    return settings;
}

TEST(lifecycle, below_level_78_the_plugin_disables_itself_for_good) {
    auto printer = load_printer(at_level(77));
    EXPECT_EQ(printer->control("2;"), BCF_DECLINED_HOST_LEVEL);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_HOST_LEVEL), 1);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_NEXT_COMMAND_BYTE), 0);
    EXPECT_EQ(printer->control("2;"), BCF_DECLINED_HOST_LEVEL);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_HOST_LEVEL), 1);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_NEXT_COMMAND_BYTE), 0);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_MEMORY_REQUEST), 0);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_REGISTER_FILTER), 0);
    // Should a host filter anyway, the data comes back untouched.
    EXPECT_EQ(text_of(printer->filter(bytes_of("data"))), "data");
}

// Every way start-up can fail, and what the host sees: api_main's answer
// names it, at once and at every later call; nothing of the command is read,
// no filter is registered, and data handed to the filter anyway comes back
// untouched.
TEST(lifecycle, every_start_up_failure_is_answered) {
    struct failure {
        const char* what;
        bcfilt_sim::host_settings settings;
        int answer;
    };
    const auto with = [](auto change) {
        bcfilt_sim::host_settings settings = test_host();
        change(settings);
        return settings;
    };
    const failure failures[] = {
        {"no command bytes (slot 0)",
         with([](auto& s) { s.missing_slots = {BCF_SLOT_NEXT_COMMAND_BYTE}; }),
         BCF_DECLINED_SERVICES},
        {"no memory request (slot 7)",
         with([](auto& s) { s.missing_slots = {BCF_SLOT_MEMORY_REQUEST}; }), BCF_DECLINED_SERVICES},
        {"no host level (slot 15)", with([](auto& s) { s.missing_slots = {BCF_SLOT_HOST_LEVEL}; }),
         BCF_DECLINED_SERVICES},
        {"no filter registration (slot 19)",
         with([](auto& s) { s.missing_slots = {BCF_SLOT_REGISTER_FILTER}; }),
         BCF_DECLINED_SERVICES},
        {"level 77", with([](auto& s) { s.host_level = 77; }), BCF_DECLINED_HOST_LEVEL},
        {"memory refused", with([](auto& s) { s.memory = memory_grant::refused; }),
         BCF_DECLINED_MEMORY},
        {"memory busy twice", with([](auto& s) { s.memory = memory_grant::busy; }),
         BCF_DECLINED_MEMORY},
        {"no descriptor", with([](auto& s) { s.memory = memory_grant::no_block; }),
         BCF_DECLINED_BLOCK},
        {"a block too small", with([](auto& s) { s.memory = memory_grant::too_small; }),
         BCF_DECLINED_BLOCK},
    };
    for (const failure& f : failures) {
        auto printer = load_printer(f.settings);
        EXPECT_EQ(printer->control("2;"), f.answer) << f.what;
        EXPECT_EQ(printer->control("2;"), f.answer) << f.what << ", again";
        EXPECT_EQ(slot_calls(*printer, BCF_SLOT_NEXT_COMMAND_BYTE), 0) << f.what;
        EXPECT_EQ(slot_calls(*printer, BCF_SLOT_REGISTER_FILTER), 0) << f.what;
        EXPECT_LE(slot_calls(*printer, BCF_SLOT_HOST_LEVEL), 1) << f.what;
        EXPECT_EQ(text_of(printer->filter(bytes_of("data\x1b(s24672TAB\r"))),
                  "data\x1b(s24672TAB\r")
            << f.what;
    }
    // Optional slots may be NULL: the plug-in starts and filters.
    auto printer = load_printer(with([](auto& s) {
        s.missing_slots = {BCF_SLOT_MEMORY_RETRY, BCF_SLOT_EXECUTE,    BCF_SLOT_ENABLE_FILTER,
                           BCF_SLOT_UNIT,         BCF_SLOT_STARTUP,    BCF_SLOT_FILE_CREATE,
                           BCF_SLOT_FILE_CLOSE,   BCF_SLOT_FILE_WRITE, BCF_SLOT_FILE_DISCARD};
    }));
    EXPECT_EQ(printer->control("2;"), 0);
    EXPECT_EQ(printer->host().calls().registered_export, "filt_exec_1");
    EXPECT_NE(text_of(printer->filter(bytes_of("\x1b(s24672TAB\r"))).find("SYM 24672;"),
              std::string::npos);
}

// A unit the host language does not know counts as dots (2), as the guide
// says: a host-language module size of 10 is then 10 dots.
TEST(lifecycle, a_unit_out_of_range_counts_as_dots) {
    const std::string job = "^/^BARC 100,10;HELLO~END;EXIT;";
    const auto output_at_unit = [&](int unit) {
        bcfilt_sim::host_settings settings = test_host();
        settings.unit = unit;
        auto printer = started_printer(settings);
        return text_of(printer->run(bytes_of(job)));
    };
    const std::string dots = output_at_unit(2);
    EXPECT_NE(dots.find("SYM 24820;"), std::string::npos);
    EXPECT_EQ(output_at_unit(9), dots);
    EXPECT_EQ(output_at_unit(-1), dots);
    EXPECT_NE(output_at_unit(0), dots) << "in inches the module would be 10 inches";
}

TEST(lifecycle, start_up_runs_once_at_level_78) {
    auto printer = load_printer(at_level(78));
    printer->control("2;");
    printer->control("2;");
    printer->control("D;");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_HOST_LEVEL), 1);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_STARTUP), 1);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_MEMORY_REQUEST), 1);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_UNIT), 1);
}

TEST(lifecycle, memory_grants_and_refusals) {
    struct grant_case {
        memory_grant grant;
        int requests;
        int retries;
        bool started;
    };
    for (const auto& c : {grant_case{memory_grant::granted, 1, 0, true},
                          grant_case{memory_grant::busy_once, 2, 1, true},
                          grant_case{memory_grant::busy, 2, 1, false},
                          grant_case{memory_grant::refused, 1, 0, false}}) {
        bcfilt_sim::host_settings settings = test_host();
        settings.memory = c.grant;
        auto printer = load_printer(settings);
        printer->control("2;");
        printer->control("2;");
        EXPECT_EQ(slot_calls(*printer, BCF_SLOT_MEMORY_REQUEST), c.requests);
        EXPECT_EQ(slot_calls(*printer, BCF_SLOT_MEMORY_RETRY), c.retries);
        EXPECT_EQ(slot_calls(*printer, BCF_SLOT_REGISTER_FILTER), c.started ? 1 : 0);
        if (!c.started) {
            EXPECT_EQ(slot_calls(*printer, BCF_SLOT_NEXT_COMMAND_BYTE), 0);
        }
    }
}

TEST(lifecycle, registers_once_as_qmft_filter) {
    auto printer = load_printer();
    printer->control("  \t2;");
    EXPECT_EQ(printer->host().calls().registered_filter, "QMFT");
    EXPECT_EQ(printer->host().calls().registered_export, "filt_exec_1");
    EXPECT_TRUE(printer->host().calls().filter_enabled);
    printer->control("2;");
    printer->control("0;");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_REGISTER_FILTER), 1);
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_ENABLE_FILTER), 1);
}

TEST(lifecycle, the_rest_of_a_command_is_read_up_to_its_semicolon) {
    auto printer = started_printer();
    printer->host().set_command("X and more;after");
    printer->exports().api_main();
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_NEXT_COMMAND_BYTE), 2 + 11);
    EXPECT_FALSE(printer->host().command_consumed());
}

TEST(lifecycle, the_block_is_marked_and_the_arena_aligned) {
    bcfilt_sim::host_settings settings = test_host();
    settings.misaligned_block = true;
    auto printer = started_printer(settings);
    const host_block* block = printer->host().granted_block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(block->flags), 0x80000011u);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block->base) % 4, 1u);

    std::string data = "x";
    char* buffer = data.data();
    unsigned long length = 1;
    printer->exports().filt_exec_1(&buffer, &length);
    const auto* out = reinterpret_cast<const uint8_t*>(buffer);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out) % 4, 0u);
    EXPECT_GE(out, block->base);
    EXPECT_LT(out + BCF_OUTPUT_BUFFER_SIZE, block->base + block->size + 1);
}

TEST(lifecycle, filt_exec_2_filters_only_when_flagged) {
    auto printer = started_printer();
    auto call = [&](std::string data, long flag) {
        char* buffer = data.data();
        unsigned long length = data.size();
        printer->exports().filt_exec_2(&buffer, &length, &flag);
        return std::make_tuple(std::string(buffer, length), flag);
    };
    EXPECT_EQ(call("abc", 1), std::make_tuple(std::string("abc"), 0L));
    EXPECT_EQ(call("", 1), std::make_tuple(std::string(), 0L));
    EXPECT_EQ(call("abc", 0), std::make_tuple(std::string(), 0L));
    EXPECT_EQ(call("abc", 2), std::make_tuple(std::string(), 0L));
    EXPECT_EQ(call("abc", -1), std::make_tuple(std::string(), 0L));
}

TEST(lifecycle, main_start_runs_one_letter) {
    auto printer = started_printer();
    printer->host().set_command(" U;");
    EXPECT_EQ(printer->exports().main_start(), 'U');
    EXPECT_FALSE(printer->host().command_consumed()) << "main_start does not skip to ';'";
}

TEST(lifecycle, main_start_before_start_up_performs_nothing) {
    auto printer = load_printer();
    printer->host().set_command("S,'pre';");
    EXPECT_EQ(printer->exports().main_start(), 'S');
    printer->control("2;");
    EXPECT_EQ(slot_calls(*printer, BCF_SLOT_REGISTER_FILTER), 1);
}

TEST(lifecycle, held_bytes_before_start_up_are_none) {
    auto printer = load_printer();
    printer->host().set_command("H;");
    EXPECT_EQ(printer->exports().main_start(), 0) << "not the letter's code 72";
}

} // namespace
