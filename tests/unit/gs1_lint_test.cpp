// The simulated host's GS1 checks: each linter against a table of values,
// whole element strings against the AI table, and the library's compact
// table against the full one, AI by AI.
#include "sim/gs1/dictionary.h"
#include "sim/gs1/lint.h"
#include "sim/gs1/linters.h"
#include "symbols/gs1_check.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace bcfilt_sim::gs1;

namespace {

struct linter_case {
    const char* linter;
    const char* value;
    bool passes;
};

TEST(gs1_linters, each_against_its_table) {
    const linter_case cases[] = {
        {"csum", "09501101530003", true},
        {"csum", "09501101530004", false},
        {"csum", "376123450000012347", true},
        {"csum", "4000000000013", true},
        {"csum", "0", true},
        {"csum", "12A", false},
        {"csumalpha", "1987654Ad4X4bL5ttr2310c2K", true},
        {"csumalpha", "1987654Ad4X4bL5ttr2310cXK", false},
        {"csumalpha", "22", true},
        {"csumalpha", "12345_NOPQRSTUVWXYZDN", true},
        {"csumalpha", "0881063PhHvY89", true},
        {"csumalpha", "2", false},
        {"csumalpha", "12345678901234567890123 T", false},
        {"key", "0950", true},
        {"key", "095", false},
        {"key", "09A01", false},
        {"keyoff1", "109501", true},
        {"keyoff1", "1095", false},
        {"yymmdd", "240229", true},
        {"yymmdd", "250229", false}, // 2025 no leap year
        {"yymmdd", "000229", true},
        {"yymmdd", "251301", false},
        {"yymmdd", "250431", false},
        {"yymmdd", "250100", false},
        {"yymmd0", "250100", true},
        {"yymmd0", "250001", false},
        {"yymmd0", "25010", false},
        {"yymmd0", "2501x0", false},
        {"yyyymmdd", "20000229", true},
        {"yyyymmdd", "19000229", false}, // 1900 no leap year
        {"yyyymmdd", "20241231", true},
        {"yyyymmdd", "20241232", false},
        {"hhmi", "2359", true},
        {"hhmi", "2400", false},
        {"hhmi", "1260", false},
        {"hh", "23", true},
        {"hh", "24", false},
        {"mi", "59", true},
        {"mi", "60", false},
        {"ss", "00", true},
        {"iso3166", "276", true},
        {"iso3166", "999", false},
        {"iso3166", "000", false},
        {"iso3166", "894", true},
        {"iso3166", "27", false},
        {"iso3166999", "999", true},
        {"iso3166999", "998", false},
        {"iso3166alpha2", "DE", true},
        {"iso3166alpha2", "UK", false},
        {"iso3166alpha2", "de", false},
        {"iso4217", "978", true},
        {"iso4217", "840", true},
        {"iso4217", "931", false},
        {"iso4217", "000", false},
        {"packagetype", "BX", true},
        {"packagetype", "200", true},
        {"packagetype", "8", true},
        {"packagetype", "ZZZ", false},
        {"pcenc", "ABC%20XYZ", true},
        {"pcenc", "%ff", true},
        {"pcenc", "ABC%2", false},
        {"pcenc", "%g0", false},
        {"latitude", "1800000000", true},
        {"latitude", "1800000001", false},
        {"longitude", "3600000000", true},
        {"longitude", "3600000001", false},
        {"yesno", "1", true},
        {"yesno", "2", false},
        {"hyphen", "-", true},
        {"hyphen", "+", false},
        {"importeridx", "_", true},
        {"importeridx", ".", false},
        {"mediatype", "10", true},
        {"mediatype", "80", true},
        {"mediatype", "11", false},
        {"mediatype", "00", false},
        {"iso5218", "9", true},
        {"iso5218", "3", false},
        {"posinseqslash", "1/3", true},
        {"posinseqslash", "10/10", true},
        {"posinseqslash", "4/3", false},
        {"posinseqslash", "01/3", false},
        {"posinseqslash", "13", false},
        {"nonzero", "0001", true},
        {"nonzero", "0000", false},
        {"zero", "0", true},
        {"zero", "1", false},
        {"winding", "9", true},
        {"winding", "2", false},
        {"pieceoftotal", "0103", true},
        {"pieceoftotal", "0302", false},
        {"pieceoftotal", "0003", false},
        {"pieceoftotal", "0100", false},
        {"iban", "GB98MIDL07009312345678", true},
        {"iban", "BE71096123456769", true},
        {"iban", "BE71096123456760", false},
        {"iban", "XX361234567890123", false},
        {"iban", "NO9386011117947", true},
        {"nozeroprefix", "120", true},
        {"nozeroprefix", "012", false},
        {"hasnondigit", "12A", true},
        {"hasnondigit", "123", false},
        {"couponcode", "012345612345611110123", true},
        {"couponcode", "01234561234561111012", false},                 // the family code cut short
        {"couponcode", "71234567890123", false},                       // no company prefix of 13
        {"couponcode", "0123456123456111101233251231", true},          // expiry
        {"couponcode", "01234561234561111012332513314250101", false},  // day 31 of November
        {"couponcode", "012345612345611110123325010142501025", false}, // starts after it expires
        {"couponcode", "0123456123456111101239", false},               // its field 9 cut short
        {"couponposoffer", "001234561234560123456", true},
        {"couponposoffer", "201234561234560123456", false},
        {"couponposoffer", "0012345612345601234567", false},
        {"nolinter", "1", false},
    };
    for (const linter_case& c : cases) {
        const std::string fault = run_linter(c.linter, c.value);
        EXPECT_EQ(fault.empty(), c.passes) << c.linter << " \"" << c.value << "\": " << fault;
    }
}

TEST(gs1_linters, the_character_sets) {
    EXPECT_EQ(check_charset('N', "0123456789"), "");
    EXPECT_EQ(check_charset('N', "12a"), "'a' not in set N");
    EXPECT_EQ(check_charset('X', "!\"%&'()*+,-./:;<=>?_azAZ09"), "");
    EXPECT_EQ(check_charset('X', "AB CD"), "0x20 not in set 82");
    EXPECT_EQ(check_charset('X', "A#"), "'#' not in set 82");
    EXPECT_EQ(check_charset('Y', "#-/AZ09"), "");
    EXPECT_EQ(check_charset('Y', "a"), "'a' not in set 39");
    EXPECT_EQ(check_charset('Z', "Az09-_"), "");
    EXPECT_EQ(check_charset('Z', "AB=="), "");
    EXPECT_EQ(check_charset('Z', "ABC="), "");
    EXPECT_EQ(check_charset('Z', "AB="), "\"=\" padding wrong");
    EXPECT_EQ(check_charset('Z', "A==="), "\"=\" padding wrong");
    EXPECT_EQ(check_charset('Z', "A+B/"), "'+' not in set 64");
}

TEST(gs1_linters, two_digit_years_within_a_century_of_2025) {
    EXPECT_EQ(full_year(25), 2025);
    EXPECT_EQ(full_year(74), 2074);
    EXPECT_EQ(full_year(76), 1976);
    EXPECT_EQ(full_year(0), 2000);
}

struct lint_case {
    const char* data; // "|" stands for GS
    const char* summary;
};

TEST(gs1_lint, whole_element_strings) {
    const lint_case cases[] = {
        {"0109501101530003", "GS1 ok"},
        {"0109501101530003"
         "17240229"
         "10ABC|"
         "21X1",
         "GS1 ok"},
        {"0109501101530003"
         "17250229",
         "GS1: (17) yymmd0: day 29 of 2025-02"},
        {"0109501101530003"
         "15251200",
         "GS1 ok"},
        {"0109501101530003"
         "17250230"
         "10ABC",
         "GS1: (17) yymmd0: day 30 of 2025-02"},
        {"0109501101530003"
         "7006250100",
         "GS1: (7006) yymmdd: day 00 of 2025-01"},
        {"0109501101530003"
         "422999",
         "GS1: (422) iso3166: \"999\" is no ISO 3166 country"},
        {"0109501101530003"
         "7030999ABC",
         "GS1 ok"},
        {"8020REF|"
         "3910978123|"
         "4150950110153001",
         "GS1: (415) csum: check digit 1, mod 10 gives 7"},
        {"0109501101530003"
         "3103000500",
         "GS1 ok"},
        {"0109501101530004", "GS1: (01) csum: check digit 4, mod 10 gives 3"},
        {"21ABC", "GS1: (21) needs (01), (03) or (8006)"},
        {"0109501101530003"
         "02"
         "09501101530003"
         "37"
         "5",
         "GS1: (01) not allowed with (37); (02) not allowed with (01); (37) needs (00)"},
        {"0109501101530003"
         "3103000500"
         "3102000500",
         "GS1: (3103) not allowed with (310n); (3102) not allowed with (310n)"},
        {"0109501101530003"
         "10A|"
         "10B",
         "GS1: (10) twice, with different values"},
        {"4307DE|"
         "4300ACME%2"
         "|0037612345000001234"
         "7",
         "GS1: (4300) pcenc: \"%\" not followed by two hex digits"},
        {"|0109501101530003", "GS1: a separator where no value ends"},
        {"0109501101530003"
         "10A|",
         "GS1: a separator at the end"},
        {"0109501101530003"
         "2399",
         "GS1: (2399) unknown AI"},
        {"0109501101530003"
         "10ABCDEFGHIJKLMNOPQRSTU",
         "GS1: (10) length 21 of 20"},
        {"0109501101", "GS1: (01) length 8 of 14"},
        {"8030AB+C|"
         "0037612345000001234"
         "7",
         "GS1: (8030) '+' not in set 64"},
        {"", "GS1: no data"},
    };
    for (const lint_case& c : cases) {
        std::string data = c.data;
        std::replace(data.begin(), data.end(), '|', group_separator);
        EXPECT_EQ(lint(data).summary(), c.summary) << c.data;
    }
}

TEST(gs1_lint, every_linter_the_table_names_is_implemented) {
    std::set<std::string> names;
    for (const ai_row& row : ai_rows())
        for (size_t k = 0; k < row.component_count(); ++k)
            for (const std::string_view linter : row.components[k].linters)
                if (!linter.empty()) names.insert(std::string(linter));
    EXPECT_GE(names.size(), 30u);
    for (const std::string& name : names)
        EXPECT_NE(run_linter(name, ""), "no such linter") << name;
}

// -- The library's compact table against the full one -----------------------------

std::span<const uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A value the library takes for the row: every component at its longest,
// zeros (whose mod 10 check digit is 0), "A"s, an empty alphanumeric pair's "22".
std::string longest_value(const ai_row& row) {
    std::string value;
    for (size_t k = 0; k < row.component_count(); ++k) {
        const ai_component& c = row.components[k];
        const bool pair =
            std::find(c.linters.begin(), c.linters.end(), "csumalpha") != c.linters.end();
        value += pair ? std::string("22") : std::string(c.max, c.charset == 'N' ? '0' : 'A');
    }
    return value;
}

TEST(gs1_table, the_library_knows_each_ai_as_the_full_table_does) {
    using bcfilt::check_gs1;
    using bcfilt::gs1_fault_kind;
    const std::string fnc1(1, static_cast<char>(bcfilt::gs1_fnc1));
    const std::string gtin = "0109501101530003";
    size_t ais = 0;
    std::set<std::string> known;
    std::map<std::string, size_t> prefix_digits;
    for (const ai_row& row : ai_rows()) {
        for (char last = row.first.back(); last <= row.last.back(); ++last) {
            const std::string ai = std::string(row.first.substr(0, row.first.size() - 1)) + last;
            known.insert(ai);
            prefix_digits[ai.substr(0, 2)] = ai.size();
            ++ais;
            SCOPED_TRACE(ai);
            const std::string value = longest_value(row);
            EXPECT_TRUE(check_gs1(bytes(ai + value)).ok());
            // A predefined length needs no FNC1 before the next AI; any other does.
            EXPECT_TRUE(check_gs1(bytes(ai + value + (row.predefined ? "" : fnc1) + gtin)).ok());
            bool all_fixed = true;
            for (size_t k = 0; k < row.component_count(); ++k)
                all_fixed = all_fixed && row.components[k].min == row.components[k].max &&
                            !row.components[k].optional;
            // One character more (but past a check pair, which it spoils); one
            // less of a fixed length.
            const bool paired = value.ends_with("22") && row.components[0].charset == 'X';
            if (!paired) {
                EXPECT_EQ(check_gs1(bytes(ai + value + "A")).kind,
                          all_fixed ? gs1_fault_kind::extra_data : gs1_fault_kind::length);
            }
            if (all_fixed) {
                EXPECT_EQ(check_gs1(bytes(ai + value.substr(0, value.size() - 1))).kind,
                          gs1_fault_kind::length);
            }
        }
    }
    EXPECT_GT(ais, 500u);
    // Every other AI of the lengths the first two digits give is unknown.
    for (int n = 0; n < 10000; ++n) {
        for (size_t digits = 2; digits <= 4; ++digits) {
            if (digits < 4 && n >= static_cast<int>(digits == 2 ? 100 : 1000)) continue;
            std::string ai = std::to_string(n);
            ai.insert(0, digits - ai.size(), '0');
            const auto prefix = prefix_digits.find(ai.substr(0, 2));
            const size_t expected = prefix == prefix_digits.end() ? 2 : prefix->second;
            if (digits != expected || known.count(ai)) continue;
            EXPECT_EQ(check_gs1(bytes(ai + "1")).kind, gs1_fault_kind::unknown_ai) << ai;
        }
    }
}

} // namespace
