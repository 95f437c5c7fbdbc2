# Sign-in page: the credential store and the page's images (drawn by scripts/make-images.sh).
find_package(Qt6Keychain REQUIRED)

list(APPEND KELMOR_CPP_SOURCES
    src/native/CredentialStore.h src/native/CredentialStore.cpp
)
list(APPEND KELMOR_RESOURCE_FILES
    src/qml/image/btn_debug.png
    src/qml/image/noise.png
)
list(APPEND KELMOR_LINK_LIBRARIES Qt6Keychain::Qt6Keychain)
