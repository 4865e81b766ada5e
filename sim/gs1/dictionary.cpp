#include "sim/gs1/dictionary.h"

namespace bcfilt_sim::gs1 {
namespace {

#include "gs1_ai_rows.inc"

} // namespace

size_t ai_row::component_count() const {
    size_t n = 0;
    while (n < components.size() && components[n].charset != 0)
        ++n;
    return n;
}

size_t ai_row::fixed_length() const {
    size_t total = 0;
    for (size_t k = 0; k < component_count(); ++k)
        total += components[k].max;
    return total;
}

std::span<const ai_row> ai_rows() {
    return ai_rows_table;
}

const ai_row* find_ai_row(std::string_view ai) {
    for (const ai_row& row : ai_rows_table)
        if (ai.size() == row.first.size() && ai >= row.first && ai <= row.last) return &row;
    return nullptr;
}

} // namespace bcfilt_sim::gs1
