# The plug-in library. Its sources are compiled once into an object library
# that both the shared library and the unit tests use.
file(GLOB BCFILT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/host/*.cpp
  ${PROJECT_SOURCE_DIR}/request/*.cpp
  ${PROJECT_SOURCE_DIR}/parser/*.cpp
  ${PROJECT_SOURCE_DIR}/symbols/*.cpp
  ${PROJECT_SOURCE_DIR}/linear/*.cpp
  ${PROJECT_SOURCE_DIR}/matrix/*.cpp
  ${PROJECT_SOURCE_DIR}/postal/*.cpp
  ${PROJECT_SOURCE_DIR}/plugin/*.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/gs1_tables.cmake)

add_library(bcfilt_core OBJECT ${BCFILT_SOURCES})
target_include_directories(bcfilt_core PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
target_include_directories(bcfilt_core PRIVATE ${BCFILT_GS1_GENERATED})
add_dependencies(bcfilt_core bcfilt_gs1_tables)
# No exceptions, no RTTI, no guarded statics: the library must not need the
# C++ runtime, only the C library's memory and string routines.
target_compile_options(bcfilt_core PRIVATE ${BCFILT_WARNINGS}
  -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fvisibility=hidden -fvisibility-inlines-hidden
  # Nothing unwinds through the library: no unwind tables.
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  # On the controllers a file's data stays in one section: its statics
  # then share GOT entries (some 45 fewer entries and relocations).
  -ffunction-sections $<$<NOT:$<BOOL:${CMAKE_CROSSCOMPILING}>>:-fdata-sections>)
# The controllers' code space is small: there, everything but the bulk
# paths of the filter (the pump's copies, the output writers and the
# stream's whole-run readers with their word-at-a-time scan; command mode's
# stay within the budget only at -Os) is built for size, and
# addresses go through the small GOT (-fpic: one instruction per
# access and no per-file address tables, some 5 KB less on PowerPC). Calls
# in tail position stay calls: on PowerPC each such jump carries its own copy
# of the function's epilogue (1.2 KB in all; the stack test holds the depth),
# and switches compare instead of jumping through tables (0.3 KB).
if(CMAKE_CROSSCOMPILING)
  target_compile_options(bcfilt_core PRIVATE -fpic)
  set(BCFILT_HOT_SOURCES host/pump.cpp host/output.cpp parser/whole_runs.cpp)
  foreach(source ${BCFILT_SOURCES})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(NOT relative IN_LIST BCFILT_HOT_SOURCES)
      set_source_files_properties(${source} TARGET_DIRECTORY bcfilt_core PROPERTIES
        COMPILE_OPTIONS "-Os;-fno-optimize-sibling-calls;-fno-jump-tables")
    endif()
  endforeach()
endif()
if(BCFILT_BYTEWISE)
  target_compile_definitions(bcfilt_core PUBLIC BCFILT_BYTEWISE=1)
endif()
if(BCFILT_PORTABLE_SCAN)
  target_compile_definitions(bcfilt_core PUBLIC BCFILT_PORTABLE_SCAN=1)
endif()

add_library(bcfilt SHARED $<TARGET_OBJECTS:bcfilt_core>)
# Linked by the C driver, so libstdc++ is never a dependency; libgcc's
# helpers (integer division on ARM) are linked in statically.
set_target_properties(bcfilt PROPERTIES LINKER_LANGUAGE C)
target_link_options(bcfilt PRIVATE
  -static-libgcc
  -Wl,-z,defs -Wl,-z,text -Wl,--as-needed -Wl,--gc-sections
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/plugin/exports.map)
set_property(TARGET bcfilt APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/plugin/exports.map)
