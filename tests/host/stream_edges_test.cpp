// The edges a real print stream reaches: binary data with counts of any
// form, requests that never end, job boundaries inside whatever is open,
// more output than one call can hand back. Every case runs whole, in
// one-byte buffers and in random splits, which must all give the same
// bytes, and is checked absolutely: the text after it reaches the printer,
// the next job prints, every symbol is drawn or noted.
#include "plugin_fixture.h"

#include <string_view>

namespace {

const std::string esc = "\x1b";
const std::string uel = esc + "%-12345X";
// A barcode font, its data and a text font again: a symbol wherever the
// stream is read as text.
const std::string barcode = esc + "(s24672T" + "HELLO\r" + esc + "(s3T";
// Text that must reach the printer after a case.
const std::string after = "Text after the request.\r\n";
// A barcode font in the secondary slot, and the next job's text shifted
// to that slot: a symbol only if the job boundary was missed.
const std::string secondary = esc + ")s24672T";
const std::string next_job = "\x0eXYZ\r\x0f" + barcode + after;
// Bytes of binary data that would be a request if they were read as text.
const std::string binary_request = esc + "(s24672TX\r" + esc + "(s3T";

size_t count_of(std::string_view text, std::string_view what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct edge_case {
    const char* what;
    std::string job;
    size_t symbols;                   // drawn ("SYM " announces each)
    size_t notes = 0;                 // refusals printed on the page
    std::vector<std::string> holds{}; // in this order in the output
    bool unchanged = false;           // the output is the job itself
};

// Code 39 symbols of one digit each, one per line.
std::string many_symbols(size_t count) {
    std::string job = esc + "(s24672T";
    for (size_t i = 0; i < count; ++i)
        job += std::to_string(i % 10) + "\r";
    return job + esc + "(s3T";
}

std::string counted(const std::string& header, size_t count) {
    std::string data;
    while (data.size() < count)
        data += binary_request;
    return header + data.substr(0, count);
}

const std::vector<edge_case>& cases() {
    static const std::vector<edge_case> all = [] {
        std::vector<edge_case> list = {
            // -- binary data is counted whatever its count looks like
            {"raster row, 507 leading zeros",
             esc + "*b" + std::string(507, '0') + "14W" + binary_request + "ab" + after,
             0,
             0,
             {},
             true},
            {"font header, nine digits of count",
             esc + ")s999999999W" + binary_request + after,
             0,
             0,
             {},
             true},
            {"font selection, 600 leading zeros before its count",
             counted(esc + "(s" + std::string(600, '0') + "20W", 20) + barcode + after,
             1,
             0,
             {after}},
            {"font selection, a decimal part",
             counted(esc + ")s20.75W", 20) + barcode + after,
             1,
             0,
             {after}},
            {"raster row, a decimal part",
             counted(esc + "*b16.5W", 16) + barcode + after,
             1,
             0,
             {after}},
            {"combined raster sequence",
             counted(esc + "*b2m16W", 16) + barcode + after,
             1,
             0,
             {after}},
            {"raster plane", counted(esc + "*b16V", 16) + barcode + after, 1, 0, {after}},
            {"configure raster data", counted(esc + "*g40W", 40) + barcode + after, 1, 0, {after}},
            {"configuration", counted(esc + "&b40W", 40) + barcode + after, 1, 0, {after}},
            {"character data", counted(esc + "(s40W", 40) + barcode + after, 1, 0, {after}},
            {"transparent print data", counted(esc + "&p40X", 40) + barcode + after, 1, 0, {after}},
            {"a group of its own, spaces in the count",
             counted(esc + "&k4 0W", 40) + barcode + after,
             1,
             0,
             {after}},
            {"page control with a data count",
             counted(esc + "&l40W", 40) + barcode + after,
             1,
             0,
             {after}},
            {"a count larger than any buffer",
             counted(esc + "*b300000W", 300000) + barcode + after,
             1,
             0,
             {after}},
            // -- a request that cannot finish gives back what it held
            {"ESC i without its backslash",
             esc + "iT0BABC" + std::string(150, 'x') + barcode + after,
             1,
             0,
             {esc + "iT0BABC" + std::string(96, 'x'), after}},
            {"ESC i skip without its backslash",
             esc + "iT0LABC" + std::string(150, 'x') + barcode + after,
             1,
             0,
             {esc + "iT0LABC" + std::string(96, 'x'), after}},
            {"transparent data over the type's limit",
             counted(esc + "(s24672T" + esc + "&p9000X", 9000) + esc + "(s3T" + barcode + after,
             1,
             1,
             {"Data too long", esc + "&p9000X" + binary_request, after}},
            {"counted XBAR data, then a line end for the host",
             "^/^XBAR 5;ABCDE\r\nEXIT;" + barcode + after,
             1,
             0,
             {"XBAR 5;ABCDE\r\nEXIT;", after}},
            {"counted XBAR data of the plug-in, then a line end",
             "^/^XBCP 0,8;XBCP 1,4;XBAR 5;ABCDE\r\nEXIT;" + barcode + after,
             2,
             0,
             {after}},
            {"raw BARC data, no terminator within the limit",
             "^/^UNIT D;BARC 100;" + std::string(3200, 'x') + ";EXIT;" + barcode + after,
             1,
             1,
             {"Data too long", std::string(3200, 'x') + ";EXIT;", after}},
            {"XBAR data, no end text within the limit",
             "^/^XBCP 0,8;XBCP 1,4;XBAR 0;" + std::string(600, 'y') + ";EXIT;" + barcode + after,
             1,
             1,
             {"Data too long", std::string(600, 'y') + ";EXIT;", after}},
            {"the host's XBAR data, no end text within the limit",
             "^/^XBAR 0;" + std::string(600, 'z') + ";EXIT;" + barcode + after,
             1,
             0,
             {"XBAR 0;" + std::string(600, 'z') + ";EXIT;", after}},
            {"control letters whose string never closes",
             "^/^QMFT;F,1,'" + std::string(600, 'w') + "';EXIT;" + barcode + after,
             1,
             0,
             {"F,1,'" + std::string(600, 'w') + "';EXIT;", after}},
            // -- more output than one call hands back
            {"more symbols than one call's output holds",
             many_symbols(5000) + after,
             5000,
             0,
             {after}},
            {"a pair that grows the stream",
             "^/^QMFT;F,1,'Z';QMFT;R,1,'" + std::string(500, 'b') + "';EXIT;" +
                 std::string(3000, 'Z') + after,
             0,
             0,
             {std::string(500, 'b') + after}},
            {"a pair defined in data read again",
             "^/^XBAR 0;QMFT;F,0,'Z';" + std::string(500, 'y') + ";EXIT;aZbZ" + after,
             0,
             0,
             {";EXIT;ab" + after}},
            {"control letters whose string never closes, ESC in them",
             "^/^QMFT;F,0,'b;" + esc + "2" + std::string(600, 'w') + esc + "(s3T';EXIT;" + barcode +
                 after,
             1,
             0,
             {std::string(600, 'w') + esc + "(s3T';EXIT;", after}},
            // -- a job boundary ends whatever is open
            {"an open TEXT string",
             secondary + "^/^TEXT 'abc" + uel + "@PJL JOB\r\n" + next_job,
             1,
             0,
             {"^/^TEXT 'abc" + uel + "@PJL JOB\r\n", after}},
            {"a passed command",
             secondary + "^/^PAGE " + uel + next_job,
             1,
             0,
             {"^/^PAGE " + uel, after}},
            {"raw BARC data without its terminator",
             secondary + "^/^BARC 100;HELLO" + uel + next_job,
             2,
             0,
             {uel, after}},
            {"a streamed symbol, its last string open",
             secondary + "^/^UNIT D;BARC 120,10,1,24;TEXT 'AB';TEXT 'CD" + uel + next_job,
             2,
             0,
             {"SYM 24820;", uel, after}},
            {"ESC i data",
             secondary + esc + "iT0BABC" + uel + next_job,
             1,
             0,
             {esc + "iT0BABC" + uel, after}},
            {"ESC i skip",
             secondary + esc + "iT0LABC" + uel + next_job,
             1,
             0,
             {esc + "iT0LABC" + uel, after}},
            {"ESC i data at its limit",
             secondary + esc + "iT0B" + std::string(95, 'x') + uel + next_job,
             1,
             0,
             {std::string(95, 'x') + uel, after}},
            {"HP-GL/2", secondary + esc + "%0BIN;PD;" + uel + next_job, 1, 0, {"PD;" + uel, after}},
            {"a host binary section",
             secondary + "%%BIN" + binary_request + uel + next_job,
             1,
             0,
             {binary_request + uel, after}},
            {"a PJL line without its line end",
             secondary + uel + "@PJL COMMENT x" + uel + next_job,
             1,
             0,
             {"x" + uel, after}},
            {"a configuration sequence",
             secondary + esc + "**" + uel + next_job,
             1,
             0,
             {uel, after}},
            {"in counted data it is data",
             "^/^UNIT D;BARC 100,10,1,24,0,0,9;" + uel + "EXIT;" + next_job,
             2,
             0,
             {after}},
            {"printer reset, a streamed symbol pending",
             "^/^UNIT D;BARC 120,10,1,24;TEXT 'AB';MCRO;EXIT;" + esc + "E" + after,
             1,
             0,
             {"SYM 24820;", esc + "E" + after}},
            // -- what a new user met
            {"ESC i UPC-E prints its digits",
             esc + "iT6B123456\\" + after,
             1,
             0,
             {"TEXT \"01234565\"", after}},
            {"an inverse Data Matrix stands in a dark surround",
             esc + "(s2v24820THELLO" + esc + "(s3T" + after,
             1,
             0,
             {"SYM 24820;", "BLK", after}},
        };
        return list;
    }();
    return all;
}

std::vector<uint8_t> run(const std::string& job, const bcfilt_sim::buffer_split& split) {
    auto printer = started_printer();
    return printer->run(bcfilt_sim::bytes_of(job), split);
}

class stream_edges : public ::testing::TestWithParam<size_t> {};

TEST_P(stream_edges, keep_every_byte_whatever_the_buffers) {
    const edge_case& c = cases()[GetParam()];
    const auto whole = run(c.job, {.buffer_size = 1u << 18, .random_seed = {}});
    const std::string out(whole.begin(), whole.end());
    if (c.unchanged) {
        EXPECT_EQ(out, c.job) << c.what;
    }
    EXPECT_EQ(count_of(out, "SYM "), c.symbols) << c.what;
    EXPECT_EQ(count_of(out, "NOTE \""), c.notes) << c.what;
    size_t from = 0;
    for (const std::string& held : c.holds) {
        const size_t at = out.find(held, from);
        EXPECT_NE(at, std::string::npos) << c.what << ": no " << held;
        if (at != std::string::npos) from = at + held.size();
    }
    EXPECT_EQ(run(c.job, {.buffer_size = 1, .random_seed = {}}), whole)
        << c.what << ", one byte per buffer";
    for (uint64_t seed = 1; seed <= 3; ++seed)
        EXPECT_EQ(run(c.job, {.buffer_size = 700, .random_seed = seed}), whole)
            << c.what << ", random split " << seed;
}

INSTANTIATE_TEST_SUITE_P(cases, stream_edges, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = cases()[info.param].what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
