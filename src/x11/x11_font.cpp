// The cell font: a core X font when the server knows the name (an XLFD, an alias
// such as 9x15), else a fontconfig pattern ("DejaVu Sans Mono:size=13",
// "Monospace-12") drawn with Xft, sized in points for the screen's resolution (the
// Xft.dpi resource when it is set). The cell size comes from the font's metrics.
// For an Xft font, the fonts that draw the characters it lacks are matched here too.
#include <unordered_set>
#include "x11/x11_private.h"
#include "x11/x11_xft.h"

XftFont *xft_font;
static FcPattern *xft_asked;  // the pattern -fn gave, as parsed: the base of the fallbacks

// The face of "9x15" in its ISO 10646 encoding (xfonts-base), the default.
static const char *const unicode_9x15 = "-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso10646-1";

// --- core fonts ---

static void font_use_core(XFontStruct *f) {
  font = f;
  xft_font = nullptr;
  char_width = f->max_bounds.width;
  char_height = f->max_bounds.ascent + f->max_bounds.descent;
  font_is_unicode = f->min_byte1 != f->max_byte1 || f->max_byte1 > 0;
}

// --- fontconfig patterns ---

// Whether some font on the machine has this family name (in any case).
static bool font_family_installed(const FcChar8 *family) {
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, family);
  FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, static_cast<char *>(nullptr));
  FcFontSet *set = FcFontList(nullptr, pattern, objects);
  bool found = set && set->nfont > 0;
  if (set)
    FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// Whether the configuration makes the family a name for others (monospace, Mono,
// sans-serif ...): it then puts the families it stands for before it. A family no
// font has and no rule names only gets the generic ones appended after it.
static bool font_family_is_alias(const FcChar8 *family) {
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, family);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcChar8 *first = nullptr;
  bool alias = FcPatternGetString(pattern, FC_FAMILY, 0, &first) == FcResultMatch &&
               FcStrCmpIgnoreCase(first, family) != 0;
  FcPatternDestroy(pattern);
  return alias;
}

// A pattern names a font when it names no family (the configured default) or one of
// its families is installed or an alias. Fontconfig matches every pattern with
// something; without this a misspelt name would silently give another font.
static bool font_pattern_known(FcPattern *pattern) {
  FcChar8 *family;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch)
    return true;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; i++)
    if (font_family_installed(family) || font_family_is_alias(family))
      return true;
  return false;
}

// The cell: as wide as the widest printable ASCII glyph's advance (every glyph is
// put at its cell, so a font that is not fixed-width still keeps the grid), as high
// as the font's ascent and descent.
static void font_xft_cell(XftFont *f, int *width, int *height) {
  int widest = 0;
  for (FcChar32 c = 0x20; c < 0x7F; c++) {
    FT_UInt glyph = XftCharIndex(display, f, c);
    if (!glyph)
      continue;
    XGlyphInfo info;
    XftGlyphExtents(display, f, &glyph, 1, &info);
    if (info.xOff > widest)
      widest = info.xOff;
  }
  *width = widest > 0 ? widest : f->max_advance_width;
  *height = f->ascent + f->descent;
}

// X sizes windows in 16 bits: the first window of 80 x 26 cells must fit in them.
static bool font_xft_cell_fits(XftFont *f) {
  int width, height;
  font_xft_cell(f, &width, &height);
  return width > 0 && height > 0 && width <= 32767 / 80 && height <= 32767 / 26;
}

static void font_use_xft(XftFont *f) {
  font = nullptr;
  xft_font = f;
  font_xft_cell(f, &char_width, &char_height);
  font_is_unicode = 1;
}

// An empty name is refused as before: it would be fontconfig's default font.
static XftFont *font_open_xft(const char *name) {
  if (!name[0])
    return nullptr;
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name));
  if (!pattern)
    return nullptr;
  XftFont *f = nullptr;
  if (font_pattern_known(pattern)) {
    FcResult result;
    FcPattern *match = XftFontMatch(display, DefaultScreen(display), pattern, &result);
    f = match ? XftFontOpenPattern(display, match) : nullptr;  // owns match when it opens
    if (match && !f)
      FcPatternDestroy(match);
  }
  if (f && !font_xft_cell_fits(f)) {
    XftFontClose(display, f);
    f = nullptr;
  }
  if (f) {
    if (xft_asked)
      FcPatternDestroy(xft_asked);
    xft_asked = pattern;
  } else {
    FcPatternDestroy(pattern);
  }
  return f;
}

// --- choosing ---

// A core font when the server knows the name, else an Xft font for it as a pattern.
static bool font_choose(const char *name) {
  XFontStruct *core = XLoadQueryFont(display, name ? name : unicode_9x15);
  if (!core && !name)
    core = XLoadQueryFont(display, "9x15");
  if (core) {
    font_use_core(core);
    return true;
  }
  XftFont *f = name ? font_open_xft(name) : nullptr;
  if (!f)
    return false;
  font_use_xft(f);
  return true;
}

static void font_forget_fallbacks();

bool font_open(const char *name) {
  XFontStruct *old_core = font;
  XftFont *old_xft = xft_font;
  if (!font_choose(name))
    return false;
  // what an earlier call opened, now replaced
  if (old_core || old_xft)
    xft_text_forget();
  font_forget_fallbacks();
  if (old_core)
    XFreeFont(display, old_core);
  if (old_xft)
    XftFontClose(display, old_xft);
  return true;
}

// --- fonts for what the cell font lacks ---

enum { FALLBACK_FONTS_MAX = 16 };

static XftFont *fallback_fonts[FALLBACK_FONTS_MAX];  // matched so far, in order
static int fallback_count;
static std::unordered_set<unsigned> fallback_missing;  // no font has them

// The pattern -fn gave with cp's character set and the cell font's pixel size added,
// matched anew: fontconfig ranks the character set above the family, so the family
// asked for stays only where it has cp.
static XftFont *font_match_for(unsigned cp) {
  FcPattern *pattern = FcPatternDuplicate(xft_asked);
  double pixels;
  if (FcPatternGetDouble(xft_font->pattern, FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch) {
    FcPatternDel(pattern, FC_PIXEL_SIZE);
    FcPatternDel(pattern, FC_SIZE);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
  }
  FcCharSet *chars = FcCharSetCreate();
  FcCharSetAddChar(chars, cp);
  FcPatternAddCharSet(pattern, FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  FcResult result;
  FcPattern *match = XftFontMatch(display, DefaultScreen(display), pattern, &result);
  FcPatternDestroy(pattern);
  XftFont *f = match ? XftFontOpenPattern(display, match) : nullptr;
  if (match && !f)
    FcPatternDestroy(match);
  if (f && !XftCharExists(display, f, cp)) {
    XftFontClose(display, f);
    f = nullptr;
  }
  return f;
}

static void font_forget_fallbacks() {
  for (int i = 0; i < fallback_count; i++)
    XftFontClose(display, fallback_fonts[i]);
  fallback_count = 0;
  fallback_missing.clear();
}

XftFont *xft_font_for(unsigned cp) {
  if (XftCharExists(display, xft_font, cp))
    return xft_font;
  for (int i = 0; i < fallback_count; i++)
    if (XftCharExists(display, fallback_fonts[i], cp))
      return fallback_fonts[i];
  if (fallback_missing.count(cp))
    return nullptr;
  XftFont *f = fallback_count < FALLBACK_FONTS_MAX ? font_match_for(cp) : nullptr;
  if (f)
    fallback_fonts[fallback_count++] = f;
  else
    fallback_missing.insert(cp);
  return f;
}
