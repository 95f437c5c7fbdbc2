# The probe starts the program the way main does and reports what it sees.
kelmor_add_test_probe(${name} kelmor_startup_probe ${CMAKE_CURRENT_SOURCE_DIR}/native/startup_probe.cpp)
