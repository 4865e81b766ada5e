// The stack each exported entry point needs at its deepest, for the worst
// inputs we can build: every call runs on a stack of its own, painted with a
// pattern beforehand; the lowest word the call changed is its high-water
// mark. The host's services run on the test's own stack (the call switches
// back to it for them), so the figure is the plug-in's alone. The controllers
// give the plug-in 8 KiB; every build is held to that. On PowerPC every frame
// stores its back chain at its lowest word, so no frame goes unseen there;
// elsewhere a frame the code never writes to the bottom of can.
#include "plugin_fixture.h"
#include "type_samples.h"

#include <ucontext.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <type_traits>

using bcfilt_sim::bytes_of;

namespace {

using type_samples::binary;
using type_samples::capitals;
using type_samples::counted;
using type_samples::digits;

constexpr size_t budget_bytes = 8 * 1024;
constexpr size_t stack_bytes = 64 * 1024;
constexpr uint32_t paint = 0x5AC33CA5u;

// -- a call on a stack of its own ------------------------------------------

alignas(16) uint32_t stack_words[stack_bytes / sizeof(uint32_t)];
ucontext_t caller_context;
ucontext_t entry_context;
bool on_measured_stack = false;
bool entry_returned = false;

// A call handed from one stack to the other: a closure and how to run it.
struct handed_call {
    void (*run)(void*) = nullptr;
    void* closure = nullptr;
};
handed_call entry_call;
handed_call host_call;

template <typename F> void run_closure(void* closure) {
    (*static_cast<F*>(closure))();
}
template <typename F> handed_call hand(F& closure) {
    return {run_closure<F>, &closure};
}

void entry_trampoline() {
    entry_call.run(entry_call.closure);
    entry_returned = true; // back to caller_context through uc_link
}

// Bytes of the measured stack that `call` used, from its top.
template <typename F> size_t stack_use(F call) {
    std::fill(std::begin(stack_words), std::end(stack_words), paint);
    entry_call = hand(call);
    getcontext(&entry_context);
    entry_context.uc_stack.ss_sp = stack_words;
    entry_context.uc_stack.ss_size = sizeof(stack_words);
    entry_context.uc_link = &caller_context;
    makecontext(&entry_context, entry_trampoline, 0);
    entry_returned = false;
    on_measured_stack = true;
    for (;;) {
        swapcontext(&caller_context, &entry_context);
        if (entry_returned) break;
        host_call.run(host_call.closure); // a host service, on this stack
        host_call = {};
    }
    on_measured_stack = false;
    const auto lowest = std::find_if(std::begin(stack_words), std::end(stack_words),
                                     [](uint32_t word) { return word != paint; });
    return static_cast<size_t>(std::end(stack_words) - lowest) * sizeof(uint32_t);
}

// -- the host's services, run on the caller's stack --------------------------

const bcf_service* host_table = nullptr;

template <int slot, typename R, typename... A> R relay(A... args) {
    const auto target = reinterpret_cast<R (*)(A...)>(host_table[slot]);
    if (!on_measured_stack) return target(args...);
    if constexpr (std::is_void_v<R>) {
        auto call = [&] { target(args...); };
        host_call = hand(call);
        swapcontext(&entry_context, &caller_context);
    } else {
        R result{};
        auto call = [&] { result = target(args...); };
        host_call = hand(call);
        swapcontext(&entry_context, &caller_context);
        return result;
    }
}

template <typename Fn> bcf_service as_service(Fn fn) {
    return reinterpret_cast<bcf_service>(fn);
}

// The simulated host's table with every slot the plug-in calls relayed.
std::array<bcf_service, BCF_SERVICE_SLOTS> relay_table(const bcf_service* host) {
    host_table = host;
    std::array<bcf_service, BCF_SERVICE_SLOTS> table{};
    std::copy(host, host + BCF_SERVICE_SLOTS, table.begin());
    table[BCF_SLOT_NEXT_COMMAND_BYTE] = as_service(relay<BCF_SLOT_NEXT_COMMAND_BYTE, int>);
    table[BCF_SLOT_MEMORY_REQUEST] =
        as_service(relay<BCF_SLOT_MEMORY_REQUEST, int, uint32_t, host_block**>);
    table[BCF_SLOT_MEMORY_RETRY] = as_service(relay<BCF_SLOT_MEMORY_RETRY, void>);
    table[BCF_SLOT_EXECUTE] = as_service(relay<BCF_SLOT_EXECUTE, int, const char* const*, int>);
    table[BCF_SLOT_HOST_LEVEL] = as_service(relay<BCF_SLOT_HOST_LEVEL, uint32_t>);
    table[BCF_SLOT_REGISTER_FILTER] =
        as_service(relay<BCF_SLOT_REGISTER_FILTER, int, const char*, const char*>);
    table[BCF_SLOT_ENABLE_FILTER] = as_service(relay<BCF_SLOT_ENABLE_FILTER, int, int>);
    table[BCF_SLOT_UNIT] = as_service(relay<BCF_SLOT_UNIT, int>);
    table[BCF_SLOT_STARTUP] = as_service(relay<BCF_SLOT_STARTUP, int>);
    table[BCF_SLOT_FILE_CREATE] =
        as_service(relay<BCF_SLOT_FILE_CREATE, int, int, const char*, int, int, host_file*>);
    table[BCF_SLOT_FILE_CLOSE] = as_service(relay<BCF_SLOT_FILE_CLOSE, int, host_file>);
    table[BCF_SLOT_FILE_WRITE] =
        as_service(relay<BCF_SLOT_FILE_WRITE, int, host_file, const void*, unsigned long*>);
    table[BCF_SLOT_FILE_DISCARD] =
        as_service(relay<BCF_SLOT_FILE_DISCARD, int, int, const char*, int>);
    return table;
}

// -- the deepest use per entry point ------------------------------------------

struct deepest {
    size_t bytes = 0;
    std::string input;
};

class stack_record {
  public:
    // The test harness's own use (the trampoline and the closure), taken off
    // every figure.
    stack_record() : harness_(stack_use([] {})) {}

