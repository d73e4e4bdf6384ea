#include "codierung/seite.h"

#include "codierung/html.h"
#include "codierung/javascript.h"
#include "codierung/javascript2.h"

std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen) {
    if (optionen.Codierung == cdHTML) return HTMLCodieren(text, optionen);
    if (optionen.Codierung == cdJavaScript) return JavaScriptCodieren(text, optionen);
    return JavaScriptCodierenVer2(text, optionen.Zeichensatz);
}
