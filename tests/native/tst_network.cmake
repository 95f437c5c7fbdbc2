# The probe quits with requests in flight; the test watches it end.
kelmor_add_test_probe(${name} kelmor_network_quit_probe ${CMAKE_CURRENT_SOURCE_DIR}/native/network_quit_probe.cpp)
