#include "codierung/skripthash.h"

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

TKontext NeuerKontext() {
    TKontext k(EVP_MD_CTX_new());
    if (!k || EVP_DigestInit_ex(k.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
    return k;
}

std::string AlsQuelle(EVP_MD_CTX* k) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> hash{};
    unsigned int laenge = 0;
    if (EVP_DigestFinal_ex(k, hash.data(), &laenge) != 1) throw std::bad_alloc();
    // Base64 braucht 4 Zeichen je 3 Bytes und eines für das NUL am Ende.
    std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
    const int n = EVP_EncodeBlock(base64.data(), hash.data(), static_cast<int>(laenge));
    return "sha256-" +
           std::string(reinterpret_cast<const char*>(base64.data()), static_cast<std::size_t>(n));
}

} // namespace

std::string Sha256Quelle(std::string_view text) {
    const TKontext k = NeuerKontext();
    if (EVP_DigestUpdate(k.get(), text.data(), text.size()) != 1) throw std::bad_alloc();
    return AlsQuelle(k.get());
}

struct TSkriptHashSenke::TZustand {
    TKontext kontext;
};

TSkriptHashSenke::TSkriptHashSenke(std::string tag)
    : tag_(std::move(tag)), zustand_(std::make_unique<TZustand>()) {}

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

// b beginnt an der Stelle basis des Ergebnisses. Was ein Token noch beginnen
// könnte, bleibt in rest_ für den nächsten Block.
void TSkriptHashSenke::Suchen(std::string_view b, std::size_t basis) {
    std::size_t p = 0;
    for (;;) {
        const std::string_view token = imSkript_ ? SkriptEnde : std::string_view(tag_);
        const std::size_t t = b.find(token, p);
        if (t == std::string_view::npos) {
            const std::size_t behalten = std::min(b.size() - p, token.size() - 1);
            if (imSkript_) Hashen(b.substr(p, b.size() - behalten - p));
            rest_ = b.substr(b.size() - behalten);
            gesehen_ = basis + b.size() - behalten;
            return;
        }
        if (imSkript_) {
            Hashen(b.substr(p, t - p));
            hashes_.push_back(AlsQuelle(zustand_->kontext.get()));
        } else {
            if (erstes_ == std::string::npos) erstes_ = basis + t;
            zustand_->kontext = NeuerKontext();
            cr_ = false;
        }
        p = t + token.size();
        imSkript_ = !imSkript_;
    }
}

std::vector<std::string> SkriptHashes(std::string_view ergebnis, std::string_view tag) {
    TSkriptHashSenke senke{std::string(tag)};
    senke.Schreiben(ergebnis);
    return senke.Hashes();
}
