#include "parser_fixture.h"

#include "host/stream_matcher.h"

#include <random>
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
        for (const active_pair& p : active_pairs())
            pairs.push_back(p.pair);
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
    for (int i = 0; i < 512; ++i)
        hex += "7a";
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

TEST_F(find_replace, a_definition_in_print_data_ends_the_parsers_input_after_it) {
    data_stream("F,6,'abc';F,7,'ab");
    EXPECT_EQ(run_command_letter(command_source::data_stream), '\'');
    EXPECT_EQ(find_text(6), "abc");
    // The pump hands the rest to the parser through the matcher, whose
    // pairs now include the new one.
    EXPECT_EQ(pump.input_length, 9u);
    EXPECT_EQ(run_command_letter(command_source::data_stream), end_of_buffer_mark);
    data_stream("F,7,'ab");
    EXPECT_EQ(run_command_letter(command_source::data_stream), end_of_buffer_mark);
    EXPECT_EQ(find_string(7).size(), 0u) << "cut by the end of the input";
}

// -- the stream matcher --------------------------------------------------------

struct pair_text {
    uint32_t pair;
    std::string find;
    std::string replacement;
};

class stream_matcher : public parser_fixture {
  protected:
    void define(const std::vector<pair_text>& pairs) {
        for (const pair_text& p : pairs) {
            host_letter("F," + std::to_string(p.pair) + "," + hex(p.find) + ";");
            host_letter("R," + std::to_string(p.pair) + "," + hex(p.replacement) + ";");
        }
    }
    static std::string hex(const std::string& bytes) {
        std::string text = "<";
        for (const char c : bytes) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", static_cast<uint8_t>(c));
            text += digits;
        }
        return text + ">";
    }
    // The job in buffers of the given lengths, then the empty buffer that
    // ends the stream.
    std::string feed_lengths(const std::string& job, const std::vector<size_t>& lengths) {
        std::string out;
        size_t offset = 0;
        for (const size_t length : lengths) {
            out += feed(job.substr(offset, length));
            offset += length;
        }
        return out + feed("");
    }
    std::string feed_whole(const std::string& job) { return feed_lengths(job, {job.size()}); }
    std::string feed_bytewise(const std::string& job) {
        return feed_lengths(job, std::vector<size_t>(job.size(), 1));
    }
    std::string feed_random(const std::string& job, uint32_t seed, size_t largest) {
        std::mt19937 random(seed);
        std::vector<size_t> lengths;
        for (size_t done = 0; done < job.size();) {
            const size_t length = std::min<size_t>(1 + random() % largest, job.size() - done);
            lengths.push_back(length);
            done += length;
        }
        return feed_lengths(job, lengths);
    }
};

// What the matcher is meant to do, written plainly: at every byte the first
// pair in list order (longest find first, then by pair number) that stands
// there is replaced, '?' as ESC, and matching goes on after it.
std::string rewritten(const std::string& job, std::vector<pair_text> pairs) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const pair_text& a, const pair_text& b) { return a.pair < b.pair; });
    std::stable_sort(pairs.begin(), pairs.end(), [](const pair_text& a, const pair_text& b) {
        return a.find.size() > b.find.size();
    });
    std::string out;
    for (size_t i = 0; i < job.size();) {
        const auto hit = std::find_if(pairs.begin(), pairs.end(), [&](const pair_text& p) {
            return !p.find.empty() && job.compare(i, p.find.size(), p.find) == 0;
        });
        if (hit == pairs.end()) {
            out += job[i++];
            continue;
        }
        for (const char c : hit->replacement)
            out += c == '?' ? '\x1b' : c;
        i += hit->find.size();
    }
    return out;
}

