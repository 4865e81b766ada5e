#include "plugin/status_page.h"

#include "host/arena.h"
#include "host/find_replace.h"
#include "host/host_services.h"
#include "host/host_texts.h"
#include "host/module_state.h"
#include "host/number_format.h"
#include "parser/parser.h"

#include <cstring>

namespace bcfilt {

uint32_t page_count = 0;

namespace {

// Builds one NUL-terminated line in the arena's status line buffer. Every
// line is far shorter than the buffer; appends stop short of its end anyway.
// The texts are NUL-terminated too: they are copied as they are read, with
// no length taken first.
class status_line {
  public:
    status_line() : line_(work_arena->status_line) {
        std::memset(line_, 0xFF, status_line_size);
        line_[0] = 0;
    }
    status_line& operator<<(const char* text) {
        while (*text != 0)
            put(*text++);
        return *this;
    }
    status_line& operator<<(uint32_t number) {
        const formatted_number digits = format_integer(number);
        for (uint32_t i = 0; i < digits.length; ++i)
            put(digits.text[i]);
        return *this;
    }
    void send() const { host_execute_line(reinterpret_cast<const char*>(line_)); }

  private:
    void put(char c) {
        if (length_ + 1 >= status_line_size) return;
        line_[length_++] = static_cast<uint8_t>(c);
        line_[length_] = 0;
    }

    uint8_t* line_;
    uint32_t length_ = 0;
};

void send_quoted(const char* content) {
    status_line line;
    line << status_page_text::line_prefix << "\"" << content << "\";";
    line.send();
}

void send_settings_summary() {
    status_line line;
    line << status_page_text::line_prefix << "\"";
    if (status_count_flag) line << "SPN" << page_count << "/";
    line << "A1/E1/RS" << active_pair_count << "/RS"
         << (life.enable_indicator == 1 ? "E" : "D") << "/R0/LE0/V0/M1";
    line << "\";";
    line.send();
}

} // namespace

void print_status_page() {
    using namespace status_page_text;
    ++page_count;
    {
        status_line line;
        line << open_page;
        line.send();
    }
    send_quoted(title);
    send_quoted(subtitle);
    send_quoted(host_heading);
    send_quoted(level_heading);
    {
        status_line line;
        line << line_prefix << "\"" << life.host_level << "\";";
        line.send();
    }
    send_quoted(settings_heading);
    send_settings_summary();
    send_quoted("");
    send_quoted(fonts_note);
    send_quoted(escape_note);
    send_quoted(capture_note);
    send_quoted(find_replace_note);
    status_line line;
    line << close_page << "\"" << closing_text << "\";";
    line.send();
}

} // namespace bcfilt
