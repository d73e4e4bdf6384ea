// Füllt die Liste der Seite mit Richtlinie ("script-src 'self'"), ohne Skript in der Seite.
document.addEventListener("DOMContentLoaded", function () {
  helferListe("liste", ["Montag: Dr. Meier", "Dienstag: Dr. Schulz", "Freitag: Vertretung"]);
});
