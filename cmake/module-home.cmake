# Main frame: home page, header, footer, scenario panel, and the scenario pages and device
# dialogs it hosts.
# Home.qml itself is listed by module-core.cmake.
list(APPEND KELMOR_QML_FILES
    src/qml/views/ScenarioPanel.qml
    src/qml/views/PrinterConfig.qml
    src/qml/views/components/Header.qml
    src/qml/views/components/Footer.qml
    src/qml/views/weight/Weight.qml
    src/qml/views/stock/Stock.qml
    src/qml/views/pick/Pick.qml
    src/qml/views/receiving/Receiving.qml
    src/qml/views/loadcell/ScaleSensorConfig.qml
)
list(APPEND KELMOR_RESOURCE_FILES
    src/qml/image/btn_close_normal.png
    src/qml/image/btn_close_hovered.png
    src/qml/image/btn_close_pushed.png
)
