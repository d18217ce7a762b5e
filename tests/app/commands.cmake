# The About window and printing.
vd_add_test(tst_app_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandsTest.h
    LIBS vuestrel_ui)
