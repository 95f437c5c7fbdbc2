# The transmitter side is a real pseudo-terminal.
target_link_libraries(${name} PRIVATE kelmor_pty)
