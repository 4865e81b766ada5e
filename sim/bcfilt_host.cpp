// bcfilt-host: plays the printer controller for the bcfilt plug-in. Loads the
// library, runs its control commands, streams a print job through its filter
// and writes what the printer would receive, and (--pages) the pages it
// would print, and (--verify) whether every symbol it drew scans.
#include "sim/job.h"
#ifdef BCFILT_HOST_PAGES
#include "sim/render/render.h"
#include "sim/verify.h"
#endif

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace {

constexpr const char* usage = R"(Usage: bcfilt-host [OPTION]... JOB
Run the print job JOB (a file, or - for standard input) through the bcfilt
plug-in as a printer controller would, and write the filtered stream.

Plug-in and host:
  --library PATH        the plug-in library (default: $BCFILT_LIBRARY, or
                        libbcfilt.so beside this program)
  --control TEXT        a control command for the plug-in, e.g. '2;' (repeatable;
                        default: one '2;', which registers the filter)
  --host-level N        the host level the plug-in is told (default 80)
  --unit N              the host's unit: 0 inch, 1 cm, 2 dots, 3 points (default 0)
  --memory MODE         how the work memory is granted: granted, busy-once, busy,
                        refused (default granted)
  --files DIR           directory for the host's files (capture files)
  --status-page FILE    write the status page's command lines to FILE

Streaming:
  --buffer-size N       pass the job in buffers of N bytes (default 4096)
  --random-split SEED   pass it in buffers of random sizes 1..N instead
  -o, --output FILE     write the filtered stream to FILE (default: standard output)
)"
#ifdef BCFILT_HOST_PAGES
                              R"(
Pages:
  --pages DIR           render the filtered stream as the printer would print it
                        and write DIR/page-001.png, ... (DIR is created; earlier
                        page-NNN.png files in it are removed)
  --dpi N               the pages' resolution, 72 to 1200 (default 600)
  --verify              render the pages (at --dpi) and scan them; print every
                        symbol found and every refused symbol's note, and
                        "N symbols drawn, M decoded" (to standard output, or to
                        standard error when the filtered stream goes there)
  --full-ascii          with --verify, read Code 39 in full ASCII ("+A" is 'a')
)"
#endif
                              R"(
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Exit status: 0 done, 1 failed, 2 wrong usage)"
#ifdef BCFILT_HOST_PAGES
                              R"(, 3 with --verify: on some page fewer
symbols decoded than the plug-in drew, or a postal symbol not read)"
#endif
                              R"(.
)";

struct options {
    std::filesystem::path library;
    std::vector<std::string> controls;
    bcfilt_sim::host_settings host;
    bcfilt_sim::buffer_split split;
    std::optional<std::filesystem::path> status_page;
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> pages;
    int dpi = 600;
    bool verify = false;
    bool full_ascii = false;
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

options parse(int argc, char** argv) {
    options parsed;
    parsed.library = bcfilt_sim::plugin::default_library();
    bool job_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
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
            parsed.host.host_level = static_cast<uint32_t>(parse_number(arg, value(), 0, 0xFFFFFFFF));
        } else if (arg == "--unit") {
            parsed.host.unit = static_cast<int>(parse_number(arg, value(), 0, 3));
        } else if (arg == "--memory") {
            const std::string mode = value();
            if (mode == "granted") parsed.host.memory = bcfilt_sim::memory_grant::granted;
            else if (mode == "busy-once") parsed.host.memory = bcfilt_sim::memory_grant::busy_once;
            else if (mode == "busy") parsed.host.memory = bcfilt_sim::memory_grant::busy;
            else if (mode == "refused") parsed.host.memory = bcfilt_sim::memory_grant::refused;
            else throw usage_error("--memory takes granted, busy-once, busy or refused, not '" + mode + "'");
        } else if (arg == "--files") {
            parsed.host.files = value();
            if (!std::filesystem::is_directory(parsed.host.files))
                throw usage_error("--files: not a directory: " + parsed.host.files.string());
        } else if (arg == "--status-page") {
            parsed.status_page = value();
        } else if (arg == "--buffer-size") {
            parsed.split.buffer_size = static_cast<uint32_t>(parse_number(arg, value(), 1, BCF_MAX_INPUT_BUFFER));
        } else if (arg == "--random-split") {
            parsed.split.random_seed = parse_number(arg, value(), 0, UINT64_MAX);
        } else if (arg == "-o" || arg == "--output") {
            parsed.output = value();
#ifdef BCFILT_HOST_PAGES
        } else if (arg == "--pages") {
            parsed.pages = value();
        } else if (arg == "--dpi") {
            parsed.dpi = static_cast<int>(parse_number(arg, value(), 72, 1200));
        } else if (arg == "--verify") {
            parsed.verify = true;
        } else if (arg == "--full-ascii") {
            parsed.full_ascii = true;
#endif
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw usage_error("unknown option " + arg);
        } else {
            if (job_given) throw usage_error("only one job can be given");
            parsed.job = arg;
            job_given = true;
        }
    }
    if (!job_given) throw usage_error("no job given");
    if (parsed.controls.empty()) parsed.controls.push_back("2;");
    return parsed;
}

