# Installationsskript: Link bin/seitenmantel auf das Programm und der Menüeintrag.
# Erwartet SEITENMANTEL_BINORDNER, SEITENMANTEL_PROGRAMMORDNER, SEITENMANTEL_DATENORDNER
# und SEITENMANTEL_VORLAGE aus installation.cmake.

function(seitenmantel_voller_pfad ordner ergebnis)
    if(IS_ABSOLUTE "${ordner}")
        set(${ergebnis} "${ordner}" PARENT_SCOPE)
    else()
        set(${ergebnis} "${CMAKE_INSTALL_PREFIX}/${ordner}" PARENT_SCOPE)
    endif()
endfunction()

seitenmantel_voller_pfad("${SEITENMANTEL_BINORDNER}" binordner)
seitenmantel_voller_pfad("${SEITENMANTEL_PROGRAMMORDNER}" programmordner)
seitenmantel_voller_pfad("${SEITENMANTEL_DATENORDNER}" datenordner)

# Relativer Link, damit der installierte Baum verschiebbar bleibt (DESTDIR, Pakete).
# Qt folgt ihm zur echten Programmdatei, neben der liesmich.txt liegt.
file(RELATIVE_PATH linkziel "${binordner}" "${programmordner}/seitenmantel")
set(link "$ENV{DESTDIR}${binordner}/seitenmantel")
message(STATUS "Installing: ${link} -> ${linkziel}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${binordner}")
# Das Protokoll führt, wie bei CMakes eigenen Einträgen, die Pfade ohne DESTDIR.
file(REMOVE "${link}")
file(CREATE_LINK "${linkziel}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${binordner}/seitenmantel")

# Exec mit vollem Pfad: das Menü findet das Programm auch, wenn bin/ nicht im PATH
# steht. Leerzeichen und andere Sonderzeichen verlangen Anführungszeichen, in denen
# " ` $ und \ mit \ geschützt werden; als Wert der Datei wird jedes \ noch einmal
# verdoppelt.
set(aufruf "${binordner}/seitenmantel")
if(aufruf MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" aufruf "${aufruf}")
    string(REPLACE "\\" "\\\\" aufruf "${aufruf}")
    set(aufruf "\"${aufruf}\"")
endif()
set(SEITENMANTEL_AUFRUF "${aufruf}")
set(eintrag "$ENV{DESTDIR}${datenordner}/applications/seitenmantel.desktop")
message(STATUS "Installing: ${eintrag}")
configure_file("${SEITENMANTEL_VORLAGE}" "${eintrag}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${datenordner}/applications/seitenmantel.desktop")