TEST_F(stream_matcher, pairs_are_tried_longest_first_at_every_byte) {
    struct rewrite_case {
        const char* what;
        std::vector<pair_text> pairs;
        std::string job;
        std::string expected;
    };
    const rewrite_case cases[] = {
        {"one pair", {{1, "cat", "dog"}}, "a cat, a cat!", "a dog, a dog!"},
        {"a find that is a prefix of another",
         {{1, "ab", "1"}, {2, "abc", "2"}},
         "abcabdab",
         "21d1"},
        {"overlapping finds: the first to stand wins",
         {{1, "abc", "X"}, {2, "bcd", "Y"}},
         "abcd bcd",
         "Xd Y"},
        {"equal lengths: the lower pair number", {{7, "ab", "7"}, {3, "ab", "3"}}, "ab", "3"},
        {"an empty replacement deletes", {{4, "del", ""}}, "undelete", "unete"},
        {"a replacement is not matched again", {{1, "a", "aa"}, {2, "aa", "b"}}, "aaa", "baa"},
        {"a match restarts after itself", {{1, "aa", "x"}}, "aaaaa", "xxa"},
        {"a single-byte find", {{1, "\n", "\r\n"}}, "l1\nl2\n", "l1\r\nl2\r\n"},
        {"only replacements: nothing changes", {{1, "", "zzz"}}, "abc", "abc"},
    };
    for (const rewrite_case& c : cases) {
        restart();
        define(c.pairs);
        EXPECT_EQ(feed_whole(c.job), c.expected) << c.what;
        EXPECT_EQ(rewritten(c.job, c.pairs), c.expected) << c.what << " (the model)";
        restart();
        define(c.pairs);
        EXPECT_EQ(feed_bytewise(c.job), c.expected) << c.what << ", one byte per buffer";
    }
}

TEST_F(stream_matcher, the_split_does_not_change_the_output) {
    // Finds that share prefixes and overlap, on data made of their letters.
    const std::vector<pair_text> pairs = {
        {0, "abab", "<0>"},
        {1, "aba", "<1>"},
        {2, "ab", ""},
        {3, "bba", "<3>"},
        {4, "b", "B"},
        {5, "aaaaaaaa", "<5>"},
        {6, std::string(40, 'a') + "c", "<6>"},
        {7, "ca", "<7>"},
    };
    std::mt19937 random(7);
    std::string job;
    for (int i = 0; i < 5000; ++i)
        job += "aabc"[random() % 4];
    job += std::string(40, 'a') + "c" + std::string(39, 'a');
    const std::string expected = rewritten(job, pairs);
    define(pairs);
    EXPECT_EQ(feed_whole(job), expected);
    EXPECT_EQ(feed_bytewise(job), expected);
    for (const uint32_t seed : {1u, 2u, 3u, 4u})
        for (const size_t largest : {size_t{3}, size_t{50}, size_t{700}})
            EXPECT_EQ(feed_random(job, seed, largest), expected) << seed << " " << largest;
}

TEST_F(stream_matcher, long_finds_are_skipped_to_and_still_found) {
    // The matcher passes over the print data by blocks sampled every few
    // bytes, as far apart as the shortest find string allows (not at all
    // below five bytes, at most by the first 16), and tests a start by a
    // hashed lead of up to four bytes. Many find strings, as in a long list
    // of words: chains share first bytes and hashed blocks collide.
    for (const int shortest : {1, 2, 3, 4, 5, 6, 12, 16, 21}) {
        std::mt19937 random(static_cast<uint32_t>(shortest));
        std::vector<pair_text> pairs = {
            {0, std::string(static_cast<size_t>(shortest), 'a'), "<0>"},
            {1, "bcab" + std::string(static_cast<size_t>(shortest), 'c'), ""}};
        for (uint32_t n = 2; n < pair_count; ++n) {
            std::string word;
            const int length = shortest + static_cast<int>(random() % 6);
            for (int i = 0; i < length; ++i)
                word += "abcdefgh"[random() % 8];
            pairs.push_back({n, word, "{" + std::to_string(n) + "}"});
        }
        // Text made of the finds' own letters, with some of them whole.
        std::string job;
        for (int i = 0; i < 20000; ++i) {
            job += "abcdefghabc \r"[random() % 14];
            if (random() % 500 == 0) job += pairs[random() % pairs.size()].find;
        }
        restart();
        const std::string expected = rewritten(job, pairs);
        define(pairs);
        EXPECT_EQ(feed_whole(job), expected) << shortest;
        EXPECT_EQ(feed_bytewise(job), expected) << shortest;
        EXPECT_EQ(feed_random(job, 5, 100), expected) << shortest;
    }
}

