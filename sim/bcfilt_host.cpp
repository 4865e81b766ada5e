// bcfilt-host: plays the printer controller for the bcfilt plug-in. Loads the
// library, runs its control commands, streams a print job through its filter
// and writes what the printer would receive, and (--pages) the pages it
// would print, and (--verify) whether every symbol it drew scans, and
// (--report) all of that in a page for the job's writer to look at.
#include "sim/job.h"
#ifdef BCFILT_HOST_PAGES
#include "sim/render/render.h"
#include "sim/report.h"
#include "sim/verify.h"
#endif

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

namespace {

constexpr const char* usage = R"(Usage: bcfilt-host [OPTION]... JOB
Run the print job JOB (a file, or - for standard input) through the bcfilt
plug-in as a printer controller would, and write the filtered stream.
Options take their value as the next argument or after '=' (--dpi=300);
'--' ends the options.

Plug-in and host:
  --library PATH        the plug-in library (default: $BCFILT_LIBRARY, or
                        libbcfilt.so beside this program)
  --control TEXT        a control command for the plug-in, e.g. '2;' (repeatable;
                        default: one '2;', which registers the filter); a letter
                        the plug-in does not know is warned about. Without a
                        registered filter the job passes unfiltered, as on a
                        printer
  --host-level N        the host level the plug-in is told (default 80)
  --unit N              the host's unit: 0 inch, 1 cm, 2 dots, 3 points (default 0)
  --memory MODE         how the work memory is granted: granted, busy-once, busy,
                        refused (default granted)
  --files DIR           directory for the host's files (capture files)
  --status-page FILE    write the status page's command lines to FILE

Streaming:
  --buffer-size N       pass the job in buffers of N bytes (default 4096)
  --random-split SEED   pass it in buffers of random sizes 1..N instead
  -o, --output FILE     write the filtered stream to FILE (- or default: standard
                        output)
)"
#ifdef BCFILT_HOST_PAGES
                              R"(
Pages:
  --pages DIR           render the filtered stream as the printer would print it
                        and write DIR/page-001.png, ... (DIR is created; earlier
                        page-NNN.png files in it are removed)
  --dpi N               the pages' resolution, 72 to 1200 (default 600)
  --paper NAME          the paper after a reset: letter (default), legal,
                        executive, a4, a5, com10, monarch, dl, c5, b5; a job's
                        page size command changes it
  --verify              render the pages (at --dpi) and scan them; print every
                        symbol found (its symbology identifier, as ]C1, and the
                        bytes it carries, \xHH below 0x20 and from 0x7F up),
                        every refused symbol's note, and "N symbols drawn,
                        M decoded" (to standard output, or to standard error
                        when the filtered stream goes there)
  --report FILE         verify as --verify does and write FILE, an HTML page
                        that shows the pages with every decoded symbol, message
                        and symbol not decoded outlined, their tables, the
                        warnings and the summary (one file, nothing else needed
                        to open it)
  --full-ascii          with --verify, read Code 39 in full ASCII ("+A" is 'a')
  -j, --jobs N          write and scan the pages on N threads (default: one per
                        processor); the output is the same for every N

Pages are drawn, written and scanned one at a time, whatever the job's length.
On a terminal, standard error shows the bytes filtered and the pages done.

Grades (as a barcode verifier would grade the symbols once printed; see
docs/manual/grades.md):
  --grade               verify as --verify does and grade every symbol found:
                        a grade column in the table ("3.5/06/660": grade,
                        aperture, wavelength) and, after the data, the
                        parameters graded below A
  --print-gain DOTS     the printer's ink spread: bars DOTS dots wider, spaces
                        as much narrower; negative for thin printing (default 0)
  --aperture NN         the verifier's aperture: 03, 05, 06, 10 or 20 (default:
                        chosen by the X dimension)
  --reflectance PAPER,INK
                        paper and ink reflectance in per cent (default 85,5)
  --print-noise SD[,SEED]
                        each dot's reflectance varies by SD per cent (default 0)
  --min-grade G         exit with status 6 when a symbol grades below G (0 to 4,
                        or A to D); implies --grade

