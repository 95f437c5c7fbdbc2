target_link_libraries(${name} PRIVATE Qt6::Multimedia)

# Run once as it is (no camera on this machine) and once with the project's test camera.
if(TARGET gstkelmortestcamera)
    add_dependencies(${name} gstkelmortestcamera)
    add_test(NAME ${name}_camera COMMAND ${name})
    kelmor_test_environment(${name}_camera)
    set_property(TEST ${name}_camera APPEND PROPERTY ENVIRONMENT_MODIFICATION
        "GST_PLUGIN_PATH=set:${CMAKE_BINARY_DIR}/gst-plugins" "KELMOR_TEST_CAMERA=set:1")
endif()
