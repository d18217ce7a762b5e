# The video widgets over a test-pattern camera.
vd_add_test(tst_app_video SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_video.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoUiTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VideoUiTest.h
    LIBS vuestrel_ui)
