// Das Start-Tag der Skripte beider Skript-Codierungen, mit einer Nonce, wenn
// der Server der Seite eine Richtlinie mit 'nonce-...' schickt.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view SkriptTagAnfang =
    "<script language=\"JavaScript\" type=\"text/javascript\"";
// Hinter dem Tag beginnt jedes Skript mit einem Kommentar für sehr alte Browser.
inline constexpr std::string_view SkriptTagSchluss = "><!-- \r\n";

// Das ganze Start-Tag bis ">"; nonce steht, wie sie gegeben ist (auch ein
// Platzhalter einer Vorlage wie "{{ csp_nonce }}").
inline std::string SkriptStartTag(std::string_view nonce) {
    std::string tag(SkriptTagAnfang);
    if (!nonce.empty()) tag.append(" nonce=\"").append(nonce).append("\"");
    return tag + ">";
}

// Was vor dem Text jedes Skripts steht: das Start-Tag und der Kommentar.
inline std::string SkriptOeffnungMit(std::string_view nonce) {
    return SkriptStartTag(nonce).append(SkriptTagSchluss.substr(1));
}

// Warum nonce nicht in das Attribut passt, oder leer: ein Anführungszeichen
// beendete es, ein Steuerzeichen gehört nicht hinein.
inline std::string NonceFehler(std::string_view nonce) {
    if (nonce.find('"') != std::string_view::npos)
        return "Die Nonce darf kein Anführungszeichen (\") enthalten.";
    for (const char c : nonce)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "Die Nonce darf keine Steuerzeichen und keinen Zeilenumbruch enthalten.";
    return {};
}
