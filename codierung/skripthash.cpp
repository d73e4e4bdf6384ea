#include "codierung/skripthash.h"

#include "codierung/skripttag.h"

#include <nettle/base64.h>
#include <nettle/nettle-meta.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr std::string_view SkriptEnde = "</script>";

// Ein laufender Hash mit nettle: klein und schnell geladen (libcrypto kostete
// jeden Prozess beim Start gut 2,7 Millionen Befehle, auch ohne einen Hash).
struct TKontext {
    const nettle_hash* verfahren = &nettle_sha256;
    std::vector<std::uint8_t> zustand;
};

const nettle_hash* Verfahren(std::string_view algorithmus) {
    if (algorithmus == "sha384") return &nettle_sha384;
    if (algorithmus == "sha512") return &nettle_sha512;
    return &nettle_sha256;
}

TKontext NeuerKontext(std::string_view algorithmus = "sha256") {
    TKontext k{Verfahren(algorithmus), {}};
    k.zustand.resize(k.verfahren->context_size);
    k.verfahren->init(k.zustand.data());
    return k;
}

void Hinzu(TKontext& k, std::string_view text) {
    k.verfahren->update(k.zustand.data(), text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()));
}

std::string AlsQuelle(TKontext& k, std::string_view algorithmus = "sha256") {
    std::array<std::uint8_t, 64> hash{};
    const std::size_t laenge = k.verfahren->digest_size;
    k.verfahren->digest(k.zustand.data(), laenge, hash.data());
    std::array<char, BASE64_ENCODE_RAW_LENGTH(64)> base64{};
    base64_encode_raw(base64.data(), laenge, hash.data());
    return std::string(algorithmus) + "-" +
           std::string(base64.data(), BASE64_ENCODE_RAW_LENGTH(laenge));
}

} // namespace

std::string HashQuelle(std::string_view text, std::string_view algorithmus) {
    TKontext k = NeuerKontext(algorithmus);
    Hinzu(k, text);
    return AlsQuelle(k, algorithmus);
}

std::string Sha256Quelle(std::string_view text) {
    return HashQuelle(text, "sha256");
}

struct TSkriptHashSenke::TZustand {
    TKontext kontext;
};

TSkriptHashSenke::TSkriptHashSenke() : zustand_(std::make_unique<TZustand>()) {}

TSkriptHashSenke::~TSkriptHashSenke() = default;

// Der Browser liest CR LF und ein einzelnes CR als LF, bevor er hasht; ein CR
// am Ende eines Stücks entscheidet sich mit dem nächsten.
void TSkriptHashSenke::Hashen(std::string_view teil) {
    std::string normal;
    normal.reserve(teil.size());
    for (const char c : teil) {
        if (c == '\n' && cr_) {
            cr_ = false;
            continue;
        }
        cr_ = c == '\r';
        normal += cr_ ? '\n' : c;
    }
    Hinzu(zustand_->kontext, normal);
}

void TSkriptHashSenke::Schreiben(std::string_view block) {
    std::string puffer = std::move(rest_);
    puffer += block;
    rest_.clear();
    Suchen(puffer, gesehen_);
}

namespace {

// Länge des Start-Tags ab p, das mit SkriptTagAnfang beginnt: dahinter ">"
// oder eine Nonce und ">". 0: ein anderes Tag; npos: b endet vorher.
std::size_t TagLaenge(std::string_view b, std::size_t p) {
    constexpr std::string_view nonce = " nonce=\"";
    std::size_t q = p + SkriptTagAnfang.size();
    if (q < b.size() && b[q] == ' ') {
        if (b.size() - q < nonce.size()) return std::string_view::npos;
        if (b.substr(q, nonce.size()) != nonce) return 0;
        q = b.find('"', q + nonce.size());
        if (q == std::string_view::npos) return q;
        ++q;
    }
    if (q >= b.size()) return std::string_view::npos;
    return b[q] == '>' ? q + 1 - p : 0;
}

} // namespace

// b beginnt an der Stelle basis des Ergebnisses. Was ein Token noch beginnen
// könnte, bleibt in rest_ für den nächsten Block.
void TSkriptHashSenke::Suchen(std::string_view b, std::size_t basis) {
    std::size_t p = 0;
    for (;;) {
        const std::string_view token = imSkript_ ? SkriptEnde : SkriptTagAnfang;
        const std::size_t t = b.find(token, p);
        std::size_t laenge = token.size();
        if (t != std::string_view::npos && !imSkript_) laenge = TagLaenge(b, t);
        if (t == std::string_view::npos || laenge == std::string_view::npos) {
            // Ohne Fund können die letzten Bytes ein Token beginnen, mit einem
            // unvollständigen Tag bleibt es ganz.
            const std::size_t behalten = t == std::string_view::npos
                                             ? std::min(b.size() - p, token.size() - 1)
                                             : b.size() - t;
            if (imSkript_) Hashen(b.substr(p, b.size() - behalten - p));
            rest_ = b.substr(b.size() - behalten);
            gesehen_ = basis + b.size() - behalten;
            return;
        }
        if (laenge == 0) {
            p = t + 1;
            continue;
        }
        if (imSkript_) {
            Hashen(b.substr(p, t - p));
            hashes_.push_back(AlsQuelle(zustand_->kontext));
        } else {
            if (erstes_ == std::string::npos) erstes_ = basis + t;
            zustand_->kontext = NeuerKontext();
            cr_ = false;
        }
        p = t + laenge;
        imSkript_ = !imSkript_;
    }
}

std::vector<std::string> SkriptHashes(std::string_view ergebnis) {
    TSkriptHashSenke senke;
    senke.Schreiben(ergebnis);
    return senke.Hashes();
}
