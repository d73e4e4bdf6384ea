# Debian-Paket mit CPack (cmake --build build --target package): Programm,
# Kommandozeile, Menüeintrag, Symbole, liesmich.txt, Handbuchseiten,
# bash-Vervollständigung und die Dateien, die Debian unter doc/ erwartet.
# Wird am Ende der obersten CMakeLists.txt eingebunden.

if(WIN32)
    return()
endif()

# Debian verlangt eine Adresse; ohne Kontaktadresse eine, die erkennbar nirgends
# ankommt (.invalid), statt einer ausgedachten.
if(SEITENMANTEL_KONTAKT_MAIL)
    set(betreuer "Seitenmantel-Projekt <${SEITENMANTEL_KONTAKT_MAIL}>")
else()
    set(betreuer "Seitenmantel-Projekt <paket@seitenmantel.invalid>")
endif()
set(SEITENMANTEL_PAKET_BETREUER "${betreuer}" CACHE STRING
    "Betreuer des Debian-Pakets: Name <Mailadresse>")
set(paketordner ${CMAKE_CURRENT_LIST_DIR})
set(docordner ${CMAKE_INSTALL_DATADIR}/doc/seitenmantel)

# Handbuchseite der Kommandozeile aus ihrer Hilfe; dieselbe Hilfe, die
# --help zeigt, so veraltet die Seite nicht. Deutsch auch in den Überschriften,
# die help2man selbst setzt: ohne deutsche Locale auf der Baumaschine.
find_program(SEITENMANTEL_HELP2MAN help2man)
if(SEITENMANTEL_HELP2MAN)
    set(handbuch ${PROJECT_BINARY_DIR}/seitenmantel-cli.1)
    add_custom_command(OUTPUT ${handbuch}.gz
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${SEITENMANTEL_HELP2MAN}
                --no-info --locale=C.UTF-8 --section=1
                --include=${paketordner}/seitenmantel-cli.h2m
                "--name=HTML-Quelltext hinter Escape-Codes verstecken"
                --output=${handbuch} $<TARGET_FILE:seitenmantel-cli>
        COMMAND sed -i -f ${paketordner}/seitenmantel-cli.sed ${handbuch}
        COMMAND gzip -9nf ${handbuch}
        DEPENDS seitenmantel-cli ${paketordner}/seitenmantel-cli.h2m
                ${paketordner}/seitenmantel-cli.sed
        COMMENT "Handbuchseite seitenmantel-cli.1 aus --help"
        VERBATIM)
    add_custom_target(handbuch ALL DEPENDS ${handbuch}.gz)
    install(FILES ${handbuch}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(WARNING "help2man fehlt: keine Handbuchseite für seitenmantel-cli")
endif()

# Gepackte Texte ohne Zeitstempel, damit jeder Bau dieselben Bytes ergibt.
function(seitenmantel_gepackt quelle ziel)
    add_custom_command(OUTPUT ${ziel}
        COMMAND gzip -9nc ${quelle} > ${ziel}
        DEPENDS ${quelle}
        VERBATIM)
endfunction()
seitenmantel_gepackt(${paketordner}/seitenmantel.1 ${PROJECT_BINARY_DIR}/seitenmantel.1.gz)
configure_file(${paketordner}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
seitenmantel_gepackt(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(paketdateien ALL
    DEPENDS ${PROJECT_BINARY_DIR}/seitenmantel.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

if(SEITENMANTEL_OBERFLAECHE)
    install(FILES ${PROJECT_BINARY_DIR}/seitenmantel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/kommandozeile/seitenmantel-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME seitenmantel-cli)
install(FILES ${paketordner}/copyright DESTINATION ${docordner})
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${docordner})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME seitenmantel)
set(CPACK_PACKAGE_VENDOR "Seitenmantel-Projekt")
set(CPACK_PACKAGE_CONTACT "${SEITENMANTEL_PAKET_BETREUER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "versteckt den HTML-Quelltext von Webseiten")
# Die Zeile der Zusammenfassung setzt CPack selbst davor; Zeilen höchstens 80 Zeichen.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Seitenmantel schreibt den Quelltext von HTML-Seiten so um, dass ein Besucher,\n"
    "der sich den Seitenquelltext ansieht, nur Escape-Codes sieht, während ein\n"
    "Browser die Seite wie zuvor anzeigt. Das ist kein sicheres\n"
    "Verschlüsselungsverfahren, sondern ein Sichtschutz.\n"
    ".\n"
    "Das Paket enthält das Fensterprogramm (seitenmantel) und den Konverter für\n"
    "die Kommandozeile (seitenmantel-cli).")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SEITENMANTEL_PAKET_BETREUER}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Deutsche Texte in Qts eigenen Dialogen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(SEITENMANTEL_HOMEPAGE_URL)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SEITENMANTEL_HOMEPAGE_URL}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
include(CPack)
