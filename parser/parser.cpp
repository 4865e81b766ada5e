#include "parser/parser.h"

#include "host/output.h"
#include "host/pump.h"

namespace bcfilt {

bool status_count_flag = false;
uint16_t unit_code = 0;

namespace {
void copy_byte() { write_byte(pump.current_byte); }
} // namespace

void parser_startup(uint16_t host_unit) {
    unit_code = host_unit;
    pump.parser_state = copy_byte;
}

} // namespace bcfilt
