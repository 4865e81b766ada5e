#include "plugin/startup.h"
#include "plugin/entry_points.h"

#include "host/arena.h"
#include "host/find_replace.h"
#include "host/hex_escape.h"
#include "host/module_state.h"
#include "plugin/status_page.h"
#include "host/host_services.h"
#include "host/output.h"
#include "host/pump.h"
#include "matrix/matrix_workspace.h"
#include "parser/parser.h"
#include "symbols/messages.h"

#include <bcfilt/host_interface.h>

namespace bcfilt {

namespace {
host_block* granted_block = nullptr;
}

int request_work_memory() {
    int answer = host_request_memory(BCF_WORK_MEMORY_SIZE, &granted_block);
    if (answer == BCF_MEMORY_BUSY) {
        host_memory_retry();
        answer = host_request_memory(BCF_WORK_MEMORY_SIZE, &granted_block);
    }
    work_arena = nullptr;
    if (answer != 0) return BCF_DECLINED_MEMORY;
    // A grant must describe a block that can hold the arena.
    if (granted_block == nullptr || granted_block->base == nullptr || granted_block->size < 0 ||
        static_cast<uint32_t>(granted_block->size) < sizeof(BIG_ARRAYS) + 3)
        return BCF_DECLINED_BLOCK;
    granted_block->flags = static_cast<int32_t>(static_cast<uint32_t>(granted_block->flags) |
                                                BCF_BLOCK_IN_USE);
    work_arena = reinterpret_cast<BIG_ARRAYS*>(align_arena_base(granted_block->base));
    return 0;
}

void reset_module_state() {
    set_service_table(nullptr);
    life = {};
    capture = {};
    pump = {};
    output = {};
    work_arena = nullptr;
    granted_block = nullptr;
    hex_escape_char = 0;
    page_count = 0;
    active_pair_count = 0;
}

void initialize_module() {
    parser_startup(static_cast<uint16_t>(host_unit()), run_command_letter);
    output_attach(work_arena->output_buffer);
    pump_startup();
    unprinted_notes_startup();
    matrix_startup();
    find_replace_startup();
}

} // namespace bcfilt
