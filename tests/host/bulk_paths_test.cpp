// The filter takes plain text, escape sequences it does not act on and
// simple font selections whole, many bytes at a time, when they lie in one
// buffer. One-byte buffers never allow that: every job here must give the
// same bytes in one buffer, in one-byte buffers and in random splits. The
// jobs sit on the edges of the whole-run paths (what ends a run, what makes
// a sequence or a selection too hard to take at once).
#include "plugin_fixture.h"

namespace {

const std::string esc = "\x1b";
// Long enough for the widest scan steps on both sides of a case.
const std::string text = "Invoice 4711 for the north region, total 1250.00 EUR net. ";

std::vector<uint8_t> bytes_of(const std::string& job) {
    return {job.begin(), job.end()};
}

std::vector<uint8_t> run(const std::string& job, const bcfilt_sim::buffer_split& split) {
    auto printer = started_printer();
    return printer->run(bytes_of(job), split);
}

struct bulk_case {
    const char* what;
    std::string job;
    bool passes_unchanged;        // no barcode: the output is the job
    std::string must_hold = {};   // otherwise: text the output must hold...
    bool ends_as_the_job = false; // ...and the text after the symbol, whole
};

const std::vector<bulk_case>& cases() {
    static const std::vector<bulk_case> all = {
        {"a percent sign before text, two, at the end",
         text + "50% off" + text + "%%x" + text + "%", true},
        {"a marker section begun in the text", text + "%%BINDATA: 3 0\r\nabc" + text, true},
        {"a percent sign right before an escape", text + "%" + esc + "*p300x300Y" + text, true},
        {"cursor moves and two-byte sequences",
         text + esc + "*p300x1200Y" + text + esc + "9" + esc + "&a5R" + text + esc + "=" + text,
         true},
        {"the introducer's first character inside a sequence", text + esc + "*p3^00X" + text, true},
        {"a control byte inside a sequence", text + esc + "*p30\r0X" + text, true},
        {"a sequence longer than the whole-run limit",
         text + esc + "*p" + std::string(70, '1') + "X" + text, true},
        {"a sequence ended by a space", text + esc + "&a5 " + text, true},
        // (An unfinished sequence waits for the stream to go on.)
        {"a sequence at the end of the job", text + esc + "*p30", false},
        {"raster rows between text",
         text + esc + "*r1A" + esc + "*b3W\x1b\x25\x5e" + esc + "*rB" + text, true},
        {"raster rows one after another, the last one empty",
         text + esc + "*r1A" + esc + "*b2m3W\x1b*b" + esc + "*b4V" + esc + "*b" + esc +
             "*b5W\x01\x02\x1b\x03\x04" + esc + "*b0W" + esc + "*rB" + text,
         true},
        {"ordinary font selections, simple and not",
         text + esc + "(s0p12.50h10v0s3b4148T" + text + esc + "(s 1p 12 v4148T" + text + esc +
             "(s-1p+12v4148T" + text + esc + "(s1,2p4148T" + text + esc + "(s123456789v4148T" +
             text + esc + "(s1@2p4148T" + text + esc + ")s1p12.050v0.0s3b4148T" + text,
         true},
        // Selections read whole are kept by their bytes: the same again,
        // one that differs late, one too long to keep, one that begins as a
        // kept one does.
        {"font selections repeated and nearly repeated",
         text + esc + "(s0p12h10v0s0b4099T" + text + esc + "(s1p12v0s3b4148T" + text + esc +
             "(s0p12h10v0s0b4099T" + text + esc + "(s0p12h10v0s0b4098T" + text + esc +
             "(s0p12.125h10.5v0s0b4099T" + text + esc + "(s0p12.125h10.5v0s0b4099T" + text + esc +
             "(s1p12v0s3b4148t12v3T" + text + esc + "(s1p12v0s3b4148T" + text,
         true},
        {"a barcode font selected as a kept ordinary one begins",
         text + esc + "(s0p12h10v0s0b4099T" + text + esc + "(s0p12h10v0s0b24672THELLO\r\n" + text +
             esc + "(s0p12h10v0s0b4099T" + text,
         false, "SYM 24672;", true},
        {"a font download",
         text + esc + "(s5W" +
             "ab\x1b"
             "cd" +
             text,
         true},
        {"a selection ended by the job", text + esc + "(s0p12h", false},
        {"primary font characteristics kept for a symbol's text",
         text + esc + "(s1p14.5v1234567890123p3b4148T" + text + esc + "(s24672T" + "HELLO\r" + text,
         false},
        {"a barcode font selected whole, then data", text + esc + "(s0p4v24672THELLO\r\n" + text,
         false},
        {"the secondary slot and shifts", text + esc + ")s24672T" + text + "\x0eHELLO\r\x0f" + text,
         false},
        {"the standard pitch 4.69 selection", text + esc + "(s0p4.69h12v0s0b0T" + text, false},
        {"transparent data of a symbol, ESC and the introducer in it",
         text + esc + "(s24820T" + esc + "&p26X" + "AB\x1b(s0T^/^\r\n%%BIN 12345678" + esc +
             "(s0p12h0s0b4099T" + text,
         false, "FONT 1841,", true},
        {"transparent data cut short by the job", text + esc + "(s24820T" + esc + "&p24X" + "AB",
         false},
        // Host-language commands that reach the host as they stand are
        // taken whole, one after another.
        {"commands the plug-in only watches, known and unknown",
         text + "^/^\r\nPAGE;\r\nMAP 120,340;\r\nBLK 12,4;\r\nfont 1,10;\r\nXYZ 1;\r\n9Q;\r\n" +
             "TEXT 'a;b \"c\" ~ENDx';\r\nTEXT \"x\" ;\r\nTEXT 7;\r\nMAP 1~END MAP 2 'q;';\t" +
             "EXIT;" + text,
         true},
        {"a command cut by the data terminator and a quote left open",
         text + "^/^MRP 0,1~EN~END FONT 'abc;~END PAGE;EXIT;" + text, true},
        {"a command hidden in a quoted argument",
         text + "^/^MAP 'a;HXNR 35;' ;TEXT 'A#42C';MRP \"b;BARC 100,8,'X';\";EXIT;" + text, true},
        {"hex escapes in a string",
         text + "^/^HXNR 35;TEXT 'A#42C';MAP 1,2;HXNR 0;TEXT 'A#42C';EXIT;" + text, false},
        {"a macro definition", text + "^/^MCRO 1;PAGE;TEXT 'x';BARC 120,10,1,24;ENDM;EXIT;" + text,
         false},
        {"a streamed symbol printed before the next placement",
         text +
             "^/^UNIT D;MAP 600,1200;BARC 120,10,1,24;TEXT 'AB',N;TEXT 'CD';BLK 1;MAP 0,0;EXIT;" +
             text,
         false},
    };
    return all;
}

class bulk_paths : public ::testing::TestWithParam<size_t> {};

TEST_P(bulk_paths, give_the_same_bytes_in_any_buffers) {
    const bulk_case& c = cases()[GetParam()];
    const auto whole = run(c.job, {.buffer_size = 1 << 16, .random_seed = {}});
    if (c.passes_unchanged) {
        EXPECT_EQ(whole, bytes_of(c.job)) << c.what;
    }
    if (!c.must_hold.empty()) {
        EXPECT_NE(std::string(whole.begin(), whole.end()).find(c.must_hold), std::string::npos)
            << c.what << ": the symbol is not printed";
    }
    if (c.ends_as_the_job) {
        EXPECT_TRUE(std::string(whole.begin(), whole.end()).ends_with(text)) << c.what;
    }
    EXPECT_EQ(run(c.job, {.buffer_size = 1, .random_seed = {}}), whole)
        << c.what << ", one byte per buffer";
    for (uint64_t seed = 1; seed <= 4; ++seed)
        EXPECT_EQ(run(c.job, {.buffer_size = 40, .random_seed = seed}), whole)
            << c.what << ", random split " << seed;
}

INSTANTIATE_TEST_SUITE_P(jobs, bulk_paths, ::testing::Range<size_t>(0, cases().size()));

} // namespace

