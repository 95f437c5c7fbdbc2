# The probe starts the program the way main does and reports what it sees.
if(NOT TARGET kelmor_startup_probe)
    qt_add_executable(kelmor_startup_probe ${CMAKE_CURRENT_SOURCE_DIR}/native/startup_probe.cpp)
    target_link_libraries(kelmor_startup_probe PRIVATE kelmor)
    set_target_properties(kelmor_startup_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
add_dependencies(${name} kelmor_startup_probe)
