# Nach help2man: Überschriften und Monat auf Deutsch; die Aufrufzeile der
# Hilfe steht schon als ÜBERSICHT da.
s/^\.SH NAME$/.SH BEZEICHNUNG/
s/^\.SH SYNOPSIS$/.SH ÜBERSICHT/
s/^\.SH DESCRIPTION$/.SH BESCHREIBUNG/
s/^\.SH OPTIONS$/.SH OPTIONEN/
s/^\.SH "SEE ALSO"$/.SH "SIEHE AUCH"/
/^Aufruf: seitenmantel\\-cli /{
N
d
}
/^\.TH /{
s/"January /"Januar /
s/"February /"Februar /
s/"March /"März /
s/"May /"Mai /
s/"June /"Juni /
s/"July /"Juli /
s/"October /"Oktober /
s/"December /"Dezember /
}