    void note(const std::string& entry, const std::string& input, size_t used) {
        const size_t bytes = used > harness_ ? used - harness_ : 0;
        deepest& d = by_entry_[entry];
        if (bytes > d.bytes) d = {bytes, input};
    }
    const std::map<std::string, deepest>& by_entry() const { return by_entry_; }
    size_t harness() const { return harness_; }

  private:
    size_t harness_;
    std::map<std::string, deepest> by_entry_;
};

// What a job must do, so that it keeps reaching the code it is meant for:
// print (no note on the page, and the stream changed), be refused with a
// note, or anything (sections that pass through).
enum class outcome { printed, refused, passed };

// A plug-in in a simulated host whose every call is measured.
class measured_printer {
  public:
    measured_printer(stack_record& record, const std::filesystem::path& files)
        : record_(record), printer_(BCFILT_LIBRARY_PATH, settings(files)),
          relays_(relay_table(printer_.host().services())) {
        const auto& exports = printer_.exports();
        const bcf_service* table = relays_.data();
        note("api_init", "the service table", stack_use([&] { exports.api_init(table); }));
    }

    void control(const std::string& command, const std::string& input) {
        printer_.host().set_command(command);
        const auto& exports = printer_.exports();
        note("api_main", input, stack_use([&] { exports.api_main(); }));
    }

    void letter(const std::string& command, const std::string& input) {
        printer_.host().set_command(command);
        const auto& exports = printer_.exports();
        note("main_start", input, stack_use([&] { exports.main_start(); }));
    }

    // The job through each of the three filter entries in turn, whole, then
    // the empty buffer that ends it.
    void filter(const std::string& job, const std::string& input,
                outcome expected = outcome::passed) {
        const auto& exports = printer_.exports();
        for (const char* entry : {"filt_exec", "filt_exec_1", "filt_exec_2"}) {
            for (const bool ending : {false, true}) {
                std::vector<char> buffer(job.begin(), job.end());
                if (ending) buffer.clear();
                char* data = buffer.data();
                unsigned long length = buffer.size();
                long flag = 1;
                const std::string name = entry;
                const size_t used = stack_use([&] {
                    if (name == "filt_exec")
                        exports.filt_exec(&data, &length);
                    else if (name == "filt_exec_1")
                        exports.filt_exec_1(&data, &length);
                    else
                        exports.filt_exec_2(&data, &length, &flag);
                });
                note(entry, input, used);
                if (!ending)
                    check(std::string(data, length), job, expected, entry + (": " + input));
            }
        }
    }

  private:
    static void check(const std::string& out, const std::string& job, outcome expected,
                      const std::string& what) {
        const bool noted = out.find("NOTE \"") != std::string::npos;
        if (expected == outcome::printed) {
            EXPECT_FALSE(noted) << what;
            EXPECT_NE(out, job) << what;
        }
        if (expected == outcome::refused) {
            EXPECT_TRUE(noted) << what;
        }
    }
    static bcfilt_sim::host_settings settings(const std::filesystem::path& files) {
        bcfilt_sim::host_settings s = test_host();
        s.files = files;
        return s;
    }
    void note(const std::string& entry, const std::string& input, size_t used) {
        record_.note(entry, input, used);
    }

