# Resident memory is read as the benchmarks read it (a header of theirs, nothing to link).
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/bench-support)
