#include "module_fixture.h"

using namespace bcfilt;

namespace {

using command_letters = module_fixture;

TEST_F(command_letters, from_print_data_never_register_print_or_toggle) {
    data_stream(" \r\n2 P U E 0");
    for (int i = 0; i < 5; ++i) run_command_letter(command_source::data_stream);
    EXPECT_EQ(host->calls().per_slot[BCF_SLOT_REGISTER_FILTER], 0);
    EXPECT_EQ(life.filter_registered, 0u);
    EXPECT_EQ(life.auto_size_override, 0u);
    EXPECT_EQ(life.enable_indicator, 0u);

    life.filter_registered = 1; // registered by the host: still no page from data
    data_stream("P");
    run_command_letter(command_source::data_stream);
    EXPECT_TRUE(host->calls().executed_lines.empty());
    data_stream("E");
    run_command_letter(command_source::data_stream);
    EXPECT_EQ(life.enable_indicator, 1u);
}

TEST_F(command_letters, the_end_of_the_buffer_is_a_mark_above_every_byte) {
    data_stream("ab", 1);
    EXPECT_EQ(read_command_byte(command_source::data_stream), 'b');
    EXPECT_EQ(read_command_byte(command_source::data_stream), end_of_buffer_mark);
    EXPECT_EQ(read_command_byte(command_source::data_stream), end_of_buffer_mark);
    EXPECT_EQ(run_command_letter(command_source::data_stream), end_of_buffer_mark);
    EXPECT_EQ(read_command_byte(static_cast<command_source>(7)), 0);
}

TEST_F(command_letters, host_letters_skip_blanks_and_controls) {
    EXPECT_EQ(host_letter(" \t\x01\x7f"), 0x7f);
    EXPECT_EQ(host_letter("\r\n  U;"), 'U');
    EXPECT_EQ(life.auto_size_override, 1u);
    EXPECT_EQ(host_letter("u;"), 'u');
    EXPECT_EQ(life.auto_size_override, 0u);
    EXPECT_EQ(host_letter("X;"), 'X');
    EXPECT_EQ(host_letter("~;"), '~') << "above the letter range";
}

} // namespace
