# Device configuration: the sections of the weighing-sensor dialog.
# The two dialogs themselves are listed by module-home.cmake.
list(APPEND KELMOR_QML_FILES
    src/qml/views/loadcell/components/SerialPort.qml
    src/qml/views/loadcell/components/Calibration.qml
    src/qml/views/loadcell/components/ScaleParameters.qml
)
