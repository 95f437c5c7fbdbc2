target_link_libraries(${name} PRIVATE Qt6::Multimedia)

# Run once as it is (no camera on this machine: skipped) and once with the test camera.
if(TARGET gstkelmortestcamera)
    add_dependencies(${name} gstkelmortestcamera)
    add_test(NAME ${name}_camera COMMAND ${name})
    kelmor_test_environment(${name}_camera)
    kelmor_camera_test_environment(${name}_camera)
endif()