std::vector<uint8_t> read_job(const std::string& name) {
    if (name == "-") {
        return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read job " + name + ": " + std::strerror(errno));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

#ifdef BCFILT_HOST_PAGES
void write_pages(const std::vector<bcfilt_sim::page_image>& pages,
                 const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    // Pages of an earlier, longer job would look like part of this one.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= 12 && name.starts_with("page-") && name.ends_with(".png") &&
            name.find_first_not_of("0123456789", 5) == name.size() - 4)
            std::filesystem::remove(entry.path());
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%03zu.png", i + 1);
        bcfilt_sim::write_png(pages[i], directory / name);
    }
    std::cerr << "bcfilt-host: wrote " << pages.size() << (pages.size() == 1 ? " page" : " pages")
              << " to " << directory.string() << "\n";
}

void print_warnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        std::cerr << "bcfilt-host: page renderer: " << warning << "\n";
}

// --pages alone: renders the stream the printer receives and writes the pages.
void render_pages(const std::vector<uint8_t>& stream, const options& opts) {
    bcfilt_sim::render_options render;
    render.dpi = opts.dpi;
    render.host_unit = opts.host.unit;
    const bcfilt_sim::render_result result = bcfilt_sim::render_stream(stream, render);
    print_warnings(result.warnings);
    for (const bcfilt_sim::note_record& note : result.notes)
        std::cerr << "bcfilt-host: note on page " << note.page + 1 << " at " << note.x_inch << ", "
                  << note.y_inch << " in: " << note.text << "\n";
    write_pages(result.pages, *opts.pages);
}

// --verify: renders and scans (the notes go into the table), and writes the
// pages if asked.
bcfilt_sim::verify_result verify(const std::vector<uint8_t>& stream, const options& opts) {
    bcfilt_sim::verify_options verify;
    verify.dpi = opts.dpi;
    verify.host_unit = opts.host.unit;
    verify.scan.code39_extended = opts.full_ascii;
    bcfilt_sim::verify_result result = bcfilt_sim::verify_stream(stream, verify);
    print_warnings(result.warnings);
    if (opts.pages) write_pages(result.pages, *opts.pages);
    return result;
}
#endif

} // namespace

int main(int argc, char** argv) {
    try {
        const options opts = parse(argc, argv);
        const std::vector<uint8_t> job = read_job(opts.job);

        bcfilt_sim::printer printer(opts.library, opts.host, /*private_copy=*/false);
        for (const std::string& command : opts.controls) printer.control(command);
        if (printer.host().calls().registered_export != "filt_exec_1")
            std::cerr << "bcfilt-host: warning: the plug-in did not register its filter; "
                         "the job passes unfiltered\n";

        const std::vector<uint8_t> out = printer.run(job, opts.split);
#ifdef BCFILT_HOST_PAGES
        std::optional<bcfilt_sim::verify_result> verified;
        if (opts.verify)
            verified = verify(out, opts);
        else if (opts.pages)
            render_pages(out, opts);
#endif

        if (opts.status_page) {
            std::string lines;
            for (const std::string& line : printer.host().calls().executed_lines) lines += line + "\n";
            write_file(*opts.status_page, lines.data(), lines.size());
        }
        if (opts.output) {
            write_file(*opts.output, out.data(), out.size());
        } else {
            std::cout.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
            std::cout.flush();
            if (!std::cout) throw std::runtime_error("cannot write to standard output");
        }
#ifdef BCFILT_HOST_PAGES
        if (verified) {
            // Standard output may be carrying the filtered stream.
            std::ostream& table = opts.output ? std::cout : std::cerr;
            table << bcfilt_sim::verify_report(*verified) << std::flush;
            if (!verified->every_symbol_decoded) return 3;
        }
#endif
        return 0;
    } catch (const usage_error& e) {
        std::cerr << "bcfilt-host: " << e.what() << "\nTry 'bcfilt-host --help' for more information.\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "bcfilt-host: " << e.what() << "\n";
        return 1;
    }
}
