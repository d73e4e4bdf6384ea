// Content Security Policy im Kopf einer Seite: Verbietet sie Skripte ohne
// Nonce oder Hash, liefen die Skripte der Skript-Codierungen nicht, und die
// Seite bliebe leer. Eine solche Richtlinie bekommt die Hashes der Skripte
// dazu und kommt mit der Zeichensatz-Angabe nach vorn, vor die Skripte; eine,
// die sich nicht sicher erweitern lässt, lässt die Seite, wie sie ist.
#pragma once

#include "codierung/optionen.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Was eine Richtlinie für die Skripte der Codierung bedeutet.
enum class TRichtlinienLage {
    Keine,     // keine Richtlinie im Kopf
    Erlaubt,   // sie lässt Skripte ohne Nonce und Hash zu: nichts zu tun
    Erweitern, // sie verbietet sie: Hashes dazu, nach vorn
    Abgelehnt, // sie lässt sich nicht sicher erweitern ('none', Trusted Types ...)
};

// Ein meta-Tag mit http-equiv="Content-Security-Policy" im Kopf.
struct TRichtlinienMeta {
    std::size_t anfang = 0; // [anfang, ende): das Tag im Text, "<" bis ">"
    std::size_t ende = 0;
    std::string richtlinie; // der Wert von content, Referenzen aufgelöst
    TRichtlinienLage lage = TRichtlinienLage::Erlaubt;
    // "sha256-..." der Skripte der Seite, wie die Codierung sie schreibt, wo
    // die Richtlinie sie nur in ihrer ursprünglichen Form erlaubt
    // (SeitenskripteErgaenzen).
    std::vector<std::string> seitenHashes;
};

struct TRichtlinie {
    TRichtlinienLage lage = TRichtlinienLage::Keine; // die strengste der Tags
    std::vector<TRichtlinienMeta> metas;
    std::string grund; // bei Abgelehnt: warum, für die Meldung
};

// Die Richtlinien im Kopf, wie ein Browser sie liest: meta-Tags vor dem Ende
// des Kopfs (vor "<body", "</head>", einem anderen Element oder Text), nicht
// in Kommentaren, Skripten, Stilen, Titeln, noscript und template.
TRichtlinie RichtlinieFinden(std::string_view text);

// Das Bereinigen entfernt Kommentare auch aus den Skripten der Seite; ein
// Skript, das eine zu erweiternde Richtlinie über seinen Hash erlaubt, liefe
// dann nicht mehr. Seine bereinigte Form kommt mit ihrem Hash dazu, nur in
// die Richtlinien, die das Original erlauben.
void SeitenskripteErgaenzen(std::string_view text, TRichtlinie& r);

// Die Lage für eine einzelne Richtlinie; grund bekommt bei Abgelehnt den Grund.
TRichtlinienLage RichtlinieBewerten(std::string_view richtlinie, std::string& grund);

// Die Richtlinie mit den Quellen "'sha256-...'" in der Direktive, die über
// Skript-Elemente entscheidet; jedes andere Token bleibt, wie es war. Gilt
// nur default-src, kommt eine script-src mit deren Quellen dazu, damit Stile
// und anderes bleiben, wie sie waren.
std::string RichtlinieErweitern(std::string_view richtlinie,
                                const std::vector<std::string>& hashes);

// Die Tags, die vor die Skripte kommen, jedes mit CR LF: die erweiterten mit
// den Hashes und ihren seitenHashes, die übrigen unverändert. Leer außer bei Erweitern.
std::string RichtlinienVorspann(const TRichtlinie& r, const std::vector<std::string>& hashes);

// Der Text ohne die Tags der Richtlinie, die nach vorn kommen: Ein Skript
// schriebe sonst die alte Richtlinie dazu, und sie verböte die Skripte danach.
std::string OhneRichtlinien(std::string_view text, const TRichtlinie& r);

// Warum die Umwandlung die Seite unter ihrer Richtlinie unbrauchbar machte,
// als Satz ohne Punkt, oder leer: in js und js2 eine Richtlinie, die sich nicht
// erweitern lässt; in html mit KommentareLoeschen ein Skript, das die
// Richtlinie über seinen Hash erlaubt und das Löschen ändert. Der Modus mail
// schreibt kein Skript und ändert keins.
std::string RichtlinieVerbietet(std::string_view text, const TCodierOptionen& optionen);
