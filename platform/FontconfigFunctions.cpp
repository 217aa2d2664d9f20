// The fontconfig functions the program calls, loaded from libfontconfig.so.1 on the first one (see DelayLoadedLibrary).
//
// Hidden definitions: the window toolkit, which links fontconfig itself, binds
// to the real functions, never to these.
#include <fontconfig/fontconfig.h>

#include "platform/DelayLoadedLibrary.h"

#define GIZMOL_FONTCONFIG_FORWARDED(F)                                                                          \
    F(FcInit, FcFalse, (void), ())                                                                              \
    F(FcNameParse, nullptr, (const FcChar8* name), (name))                                                      \
    F(FcConfigSubstitute, FcFalse, (FcConfig * config, FcPattern * pattern, FcMatchKind kind),                  \
      (config, pattern, kind))                                                                                  \
    F(FcDefaultSubstitute, void(), (FcPattern * pattern), (pattern))                                            \
    F(FcFontMatch, nullptr, (FcConfig * config, FcPattern * pattern, FcResult * result),                        \
      (config, pattern, result))                                                                                \
    F(FcPatternGetString, FcResultNoMatch,                                                                      \
      (const FcPattern* pattern, const char* object, int index, FcChar8** value), (pattern, object, index, value)) \
    F(FcPatternDestroy, void(), (FcPattern * pattern), (pattern))

#define GIZMOL_FONTCONFIG_RESOLVED(R)

GIZMOL_DELAY_LOADED_LIBRARY(fontconfig_functions, "libfontconfig.so.1", GIZMOL_FONTCONFIG_FORWARDED,
                            GIZMOL_FONTCONFIG_RESOLVED, nullptr)