    stack_record& record_;
    bcfilt_sim::printer printer_;
    std::array<bcf_service, BCF_SERVICE_SLOTS> relays_;
};

// -- the inputs ------------------------------------------------------------------

const std::string esc = "\x1b";

std::string font_request(int identifier, const std::string& fields, const std::string& data) {
    return esc + "(s" + fields + std::to_string(identifier) + "T" + data + type_samples::text_font;
}
std::string high_bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(128 + (i * 7) % 128);
    return s;
}
std::string mixed_text(size_t n) {
    const std::string words = "Mixed text, 12345 digits; lower & UPPER case! ";
    std::string s;
    while (s.size() < n)
        s += words;
    s.resize(n);
    return s;
}
// Hex digits of `n` bytes, for a find string in the hexadecimal form.
std::string hex_of(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += "7A";
    return s;
}

struct named_job {
    std::string name;
    std::string bytes;
    outcome expected = outcome::printed;
};

std::vector<named_job> worst_jobs() {
    std::vector<named_job> jobs;
    const std::string host = "^/^";
    // The largest symbols of the matrix codes, in each of their encodations.
    jobs.push_back(
        {"QR Code version 40-L, 2,953 bytes", font_request(24861, "1p3s", counted(binary(2953)))});
    jobs.push_back(
        {"QR Code version 40-L, 7,089 digits", font_request(24861, "1p1s", counted(digits(7089)))});
    jobs.push_back(
        {"QR Code version 40-M, 5,596 digits", font_request(24861, "1s", counted(digits(5596)))});
    jobs.push_back({"QR Code version 40-L, automatic, 2,953 mixed",
                    font_request(24861, "1p0s", counted(mixed_text(2953)))});
    jobs.push_back(
        {"Data Matrix 144 x 144, 3,116 digits", font_request(24820, "", counted(digits(3116)))});
    jobs.push_back({"Data Matrix 144 x 144, 700 bytes above 127",
                    font_request(24820, "", counted(high_bytes(700)))});
    jobs.push_back({"Data Matrix 144 x 144, 1,500 capitals",
                    font_request(24820, "", counted(capitals(1500)))});
    jobs.push_back(
        {"Data Matrix, 1,200 mixed", font_request(24820, "", counted(mixed_text(1200)))});
    // The options' searches and checks: every encodation, the mixed QR
    // split, GS1 with ECI, Latin-1 Code 128.
    jobs.push_back({"Data Matrix, every encodation, 1,200 mixed",
                    font_request(24820, "3x", counted(mixed_text(1200)))});
    jobs.push_back({"Data Matrix, every encodation, 1,500 bytes above 127",
                    font_request(24820, "3x26e", counted(high_bytes(1500)))});
    jobs.push_back({"QR Code version 40-L, dense, 2,900 mixed",
                    font_request(24861, "1p3x26e", counted(mixed_text(2900)))});
    jobs.push_back({"GS1 QR Code", font_request(24861, "1x",
                                                counted("0109501101530003\x81"
                                                        "10ABC123\x81"
                                                        "2112345"))});
    jobs.push_back({"Code 128 Latin-1, 3,000 bytes above 127",
                    font_request(24700, "4x", counted(high_bytes(3000)))});
    jobs.push_back({"PDF417, 2,710 digits", font_request(24850, "", counted(digits(2710)))});
    jobs.push_back({"PDF417, 700 bytes", font_request(24850, "", counted(binary(700)))});
    jobs.push_back({"PDF417, 1,200 mixed", font_request(24850, "", counted(mixed_text(1200)))});
    jobs.push_back(
        {"MaxiCode mode 4, 90 capitals", font_request(24800, "", "1,1,4,,,," + capitals(90))});
    jobs.push_back(
        {"MaxiCode mode 2", font_request(24800, "", "1,1,2,123456789,840,1," + mixed_text(40))});
    jobs.push_back(
        {"MaxiCode mode 3", font_request(24800, "", "1,1,3,AB12CD,826,1," + mixed_text(40))});
    // Refused requests: the message on the page.
    jobs.push_back({"Data Matrix, 3,117 digits (refused)",
                    font_request(24820, "", counted(digits(3117))), outcome::refused});
    jobs.push_back({"QR Code, 7,090 digits (refused)",
                    font_request(24861, "1p1s", counted(digits(7090))), outcome::refused});
    // Host-language commands: the longest ones and each barcode command.
    jobs.push_back({"BARC 102, 2,953 counted bytes",
                    host + "BARC 102,,1,40,3,1,2953;" + binary(2953) + "EXIT;"});
    jobs.push_back({"BARC 100, 3,115 quoted digits",
                    host + "BARC 100,,1,24,0,0,'" + digits(3115) + "';EXIT;"});
    jobs.push_back({"BARC 100, 3,119 quoted bytes (too long)",
                    host + "BARC 100,,'" + digits(3119) + "';EXIT;", outcome::refused});
    jobs.push_back(
        {"BARC 102, raw data to ~END", host + "BARC 102;" + mixed_text(2000) + "~END;EXIT;"});
    {
        std::string texts = host + "BARC 130,,1,40,0,1;";
        for (int i = 0; i < 11; ++i)
            texts += "TEXT '" + mixed_text(255) + "',N;";
        jobs.push_back({"BARC 130 fed by 11 TEXT strings of 255 bytes", texts + "MAP 0,0;EXIT;"});
    }
    jobs.push_back(
        {"BARC 120 fed by TEXT", host + "BARC 120,,1,24;TEXT '" + mixed_text(255) + "',B;EXIT;"});
    jobs.push_back({"XBAR mode 2, 500 counted bytes (too long)",
                    host +
                        "XBCP 0,8;XBCP 1,2;XBCP 4,12345;XBCP 5,840;XBCP 6,1;XBCP 11,35;XBAR 500;" +
                        mixed_text(500) + ";EXIT;",
                    outcome::refused});
    jobs.push_back({"XBAR mode 2, 40 counted bytes",
                    host +
                        "XBCP 0,8;XBCP 1,2;XBCP 4,12345;XBCP 5,840;XBCP 6,1;XBCP 11,35;XBAR 40;" +
                        mixed_text(40) + ";EXIT;"});
    jobs.push_back(
        {"XBAR 0 to ~XEND", host + "XBCP 0,8;XBCP 1,4;XBAR 0;" + mixed_text(60) + "~XEND;EXIT;"});
    jobs.push_back({"XBAR 0, 490 bytes to ~XEND (too long)",
                    host + "XBCP 0,8;XBCP 1,4;XBAR 0;" + mixed_text(490) + "~XEND;EXIT;",
                    outcome::refused});
    jobs.push_back(
        {"BARC 45 to 49", host + "BARC 45,,'39987520';BARC 46,C,'12345678,AB1';BARC "
                                 "47,N,'12345678,123456789012345';BARC 48,A,'12345678';BARC "
                                 "49,B,'01234567094987654321 01234567891';EXIT;"});
    jobs.push_back({"QMFT in the data, 4,096-byte letter",
                    host + "QMFT;F,5,<" + hex_of(512) + std::string(4096 - 1030, ' ') +
                        ">;QMFT;R,5,'" + std::string(500, 'r') + "';EXIT;",
                    outcome::passed});
    jobs.push_back({"QMFT in the data, too long",
                    host + "QMFT;F,6,'" + std::string(5000, 'x') + "';EXIT;", outcome::passed});
    jobs.push_back({"unknown command with a long string",
                    host + "TEXT '" + mixed_text(3200) + "';EXIT;", outcome::passed});
    // Requests that cannot end give their bytes back to be read again, one
    // inside the other: raw Data Matrix data without its terminator holds
    // terminated XBAR data without its end text; then a universal exit ends
    // a streamed symbol and raw data in the middle.
    jobs.push_back({"data read again, two deep",
                    host + "XBCP 0,8;XBCP 1,4;BARC 100;XBAR 0;" + std::string(3600, 'x') + ";EXIT;",
                    outcome::refused});
    jobs.push_back(
        {"universal exit inside requests", host + "UNIT D;BARC 120,10,1,24;TEXT 'AB';BARC 100;" +
                                               mixed_text(300) + esc + "%-12345X"});
    // The barcode escape sequence and the stream's own sections.
    jobs.push_back({"ESC i, Code 128", esc + "iT12B" + mixed_text(99) + "\\"});
    jobs.push_back({"ESC i, EAN-13", esc + "iT5B400638133393?\\"});
    {
        // A record of 1,024 digits and separators fills the collection.
        std::string record;
        while (record.size() < 1100)
            record += "0 ";
        jobs.push_back({"%%BIN marker section, collection full", "%%BINDATA:" + record + "\r\ntail",
                        outcome::passed});
    }
    // Every symbology once, and a long linear symbol of each kind.
    std::string every;
    for (const auto& sample : type_samples::all())
        every += type_samples::request(sample) + type_samples::text_font;
    jobs.push_back({"every symbology once", every});
    jobs.push_back(
        {"Code 128, 7,089 mixed (the longest)", font_request(24700, "", mixed_text(7089))});
    jobs.push_back({"Code 128, 200 mixed", font_request(24700, "", mixed_text(200))});
    jobs.push_back({"Code 39 full ASCII, 200 mixed", font_request(24680, "", mixed_text(200))});
    jobs.push_back({"Code 93 full ASCII, 200 mixed", font_request(24691, "", mixed_text(200))});
    jobs.push_back({"Interleaved 2 of 5, 200 digits", font_request(24640, "", digits(200))});
    jobs.push_back({"Codabar, 32 characters", font_request(24750, "", "A" + digits(30) + "B")});
    // Last: the job ends in PJL.
    jobs.push_back({"PJL and another language",
                    esc + "%-12345X@PJL ENTER LANGUAGE = POSTSCRIPT\r\n%!PS\r\n" + esc + "%-12345X",
                    outcome::passed});
    return jobs;
}

