cmake_minimum_required(VERSION 3.21)

# Installiert den Bauordner in einen leeren Ordner und prüft den entstandenen Baum.
# Aufruf aus CMakeLists.txt mit FALL, BAUORDNER, ARBEITSORDNER, LIESMICH, LIESMICHPFAD,
# BEISPIEL und VERSION.

set(fehler "")
macro(melde text)
    list(APPEND fehler "${text}")
endmacro()

file(REMOVE_RECURSE "${ARBEITSORDNER}")
if(FALL STREQUAL "destdir")
    set(praefix "/usr")
    set(destdir "${ARBEITSORDNER}/paket")
    set(umgebung ${CMAKE_COMMAND} -E env "DESTDIR=${destdir}")
elseif(FALL STREQUAL "leerzeichen")
    set(praefix "${ARBEITSORDNER}/mit Leerzeichen")
    set(destdir "")
    set(umgebung "")
else()
    set(praefix "${ARBEITSORDNER}/wurzel")
    set(destdir "")
    set(umgebung "")
endif()
set(wurzel "${destdir}${praefix}")

execute_process(
    COMMAND ${umgebung} ${CMAKE_COMMAND} --install "${BAUORDNER}" --prefix "${praefix}"
    RESULT_VARIABLE ergebnis OUTPUT_VARIABLE ausgabe ERROR_VARIABLE ausgabe)
if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "cmake --install schlug fehl (${ergebnis}):\n${ausgabe}")
endif()

# Beide Programme; das Fensterprogramm über einen Link in bin/.
set(gui_link "${wurzel}/bin/seitenmantel")
set(cli "${wurzel}/bin/seitenmantel-cli")
if(NOT (IS_SYMLINK "${gui_link}"))
    melde("bin/seitenmantel ist kein Link")
endif()
if(NOT (EXISTS "${cli}" AND NOT IS_DIRECTORY "${cli}"))
    melde("bin/seitenmantel-cli fehlt")
endif()
file(REAL_PATH "${gui_link}" gui)
if(NOT (EXISTS "${gui}" AND NOT IS_SYMLINK "${gui}"))
    melde("Link bin/seitenmantel führt ins Leere")
endif()
if(NOT ("${gui}" STREQUAL "${wurzel}/lib/seitenmantel/seitenmantel"))
    melde("Fensterprogramm liegt nicht in lib/seitenmantel/: ${gui}")
endif()
file(READ_SYMLINK "${gui_link}" linkziel)
if(IS_ABSOLUTE "${linkziel}")
    melde("Link ist absolut: ${linkziel}")
endif()

# liesmich.txt neben dem Fensterprogramm, keine Textdatei in bin/.
get_filename_component(programmordner "${gui}" DIRECTORY)
set(liesmich "${programmordner}/liesmich.txt")
if(NOT (EXISTS "${liesmich}"))
    melde("liesmich.txt fehlt neben dem Fensterprogramm")
endif()
if(EXISTS "${liesmich}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${LIESMICH}" "${liesmich}"
                    RESULT_VARIABLE unterschied)
    if(NOT (unterschied EQUAL 0))
        melde("installierte liesmich.txt weicht von der Quelle ab")
    endif()
endif()
file(GLOB texte "${wurzel}/bin/*.txt")
if(texte)
    melde("Textdateien in bin/: ${texte}")
endif()

# Wer über den Link startet, sucht liesmich.txt neben der echten Programmdatei.
set(probe "${programmordner}/liesmichpfad")
file(COPY_FILE "${LIESMICHPFAD}" "${probe}")
file(CREATE_LINK "../lib/seitenmantel/liesmichpfad" "${wurzel}/bin/liesmichpfad" SYMBOLIC)
execute_process(COMMAND "${wurzel}/bin/liesmichpfad" WORKING_DIRECTORY "${ARBEITSORDNER}"
                RESULT_VARIABLE ergebnis OUTPUT_VARIABLE gesucht
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT (ergebnis EQUAL 0 AND "${gesucht}" STREQUAL "${liesmich}"))
    melde("über bin/ gestartet, sucht das Programm liesmich.txt in: ${gesucht}")
endif()
file(REMOVE "${probe}" "${wurzel}/bin/liesmichpfad")

# Das installierte Kommandozeilenprogramm läuft.
execute_process(COMMAND "${cli}" --version RESULT_VARIABLE ergebnis OUTPUT_VARIABLE version)
if(NOT (ergebnis EQUAL 0 AND "${version}" MATCHES "${VERSION}"))
    melde("seitenmantel-cli --version: ${ergebnis} ${version}")
