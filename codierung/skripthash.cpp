#include "codierung/skripthash.h"

#include "codierung/skripttag.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <new>

namespace {

constexpr std::string_view SkriptEnde = "</script>";

struct TKontextLoeschen {
    void operator()(EVP_MD_CTX* k) const { EVP_MD_CTX_free(k); }
};
using TKontext = std::unique_ptr<EVP_MD_CTX, TKontextLoeschen>;

const EVP_MD* Verfahren(std::string_view algorithmus) {
    if (algorithmus == "sha384") return EVP_sha384();
    if (algorithmus == "sha512") return EVP_sha512();
    return EVP_sha256();
}

TKontext NeuerKontext(std::string_view algorithmus = "sha256") {
    TKontext k(EVP_MD_CTX_new());
    if (!k || EVP_DigestInit_ex(k.get(), Verfahren(algorithmus), nullptr) != 1)
        throw std::bad_alloc();
    return k;
}

std::string AlsQuelle(EVP_MD_CTX* k, std::string_view algorithmus = "sha256") {
    std::array<unsigned char, EVP_MAX_MD_SIZE> hash{};
    unsigned int laenge = 0;
    if (EVP_DigestFinal_ex(k, hash.data(), &laenge) != 1) throw std::bad_alloc();
    // Base64 braucht 4 Zeichen je 3 Bytes und eines für das NUL am Ende.
    std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
    const int n = EVP_EncodeBlock(base64.data(), hash.data(), static_cast<int>(laenge));
    return std::string(algorithmus) + "-" +
           std::string(reinterpret_cast<const char*>(base64.data()), static_cast<std::size_t>(n));
}

} // namespace

std::string HashQuelle(std::string_view text, std::string_view algorithmus) {
    const TKontext k = NeuerKontext(algorithmus);
    if (EVP_DigestUpdate(k.get(), text.data(), text.size()) != 1) throw std::bad_alloc();
    return AlsQuelle(k.get(), algorithmus);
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
    if (EVP_DigestUpdate(zustand_->kontext.get(), normal.data(), normal.size()) != 1)
        throw std::bad_alloc();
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
            hashes_.push_back(AlsQuelle(zustand_->kontext.get()));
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
