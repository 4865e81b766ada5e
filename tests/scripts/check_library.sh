#!/usr/bin/env bash
# Checks the built plug-in's binary interface:
#  - it exports exactly the six entry points;
#  - it imports nothing but the C library's memory and string routines;
#  - it needs no shared library but the C library;
#  - on PowerPC, it contains no floating-point instruction (controller cores
#    may have no FPU).
# Usage: check_library.sh LIBRARY OBJDUMP PROCESSOR
set -u
lib=$1 objdump=$2 processor=$3
fail=0

exports=$(readelf --dyn-syms -W "$lib" | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && $8 != "" {print $8}' | sed 's/@.*//' | sort -u)
expected=$(printf '%s\n' api_init api_main filt_exec filt_exec_1 filt_exec_2 main_start)
if [ "$exports" != "$expected" ]; then
    echo "FAIL: exports differ from the six entry points:"; echo "$exports"; fail=1
fi

# Undefined symbols. The toolchain's start files add these weak references
# themselves: __cxa_finalize (crtbeginS, for destructors at unload),
# __gmon_start__ (profiling hook), _ITM_registerTMCloneTable and
# _ITM_deregisterTMCloneTable (transactional-memory clone tables).
imports=$(readelf --dyn-syms -W "$lib" | awk '$1 ~ /^[0-9]+:$/ && $7 == "UND" && $8 != "" {print $8}' | sed 's/@.*//' | sort -u)
for symbol in $imports; do
    case "$symbol" in
        __cxa_finalize|__gmon_start__|_ITM_registerTMCloneTable|_ITM_deregisterTMCloneTable) ;;
        memcpy|memmove|memset|memcmp|memchr|strlen|strcmp|strncmp|strchr) ;;
        *) echo "FAIL: imports $symbol"; fail=1 ;;
    esac
done

needed=$(readelf -d -W "$lib" | awk '/\(NEEDED\)/ {print $NF}' | tr -d '[]')
for library in $needed; do
    case "$library" in
        libc.so.*) ;;
        *) echo "FAIL: needs $library"; fail=1 ;;
    esac
done

if [ "$processor" = powerpc ]; then
    fp=$("$objdump" -d "$lib" | grep -E $'\t(lf[sd]|lf[sd]u|lf[sd]x|lf[sd]ux|stf[sd]|stf[sd]u|stf[sd]x|stf[sd]ux|stfiwx|f(add|sub|mul|div|madd|msub|nmadd|nmsub|mr|neg|abs|nabs|cmpu|cmpo|ctiw|ctiwz|rsp|sel|sqrt|res|rsqrte|cfid|ctid)s?\.?|mffs|mtfsf|mtfsfi|mtfsb[01])[ \t]' | head -5)
    if [ -n "$fp" ]; then
        echo "FAIL: floating-point instructions:"; echo "$fp"; fail=1
    fi
fi

[ $fail = 0 ] && echo "library interface: ok ($(echo "$exports" | wc -l) exports; imports: $(echo $imports))"
exit $fail