namespace {

// The text a symbol's human-readable line leaves behind it: the printer's
// default font, then the characteristics the job selected for the primary
// slot, each the last one given that was short enough to keep.
struct restore_case {
    std::string selections;
    std::string restore;
};

TEST(primary_font, is_given_back_after_a_symbols_text_whatever_the_buffers) {
    const restore_case all[] = {
        {esc + "(s0p12.50h10v0s3b4148T", esc + "(3@" + esc + "(s0p12.50h10v0s3b4148T"},
        {esc + "(s 1p 14.5v1234567890123p3b1@2h4148T", esc + "(3@" + esc + "(s1p1@2h14.5v3b4148T"},
        {esc + "(s1P" + esc + "(s18V" + esc + "(s2p4148T", esc + "(3@" + esc + "(s2p18v4148T"},
        {esc + ")s1p18v4148T", esc + "(3@"},
    };
    for (const restore_case& c : all) {
        const std::string job = c.selections + "AB" + esc + "(s4p24672THELLO\rCD";
        for (const uint32_t buffer : {1u, 1u << 16}) {
            const auto out = run(job, {.buffer_size = buffer, .random_seed = {}});
            const std::string text(out.begin(), out.end());
            const size_t at = text.find(esc + "(3@");
            ASSERT_NE(at, std::string::npos) << c.selections;
            EXPECT_EQ(text.substr(at, c.restore.size() + 1), c.restore + "\r")
                << c.selections << ", buffers of " << buffer;
        }
    }
}

} // namespace
