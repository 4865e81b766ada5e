// Reading a drawn linear symbol back from the PCL the plug-in wrote: its
// bars and spaces, its text lines and any refusal message.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace linear_output {

// A whole PCL number at `at` (decimals are not used by these tests).
inline uint32_t read_number(const std::string& out, size_t& at) {
    uint32_t value = 0;
    while (at < out.size() && out[at] >= '0' && out[at] <= '9')
        value = value * 10 + uint32_t(out[at++] - '0');
    return value;
}

// Widths in 1/600 inch of the bars and spaces, alternately from the first
// bar; a space is its move minus the bar it moves past. Ends where the
// closing sequence moves back to the baseline.
inline std::vector<uint32_t> elements(const std::string& out) {
    std::vector<uint32_t> widths;
    uint32_t last_bar = 0;
    for (size_t at = 0; at < out.size(); ++at) {
        if (out.compare(at, 3, "\x1b*c") == 0) {
            at += 3;
            last_bar = read_number(out, at);
            if (out[at] == 'a') widths.push_back(last_bar);
        } else if (!widths.empty() && out.compare(at, 4, "\x1b*p+") == 0) {
            at += 4;
            widths.push_back(read_number(out, at) - last_bar);
        } else if (!widths.empty() && out.compare(at, 4, "\x1b&a+") == 0) {
            break;
        }
    }
    return widths;
}

// The widths as letters: `names` maps each width to its letter ('?' else).
inline std::string classes(const std::vector<uint32_t>& widths,
                           const std::map<uint32_t, char>& names) {
    std::string letters;
    for (const uint32_t w : widths) {
        const auto it = names.find(w);
        letters += it == names.end() ? '?' : it->second;
    }
    return letters;
}

// The human-readable lines in order: the bytes after each font selection
// ("ESC(s...T") up to the next escape.
inline std::vector<std::string> text_lines(const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = out.find("\x1b(s"); at != std::string::npos; at = out.find("\x1b(s", at)) {
        const size_t start = out.find('T', at) + 1;
        const size_t end = out.find('\x1b', start);
        lines.push_back(out.substr(start, end - start));
        at = start;
    }
    return lines;
}

// The vertical move written just before each text line's horizontal move
// (decipoints, negative above the baseline).
inline std::vector<int> text_offsets(const std::string& out) {
    std::vector<int> offsets;
    for (size_t at = out.find("\x1b(s"); at != std::string::npos; at = out.find("\x1b(s", at + 1)) {
        const size_t move = out.rfind("\x1b&a", at);
        size_t digits = move + 4;
        const int value = int(read_number(out, digits));
        offsets.push_back(out[move + 3] == '-' ? -value : value);
    }
    return offsets;
}

// The message printed in place of a refused symbol, empty if none.
inline std::string note(const std::string& out) {
    const size_t at = out.find("NOTE \"");
    if (at == std::string::npos) return {};
    return out.substr(at + 6, out.find('"', at + 6) - at - 6);
}

} // namespace linear_output
