# Sign-in page: the credential store and the page's images (drawn by scripts/make-images.sh).
list(APPEND KELMOR_RESOURCE_FILES
    src/qml/image/btn_debug.png
    src/qml/image/noise.png
)
