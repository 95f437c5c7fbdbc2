# Picking scenario: the picking page's task list and goods table (Pick.qml itself is listed by
# the main frame's fragment). The list and table pieces it shares with the receiving page are
# listed by module-receive.cmake.
list(APPEND KELMOR_QML_FILES
    src/qml/views/pick/components/PickList.qml
    src/qml/views/pick/components/PickDetail.qml
)
list(APPEND KELMOR_RESOURCE_FILES
    src/qml/image/btn_max_normal.png
)