Page renderer warnings name the offset of the sequence or command in the
filtered stream and the job bytes of the buffer whose filtering wrote it
(--buffer-size 1 narrows that to one byte).
)"
#endif
                              R"(
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Exit status: 0 done, 1 failed (a job, file or page that cannot be read or
written; checked before the job runs where possible), 2 wrong usage)"
#ifdef BCFILT_HOST_PAGES
                              R"(;
with --verify: 3 when on some page fewer symbols decoded than the plug-in
drew or a postal symbol was not read, else 4 when the plug-in refused a
symbol (its note is on the page), else 5 when the job ended inside a request,
string, escape sequence or command whose bytes the plug-in still held, else
6 when a symbol graded below --min-grade)"
#endif
                              R"(.
)";

#ifdef BCFILT_HOST_PAGES
constexpr int exit_undecoded = 3;
constexpr int exit_refused = 4;
constexpr int exit_unfinished = 5;
constexpr int exit_below_grade = 6;
#endif

struct options {
    std::filesystem::path library;
    std::vector<std::string> controls;
    bcfilt_sim::host_settings host;
    bcfilt_sim::buffer_split split;
    std::optional<std::filesystem::path> status_page;
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> pages;
    std::optional<std::filesystem::path> report;
    int dpi = 600;
    std::string paper = "letter";
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool verify = false;
    bool full_ascii = false;
#ifdef BCFILT_HOST_PAGES
    std::optional<bcfilt_sim::grade::print_options> grade;
    std::optional<double> min_grade;
#endif
    std::string job;
};

struct usage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

uint64_t parse_number(const std::string& option, const std::string& text, uint64_t low,
                      uint64_t high) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw usage_error(option + " needs a number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not '" + text + "'");
    return value;
}

#ifdef BCFILT_HOST_PAGES
double parse_decimal(const std::string& option, const std::string& text, double low, double high) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value >= low && value <= high))
        throw usage_error(option + " needs a number from " + std::to_string(int(low)) + " to " +
                          std::to_string(int(high)) + ", not '" + text + "'");
    return value;
}

// "A,B" as A and B; B is nullopt where there is no comma.
std::pair<std::string, std::optional<std::string>> split_pair(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return {text, std::nullopt};
    return {text.substr(0, comma), text.substr(comma + 1)};
}
#endif

// Options that take no value.
bool is_flag(const std::string& name) {
    return name == "-h" || name == "--help" || name == "-V" || name == "--version" ||
           name == "--verify" || name == "--full-ascii" || name == "--grade";
}

#ifdef BCFILT_HOST_PAGES
// --grade and the printer model's options; each turns grading on.
void parse_grade_option(options& parsed, const std::string& arg, const std::string& text) {
    parsed.verify = true;
    bcfilt_sim::grade::print_options& print = parsed.grade ? *parsed.grade : parsed.grade.emplace();
    if (arg == "--print-gain") {
        print.gain_dots = parse_decimal(arg, text, -10, 10);
    } else if (arg == "--aperture") {
        const int reference = static_cast<int>(parse_number(arg, text, 1, 20));
        if (!bcfilt_sim::grade::is_aperture_reference(reference))
            throw usage_error("--aperture takes 03, 05, 06, 10 or 20, not '" + text + "'");
        print.aperture = reference;
    } else if (arg == "--reflectance") {
        const auto [paper, ink] = split_pair(text);
        if (!ink) throw usage_error("--reflectance needs PAPER,INK in per cent, not '" + text + "'");
        print.paper_reflectance = parse_decimal(arg, paper, 0, 100) / 100;
        print.ink_reflectance = parse_decimal(arg, *ink, 0, 100) / 100;
        if (print.ink_reflectance >= print.paper_reflectance)
            throw usage_error("--reflectance: the ink must reflect less than the paper");
    } else if (arg == "--print-noise") {
        const auto [deviation, seed] = split_pair(text);
        print.noise = parse_decimal(arg, deviation, 0, 100) / 100;
        if (seed) print.noise_seed = static_cast<uint32_t>(parse_number(arg, *seed, 0, 0xFFFFFFFF));
    } else if (arg == "--min-grade") {
        constexpr std::string_view letters = "FDCBA";
        if (text.size() == 1 && letters.find(text[0]) != std::string_view::npos && text != "F")
            parsed.min_grade = double(letters.find(text[0])) - 0.5;
        else
            parsed.min_grade = parse_decimal(arg, text, 0, 4);
    }
}
#endif

