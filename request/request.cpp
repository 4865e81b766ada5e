#include "host/output.h"
#include "request/error_codes.h"
#include "request/job.h"
#include "request/print_context.h"
#include "request/resolved.h"

namespace bcfilt {

barcode_job job;
resolved_parameters resolved;
symbol_text human_text;
print_context printing;

namespace {
uint8_t wrong_char = 0;
} // namespace

void record_wrong_char(uint8_t byte) {
    wrong_char = byte;
}
uint8_t recorded_wrong_char() {
    return wrong_char;
}

void write_command_introducer() {
    write_bytes(printing.introducer);
}

} // namespace bcfilt
