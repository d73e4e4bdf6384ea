// Die ganze Engine auf einmal.
#pragma once

#include "codierung/bereinigen.h"
#include "codierung/html.h"
#include "codierung/javascript.h"
#include "codierung/javascript2.h"
#include "codierung/mailadressen.h"
#include "codierung/maillink.h"
#include "codierung/optionen.h"
#include "codierung/seite.h"
#include "codierung/textmodell.h"
#include "codierung/zeichensatz.h"
