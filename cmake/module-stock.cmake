# Stock scenario: stock lines booked in batches and the stock card list. Stock.qml itself is
# listed by the main frame's fragment.
list(APPEND KELMOR_QML_FILES
    src/qml/views/stock/components/InventoryList.qml
    src/qml/views/stock/components/InventoryDetailList.qml
)
