# cmake --install: the program, its shared libraries, the help pages, the
# examples and the desktop integration (a .desktop entry, the icon and a
# shared-mime-info type for *.dvx, so that file managers open diagrams
# with Dravex). After installing into a system prefix run
# update-mime-database <prefix>/share/mime and update-desktop-database
# <prefix>/share/applications (distribution packages do this in their
# triggers).
include(GNUInstallDirs)

install(TARGETS dravex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS dravexcore LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The real-time driver stub and the example add-on libraries install
# themselves (their own folders).

install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dravex/help)
install(FILES ${CMAKE_SOURCE_DIR}/examples/oscillator.dvx ${CMAKE_SOURCE_DIR}/examples/tank.dvx
              ${CMAKE_SOURCE_DIR}/examples/compound_model.dvx ${CMAKE_SOURCE_DIR}/examples/filter_measured.dvx
              ${CMAKE_SOURCE_DIR}/examples/measured_signal.dat
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dravex/examples)
# The neural net examples: diagrams in learn/recall pairs, their data and
# the script that wrote the data.
set(neural_examples xor_train.dvx xor_recall.dvx clusters_train.dvx clusters_classify.dvx
    clusters_kohonen.dvx sine_train.dvx sine_recall.dvx xor_train.dat clusters_train.dat
    clusters_test.dat sine_train.dat sine_test.dat make_data.py)
list(TRANSFORM neural_examples PREPEND ${CMAKE_SOURCE_DIR}/examples/neural/)
install(FILES ${neural_examples} DESTINATION ${CMAKE_INSTALL_DATADIR}/dravex/examples/neural)

set(desktop ${CMAKE_SOURCE_DIR}/ui/shell/desktop)
install(FILES ${desktop}/dravex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/dravex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop}/dravex-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME dravex.xml)
