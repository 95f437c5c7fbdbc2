target_link_libraries(${name} PRIVATE kelmor_protocol_script)
# The protocol fuzzer runs as a test of its own, for a bounded time.
add_test(NAME fuzz_weighprotocol COMMAND kelmor-fuzz-protocol --seconds 20 --seed 20261221)
kelmor_test_environment(fuzz_weighprotocol)
