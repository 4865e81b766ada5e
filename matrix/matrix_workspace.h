// The work arena's areas of the two-dimensional encoders: one symbol
// workspace that each encoder lays its own working memory over (only one
// encoder runs at a time), and the binary-field tables of the Reed-Solomon
// coder, which keep their cache from symbol to symbol.
#pragma once

#include "host/arena.h"
#include "matrix/reed_solomon.h"

#include <new>

namespace bcfilt {

static_assert(sizeof(binary_field) <= binary_field_bytes);
static_assert(alignof(binary_field) <= 4);

// Lays the field record over its area; start-up runs it once per arena.
void matrix_startup();

binary_field& matrix_field();

template <typename Workspace> Workspace& matrix_workspace() {
    static_assert(sizeof(Workspace) <= symbol_workspace_bytes);
    static_assert(alignof(Workspace) <= 4);
    // The workspaces hold plain arrays that each encoder fills before reading.
    return *std::launder(reinterpret_cast<Workspace*>(work_arena->symbol_workspace));
}

} // namespace bcfilt
