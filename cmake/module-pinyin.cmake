# Pinyin and chart script libraries, the Pinyin singleton and its diagnostic window.
#
# Both libraries come from npm (package.json / package-lock.json, installed by `npm ci`);
# the build checks each published file against src/qml/js/script-libraries.sha256 and
# turns it into a module file: pinyin-pro's dist/index.mjs through pinyin-pro.patch, and
# Chart.js's dist/Chart.js inside chart-adapter.js.in. Nothing is downloaded here.
find_program(KELMOR_PATCH_PROGRAM patch REQUIRED)

file(STRINGS ${CMAKE_SOURCE_DIR}/src/qml/js/script-libraries.sha256 kelmor_script_sums)
function(kelmor_script_library_sum file out)
    foreach(line IN LISTS kelmor_script_sums)
        if(line MATCHES "^([0-9a-f]+)  (.+)$" AND CMAKE_MATCH_2 STREQUAL file)
            set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "no SHA-256 recorded for ${file} in src/qml/js/script-libraries.sha256")
endfunction()

# kelmor_script_library(<published file> <alias in the module> PATCH <diff> | TEMPLATE <file>)
function(kelmor_script_library input alias kind recipe)
    kelmor_script_library_sum(${input} sum)
    set(output ${CMAKE_BINARY_DIR}/generated/${alias})
    get_filename_component(output_dir ${output} DIRECTORY)
    file(MAKE_DIRECTORY ${output_dir})
    set(command ${CMAKE_COMMAND}
        -DINPUT=${CMAKE_SOURCE_DIR}/${input} -DSHA256=${sum} -DOUTPUT=${output}
        -D${kind}=${CMAKE_SOURCE_DIR}/${recipe} -DPATCH_PROGRAM=${KELMOR_PATCH_PROGRAM}
        -P ${CMAKE_SOURCE_DIR}/cmake/script-library.cmake)
    # Made at configure time as well: the module copies its files while it is configured.
    execute_process(COMMAND ${command} COMMAND_ERROR_IS_FATAL ANY)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${command}
        DEPENDS ${CMAKE_SOURCE_DIR}/${input} ${CMAKE_SOURCE_DIR}/${recipe}
                ${CMAKE_SOURCE_DIR}/src/qml/js/script-libraries.sha256
                ${CMAKE_SOURCE_DIR}/cmake/script-library.cmake
        COMMENT "Preparing ${alias} from ${input}"
        VERBATIM)
    set_source_files_properties(${output} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS ${alias})
    set(KELMOR_JS_FILES ${KELMOR_JS_FILES} ${output} PARENT_SCOPE)
endfunction()

kelmor_script_library(node_modules/pinyin-pro/dist/index.mjs src/qml/js/PinyinPro.mjs
    PATCH src/qml/js/pinyin-pro.patch)
kelmor_script_library(node_modules/chart.js/dist/Chart.js src/qml/js/Chart.js
    TEMPLATE src/qml/js/chart-adapter.js.in)

# The module's listing names PinyinPro and Chart, and Qt evaluates every script a listing
# names at the first `import Kelmor`: the listing points at small stand-ins that evaluate
# the libraries at their first use. The libraries keep their paths, out of the listing.
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/src/qml/js/PinyinPro.mjs
                            ${CMAKE_BINARY_DIR}/generated/src/qml/js/Chart.js
    PROPERTIES QT_QML_SKIP_QMLDIR_ENTRY TRUE)
set_source_files_properties(src/qml/js/pinyinProOnFirstUse.mjs PROPERTIES QT_QML_SOURCE_TYPENAME PinyinPro)
set_source_files_properties(src/qml/js/chartOnFirstUse.js PROPERTIES QT_QML_SOURCE_TYPENAME Chart)
list(APPEND KELMOR_JS_FILES
    src/qml/js/pinyinExtras.mjs
    src/qml/js/pinyinProOnFirstUse.mjs
    src/qml/js/chartOnFirstUse.js
)
list(APPEND KELMOR_QML_SINGLETONS
    src/qml/views/components/Pinyin.qml
)
list(APPEND KELMOR_QML_FILES
    src/qml/views/components/Pinyin.qml
    src/qml/test/PinyinTest.qml
)
