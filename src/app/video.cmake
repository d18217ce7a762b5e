# The video widgets: the live picture and the device's Source and Format dialogs.
target_sources(vuestrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LiveView.cpp ${CMAKE_CURRENT_LIST_DIR}/LiveView.h
    ${CMAKE_CURRENT_LIST_DIR}/SourceDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/SourceDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/FormatDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/FormatDialog.h
)
