#include "parser/parser.h"

#include "host/pump.h"
#include "parser/barcode_job.h"
#include "parser/keywords.h"
#include "parser/stream.h"

namespace bcfilt {

bool status_count_flag = false;
uint16_t unit_code = 0;

void parser_startup(uint16_t host_unit) {
    unit_code = host_unit;
    status_count_flag = false;
    job = {};
    job_fonts = {};
    stream_startup();
    keywords_startup();
    pump.parser_state = stream_watch;
}

} // namespace bcfilt
