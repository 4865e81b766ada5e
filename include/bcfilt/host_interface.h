/*
 * bcfilt host interface: the contract between a printer controller's firmware
 * (the host) and the bcfilt barcode plug-in.
 *
 * The host loads the plug-in, calls api_init() once with its service table,
 * calls api_main() whenever its own interpreter meets the plug-in's control
 * command, and, once the plug-in has registered itself as a stream filter,
 * passes every buffer of print data through filt_exec_1() (or filt_exec_2()).
 *
 * Plain C; usable from C and C++. All calls happen on one host thread, one at
 * a time; the plug-in is not re-entrant.
 */
#ifndef BCFILT_HOST_INTERFACE_H
#define BCFILT_HOST_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Records exchanged with the host                                          */
/* ------------------------------------------------------------------------ */

/* A file opened by slot BCF_SLOT_FILE_CREATE. The host fills it; the plug-in
 * never reads or changes its fields and passes it back by value to the close
 * and write slots. 32 bytes on the 32-bit controllers. */
typedef struct host_file {
    char tag[4];
    int32_t handle;
    uint8_t* data;
    char name[20];
} host_file;

/* The host's descriptor of a granted memory block. After a successful grant
 * the plug-in sets bit 31 of flags (BCF_BLOCK_IN_USE) and leaves the other
 * bits alone. */
typedef struct host_block {
    uint8_t* base;
    int32_t size;
    int32_t flags;
    struct host_block* next;
} host_block;

#define BCF_BLOCK_IN_USE 0x80000000u

/* ------------------------------------------------------------------------ */
/* The service table                                                        */
/* ------------------------------------------------------------------------ */

/* The table has 68 slots, each a pointer to a host function. The plug-in keeps
 * the table's address for its lifetime and reads a slot afresh at every call.
 * Slots 0, 7, 15 and 19 are needed (without one of them api_main declines
 * with BCF_DECLINED_SERVICES); every other slot may be null. See
 * docs/integration.md for what each does and what a null slot means. */
#define BCF_SERVICE_SLOTS 68

typedef void (*bcf_service)(void);

enum bcf_slot {
    BCF_SLOT_NEXT_COMMAND_BYTE = 0, /* bcf_next_command_byte_fn */
    BCF_SLOT_MEMORY_REQUEST = 7,    /* bcf_memory_request_fn */
    BCF_SLOT_MEMORY_RETRY = 10,     /* bcf_memory_retry_fn */
    BCF_SLOT_EXECUTE = 11,          /* bcf_execute_fn */
    BCF_SLOT_HOST_LEVEL = 15,       /* bcf_host_level_fn */
    BCF_SLOT_REGISTER_FILTER = 19,  /* bcf_register_filter_fn */
    BCF_SLOT_ENABLE_FILTER = 20,    /* bcf_enable_filter_fn */
    BCF_SLOT_UNIT = 21,             /* bcf_unit_fn */
    BCF_SLOT_STARTUP = 27,          /* bcf_startup_fn */
    BCF_SLOT_FILE_CREATE = 53,      /* bcf_file_create_fn */
    BCF_SLOT_FILE_CLOSE = 54,       /* bcf_file_close_fn */
    BCF_SLOT_FILE_WRITE = 55,       /* bcf_file_write_fn */
    BCF_SLOT_FILE_DISCARD = 59      /* bcf_file_discard_fn */
};

/* Slot 0: the next byte of the control command being executed. The plug-in
 * reads up to and including the first ';'. A negative answer (the host has
 * nothing more) is taken as ';'. */
typedef int (*bcf_next_command_byte_fn)(void);

/* Slot 7: request a block of `size` bytes (the plug-in asks once for
 * BCF_WORK_MEMORY_SIZE). Answers 0 when granted (and stores the block's
 * descriptor through `block`), BCF_MEMORY_BUSY when not now (the plug-in then
 * calls slot 10 and asks exactly once more), anything else when refused. */
typedef int (*bcf_memory_request_fn)(uint32_t size, host_block** block);
#define BCF_WORK_MEMORY_SIZE 0x200000u
#define BCF_MEMORY_BUSY 29

/* Slot 10: called between a BCF_MEMORY_BUSY answer and the repeated request. */
typedef void (*bcf_memory_retry_fn)(void);

/* Slot 11: execute command lines of the host's command language. The plug-in
 * passes one NUL-terminated line at a time (count 1). The answer is ignored. */
typedef int (*bcf_execute_fn)(const char* const* lines, int count);

/* Slot 15: the host's level. Below BCF_MINIMUM_HOST_LEVEL the plug-in
 * disables itself for good. */
typedef uint32_t (*bcf_host_level_fn)(void);
#define BCF_MINIMUM_HOST_LEVEL 78u

/* Slot 19: register an exported function, by name, as the stream filter.
 * The plug-in registers "filt_exec_1" under the filter name "QMFT". */
typedef int (*bcf_register_filter_fn)(const char* filter_name, const char* export_name);

/* Slot 20: switch the registered filter on (argument 1). */
typedef int (*bcf_enable_filter_fn)(int on);

