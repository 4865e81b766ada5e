// Start-up: the work memory, the arena and every table, once per load.
#pragma once

namespace bcfilt {

// 0 when the host granted the work memory, 1 when it refused.
int request_work_memory();
void initialize_module();

} // namespace bcfilt
