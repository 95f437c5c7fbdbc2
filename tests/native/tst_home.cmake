# The scale is a real pseudo-terminal, as the simulator uses it.
target_link_libraries(${name} PRIVATE kelmor_pty)
# The silent-transmitter case drives the transmitter simulator.
if(TARGET kelmor-scale-sim)
    add_dependencies(${name} kelmor-scale-sim)
endif()
