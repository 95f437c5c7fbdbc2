# cmake -P cmake/script-library.cmake: turns a file of an npm package into a module file.
#   INPUT    the published file (under node_modules)
#   SHA256   its recorded checksum; any other content stops the build
#   OUTPUT   the file to write
#   PATCH    a unified diff applied with PATCH_PROGRAM, or
#   TEMPLATE a text whose marker line /* @CHART_JS@ */ is replaced by the published file
cmake_minimum_required(VERSION 3.21)

if(NOT EXISTS "${INPUT}")
    message(FATAL_ERROR "${INPUT} is missing: run scripts/setup.sh (npm ci)")
endif()
file(SHA256 "${INPUT}" actual)
if(NOT actual STREQUAL SHA256)
    message(FATAL_ERROR "${INPUT} does not match its recorded SHA-256\n  recorded: ${SHA256}\n  found:    ${actual}\n"
        "Reinstall the pinned version with `npm ci`.")
endif()

set(work "${OUTPUT}.tmp")
if(PATCH)
    execute_process(
        COMMAND "${PATCH_PROGRAM}" --quiet --batch --no-backup-if-mismatch -o "${work}" "${INPUT}" "${PATCH}"
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        file(REMOVE "${work}")
        message(FATAL_ERROR "${PATCH} does not apply to ${INPUT}:\n${out}")
    endif()
elseif(TEMPLATE)
    file(READ "${TEMPLATE}" template)
    set(marker "/* @CHART_JS@ */")
    string(FIND "${template}" "${marker}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${TEMPLATE} has no line ${marker}")
    endif()
    string(SUBSTRING "${template}" 0 ${at} head)
    string(LENGTH "${marker}" marker_length)
    math(EXPR tail_at "${at} + ${marker_length}")
    string(SUBSTRING "${template}" ${tail_at} -1 tail)
    # The published file goes in byte for byte.
    file(WRITE "${work}.head" "${head}")
    file(WRITE "${work}.tail" "${tail}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${work}.head" "${INPUT}" "${work}.tail"
        OUTPUT_FILE "${work}" RESULT_VARIABLE failed)
    file(REMOVE "${work}.head" "${work}.tail")
    if(failed)
        message(FATAL_ERROR "could not write ${work}")
    endif()
else()
    message(FATAL_ERROR "give PATCH or TEMPLATE")
endif()
file(COPY_FILE "${work}" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${work}")
