# liesmich.txt neben die Programmdatei legen, Installation als Desktop-Programm und
# Versionsangaben unter Windows. Wird am Ende von oberflaeche/CMakeLists.txt eingebunden.

set(SEITENMANTEL_LIESMICH ${PROJECT_SOURCE_DIR}/liesmich.txt)

# "Liesmich" öffnet die Datei neben der Programmdatei; dort muss sie schon im Bauordner
# liegen. copy_if_different hält sie bei jedem Bau aktuell, ohne neu zu konfigurieren.
add_custom_target(liesmich ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SEITENMANTEL_LIESMICH}
            $<TARGET_FILE_DIR:seitenmantel>/liesmich.txt
    DEPENDS ${SEITENMANTEL_LIESMICH}
    COMMENT "liesmich.txt neben das Programm legen"
    VERBATIM)

if(WIN32)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/paket/seitenmantel.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/seitenmantel.rc @ONLY)
    target_sources(seitenmantel PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/seitenmantel.rc)
    # Unter Windows liegt alles in bin/, die Textdatei stört dort niemanden.
    set(SEITENMANTEL_PROGRAMMORDNER ${CMAKE_INSTALL_BINDIR})
else()
    # Keine Textdatei in bin/: das Programm liegt mit liesmich.txt in einem eigenen
    # Ordner, bin/ bekommt nur einen Link darauf.
    set(SEITENMANTEL_PROGRAMMORDNER lib/seitenmantel CACHE STRING
        "Ordner (relativ zum Präfix) für das Fensterprogramm und liesmich.txt")
endif()

install(TARGETS seitenmantel RUNTIME DESTINATION ${SEITENMANTEL_PROGRAMMORDNER})
install(FILES ${SEITENMANTEL_LIESMICH} DESTINATION ${SEITENMANTEL_PROGRAMMORDNER})
# seitenmantel-cli installiert kommandozeile/CMakeLists.txt nach bin/.

if(NOT WIN32)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/paket/seitenmantel.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    # Link und Menüeintrag hängen vom Präfix ab, das erst beim Installieren feststeht
    # (cmake --install --prefix); deshalb entstehen sie im Installationsskript.
    install(CODE "
        set(SEITENMANTEL_BINORDNER \"${CMAKE_INSTALL_BINDIR}\")
        set(SEITENMANTEL_PROGRAMMORDNER \"${SEITENMANTEL_PROGRAMMORDNER}\")
        set(SEITENMANTEL_DATENORDNER \"${CMAKE_INSTALL_DATADIR}\")
        set(SEITENMANTEL_VORLAGE \"${CMAKE_CURRENT_LIST_DIR}/paket/seitenmantel.desktop.in\")
    ")
    install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/paket/verknuepfen.cmake)
endif()

# Das Symbol als PNG in jeder Größe, beim Bauen aus denselben Zeichnungen wie
# das Fenstersymbol geschrieben; im Symbolthema neben der SVG-Datei.
if(NOT WIN32)
    add_executable(symbole_schreiben symbole_schreiben.cpp)
    target_link_libraries(symbole_schreiben PRIVATE oberflaeche)
    target_compile_options(symbole_schreiben PRIVATE ${SEITENMANTEL_WARNUNGEN})
    set(SEITENMANTEL_SYMBOLGROESSEN 16 24 32 48 64 128 256)
    set(symbolordner ${CMAKE_CURRENT_BINARY_DIR}/symbole)
    set(symbole "")
    foreach(groesse ${SEITENMANTEL_SYMBOLGROESSEN})
        list(APPEND symbole ${symbolordner}/seitenmantel-${groesse}.png)
    endforeach()
    add_custom_command(OUTPUT ${symbole}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${symbolordner}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:symbole_schreiben> ${symbolordner}
        DEPENDS symbole_schreiben
        COMMENT "Programmsymbol als PNG schreiben"
        VERBATIM)
    add_custom_target(symbole ALL DEPENDS ${symbole})
    foreach(groesse ${SEITENMANTEL_SYMBOLGROESSEN})
        install(FILES ${symbolordner}/seitenmantel-${groesse}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${groesse}x${groesse}/apps
                RENAME seitenmantel.png)
    endforeach()
endif()
