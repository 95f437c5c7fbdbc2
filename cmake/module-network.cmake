# HTTP client: requests on pool workers, retries, response cache, resumable downloads.
list(APPEND KELMOR_CPP_SOURCES
    src/native/Network.h src/native/Network.cpp
    src/native/NetworkParams.h src/native/NetworkParams.cpp
    src/native/NetworkCallable.h
    src/native/NetworkType.h
)
