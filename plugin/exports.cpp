// The six functions the host looks up by name. Everything else is hidden.
#include "host/host_services.h"
#include "host/pump.h"
#include "plugin/entry_points.h"

#include <bcfilt/host_interface.h>

#define BCFILT_EXPORT extern "C" __attribute__((visibility("default")))

BCFILT_EXPORT void api_init(const bcf_service* services) { bcfilt::set_service_table(services); }

BCFILT_EXPORT int api_main(void) { return bcfilt::run_control_command(); }

BCFILT_EXPORT int main_start(void) { return bcfilt::run_host_letter(); }

BCFILT_EXPORT void filt_exec(char** buffer, unsigned long* length) { bcfilt::run_filter(buffer, length); }

BCFILT_EXPORT void filt_exec_1(char** buffer, unsigned long* length) {
    bcfilt::run_filter(buffer, length);
}

BCFILT_EXPORT void filt_exec_2(char** buffer, unsigned long* length, long* flag) {
    bcfilt::run_flagged_filter(buffer, length, flag);
}