options parse(int argc, char** argv) {
    options parsed;
    parsed.library = bcfilt_sim::plugin::default_library();
    bool job_given = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const bool positional = options_ended || arg == "-" || arg.size() < 2 || arg[0] != '-';
        if (!positional && arg == "--") {
            options_ended = true;
            continue;
        }
        if (positional) {
            if (job_given) throw usage_error("only one job can be given");
            parsed.job = arg;
            job_given = true;
            continue;
        }
        // "--name=value" is "--name value".
        std::optional<std::string> attached;
        if (const size_t equals = arg.find('=');
            arg.starts_with("--") && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            arg.resize(equals);
            if (is_flag(arg)) throw usage_error(arg + " takes no value");
        }
        auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (i + 1 >= argc) throw usage_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            std::cout << usage;
            std::exit(0);
        } else if (arg == "-V" || arg == "--version") {
            std::cout << "bcfilt-host " BCFILT_VERSION "\n";
            std::exit(0);
        } else if (arg == "--library") {
            parsed.library = value();
        } else if (arg == "--control") {
            parsed.controls.push_back(value());
        } else if (arg == "--host-level") {
            parsed.host.host_level =
                static_cast<uint32_t>(parse_number(arg, value(), 0, 0xFFFFFFFF));
        } else if (arg == "--unit") {
            parsed.host.unit = static_cast<int>(parse_number(arg, value(), 0, 3));
        } else if (arg == "--memory") {
            const std::string mode = value();
            if (mode == "granted")
                parsed.host.memory = bcfilt_sim::memory_grant::granted;
            else if (mode == "busy-once")
                parsed.host.memory = bcfilt_sim::memory_grant::busy_once;
            else if (mode == "busy")
                parsed.host.memory = bcfilt_sim::memory_grant::busy;
            else if (mode == "refused")
                parsed.host.memory = bcfilt_sim::memory_grant::refused;
            else
                throw usage_error("--memory takes granted, busy-once, busy or refused, not '" +
                                  mode + "'");
        } else if (arg == "--files") {
            parsed.host.files = value();
            if (!std::filesystem::is_directory(parsed.host.files))
                throw usage_error("--files: not a directory: " + parsed.host.files.string());
        } else if (arg == "--status-page") {
            parsed.status_page = value();
        } else if (arg == "--buffer-size") {
            parsed.split.buffer_size =
                static_cast<uint32_t>(parse_number(arg, value(), 1, BCF_MAX_INPUT_BUFFER));
        } else if (arg == "--random-split") {
            parsed.split.random_seed = parse_number(arg, value(), 0, UINT64_MAX);
        } else if (arg == "-o" || arg == "--output") {
            const std::string file = value();
            if (file == "-")
                parsed.output.reset();
            else
                parsed.output = file;
#ifdef BCFILT_HOST_PAGES
        } else if (arg == "--pages") {
            parsed.pages = value();
        } else if (arg == "--dpi") {
            parsed.dpi = static_cast<int>(parse_number(arg, value(), 72, 1200));
        } else if (arg == "--paper") {
            parsed.paper = value();
            const auto names = bcfilt_sim::paper_names();
            if (std::find(names.begin(), names.end(), parsed.paper) == names.end())
                throw usage_error("--paper takes letter, legal, executive, a4, a5, com10, "
                                  "monarch, dl, c5 or b5, not '" +
                                  parsed.paper + "'");
        } else if (arg == "--verify") {
            parsed.verify = true;
        } else if (arg == "--report") {
            parsed.report = value();
            parsed.verify = true;
        } else if (arg == "--full-ascii") {
            parsed.full_ascii = true;
        } else if (arg == "-j" || arg == "--jobs") {
            parsed.threads = static_cast<int>(parse_number(arg, value(), 1, 256));
        } else if (arg == "--grade" || arg == "--print-gain" || arg == "--aperture" ||
                   arg == "--reflectance" || arg == "--print-noise" || arg == "--min-grade") {
            parse_grade_option(parsed, arg, arg == "--grade" ? std::string() : value());
#endif
        } else {
            throw usage_error("unknown option " + arg);
        }
    }
    if (!job_given) throw usage_error("no job given");
    if (parsed.controls.empty()) parsed.controls.push_back("2;");
    return parsed;
}

