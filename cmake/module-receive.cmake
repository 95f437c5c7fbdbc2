# Receiving scenario: the receiving page, its order list and goods table, the photo capture
# panel, and the list and goods-table pieces it shares with the picking page.
list(APPEND KELMOR_CPP_SOURCES
    src/native/PhotoCaptureSupport.h src/native/PhotoCaptureSupport.cpp
    src/native/CameraSession.h src/native/CameraSession.cpp
)
list(APPEND KELMOR_QML_FILES
    src/qml/views/components/TaskCard.qml
    src/qml/views/components/GoodsHeaderStrip.qml
    src/qml/views/components/GoodsRow.qml
    src/qml/views/components/GoodsRowButton.qml
    src/qml/views/receiving/components/ReceivingList.qml
    src/qml/views/receiving/components/ReceivingDetail.qml
    src/qml/views/receiving/components/PhotoCapture.qml
)
list(APPEND KELMOR_JS_FILES
    src/qml/views/components/taskStatus.js
)

# Text of the photo capture panel's QR code: the deployment's own address.
set(KELMOR_QR_TEXT "https://www.kelmor.local/" CACHE STRING "Text of the receiving page's QR code")
set_property(SOURCE src/native/PhotoCaptureSupport.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "KELMOR_QR_TEXT=\"${KELMOR_QR_TEXT}\"")
