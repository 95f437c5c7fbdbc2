# The scale is a real pseudo-terminal, as the simulator uses it.
target_link_libraries(${name} PRIVATE kelmor_pty)
# The silent-transmitter case drives the transmitter simulator.
if(TARGET kelmor-scale-sim)
    add_dependencies(${name} kelmor-scale-sim)
endif()

# Nearly every case starts the whole program, which is slow under the sanitizers on a loaded
# machine: the scale cases run as a second ctest entry beside the others, with a test home of
# its own, so that neither comes near the time limit. (Deferred: the entries do not exist yet.)
function(kelmor_split_home_test)
    add_test(NAME tst_home_scale COMMAND tst_home)
    kelmor_test_environment(tst_home_scale)
    set_property(TEST tst_home APPEND PROPERTY ENVIRONMENT_MODIFICATION "KELMOR_HOME_TEST_GROUP=set:main")
    set_property(TEST tst_home_scale APPEND PROPERTY ENVIRONMENT_MODIFICATION "KELMOR_HOME_TEST_GROUP=set:scale")
    # The credential store out of reach: a session bus address where no bus listens.
    add_test(NAME tst_home_nobus COMMAND tst_home)
    kelmor_test_environment(tst_home_nobus)
    set_property(TEST tst_home_nobus APPEND PROPERTY ENVIRONMENT_MODIFICATION
        "KELMOR_HOME_TEST_GROUP=set:nobus" "DBUS_SESSION_BUS_ADDRESS=set:unix:path=/nonexistent/kelmor-no-bus")
endfunction()
cmake_language(DEFER CALL kelmor_split_home_test)