TEST_F(stream_matcher, a_find_is_found_wherever_it_stands_and_however_the_input_is_split) {
    // Finds whose blocks repeat, of lengths at the limits of the sampling,
    // mixed with short ones; each stands at every offset from the start of
    // the input (the samples lie on a grid from there), up to the very end
    // of it, and the input is cut in two at every byte.
    const std::vector<std::vector<pair_text>> lists = {
        {{0, "ababa", "<0>"}, {1, "babab", "<1>"}},
        {{0, "abababab", "<0>"}, {1, "abababaa", "<1>"}},
        {{0, std::string(16, 'a') + "b", "<0>"}, {1, "aaaab" + std::string(12, 'a'), "<1>"}},
        {{0, "abababababababababab", "<0>"}, {1, "ba", "<1>"}, {2, "c", "<2>"}},
        {{0, "aabaab", "<0>"}, {1, "aab", "<1>"}, {2, "b", ""}},
    };
    const std::string filler = "acbabcaabacbbabacabca";
    for (const auto& pairs : lists) {
        restart();
        define(pairs);
        const std::string& find = pairs[0].find;
        for (size_t offset = 0; offset <= 20; ++offset) {
            for (const std::string& after : {std::string(), std::string("ab"), find + "ca"}) {
                const std::string job = filler.substr(0, offset) + find + after;
                const std::string expected = rewritten(job, pairs);
                for (size_t cut = 0; cut <= job.size(); ++cut)
                    ASSERT_EQ(feed_lengths(job, {cut, job.size() - cut}), expected)
                        << find << " after " << offset << ", cut at " << cut;
                EXPECT_EQ(feed_bytewise(job), expected) << find << " after " << offset;
            }
        }
    }
}

TEST_F(stream_matcher, bytes_that_may_begin_a_find_are_held_until_decided) {
    define({{1, "abc", "X"}});
    EXPECT_EQ(feed("xxab"), "xx");
    EXPECT_EQ(held_byte_count(), 2u);
    EXPECT_EQ(feed("c"), "X");
    EXPECT_EQ(feed("ab"), "");
    EXPECT_EQ(feed("d"), "abd") << "no match after all: the held bytes pass";
    EXPECT_EQ(feed("a"), "");
    EXPECT_EQ(feed(""), "a") << "an empty buffer ends the stream";
    EXPECT_EQ(held_byte_count(), 0u);
    // A pair removed (by the host's control command) while bytes are held.
    EXPECT_EQ(feed("ab"), "");
    host_letter("F,1,'';");
    EXPECT_EQ(feed("c"), "abc");
}

TEST_F(stream_matcher, the_hold_at_its_limit) {
    // The longest find (512 bytes) held all but its last byte: 511 bytes.
    const std::string longest = std::string(pair_string_size - 1, 'a') + "b";
    define({{1, longest, "L"}});
    const std::string most(pair_string_size - 1, 'a');
    EXPECT_EQ(feed(most), "");
    EXPECT_EQ(held_byte_count(), pair_string_size - 1);
    EXPECT_EQ(feed("b"), "L");
    EXPECT_EQ(feed(most), "");
    EXPECT_EQ(feed("a"), "a") << "512 bytes decided: the first passes, 511 still held";
    EXPECT_EQ(held_byte_count(), pair_string_size - 1);
    EXPECT_EQ(feed("b"), "L");
    EXPECT_EQ(feed(most + "ab" + most), "aL");
    EXPECT_EQ(feed("c"), most + "c");
}

TEST_F(stream_matcher, question_marks_of_a_replacement_are_escapes) {
    define({{1, "[600]", "?&u600D"}, {2, "??", "!"}});
    EXPECT_EQ(feed_whole("x[600]y??"), "x\x1b&u600Dy!");
    EXPECT_EQ(stream.pcl_unit, 600u) << "the parser reads the rewritten stream";
}

