# The transmitter simulator runs in the test's own process, on a real pseudo-terminal.
target_link_libraries(${name} PRIVATE kelmor_transmitter Qt6::Quick)
