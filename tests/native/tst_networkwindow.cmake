# The default address is tried against the built backend stand-in.
if(TARGET kelmor-backend)
    add_dependencies(${name} kelmor-backend)
endif()
