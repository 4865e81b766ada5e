# The GS1 AI tables, written into the build tree from tools/gs1/ai-table.txt
# whenever it or its generator changes: gs1_ai_table.inc, the library's
# compact table (symbols/gs1_check.cpp), and gs1_ai_rows.inc, the simulated
# host's full one (sim/gs1/). Targets that include them depend on
# bcfilt_gs1_tables and have BCFILT_GS1_GENERATED on their include path.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
get_filename_component(BCFILT_GS1_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../tools/gs1 ABSOLUTE)
set(BCFILT_GS1_GENERATED ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${BCFILT_GS1_GENERATED}/gs1_ai_table.inc ${BCFILT_GS1_GENERATED}/gs1_ai_rows.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BCFILT_GS1_GENERATED}
  COMMAND Python3::Interpreter ${BCFILT_GS1_SOURCE}/gen_ai_table.py ${BCFILT_GS1_SOURCE}/ai-table.txt
          ${BCFILT_GS1_GENERATED}/gs1_ai_table.inc ${BCFILT_GS1_GENERATED}/gs1_ai_rows.inc
  DEPENDS ${BCFILT_GS1_SOURCE}/gen_ai_table.py ${BCFILT_GS1_SOURCE}/ai-table.txt
  COMMENT "Generating the GS1 AI tables"
  VERBATIM)
add_custom_target(bcfilt_gs1_tables
  DEPENDS ${BCFILT_GS1_GENERATED}/gs1_ai_table.inc ${BCFILT_GS1_GENERATED}/gs1_ai_rows.inc)