endif()
execute_process(COMMAND "${cli}" INPUT_FILE "${BEISPIEL}" RESULT_VARIABLE ergebnis
                OUTPUT_VARIABLE seite)
if(NOT (ergebnis EQUAL 0 AND "${seite}" MATCHES "document\\.write\\(unescape"))
    melde("seitenmantel-cli als Filter: ${ergebnis}")
endif()

# Menüeintrag und Symbol.
set(symbol "${wurzel}/share/icons/hicolor/scalable/apps/seitenmantel.svg")
if(NOT (EXISTS "${symbol}"))
    melde("Symbol fehlt")
endif()
foreach(groesse 16 24 32 48 64 128 256)
    if(NOT EXISTS "${wurzel}/share/icons/hicolor/${groesse}x${groesse}/apps/seitenmantel.png")
        melde("Symbol ${groesse}x${groesse} fehlt")
    endif()
endforeach()
foreach(datei share/man/man1/seitenmantel-cli.1.gz share/man/man1/seitenmantel.1.gz
              share/bash-completion/completions/seitenmantel-cli share/doc/seitenmantel/copyright)
    if(NOT EXISTS "${wurzel}/${datei}")
        melde("${datei} fehlt")
    endif()
endforeach()
set(eintrag "${wurzel}/share/applications/seitenmantel.desktop")
if(NOT EXISTS "${eintrag}")
    list(APPEND fehler "Menüeintrag fehlt")
else()
    file(STRINGS "${eintrag}" zeilen)
    list(GET zeilen 0 kopf)
    if(NOT (kopf STREQUAL "[Desktop Entry]"))
        melde("Menüeintrag beginnt nicht mit [Desktop Entry]")
    endif()
    foreach(paar "Type=Application" "Version=1.4" "Name=Seitenmantel" "Icon=seitenmantel"
                 "Terminal=false")
        if(NOT ("${paar}" IN_LIST zeilen))
            melde("Menüeintrag ohne ${paar}")
        endif()
    endforeach()
    # Die Prüfung der Arbeitsumgebungen selbst, wo sie installiert ist
    # (desktop-file-utils); ihre Warnungen zählen wie Fehler.
    find_program(pruefprogramm desktop-file-validate)
    if(pruefprogramm)
        execute_process(COMMAND "${pruefprogramm}" "${eintrag}"
                        RESULT_VARIABLE ergebnis OUTPUT_VARIABLE meldung ERROR_VARIABLE meldung)
        if(NOT (ergebnis EQUAL 0) OR meldung MATCHES "warning:")
            melde("desktop-file-validate: ${meldung}")
        endif()
    else()
        message(STATUS "desktop-file-validate fehlt; Menüeintrag nicht gegen den Standard geprüft")
    endif()
    list(FILTER zeilen INCLUDE REGEX "^Exec=")
    list(LENGTH zeilen anzahl)
    if(NOT (anzahl EQUAL 1))
        melde("Menüeintrag braucht genau eine Exec-Zeile")
    endif()
    if(anzahl EQUAL 1)
        string(REGEX REPLACE "^Exec=" "" aufruf "${zeilen}")
        # Rückweg der Maskierung: erst die der Datei (\\), dann die der Anführungszeichen.
        if(aufruf MATCHES "^\"(.*)\"$")
            string(REPLACE "\\\\" "\\" aufruf "${CMAKE_MATCH_1}")
            string(REGEX REPLACE "\\\\(.)" "\\1" aufruf "${aufruf}")
        endif()
        # Ohne DESTDIR: der Pfad, den das Programm nach dem Auspacken des Pakets hat.
        if(NOT ("${aufruf}" STREQUAL "${praefix}/bin/seitenmantel"))
            melde("Exec des Menüeintrags: ${aufruf}")
        endif()
    endif()
endif()

# Das Installationsprotokoll kennt auch Link und Menüeintrag (für Deinstallation),
# wie CMakes eigene Einträge ohne DESTDIR.
file(STRINGS "${BAUORDNER}/install_manifest.txt" protokoll)
foreach(datei bin/seitenmantel bin/seitenmantel-cli lib/seitenmantel/seitenmantel
              lib/seitenmantel/liesmich.txt share/applications/seitenmantel.desktop
              share/icons/hicolor/scalable/apps/seitenmantel.svg)
    if(NOT ("${praefix}/${datei}" IN_LIST protokoll))
        melde("nicht im install_manifest.txt: ${datei}")
    endif()
endforeach()

if(fehler)
    list(JOIN fehler "\n  " text)
    message(FATAL_ERROR "Installation (${FALL}) fehlerhaft:\n  ${text}")
endif()
message(STATUS "Installation (${FALL}) in ${wurzel} in Ordnung")
