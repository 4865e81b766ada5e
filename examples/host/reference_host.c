/*
 * bcfilt-reference-host: the smallest complete printer-controller host for
 * the bcfilt plug-in, in plain C11, for firmware teams to start from.
 *
 *   bcfilt-reference-host [--buffer-size N] [--control TEXT] LIBRARY JOB [OUTPUT]
 *
 * It does what a controller does with the plug-in, in order:
 *   1. loads the library and looks up its entry points by name;
 *   2. hands it a service table (api_init) holding the host functions it
 *      calls back;
 *   3. runs the plug-in's control command (api_main), as the controller's
 *      interpreter does when it meets that command: the plug-in starts up,
 *      takes its work memory and registers its stream filter;
 *   4. passes the print job through the registered filter, buffer by
 *      buffer, and sends every answer on to the printer (here: OUTPUT);
 *   5. at the end of the job asks the plug-in whether it still holds bytes.
 *
 * Every slot's function below says what a real controller puts there. The
 * output is byte for byte that of the simulated host, bcfilt-host, for the
 * same job, control command and buffer size.
 *
 * Exit status: 0 done, 1 failed (one line on standard error), 2 wrong usage.
 */
#define _POSIX_C_SOURCE 200809L

#include <bcfilt/host_interface.h>

#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PROGRAM "bcfilt-reference-host"
#define DEFAULT_BUFFER_SIZE 4096u
#define DEFAULT_CONTROL "2;"
/* The export the host calls as the filter: filt_exec_1's two arguments. */
#define FILTER_EXPORT "filt_exec_1"
/* Empty buffers that may follow a job's last byte. Each one hands back up to
 * BCF_OUTPUT_BUFFER_SIZE bytes, so no job comes near this; it only stops a
 * plug-in that never ends its answers. */
#define MOST_EMPTY_BUFFERS 100000L

/* ------------------------------------------------------------------------ */
/* The plug-in's entry points                                               */
/* ------------------------------------------------------------------------ */

/* The header declares the entry points as functions, for a host linked with
 * the plug-in; a host that loads it at run time needs pointer types of its
 * own, under names of its own (a variable named api_init would clash with
 * the header's declaration). */
typedef void (*api_init_fn)(const bcf_service* services);
typedef int (*api_main_fn)(void);
typedef int (*main_start_fn)(void);
typedef void (*filt_exec_fn)(char** buffer, unsigned long* length);
typedef void (*filt_exec_2_fn)(char** buffer, unsigned long* length, long* flag);

/* The compiler checks these types against the header's declarations. The
 * operands of _Generic are not evaluated: nothing here refers to the
 * plug-in's symbols at link time. */
_Static_assert(_Generic(&api_init, api_init_fn : 1, default : 0), "api_init");
_Static_assert(_Generic(&api_main, api_main_fn : 1, default : 0), "api_main");
_Static_assert(_Generic(&main_start, main_start_fn : 1, default : 0), "main_start");
_Static_assert(_Generic(&filt_exec_1, filt_exec_fn : 1, default : 0), "filt_exec_1");
_Static_assert(_Generic(&filt_exec_2, filt_exec_2_fn : 1, default : 0), "filt_exec_2");

struct plugin_entry_points {
    api_init_fn api_init;
    api_main_fn api_main;
    main_start_fn main_start;
    /* Looked up only to be sure the library is the whole plug-in: the
     * filter this host calls is the one the plug-in registers (slot 19). */
    filt_exec_fn filt_exec;
    filt_exec_fn filt_exec_1;
    filt_exec_2_fn filt_exec_2;
};

/* ------------------------------------------------------------------------ */
/* The host's state                                                         */
/* ------------------------------------------------------------------------ */

/* The slots are plain C functions and the plug-in passes them no context
 * pointer, so what they share with the rest of the host lives here. A
 * controller keeps the same in its own plug-in record. */
struct host_state {
    const char* library_name;
    void* library; /* the dlopen handle: slot 19 looks the filter up in it */

    const char* command;     /* slot 0 serves this control command... */
    size_t command_position; /* ...from here */

