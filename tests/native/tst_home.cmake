# The scale is a real pseudo-terminal, as the simulator uses it.
target_link_libraries(${name} PRIVATE kelmor_pty)
