# The commands' windows and helpers: the About window and printing; and the installation
# of the program, its menu entry and its icon.
target_sources(vuestrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/frmAbout.cpp ${CMAKE_CURRENT_LIST_DIR}/frmAbout.h
    ${CMAKE_CURRENT_LIST_DIR}/frmAbout.ui
    ${CMAKE_CURRENT_LIST_DIR}/PicturePrinter.cpp ${CMAKE_CURRENT_LIST_DIR}/PicturePrinter.h
    ${PROJECT_SOURCE_DIR}/resources/about.qrc
)
target_link_libraries(vuestrel_ui PUBLIC Qt6::PrintSupport)

include(GNUInstallDirs)
install(TARGETS vuestrellite RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/vuestrel-divo.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vuestrel.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME vuestrel-divo.png)

# The headless capture command is defined after this folder, when it is there at all, so
# its rule waits until the whole project has been read.
function(vd_install_capture_command)
    if(TARGET vuestrel-capture)
        install(TARGETS vuestrel-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vd_install_capture_command)