// A failure to report in one line, with its reason.
struct failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string reason(int error) {
    return std::strerror(error);
}

std::vector<uint8_t> read_job(const std::string& name) {
    if (name == "-") {
        std::vector<uint8_t> job{std::istreambuf_iterator<char>(std::cin),
                                 std::istreambuf_iterator<char>()};
        if (std::cin.bad()) throw failure("cannot read the job from standard input");
        return job;
    }
    std::error_code error;
    if (std::filesystem::is_directory(name, error))
        throw failure("cannot read job " + name + ": it is a directory");
    errno = 0;
    std::ifstream in(name, std::ios::binary);
    if (!in) throw failure("cannot read job " + name + ": " + reason(errno));
    std::vector<uint8_t> job{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw failure("cannot read job " + name + ": " + reason(errno));
    return job;
}

// A file opened (and emptied) before the job runs, so that a path that
// cannot be written fails at once; written when the results are there.
class output_file {
  public:
    output_file(std::filesystem::path path, const std::string& what)
        : path_(std::move(path)), what_(what) {
        std::error_code error;
        if (std::filesystem::is_directory(path_, error))
            throw failure("cannot write " + what_ + " " + path_.string() + ": it is a directory");
        errno = 0;
        out_.open(path_, std::ios::binary | std::ios::trunc);
        if (!out_)
            throw failure("cannot write " + what_ + " " + path_.string() + ": " + reason(errno));
    }
    void write(const void* data, size_t size) {
        errno = 0;
        out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        out_.flush();
        if (!out_)
            throw failure("cannot write " + what_ + " " + path_.string() + ": " + reason(errno));
    }

  private:
    std::filesystem::path path_;
    std::string what_;
    std::ofstream out_;
};

void write_standard_output(const std::vector<uint8_t>& bytes) {
    std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) throw failure("cannot write the filtered stream to standard output");
}

// The first byte of a control command that the plug-in reads as its letter
// (it skips control bytes, spaces and bytes from 128 up), and whether it
// knows that letter (docs/host-language.md, "The control command").
void check_control_letter(const std::string& command) {
    const auto letter = std::find_if(command.begin(), command.end(),
                                     [](char c) { return static_cast<signed char>(c) >= 33; });
    if (letter == command.end()) {
        std::cerr << "bcfilt-host: warning: --control '" << command
                  << "' holds no control letter; the plug-in does nothing\n";
        return;
    }
    constexpr std::string_view known = "012DEFPRSUdefprsu";
    if (known.find(*letter) == std::string_view::npos)
        std::cerr << "bcfilt-host: warning: --control '" << command << "': '" << *letter
                  << "' is not a control letter (0, 1, 2, D, E, F, P, R, S, U); the plug-in "
                     "ignores the command\n";
}

