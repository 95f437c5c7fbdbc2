# The tests start the built stand-in program.
if(TARGET kelmor-backend)
    add_dependencies(${name} kelmor-backend)
endif()
