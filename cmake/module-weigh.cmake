# Weighing scenario: the weighed-lines list with its table and action card, the product
# picker shared with the stock scenario, and the unit rules both scenarios' lines use.
# The page itself (weight/Weight.qml) is listed by module-home.cmake.
list(APPEND KELMOR_QML_FILES
    src/qml/views/components/ProductList.qml
)
list(APPEND KELMOR_JS_FILES
    src/qml/views/components/weightUnits.js
)
list(APPEND KELMOR_QML_FILES
    src/qml/views/components/LineActionCard.qml
    src/qml/views/weight/components/ProductDetailList.qml
)