// On a terminal, how far the job is: one line on standard error, rewritten
// in place (at most ten times a second) and cleared before anything else is
// said there. Silent when standard error is no terminal.
class progress_line {
  public:
    progress_line() : shown_(::isatty(STDERR_FILENO) == 1) {}
    ~progress_line() { clear(); }
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    void filtered(size_t bytes) {
        bytes_ = bytes;
        show();
    }
    void page_done() {
        ++pages_;
        show();
    }
    void clear() {
        if (!on_screen_) return;
        std::cerr << "\r\033[K" << std::flush;
        on_screen_ = false;
    }

  private:
    void show() {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (on_screen_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        std::cerr << "\rbcfilt-host: " << bytes_ << " bytes filtered, " << pages_
                  << (pages_ == 1 ? " page" : " pages") << " done\033[K" << std::flush;
        on_screen_ = true;
    }

    bool shown_;
    bool on_screen_ = false;
    size_t bytes_ = 0;
    size_t pages_ = 0;
    std::chrono::steady_clock::time_point last_{};
};

#ifdef BCFILT_HOST_PAGES
// Before the job runs: the directory exists (or is made) and takes files.
void prepare_pages_directory(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        throw failure("cannot write pages to " + directory.string() + ": " + error.message());
    if (!std::filesystem::is_directory(directory, error))
        throw failure("cannot write pages to " + directory.string() + ": it is not a directory");
    const std::filesystem::path probe = directory / (".bcfilt-host-" + std::to_string(::getpid()));
    errno = 0;
    std::ofstream out(probe, std::ios::binary);
    if (!out) throw failure("cannot write pages to " + directory.string() + ": " + reason(errno));
    out.close();
    std::filesystem::remove(probe, error);
}

// Pages of an earlier, longer job would look like part of this one.
void remove_earlier_pages(const std::filesystem::path& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= 12 && name.starts_with("page-") && name.ends_with(".png") &&
            name.find_first_not_of("0123456789", 5) == name.size() - 4)
            std::filesystem::remove(entry.path());
    }
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (out) out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string() + ": " + reason(errno));
}

// Where the filtered stream came from: the filter calls of the run, or
// (unfiltered) the job itself.
struct stream_origin {
    const std::vector<bcfilt_sim::filter_call>* calls = nullptr; // null: unfiltered

    std::string describe(size_t filtered_offset) const {
        std::string text = "filtered stream byte " + std::to_string(filtered_offset) + ", ";
        if (calls == nullptr) return text + "job byte " + std::to_string(filtered_offset);
        const bcfilt_sim::job_range range = bcfilt_sim::job_bytes_behind(*calls, filtered_offset);
        if (range.length == 0) return text + "written at the job's end";
        if (range.length == 1) return text + "job byte " + std::to_string(range.offset);
        return text + "job bytes " + std::to_string(range.offset) + " to " +
               std::to_string(range.offset + range.length - 1);
    }
};

void print_warnings(const std::vector<std::string>& warnings, const std::vector<size_t>& offsets,
                    const stream_origin& origin) {
    for (size_t i = 0; i < warnings.size(); ++i) {
        std::cerr << "bcfilt-host: page renderer: " << warnings[i];
        if (i < offsets.size()) std::cerr << " (" << origin.describe(offsets[i]) << ")";
        std::cerr << "\n";
    }
}

