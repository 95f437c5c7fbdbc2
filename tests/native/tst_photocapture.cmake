target_link_libraries(${name} PRIVATE Qt6::Multimedia)

# Run once as it is (no camera on this machine), once with the project's test camera, and the
# long runs against the camera (many panels made and destroyed, captures in a row, quits with
# the panel up) in an entry of their own, so that they run beside the rest.
if(TARGET gstkelmortestcamera)
    add_dependencies(${name} gstkelmortestcamera)
    add_test(NAME ${name}_camera COMMAND ${name})
    add_test(NAME ${name}_stress COMMAND ${name} goesAtAnyMoment capturesInARow quitsWithThePanelUp)
    foreach(run IN ITEMS camera stress)
        kelmor_test_environment(${name}_${run})
        kelmor_camera_test_environment(${name}_${run})
    endforeach()
    set_property(TEST ${name}_stress APPEND PROPERTY ENVIRONMENT_MODIFICATION "KELMOR_CAMERA_STRESS=set:1")
    set_property(TEST ${name}_stress PROPERTY TIMEOUT 900)
endif()

kelmor_add_test_probe(${name} kelmor_photocapture_quit_probe ${CMAKE_CURRENT_SOURCE_DIR}/native/photocapture_quit_probe.cpp)
