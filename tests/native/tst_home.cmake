# The home page test shows images; Qt keeps one decoded image in its pixmap cache past exit,
# which tests/lsan.supp silences by the Qt frames that made it. Those frames appear in the
# leak's stack only with full unwinding (the Qt libraries have no frame pointers). The test
# does not exist yet here, so the property is set once the folder has been read.
cmake_language(EVAL CODE "
    cmake_language(DEFER CALL set_property TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
        \"ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0:malloc_context_size=12\")")
