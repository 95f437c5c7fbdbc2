kelmor_add_test_probe(${name} kelmor_credential_probe ${CMAKE_CURRENT_SOURCE_DIR}/native/credential_probe.cpp)