/* Slot 21: the host's unit of measure: 0 inch, 1 centimetre, 2 dots,
 * 3 points; any other answer counts as dots, a null slot as inch. */
typedef int (*bcf_unit_fn)(void);

/* Slot 27: called once during the plug-in's start-up; the answer is unused. */
typedef int (*bcf_startup_fn)(void);

/* Slots 53, 54, 55, 59: the host's file store, used for capture files.
 * `area` is always BCF_FILE_AREA, `type` BCF_FILE_TYPE and `mode`
 * BCF_FILE_MODE_WRITE. Names are NUL-terminated, at most 40 bytes, and are
 * made of letters, digits and the characters "-_+=#@~!()[]." only; a host
 * should still refuse any name that could leave its file area. */
#define BCF_FILE_AREA 8
#define BCF_FILE_TYPE 'r'
#define BCF_FILE_MODE_WRITE 2
/* Create (truncate) a file for writing; 0 on success, with `file` filled. */
typedef int (*bcf_file_create_fn)(int area, const char* name, int type, int mode,
                                  host_file* file);
/* Close a file. The answer is ignored. */
typedef int (*bcf_file_close_fn)(host_file file);
/* Append *count bytes; on return *count holds the number written. */
typedef int (*bcf_file_write_fn)(host_file file, const void* data, unsigned long* count);
/* Discard an existing file of that name (called before each create). */
typedef int (*bcf_file_discard_fn)(int area, const char* name, int type);

/* ------------------------------------------------------------------------ */
/* Entry points exported by the plug-in                                     */
/* ------------------------------------------------------------------------ */

/* The largest input buffer the host may pass to filt_exec_1/filt_exec_2, and
 * the most output one call hands back. Where a buffer's output would be
 * more, the plug-in hands back what fits and keeps the unread rest of the
 * input (up to BCF_WAITING_INPUT bytes) to read first in the next call; an
 * empty buffer reads it too, so the host ends a job with empty buffers until
 * the answer is empty. Every byte the plug-in does not act on is returned,
 * in order. A longer buffer than BCF_MAX_INPUT_BUFFER is still parsed in
 * full, but output beyond what the waiting input and one call's output
 * buffer can take is dropped; nothing is ever written outside the plug-in's
 * buffers. */
#define BCF_MAX_INPUT_BUFFER 262144u
#define BCF_OUTPUT_BUFFER_SIZE 1048576u
#define BCF_WAITING_INPUT 253952u

/* Store the host's service table (BCF_SERVICE_SLOTS slots). Call before
 * anything else; the table must stay where it is. A second call replaces the
 * table (the plug-in's state stays). */
void api_init(const bcf_service* services);

/* Run the plug-in's control command: start-up on the first call, then one
 * command letter read through slot 0, then the rest of the command up to
 * its ';'. Answers 0 when the plug-in has started. When start-up fails the
 * plug-in declines for good: this call and every later one answer why (one
 * of the BCF_DECLINED_ codes), read nothing of the command, and call no
 * slot again; filtering then hands every buffer back untouched. */
int api_main(void);

/* Why api_main declined (checked in this order). */
#define BCF_DECLINED_SERVICES 1   /* slot 0, 7, 15 or 19 is NULL (or no table) */
#define BCF_DECLINED_HOST_LEVEL 2 /* slot 15 answered below BCF_MINIMUM_HOST_LEVEL */
#define BCF_DECLINED_MEMORY 3     /* slot 7 refused, or answered BCF_MEMORY_BUSY twice */
#define BCF_DECLINED_BLOCK 4      /* the grant gave no descriptor, no base, or fewer
                                     bytes than the work arena needs (grant the
                                     BCF_WORK_MEMORY_SIZE bytes asked for) */

/* Run one command letter read through slot 0; answers the last byte read.
 * For the letter 'H' ("H;") it answers how many bytes of the print stream
 * the plug-in holds: those of a request, string, escape sequence or command
 * that has not ended, of a streamed symbol not yet printed, or input waiting
 * for output room; 0 when the stream has been read to its end. */
int main_start(void);

/* The stream filter. `*buffer` and `*length` describe the input; on return
 * they describe the plug-in's output buffer, which the host must consume
 * before its next call into the plug-in. While find-and-replace pairs are
 * active, bytes at the end of a buffer that may begin a find string are held
 * until the next buffer; an empty buffer (length 0) ends the job and passes
 * them on. Give empty buffers again while the answer is not empty: input
 * whose output did not fit one call comes with the next. */
void filt_exec(char** buffer, unsigned long* length);
void filt_exec_1(char** buffer, unsigned long* length);

/* As filt_exec_1 when *flag is 1 and *length is not 0 (and *flag is then
 * set to 0); otherwise the buffer is swallowed: *length and *flag become 0.
 * It cannot end a job: give the empty buffers through filt_exec_1. */
void filt_exec_2(char** buffer, unsigned long* length, long* flag);

#ifdef __cplusplus
}
#endif

#endif /* BCFILT_HOST_INTERFACE_H */
