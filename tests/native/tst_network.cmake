# The probe quits with requests in flight; the test watches it end.
if(NOT TARGET kelmor_network_quit_probe)
    qt_add_executable(kelmor_network_quit_probe ${CMAKE_CURRENT_SOURCE_DIR}/native/network_quit_probe.cpp)
    target_link_libraries(kelmor_network_quit_probe PRIVATE kelmor)
    set_target_properties(kelmor_network_quit_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
add_dependencies(${name} kelmor_network_quit_probe)