// --pages, --verify and --report: the pages drawn one at a time, each
// written (--pages), scanned (--verify) and its picture made (--report) on
// opts.threads threads and dropped before long; each page goes into the
// report as soon as it is done. A page that cannot be written ends the
// writing, not the scanning; a report that cannot be written is closed
// (`report` emptied).
bcfilt_sim::verify_result print_pages(const std::vector<uint8_t>& stream, const options& opts,
                                      const stream_origin& origin, progress_line& progress,
                                      std::optional<bcfilt_sim::report_writer>& report,
                                      bool& failed) {
    bcfilt_sim::verify_options verify;
    verify.dpi = opts.dpi;
    verify.host_unit = opts.host.unit;
    verify.paper = opts.paper;
    verify.scan.code39_extended = opts.full_ascii;
    verify.threads = opts.threads;
    verify.grade = opts.grade;
    verify.read_symbols = opts.verify;
    verify.png = opts.pages.has_value();
    if (report)
        verify.picture = [](const bcfilt_sim::page_image& page) {
            return bcfilt_sim::report_picture(page);
        };
    std::optional<std::string> report_error;

    std::optional<std::string> write_error;
    size_t written = 0;
    if (opts.pages) {
        try {
            remove_earlier_pages(*opts.pages);
        } catch (const std::exception& e) {
            write_error = e.what();
        }
    }
    bcfilt_sim::verify_result result =
        bcfilt_sim::verify_stream(stream, verify, [&](const bcfilt_sim::page_check& page) {
            progress.page_done();
            if (report && !report_error) {
                try {
                    report->add_page(bcfilt_sim::report_page_of(page));
                } catch (const std::exception& e) {
                    report_error = e.what();
                }
            }
            if (!opts.pages || write_error) return;
            char name[32];
            std::snprintf(name, sizeof name, "page-%03d.png", page.index + 1);
            try {
                write_file(*opts.pages / name, page.png);
                ++written;
            } catch (const std::exception& e) {
                write_error = e.what();
            }
        });
    progress.clear();
    print_warnings(result.warnings, result.warning_offsets, origin);
    if (!opts.verify) // --verify puts the notes in its table
        for (const bcfilt_sim::note_record& note : result.notes)
            std::cerr << "bcfilt-host: note on page " << note.page + 1 << " at " << note.x_inch
                      << ", " << note.y_inch << " in: " << note.text << "\n";
    if (report_error) {
        std::cerr << "bcfilt-host: " << *report_error << "\n";
        report.reset();
        failed = true;
    }
    if (opts.pages && write_error) {
        std::cerr << "bcfilt-host: cannot write pages to " << opts.pages->string() << ": "
                  << *write_error << "\n";
        failed = true;
    } else if (opts.pages) {
        std::cerr << "bcfilt-host: wrote " << written << (written == 1 ? " page" : " pages")
                  << " to " << opts.pages->string() << "\n";
    }
    return result;
}

// --report, after its pages: the summary with the renderer's warnings and
// the host's about the job.
void finish_report(bcfilt_sim::report_writer& report, const bcfilt_sim::verify_result& verified,
                   const stream_origin& origin, const std::vector<std::string>& job_warnings) {
    bcfilt_sim::report_summary summary;
    for (size_t i = 0; i < verified.warnings.size(); ++i)
        summary.warnings.push_back("page renderer: " + verified.warnings[i] +
                                   (i < verified.warning_offsets.size()
                                        ? " (" + origin.describe(verified.warning_offsets[i]) + ")"
                                        : ""));
    summary.warnings.insert(summary.warnings.end(), job_warnings.begin(), job_warnings.end());
    summary.tally = verified.tally;
    summary.every_symbol_decoded = verified.every_symbol_decoded;
    report.finish(summary);
}
#endif

// Runs the job; answers the exit status.
// api_main's answer after a failed start-up, in words.
const char* declined_reason(int answer) {
    switch (answer) {
    case BCF_DECLINED_SERVICES: return "a service slot it needs (0, 7, 15 or 19) is missing";
    case BCF_DECLINED_HOST_LEVEL: return "the host level is below 78";
    case BCF_DECLINED_MEMORY: return "the work memory was refused";
    case BCF_DECLINED_BLOCK: return "the work memory granted was no usable block";
    default: return "an answer this host does not know";
    }
}