// Control commands from the host, through api_main and main_start.
std::vector<named_job> worst_letters() {
    const std::string quoted_find = "F,127,'" + std::string(508, 'q') + "\\x41\\'';";
    return {
        {"2 (register)", "2;"},
        {"P (status page)", "P;"},
        {"F, 512-byte quoted find string", quoted_find},
        {"F, 1,024 hex digits", "F,126,<" + hex_of(512) + ">;"},
        {"R, 512-byte replacement", "R,127,'?(s24672T" + std::string(500, 'z') + "';"},
        {"S, 20-character prefix", "S,'ABCDEFGHIJ0123456789';"},
        {"S,1 (capture on)", "S,1;"},
        {"U (size override)", "U;"},
        {"X (no letter)", "X;"},
    };
}

TEST(stack, every_entry_point_within_the_budget) {
    const auto files =
        std::filesystem::temp_directory_path() / ("bcfilt-stack-" + std::to_string(::getpid()));
    std::filesystem::create_directories(files);
    stack_record record;
    const auto jobs = worst_jobs();
    const auto letters = worst_letters();

    // Start-up itself, through api_main and through a first main_start.
    {
        measured_printer p(record, files);
        p.letter("P;", "before start-up");
        p.control("2;", "start-up and 2 (register)");
    }
    // Every job without pairs, then with 128 find-and-replace pairs and
    // capture on; the letters from the host before and between.
    for (const bool pairs : {false, true}) {
        measured_printer p(record, files);
        p.control("2;", "start-up and 2 (register)");
        for (const auto& l : letters) {
            p.control(l.bytes, l.name);
            p.letter(l.bytes, l.name);
        }
        const std::string suffix = pairs ? ", with 128 pairs" : "";
        if (pairs) {
            // 128 pairs, the longest find strings first; one rewrites into a
            // barcode font selection.
            for (int n = 0; n < 127; ++n)
                p.control("F," + std::to_string(n) + ",'" +
                              std::string(size_t(8 + n * 3), char('a' + n % 26)) + "#';",
                          "F");
            p.control("F,127,'[C39]';", "F");
            p.control("R,127,'?(s24672T';", "R");
            p.control("S,1;", "S,1 (capture on)");
            p.filter("[C39]4711-A" + esc + "(s3T", "a pair that selects a barcode font" + suffix,
                     outcome::printed);
        }
        for (const auto& job : jobs)
            p.filter(job.bytes, job.name + suffix, job.expected);
        p.control("S,0;", "S,0 (capture off)");
        p.letter("P;", "P (status page)" + suffix);
    }
    std::filesystem::remove_all(files);

    std::printf("Deepest stack use per entry point (%u-bit build; harness %zu bytes taken off):\n",
                unsigned(sizeof(void*) * 8), record.harness());
    for (const auto& [entry, d] : record.by_entry())
        std::printf("  %-12s %6zu bytes  %s\n", entry.c_str(), d.bytes, d.input.c_str());
    ASSERT_EQ(record.by_entry().size(), 6u);
    for (const auto& [entry, d] : record.by_entry())
        EXPECT_LE(d.bytes, budget_bytes) << entry << ": " << d.input;
}

} // namespace
