#include "linear_symbol_output.h"
#include "request_fixture.h"

#include "symbols/type_table.h"
#include "symbols/dispatch.h"

using namespace bcfilt;
using namespace linear_output;

namespace {

const std::map<uint32_t, char> default_widths = {{6, 'n'}, {18, 'w'}};

// Codabar characters, bar space bar space bar space bar.
const std::string char_a = "nnwwnwn", char_b = "nwnwnnw", char_1 = "nnnnwwn", char_2 = "nnnwnnw",
                  char_3 = "wwnnnnn", char_9 = "wnnwnnn";

class codabar_test : public request_fixture {
  protected:
    // The encoder alone, for data the character check would not pass.
    std::string encode_only(int32_t identifier, const std::string& data, uint32_t& error) {
        restart();
        job = {};
        job.type_identifier = identifier;
        job.requested_typeface = identifier;
        job.type_index = lookup_type(identifier);
        job.output_context = context_text;
        job.params[param_p] = {{4}, {}, 1, 1};
        EXPECT_EQ(resolve_parameters(), 0u);
        std::copy(data.begin(), data.end(), work_arena->job_data);
        job.job_length = static_cast<uint32_t>(data.size());
        human_text = {work_arena->job_data, job.job_length};
        error = request_fixture::encode_only();
        return {output.begin, output.cursor};
    }
};

TEST_F(codabar_test, check_character_before_the_stop_letter) {
    // A 1 2 3 B: 16 + 1 + 2 + 3 + 17 = 39, check 9 makes 48.
    const std::string out = print("4p24751", "A123B");
    EXPECT_EQ(classes(elements(out), default_widths),
              char_a + "n" + char_1 + "n" + char_2 + "n" + char_3 + "n" + char_9 + "n" + char_b);
    EXPECT_EQ(text_lines(out), std::vector<std::string>{"A123B"})
        << "the check character is not shown";

    EXPECT_EQ(classes(elements(print("24750", "A123B")), default_widths),
              char_a + "n" + char_1 + "n" + char_2 + "n" + char_3 + "n" + char_b);
}

TEST_F(codabar_test, lower_case_start_and_stop_letters) {
    uint32_t lower_error = 1, upper_error = 1;
    const std::string lower = encode_only(24751, "a40156b", lower_error);
    const std::string upper = encode_only(24751, "A40156B", upper_error);
    EXPECT_EQ(lower_error, 0u);
    EXPECT_EQ(upper_error, 0u);
    EXPECT_EQ(elements(lower), elements(upper));
    EXPECT_EQ(text_lines(lower), std::vector<std::string>{"a40156b"})
        << "the text keeps the data as given";
}

TEST_F(codabar_test, start_and_stop_letters_are_required) {
    struct refusal {
        std::string data, message;
    };
    for (const auto& c : {refusal{"1234B", "No Start Letter"}, refusal{"A1234", "No Stop Letter"},
                          refusal{"A12C4B", "Wrong char:  67"}, refusal{"1", "No Start Letter"},
                          refusal{"A1F", "Wrong char:  70"}}) {
        for (const char* identifier : {"24750", "24751"}) {
            const std::string out = print(identifier, c.data);
            EXPECT_EQ(note(out), c.message) << identifier << " " << c.data;
            EXPECT_TRUE(elements(out).empty()) << identifier << " " << c.data;
        }
    }
}

TEST_F(codabar_test, one_letter_is_start_and_stop) {
    for (const char* identifier : {"24750", "24751"}) {
        const std::string out = print(std::string("4p") + identifier, "A");
        EXPECT_EQ(note(out), "") << identifier;
        EXPECT_EQ(classes(elements(out), default_widths), char_a) << identifier;
        EXPECT_EQ(text_lines(out), std::vector<std::string>{"A"}) << identifier;
    }
}

} // namespace
