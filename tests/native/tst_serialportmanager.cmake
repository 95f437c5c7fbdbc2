# The tests drive the manager through a real pseudo-terminal and the transmitter simulator.
target_link_libraries(${name} PRIVATE kelmor_pty kelmor_protocol_script Qt6::Quick)
add_dependencies(${name} kelmor-scale-sim)