    /* Slot 7's grant. The plug-in keeps the descriptor's address and sets
     * BCF_BLOCK_IN_USE in its flags, so it must live as long as the
     * plug-in: static here, in the firmware's block list on a controller. */
    host_block work_block;

    /* Slots 19 and 20: the registered filter and whether it is on. */
    char filter_name[16];
    filt_exec_fn filter;
    int filter_on;
};

static struct host_state host;

/* The table must outlive every call into the plug-in, which keeps its
 * address and reads a slot afresh at each call. Static, so every slot this
 * host does not serve is NULL. */
static bcf_service services[BCF_SERVICE_SLOTS];

/* ------------------------------------------------------------------------ */
/* Failures                                                                 */
/* ------------------------------------------------------------------------ */

/* One line on standard error, then exit 1. */
static void fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    fputs(PROGRAM ": ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
    exit(1);
}

static void warn(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    fputs(PROGRAM ": warning: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
}

/* ------------------------------------------------------------------------ */
/* Looking up exports                                                       */
/* ------------------------------------------------------------------------ */

/* dlsym answers an object pointer, and ISO C converts none to a function
 * pointer; POSIX gives both the same representation, so the bits are copied.
 * NULL when the library has no such export. */
_Static_assert(sizeof(void*) == sizeof(bcf_service), "function and object pointers differ");

static bcf_service look_up(const char* name) {
    void* address = dlsym(host.library, name);
    bcf_service function;
    memcpy(&function, &address, sizeof function);
    return function;
}

static bcf_service entry_point(const char* name) {
    bcf_service function = look_up(name);
    if (function == NULL)
        fail("%s does not export %s; is it the bcfilt plug-in?", host.library_name, name);
    return function;
}

static struct plugin_entry_points load_plugin(const char* library_name) {
    host.library_name = library_name;
    /* RTLD_NOW: an unresolved symbol fails here, not in the middle of a
     * job. RTLD_LOCAL: the plug-in's symbols stay out of the global name
     * space. */
    host.library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    if (host.library == NULL) {
        const char* reason = dlerror();
        fail("cannot load %s: %s", library_name, reason != NULL ? reason : "unknown reason");
    }
    struct plugin_entry_points entry;
    entry.api_init = (api_init_fn)entry_point("api_init");
    entry.api_main = (api_main_fn)entry_point("api_main");
    entry.main_start = (main_start_fn)entry_point("main_start");
    entry.filt_exec = (filt_exec_fn)entry_point("filt_exec");
    entry.filt_exec_1 = (filt_exec_fn)entry_point("filt_exec_1");
    entry.filt_exec_2 = (filt_exec_2_fn)entry_point("filt_exec_2");
    return entry;
}

/* ------------------------------------------------------------------------ */
/* The service table's slots                                                */
/* ------------------------------------------------------------------------ */

/* Slot 0: the next byte of the control command being run. The plug-in reads
 * up to the command's ';'; the end of the command is -1, which the plug-in
 * takes as ';'. On a controller: the interpreter's input, just after the
 * command's name. */
static int slot_next_command_byte(void) {
    if (host.command == NULL || host.command[host.command_position] == '\0') return -1;
    return (unsigned char)host.command[host.command_position++];
}

/* Slot 7: the plug-in's work memory, asked for once at start-up
 * (BCF_WORK_MEMORY_SIZE bytes; it aligns the base itself). Answers 0 and
 * the descriptor when granted; any other answer but BCF_MEMORY_BUSY refuses
 * and the plug-in declines. A controller grants from its block allocator and
 * may answer BCF_MEMORY_BUSY once when memory is short for now. */
static int slot_memory_request(uint32_t size, host_block** block) {
    if (block == NULL || host.work_block.base != NULL || size > INT32_MAX) return 1;
    uint8_t* base = malloc(size);
    if (base == NULL) return 1;
    host.work_block.base = base;
    host.work_block.size = (int32_t)size;
    host.work_block.flags = 0;
    host.work_block.next = NULL;
    *block = &host.work_block;
    return 0;
}

/* Slot 10: called after a BCF_MEMORY_BUSY answer, before the plug-in asks
 * again. This host never answers busy; a controller would free caches or
 * wait for a job to release memory here. */
static void slot_memory_retry(void) {}

/* Slot 11: command lines of the host's command language, one at a time.
 * The status page (control letter P) comes this way. A controller feeds
 * them to its interpreter; this host shows them. */
static int slot_execute(const char* const* lines, int count) {
    for (int i = 0; lines != NULL && i < count; ++i)
        if (lines[i] != NULL) fprintf(stderr, "host: %s\n", lines[i]);
    return 0;
}

/* Slot 15: the host's level. Below BCF_MINIMUM_HOST_LEVEL the plug-in
 * declines for good. */
static uint32_t slot_host_level(void) {
    return 80;
}

/* Slot 19: the plug-in registers its stream filter: a name for the
 * controller's filter list ("QMFT") and the export to call. The host calls
 * the export with filt_exec_1's two arguments, so it takes that one only;
 * calling another through that type would be undefined. The plug-in does
 * not read the answer. */
static int slot_register_filter(const char* filter_name, const char* export_name) {
    if (export_name == NULL || strcmp(export_name, FILTER_EXPORT) != 0) {
        warn("the plug-in registered \"%s\" as its filter; this host calls only " FILTER_EXPORT,
             export_name != NULL ? export_name : "(null)");
        return 1;
    }
    host.filter = (filt_exec_fn)look_up(export_name);
    if (host.filter == NULL) return 1;
    snprintf(host.filter_name, sizeof host.filter_name, "%s",
             filter_name != NULL ? filter_name : "");
    return 0;
}

/* Slot 20: switch the registered filter on (1). */
static int slot_enable_filter(int on) {
    host.filter_on = on == 1;
    return 0;
}

/* Slot 21: the host's unit of measure (0 inch, 1 centimetre, 2 dots,
 * 3 points), for the host-language commands' measures. */
static int slot_unit(void) {
    return 0;
}

/* Slot 27: called once during start-up; a controller may note that the
 * plug-in is alive. The answer is unused. */
static int slot_startup(void) {
    return 0;
}

/* The file slots (53 create, 54 close, 55 write, 59 discard) stay NULL:
 * this host has no file store, so capture (control letter S) cannot open its
 * files and is refused; filtering goes on as before. A controller with a
 * file system serves them (sim/host.cpp shows how) and keeps every name
 * inside its file area. */
static void fill_service_table(void) {
    services[BCF_SLOT_NEXT_COMMAND_BYTE] = (bcf_service)slot_next_command_byte;
    services[BCF_SLOT_MEMORY_REQUEST] = (bcf_service)slot_memory_request;
    services[BCF_SLOT_MEMORY_RETRY] = (bcf_service)slot_memory_retry;
    services[BCF_SLOT_EXECUTE] = (bcf_service)slot_execute;
    services[BCF_SLOT_HOST_LEVEL] = (bcf_service)slot_host_level;
    services[BCF_SLOT_REGISTER_FILTER] = (bcf_service)slot_register_filter;
    services[BCF_SLOT_ENABLE_FILTER] = (bcf_service)slot_enable_filter;
    services[BCF_SLOT_UNIT] = (bcf_service)slot_unit;
    services[BCF_SLOT_STARTUP] = (bcf_service)slot_startup;
}

/* ------------------------------------------------------------------------ */
/* Control commands                                                         */
/* ------------------------------------------------------------------------ */

static const char* declined_reason(int answer) {
    switch (answer) {
    case BCF_DECLINED_SERVICES: return "BCF_DECLINED_SERVICES (slot 0, 7, 15 or 19 is NULL)";
    case BCF_DECLINED_HOST_LEVEL: return "BCF_DECLINED_HOST_LEVEL (the host level is too low)";
    case BCF_DECLINED_MEMORY: return "BCF_DECLINED_MEMORY (the work memory was refused)";
    case BCF_DECLINED_BLOCK: return "BCF_DECLINED_BLOCK (the granted block is unusable)";
    default: return "an answer this host does not know";
    }
}

/* Slot 0 serves `command` while the plug-in runs it. */
static void run_control_command(const struct plugin_entry_points* entry, const char* command) {
    host.command = command;
    host.command_position = 0;
    const int answer = entry->api_main();
    host.command = NULL;
    /* Once declined, the plug-in declines every later command too and hands
     * every buffer back untouched: a controller carries on without it. */
    if (answer != 0) fail("the plug-in declined: %d, %s", answer, declined_reason(answer));
}

/* Control letter H through main_start: how many bytes of the stream the
 * plug-in still holds. Asked only after start-up; before it the answer is
 * the letter itself. */
static int held_stream_bytes(const struct plugin_entry_points* entry) {
    host.command = "H;";
    host.command_position = 0;
    const int held = entry->main_start();
    host.command = NULL;
    return held;
}

/* ------------------------------------------------------------------------ */
/* Streaming the job                                                        */
/* ------------------------------------------------------------------------ */

struct job_stream {
    FILE* job;
    const char* job_name;
    FILE* output;
    const char* output_name;
    unsigned long buffer_size;
    char* piece; /* the host's buffer, as the job is read into it */
    char* input; /* the copy handed to the filter */
};

static void send_to_printer(const struct job_stream* stream, const char* data,
                            unsigned long length) {
    if (length != 0 && fwrite(data, 1, length, stream->output) != length)
        fail("cannot write %s: %s", stream->output_name, strerror(errno));
}

/* One filter call. The plug-in only reads its input; it never writes into
 * it (the check below shows it), and what it must keep of it (an unfinished
 * sequence, input waiting for output room) it copies into its work block
 * before it returns. So a controller may hand over its receive buffer itself
 * and reuse it at once; this host passes a copy, as the simulated host does.
 * The call changes the two variables: on return they describe the plug-in's
 * output buffer, which stays valid only until the next call into the
 * plug-in, so the answer is sent on first. Answers the output's length. */
static unsigned long filter_call(const struct job_stream* stream, unsigned long length) {
    memcpy(stream->input, stream->piece, length);
    char* buffer = stream->input;
    unsigned long answer_length = length;
    host.filter(&buffer, &answer_length);
    if (memcmp(stream->input, stream->piece, length) != 0)
        fail("the plug-in wrote into its input buffer");
    send_to_printer(stream, buffer, answer_length);
    return answer_length;
}

static unsigned long read_piece(const struct job_stream* stream) {
    const size_t length = fread(stream->piece, 1, stream->buffer_size, stream->job);
    if (ferror(stream->job)) fail("cannot read job %s: %s", stream->job_name, strerror(errno));
    return (unsigned long)length;
}

static void stream_job(const struct job_stream* stream) {
    const int filtering = host.filter != NULL && host.filter_on;
    if (!filtering)
        warn("the plug-in did not register its filter (control letter 2 or 0); the job passes "
             "unfiltered");
    for (unsigned long length; (length = read_piece(stream)) != 0;) {
        if (filtering)
            filter_call(stream, length);
        else
            send_to_printer(stream, stream->piece, length);
    }
    if (!filtering) return;
    /* The end of the job: empty buffers while output comes back. The first
     * passes on what the plug-in held to the end (bytes that may begin a
     * find string); the later ones input whose output did not fit one
     * call's output buffer. */
    long calls = 0;
    while (filter_call(stream, 0) != 0)
        if (++calls == MOST_EMPTY_BUFFERS)
            fail("the plug-in still answered after %ld empty buffers", calls);
}

/* ------------------------------------------------------------------------ */
/* The command line                                                         */
/* ------------------------------------------------------------------------ */

static const char usage[] =
    "usage: " PROGRAM " [--buffer-size N] [--control TEXT] LIBRARY JOB [OUTPUT]\n";
static const char help[] =
    "Run the print job JOB through the bcfilt plug-in LIBRARY as a printer\n"
    "controller does and write what the printer receives to OUTPUT (default:\n"
    "standard output). --buffer-size: 1 to 262144 bytes per filter call (default\n"
    "4096); --control: the control command, repeatable (default '2;').\n";

static void usage_error(const char* problem, const char* argument) {
    fprintf(stderr, PROGRAM ": %s%s\n%s", problem, argument, usage);
    exit(2);
}

struct options {
    unsigned long buffer_size;
    const char** controls;
    int control_count;
    const char* library;
    const char* job;
    const char* output; /* NULL: standard output */
};

static unsigned long parse_buffer_size(const char* text) {
    char* end = NULL;
    errno = 0;
    const unsigned long value = strtoul(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || value < 1 ||
        value > BCF_MAX_INPUT_BUFFER)
        usage_error("--buffer-size needs a number from 1 to 262144, not ", text);
    return value;
}

static struct options parse_options(int argc, char** argv, const char** controls) {
    struct options parsed = {DEFAULT_BUFFER_SIZE, controls, 0, NULL, NULL, NULL};
    const char* positional[3];
    int positional_count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
            fputs(usage, stdout);
            fputs(help, stdout);
            exit(0);
        } else if (strcmp(arg, "--buffer-size") == 0) {
            if (i + 1 >= argc) usage_error(arg, " needs a value");
            parsed.buffer_size = parse_buffer_size(argv[++i]);
        } else if (strcmp(arg, "--control") == 0) {
            if (i + 1 >= argc) usage_error(arg, " needs a value");
            controls[parsed.control_count++] = argv[++i];
        } else if (arg[0] == '-' && arg[1] != '\0') {
            usage_error("unknown option ", arg);
        } else if (positional_count == 3) {
            usage_error("too many arguments: ", arg);
        } else {
            positional[positional_count++] = arg;
        }
    }
    if (positional_count < 2) usage_error("LIBRARY and JOB are needed", "");
    if (parsed.control_count == 0) controls[parsed.control_count++] = DEFAULT_CONTROL;
    parsed.library = positional[0];
    parsed.job = positional[1];
    parsed.output = positional_count == 3 ? positional[2] : NULL;
    return parsed;
}

