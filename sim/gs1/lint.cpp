#include "sim/gs1/lint.h"

#include "sim/gs1/dictionary.h"
#include "sim/gs1/linters.h"

#include <algorithm>

namespace bcfilt_sim::gs1 {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// An AI against a pairing pattern, "n" any digit.
bool matches(std::string_view pattern, std::string_view ai) {
    if (pattern.size() != ai.size()) return false;
    for (size_t k = 0; k < ai.size(); ++k)
        if (pattern[k] != 'n' && pattern[k] != ai[k]) return false;
    return true;
}

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (size_t begin = 0;;) {
        const size_t end = text.find(at, begin);
        parts.push_back(text.substr(begin, end - begin));
        if (end == std::string_view::npos) return parts;
        begin = end + 1;
    }
}

std::string in_brackets(std::string_view text) {
    std::string out;
    for (const std::string_view part : split(text, '+'))
        out += (out.empty() ? "(" : " with (") + std::string(part) + ")";
    return out;
}

struct reader {
    std::string_view data;
    lint_result result;

    void note(std::string_view ai, std::string what) {
        result.findings.push_back({std::string(ai), std::move(what)});
    }

    // The row of the AI at `at`: 2, 3 or 4 digits.
    const ai_row* row_at(size_t at, std::string& ai) const {
        for (size_t digits = 2; digits <= 4 && at + digits <= data.size(); ++digits) {
            const std::string_view candidate = data.substr(at, digits);
            if (!std::all_of(candidate.begin(), candidate.end(), is_digit)) break;
            if (const ai_row* row = find_ai_row(candidate)) {
                ai = candidate;
                return row;
            }
        }
        return nullptr;
    }

    // The value's components: lengths, character sets, linters.
    void components(const ai_row& row, const std::string& ai, std::string_view value) {
        size_t at = 0;
        for (size_t k = 0; k < row.component_count(); ++k) {
            const ai_component& c = row.components[k];
            if (at == value.size() && c.optional) break;
            const size_t length = c.min == c.max ? c.max : value.size() - at;
            if (value.size() - at < length || length < c.min || length > c.max) {
                note(ai, "length " + std::to_string(value.size()) + " of " +
                             std::to_string(c.min == c.max ? row.fixed_length() : c.max));
                return;
            }
            const std::string_view part = value.substr(at, length);
            if (const std::string fault = check_charset(c.charset, part); !fault.empty())
                note(ai, fault);
            for (const std::string_view linter : c.linters) {
                if (linter.empty()) break;
                if (const std::string fault = run_linter(linter, part); !fault.empty())
                    note(ai, std::string(linter) + ": " + fault);
            }
            at += length;
        }
        if (at < value.size())
            note(ai,
                 "length " + std::to_string(value.size()) + ", " + std::to_string(at) + " at most");
    }

    // Answers whether every element could be read.
    bool elements() {
        size_t at = 0;
        bool separator_due = false; // a value that needs one ended before `at`
        while (at < data.size()) {
            if (data[at] == group_separator) {
                if (!separator_due) note("", "a separator where no value ends");
                separator_due = false;
                ++at;
                continue;
            }
            std::string ai;
            const ai_row* row = row_at(at, ai);
            if (row == nullptr) {
                note(data.substr(at, std::min<size_t>(4, data.size() - at)), "unknown AI");
                return false;
            }
            at += ai.size();
            size_t end = std::min(data.find(group_separator, at), data.size());
            if (row->predefined) end = std::min(end, at + row->fixed_length());
            const std::string_view value = data.substr(at, end - at);
            components(*row, ai, value);
            result.elements.push_back({ai, std::string(value)});
            at = end;
            separator_due = true;
            if (!row->predefined && at < data.size()) separator_due = data[at] == group_separator;
        }
        if (!data.empty() && data.back() == group_separator) note("", "a separator at the end");
        return true;
    }

    bool carried(std::string_view pattern, std::string_view except = {}) const {
        return std::any_of(result.elements.begin(), result.elements.end(), [&](const element& e) {
            return e.ai != except && matches(pattern, e.ai);
        });
    }

    void pairings() {
        for (size_t k = 0; k < result.elements.size(); ++k) {
            const element& e = result.elements[k];
            for (size_t j = 0; j < k; ++j)
                if (result.elements[j].ai == e.ai && result.elements[j].value != e.value)
                    note(e.ai, "twice, with different values");
            const ai_row* row = find_ai_row(e.ai);
            for (const std::string_view pairing : row->pairings) {
                if (pairing.starts_with("req:")) {
                    const auto options = split(pairing.substr(4), ',');
                    const bool met = std::any_of(options.begin(), options.end(), [&](auto option) {
                        const auto parts = split(option, '+');
                        return std::all_of(parts.begin(), parts.end(),
                                           [&](auto part) { return carried(part); });
                    });
                    if (met) continue;
                    std::string needed;
                    for (size_t o = 0; o < options.size(); ++o)
                        needed += (o == 0                    ? ""
                                   : o + 1 == options.size() ? " or "
                                                             : ", ") +
                                  in_brackets(options[o]);
                    note(e.ai, "needs " + needed);
                } else if (pairing.starts_with("ex:")) {
                    for (const std::string_view pattern : split(pairing.substr(3), ','))
                        if (carried(pattern, e.ai))
                            note(e.ai, "not allowed with (" + std::string(pattern) + ")");
                }
            }
        }
    }
};

} // namespace

std::string lint_result::summary() const {
    if (findings.empty()) return "GS1 ok";
    std::string text = "GS1:";
    for (size_t k = 0; k < findings.size(); ++k) {
        text += k == 0 ? " " : "; ";
        if (!findings[k].ai.empty()) text += "(" + findings[k].ai + ") ";
        text += findings[k].what;
    }
    return text;
}

lint_result lint(std::string_view data) {
    reader r{data, {}};
    if (data.empty()) {
        r.note("", "no data");
        return r.result;
    }
    // The pairings only of data read to the end.
    if (r.elements()) r.pairings();
    return r.result;
}

} // namespace bcfilt_sim::gs1
