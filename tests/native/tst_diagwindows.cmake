# The launcher of the diagnostic windows is run as a program of its own.
if(TARGET kelmor-diag-window)
    add_dependencies(${name} kelmor-diag-window)
endif()
