#include "module_fixture.h"

#include <vector>

using namespace bcfilt;

namespace {

class find_replace : public module_fixture {
  protected:
    std::string find_text(uint32_t pair) {
        const auto s = find_string(pair);
        return {s.begin(), s.end()};
    }
    std::vector<uint32_t> order() {
        std::vector<uint32_t> pairs;
        for (const active_pair& p : active_pairs()) pairs.push_back(p.pair);
        return pairs;
    }
};

TEST_F(find_replace, quoted_and_hex_forms) {
    struct form_case {
        const char* command;
        int stop;
        const char* stored; // nullptr: refused, pair 1 untouched
        size_t length;
    };
    const form_case cases[] = {
        {"F,1,'abc';", '\'', "abc", 3},
        {"F ,1 , \"a'b\";", '"', "a'b", 3},
        {"F,1,'\\x41\\'\\\\';", '\'', "A'\\", 3},
        {"F,1,'a\\qb';", 'q', nullptr, 0},
        {"F,1,'\\x4g';", 'g', nullptr, 0},
        {"F,1,<41 42>;", '>', "AB", 2},
        {"F,1,< 4 1 4 2 >;", '>', "AB", 2},
        {"F,1,<414>;", '>', nullptr, 0},
        {"F,1,<41x>;", 'x', nullptr, 0},
        {"F,1,<00ff>;", '>', "\0\xff", 2},
        {"F,1,abc;", 'a', nullptr, 0},
        {"F1,'abc';", '1', nullptr, 0},
        {"F,,'abc';", ',', nullptr, 0},
        {"F,1;'abc';", ';', nullptr, 0},
    };
    for (const auto& c : cases) {
        find_replace_startup();
        EXPECT_EQ(host_letter(c.command), c.stop) << c.command;
        if (c.stored) {
            EXPECT_EQ(find_text(1), std::string(c.stored, c.length)) << c.command;
            EXPECT_EQ(active_pair_count, 1u) << c.command;
        } else {
            EXPECT_EQ(find_string(1).size(), 0u) << c.command;
            EXPECT_EQ(active_pair_count, 0u) << c.command;
        }
    }
}

TEST_F(find_replace, pair_numbers_up_to_127) {
    host_letter("F,127,'x';");
    EXPECT_EQ(active_pair_count, 1u);
    EXPECT_EQ(host_letter("F,128,'y';"), ',');
    // A number so long that it would wrap around into range is refused too.
    EXPECT_EQ(host_letter("F,4294967297,'y';"), ',');
    EXPECT_EQ(active_pair_count, 1u);
}

TEST_F(find_replace, text_of_512_bytes_is_the_limit) {
    const std::string longest(512, 'q');
    host_letter("F,3,'" + longest + "';");
    EXPECT_EQ(find_text(3), longest);
    EXPECT_EQ(host_letter("R,3,'" + longest + "q';"), 'q');
    EXPECT_EQ(replacement_string(3).size(), 0u);
    std::string hex;
    for (int i = 0; i < 512; ++i) hex += "7a";
    host_letter("R,3,<" + hex + ">;");
    EXPECT_EQ(replacement_string(3).size(), 512u);
    EXPECT_EQ(host_letter("R,4,<" + hex + "7a>;"), '7') << "a 1025th digit";
}

TEST_F(find_replace, active_list_is_longest_first_and_stable) {
    host_letter("F,5,'abc';");
    host_letter("F,2,'xyz';");
    host_letter("F,9,'1234567';");
    host_letter("R,40,'only a replacement';");
    EXPECT_EQ(order(), (std::vector<uint32_t>{9, 2, 5}));
    host_letter("F,2,'';"); // an empty find string removes the pair
    EXPECT_EQ(order(), (std::vector<uint32_t>{9, 5}));
    host_letter("F,0,'abcdefgh';");
    host_letter("F,7,'ab';");
    EXPECT_EQ(order(), (std::vector<uint32_t>{0, 9, 5, 7}));
}

TEST_F(find_replace, replacements_alone_make_no_active_pair) {
    host_letter("R,1,'abc';");
    host_letter("r,2,<41>;");
    EXPECT_EQ(active_pair_count, 0u);
}

TEST_F(find_replace, definitions_from_print_data_stop_at_the_end_of_the_buffer) {
    data_stream("F,6,'abc';F,7,'ab");
    EXPECT_EQ(run_command_letter(command_source::data_stream), '\'');
    EXPECT_EQ(find_text(6), "abc");
    EXPECT_EQ(run_command_letter(command_source::data_stream), ';');
    EXPECT_EQ(run_command_letter(command_source::data_stream), end_of_buffer_mark);
    EXPECT_EQ(find_string(7).size(), 0u);
}

} // namespace