TEST_F(stream_matcher, a_replacement_can_select_a_barcode_font) {
    const std::string direct = feed("\x1b(sT\x1b(s24672TCODE39\r");
    restart();
    define({{1, "[C39]", "?(s24672T"}});
    const std::string replaced = feed_whole("\x1b(sT[C39]CODE39\r");
    EXPECT_EQ(replaced, direct);
    EXPECT_NE(replaced.find("SYM 24672;"), std::string::npos);
}

TEST_F(stream_matcher, the_intermediate_buffer_holds_what_the_parser_read) {
    define({{1, "name", "?(s24672T"}});
    const std::string out = feed("x name\ry");
    const auto bytes = intermediate_bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "x \x1b(s24672T\ry");
    EXPECT_NE(out, "x \x1b(s24672T\ry") << "the symbol was drawn";
    restart();
    feed("no pairs");
    EXPECT_TRUE(intermediate_bytes().empty()) << "no stage without pairs";
}

TEST_F(stream_matcher, definitions_in_the_data_apply_after_them_whatever_the_split) {
    struct data_case {
        std::vector<pair_text> before;
        std::string job;
        std::string expected;
    };
    const data_case cases[] = {
        {{}, "xx^/^QMFT;F,1,'xx';QMFT;R,1,'Y';EXIT;xx", "xx^/^EXIT;Y"},
        {{}, "^/^QMFT;F,1,'q';EXIT;q", "^/^EXIT;"},
        {{{0, "zz", "ZZ"}}, "zz^/^QMFT;F,1,'q';EXIT;qzz", "ZZ^/^EXIT;ZZ"},
        // The letters are read from the rewritten stream too: pair 1 finds
        // "cd" (and deletes it), pair 0 still turns "ab" into "cd".
        {{{0, "ab", "cd"}}, "^/^QMFT;F,1,'ab';EXIT;ab cd", "^/^EXIT;cd "},
        {{{0, "x", "?(s24672T"}}, "^/^QMFT;R,0,'';EXIT;AxB", "^/^EXIT;AB"},
        // A definition whose closing quote stands right before a find
        // string: the find is decided with the new list (the new, longer
        // pair comes first in it), also where it ends the input. (The
        // letters are skipped to the ';' after the quote.)
        {{{0, "ab", "cd"}}, "^/^QMFT;F,1,'zzzzzz'ab;EXIT;", "^/^EXIT;"},
        {{{0, "ab", "cd"}}, "^/^QMFT;F,1,'zzzzzz'ab", "^/^"},
    };
    for (const data_case& c : cases) {
        for (const size_t size : {c.job.size(), size_t{1}, size_t{3}}) {
            restart();
            define(c.before);
            std::vector<size_t> lengths;
            for (size_t done = 0; done < c.job.size(); done += size)
                lengths.push_back(std::min(size, c.job.size() - done));
            EXPECT_EQ(feed_lengths(c.job, lengths), c.expected) << c.job << " in " << size;
        }
        // In two buffers, cut anywhere (a definition read on in the next
        // buffer, up to a find string).
        for (size_t cut = 1; cut < c.job.size(); ++cut) {
            restart();
            define(c.before);
            EXPECT_EQ(feed_lengths(c.job, {cut, c.job.size() - cut}), c.expected)
                << c.job << " cut after " << cut;
        }
    }
}

TEST_F(stream_matcher, a_long_rewritten_stream_passes_the_intermediate_buffer_in_pieces) {
    // Each byte grows to 8: the rewritten stream is four times the 128 KiB
    // buffer.
    define({{1, "a", "bcdefghi"}});
    const std::string job(intermediate_buffer_size / 2, 'a');
    std::string expected;
    for (size_t i = 0; i < job.size(); ++i)
        expected += "bcdefghi";
    EXPECT_EQ(feed_whole(job), expected);
}

} // namespace