int run(const options& opts) {
    // Everything that can be checked before the job runs: the job is read,
    // the files to write are opened, the pages' directory takes files.
    const std::vector<uint8_t> job = read_job(opts.job);
    std::optional<output_file> output;
    if (opts.output) output.emplace(*opts.output, "the filtered stream to");
    std::optional<output_file> status_page;
    if (opts.status_page) status_page.emplace(*opts.status_page, "the status page to");
#ifdef BCFILT_HOST_PAGES
    if (opts.pages) prepare_pages_directory(*opts.pages);
    std::optional<bcfilt_sim::report_writer> report;
    if (opts.report)
        report.emplace(*opts.report,
                       bcfilt_sim::report_header{opts.job, opts.dpi, "bcfilt-host " BCFILT_VERSION,
                                                 opts.grade.has_value()});
#endif

    bcfilt_sim::printer printer(opts.library, opts.host, /*private_copy=*/false);
    for (const std::string& command : opts.controls) {
        check_control_letter(command);
        if (const int declined = printer.control(command))
            std::cerr << "bcfilt-host: warning: the plug-in declined to start: "
                      << declined_reason(declined) << "\n";
    }
    // A printer calls only a registered filter.
    const bool registered = printer.host().calls().registered_export == "filt_exec_1" &&
                            printer.host().calls().filter_enabled;
    std::vector<std::string> job_warnings; // for the report as well
    std::vector<uint8_t> out;
    int held = 0;
    progress_line progress;
    if (registered) {
        out = printer.run(job, opts.split, [&progress](size_t bytes) { progress.filtered(bytes); });
        progress.clear();
        held = printer.held_bytes();
        if (held > 0)
            job_warnings.push_back(
                "the job ended while the plug-in still held " + std::to_string(held) + " byte" +
                (held == 1 ? "" : "s") +
                " of it (an unfinished request, string, escape sequence or command); a printer "
                "prints them only when more data follows");
    } else {
        job_warnings.push_back("warning: the plug-in did not register its filter (control "
                               "letter 2 or 0); the job passes unfiltered");
        out = job;
    }
    for (const std::string& warning : job_warnings)
        std::cerr << "bcfilt-host: " << warning << "\n";

    // From here on a failure is reported and the rest is still done: the
    // verify table is never lost.
    bool failed = false;
    const auto attempt = [&failed](auto&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            std::cerr << "bcfilt-host: " << e.what() << "\n";
            failed = true;
        }
    };
#ifdef BCFILT_HOST_PAGES
    const stream_origin origin{registered ? &printer.last_run() : nullptr};
    std::optional<bcfilt_sim::verify_result> verified;
    if (opts.verify || opts.pages) {
        bcfilt_sim::verify_result result = print_pages(out, opts, origin, progress, report, failed);
        if (opts.verify) verified = std::move(result);
    }
    if (report && verified)
        attempt([&] { finish_report(*report, *verified, origin, job_warnings); });
#endif
    if (status_page) {
        std::string lines;
        for (const std::string& line : printer.host().calls().executed_lines)
            lines += line + "\n";
        attempt([&] { status_page->write(lines.data(), lines.size()); });
    }
    attempt([&] {
        if (output)
            output->write(out.data(), out.size());
        else
            write_standard_output(out);
    });
#ifdef BCFILT_HOST_PAGES
    if (verified) {
        // Standard output may be carrying the filtered stream.
        std::ostream& table = output ? std::cout : std::cerr;
        table << bcfilt_sim::verify_report(*verified) << std::flush;
    }
#endif
    if (failed) return 1;
#ifdef BCFILT_HOST_PAGES
    if (verified && !verified->every_symbol_decoded) return exit_undecoded;
    if (verified && !verified->notes.empty()) return exit_refused;
    if (verified && held > 0) return exit_unfinished;
    if (verified && opts.min_grade &&
        std::any_of(verified->found.begin(), verified->found.end(),
                    [&](const bcfilt_sim::decoded_symbol& s) {
                        return s.grade && s.grade->graded && s.grade->grade < *opts.min_grade - 1e-9;
                    }))
        return exit_below_grade;
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const usage_error& e) {
        std::cerr << "bcfilt-host: " << e.what()
                  << "\nTry 'bcfilt-host --help' for more information.\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "bcfilt-host: " << e.what() << "\n";
        return 1;
    }
}
