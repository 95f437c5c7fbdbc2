# The protocol fuzzer runs as a test of its own, for a bounded time.
if(TARGET kelmor-fuzz-protocol)
    add_test(NAME fuzz_weighprotocol COMMAND kelmor-fuzz-protocol --seconds 20)
    kelmor_test_environment(fuzz_weighprotocol)
endif()
