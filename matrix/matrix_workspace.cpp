#include "matrix/matrix_workspace.h"

#include "matrix/module_printer.h"

namespace bcfilt {

void matrix_startup() {
    new (work_arena->binary_field_area) binary_field{};
}

binary_field& matrix_field() {
    return *std::launder(reinterpret_cast<binary_field*>(work_arena->binary_field_area));
}

} // namespace bcfilt
