# The test runs the build step itself, with the cmake that configured this build.
target_compile_definitions(${name} PRIVATE KELMOR_CMAKE_COMMAND="${CMAKE_COMMAND}")
