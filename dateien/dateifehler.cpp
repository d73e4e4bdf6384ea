#include "dateien/dateifehler.h"

#include <string_view>

namespace {

constexpr std::string_view NulByte =
    " enthält ein NUL-Byte (UTF-16 oder Binärdatei) und wird nicht umgewandelt";

} // namespace

std::string MeldungNichtGeoeffnet(const std::string& pfad) {
    return "Datei " + pfad + " kann nicht geöffnet werden";
}

std::string MeldungNichtErstellt(const std::string& pfad) {
    return "Datei " + pfad + " kann nicht erstellt werden";
}

std::string MeldungNulByte(const std::string& pfad) {
    return "Datei " + pfad + std::string(NulByte);
}

std::string MeldungNulByteStandardeingabe() {
    return "Standardeingabe" + std::string(NulByte);
}