/* ------------------------------------------------------------------------ */
/* The host                                                                 */
/* ------------------------------------------------------------------------ */

int main(int argc, char** argv) {
    /* Room for every --control; argc bounds their number. */
    const char** controls = malloc(sizeof *controls * (size_t)argc);
    if (controls == NULL) fail("out of memory");
    const struct options options = parse_options(argc, argv, controls);

    /* The files first: a job that cannot be read or an output that cannot
     * be written fails before the plug-in is touched. */
    struct job_stream stream = {.job_name = options.job,
                                .output = stdout,
                                .output_name = "standard output",
                                .buffer_size = options.buffer_size};
    stream.job = fopen(options.job, "rb");
    if (stream.job == NULL) fail("cannot read job %s: %s", options.job, strerror(errno));
    if (options.output != NULL) {
        stream.output = fopen(options.output, "wb");
        stream.output_name = options.output;
        if (stream.output == NULL) fail("cannot write %s: %s", options.output, strerror(errno));
    }
    stream.piece = malloc(stream.buffer_size);
    stream.input = malloc(stream.buffer_size);
    if (stream.piece == NULL || stream.input == NULL) fail("out of memory");

    /* Load, hand over the table, start up with the control commands. */
    const struct plugin_entry_points entry = load_plugin(options.library);
    fill_service_table();
    entry.api_init(services);
    for (int i = 0; i < options.control_count; ++i)
        run_control_command(&entry, options.controls[i]);

    stream_job(&stream);

    /* A job may end inside a barcode request, a string or an escape
     * sequence: the plug-in keeps those bytes for the data that would
     * follow. Not an error, but worth telling the operator. */
    if (host.filter != NULL && host.filter_on) {
        const int held = held_stream_bytes(&entry);
        if (held != 0)
            warn("the job ended while the plug-in still held %d byte%s of it (an unfinished "
                 "request, string, escape sequence or command)",
                 held, held == 1 ? "" : "s");
    }

    if (fflush(stream.output) != 0 || ferror(stream.output))
        fail("cannot write %s: %s", stream.output_name, strerror(errno));
    if (stream.output != stdout && fclose(stream.output) != 0)
        fail("cannot write %s: %s", stream.output_name, strerror(errno));
    fclose(stream.job);
    /* The plug-in stays loaded and its block granted until the process
     * ends, as in a controller, where it lives until power-off. */
    return 0;
}
