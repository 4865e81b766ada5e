// Reading the current request's type row and parameter fields.
#pragma once

#include "request/job.h"
#include "symbols/type_table.h"

#include <initializer_list>

namespace bcfilt::request_fields {

inline const type_entry& type_row() {
    return type_table[static_cast<uint32_t>(job.type_index)];
}
inline job_parameter& param(parameter p) {
    return job.params[p];
}
inline int32_t first(parameter p) {
    return job.params[p].values[0];
}
inline uint32_t places(parameter p) {
    return job.params[p].places[0];
}
inline bool given(parameter p) {
    return job.params[p].count != 0;
}

inline void set_values(parameter p, std::initializer_list<int32_t> values) {
    job_parameter& target = param(p);
    target.values = {};
    target.places = {};
    uint32_t i = 0;
    for (const int32_t v : values)
        target.values[i++] = v;
    target.count = i;
}

} // namespace bcfilt::request_fields
