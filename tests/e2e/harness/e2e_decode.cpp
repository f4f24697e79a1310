// Reading the program's window as text: each character cell is compared with the
// glyphs of the same font, rendered once by the harness, in both polarities. A font
// the server does not know is a fontconfig pattern: its glyphs are rendered with Xft,
// anti-aliased, and a pixel counts as ink when it is darker than mid-grey.
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include "e2e_internal.h"

enum { FIRST_GLYPH = 32, LAST_GLYPH = 126 };

struct GlyphTable {
  std::string font;  // the E2E_FONT the table was rendered for
  int width = 0, height = 0, ascent = 0;
  int top = 0;  // pixels from the top of a text row to the top of its cells' box
  std::vector<std::vector<unsigned>> rows;  // per glyph: one bit mask per pixel row
  std::vector<std::string> utf8;            // per glyph: the character it shows
};

// The font the program draws with (its -fn) comes from E2E_FONT, 9x15 by default;
// the table is rendered again when E2E_FONT has changed since.
// Characters beyond ASCII the harness reads, from the ISO 10646 face of the font
// (E2E_FONT itself when it is one): Latin-1 letters, the euro, Greek and Cyrillic
// samples and U+FFFD.
static const unsigned extra_glyphs[] = {0xE9, 0xC9, 0xE8, 0xE0, 0xFC, 0xF6, 0xE4, 0xDF, 0x20AC,
                                        0x3B1, 0x3B2, 0x3A9, 0x431, 0x416, 0xFFFD};

// Wide characters the harness reads over two cells, from the first of the
// double-width fonts in E2E_WIDE_FONTS (names separated by commas) that has them,
// or for an Xft font from the font fontconfig matches for each: the left cell reads
// as the character, the right one as nothing.
static const unsigned wide_glyphs[] = {0x4E2D, 0x6587, 0xAC00, 0x6771, 0x4EAC};

static std::string glyph_utf8(unsigned cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}
static GlyphTable glyphs;

static unsigned long black(Display *dpy) { return BlackPixel(dpy, DefaultScreen(dpy)); }

// Ink: darker than mid-grey (a 24-bit true-colour pixel, as the harness's Xvfb has).
static bool is_ink(unsigned long pixel) {
  return (pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF) < 3 * 128;
}

// The pixels of the glyph drawn at the top left of the pixmap, columns [x0, x0 + w).
static std::vector<unsigned> glyph_bits(Display *dpy, Pixmap pixmap, int x0, int w, int h) {
  XImage *image = XGetImage(dpy, pixmap, x0, 0, w, h, AllPlanes, ZPixmap);
  std::vector<unsigned> rows(h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (is_ink(XGetPixel(image, x, y)))
        rows[y] |= 1u << x;
  XDestroyImage(image);
  return rows;
}

static bool font_has_glyph(const XFontStruct *f, unsigned cp) {
  unsigned byte1 = cp >> 8, byte2 = cp & 0xFF;
  if (byte1 < f->min_byte1 || byte1 > f->max_byte1 || byte2 < f->min_char_or_byte2 ||
      byte2 > f->max_char_or_byte2)
    return false;
  if (!f->per_char)
    return true;
  unsigned per_row = f->max_char_or_byte2 - f->min_char_or_byte2 + 1;
  const XCharStruct &m = f->per_char[(byte1 - f->min_byte1) * per_row + byte2 - f->min_char_or_byte2];
  return m.width || m.ascent || m.descent;
}

// The halves of each wide glyph, as two glyphs of the table.
static void glyphs_render_wide(Display *dpy, Pixmap pixmap, GC gc) {
  const char *list = getenv("E2E_WIDE_FONTS");
  if (!list)
    return;
  std::vector<XFontStruct *> fonts;
  for (std::string names = list; !names.empty();) {
    size_t comma = names.find(',');
    XFontStruct *f = XLoadQueryFont(dpy, names.substr(0, comma).c_str());
    if (!f)
      e2e_abort("the harness's X server lacks a double-width font of E2E_WIDE_FONTS");
    fonts.push_back(f);
    names = comma == std::string::npos ? "" : names.substr(comma + 1);
  }
  for (unsigned cp : wide_glyphs)
    for (XFontStruct *f : fonts) {
      if (!font_has_glyph(f, cp))
        continue;
      XSetFont(dpy, gc, f->fid);
      XChar2b c{static_cast<unsigned char>(cp >> 8), static_cast<unsigned char>(cp & 0xFF)};
      XDrawImageString16(dpy, pixmap, gc, 0, f->ascent, &c, 1);  // its box on the cells' box
      glyphs.rows.push_back(glyph_bits(dpy, pixmap, 0, glyphs.width, glyphs.height));
      glyphs.utf8.push_back(glyph_utf8(cp));
      glyphs.rows.push_back(glyph_bits(dpy, pixmap, glyphs.width, glyphs.width, glyphs.height));
      glyphs.utf8.push_back("");
      break;
    }
  for (XFontStruct *f : fonts)
    XFreeFont(dpy, f);
}

// --- an Xft font ---

// The font fontconfig matches for cp beside the cell font: the pattern with cp's
// character set, at the cell font's pixel size. Null when no font has cp.
static XftFont *xft_font_for(Display *dpy, XftFont *cell_font, const std::string &name, FcChar32 cp) {
  if (XftCharExists(dpy, cell_font, cp))
    return cell_font;
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name.c_str()));
  double pixels;
  if (FcPatternGetDouble(cell_font->pattern, FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch) {
    FcPatternDel(pattern, FC_PIXEL_SIZE);
    FcPatternDel(pattern, FC_SIZE);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
  }
  FcCharSet *chars = FcCharSetCreate();
  FcCharSetAddChar(chars, cp);
  FcPatternAddCharSet(pattern, FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  FcResult result;
  FcPattern *match = XftFontMatch(dpy, DefaultScreen(dpy), pattern, &result);
  FcPatternDestroy(pattern);
  XftFont *f = match ? XftFontOpenPattern(dpy, match) : nullptr;
  if (f && !XftCharExists(dpy, f, cp)) {
    XftFontClose(dpy, f);
    f = nullptr;
  }
  return f;
}

static int xft_advance(Display *dpy, XftFont *f, FcChar32 cp) {
  XGlyphInfo info;
  XftTextExtents32(dpy, f, &cp, 1, &info);
  return info.xOff;
}

// The cell of an Xft font: as wide as its widest printable ASCII advance, as high as
// its ascent and descent, its box from 2 pixels into the text row. Each glyph is
// drawn alone with its origin at the cell's left edge (a wide one centred on two).
static void glyphs_render_xft(Display *dpy, const std::string &name) {
  int screen = DefaultScreen(dpy);
  XftFont *font = XftFontOpenName(dpy, screen, name.c_str());
  if (!font)
    e2e_abort("fontconfig has no font for E2E_FONT");
  for (FcChar32 c = FIRST_GLYPH; c <= LAST_GLYPH; c++)
    glyphs.width = std::max(glyphs.width, xft_advance(dpy, font, c));
  glyphs.height = font->ascent + font->descent;
  glyphs.ascent = font->ascent;
  glyphs.top = 2;
  if (glyphs.width > 31)
    e2e_abort("the harness reads cells at most 31 pixels wide");
  int w = glyphs.width, h = glyphs.height;
  Pixmap pixmap = XCreatePixmap(dpy, RootWindow(dpy, screen), 2 * w, h, DefaultDepth(dpy, screen));
  XftDraw *draw = XftDrawCreate(dpy, pixmap, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
  XRenderColor ink{0, 0, 0, 0xFFFF};
  XftColor color;
  XftColorAllocValue(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &ink, &color);
  GC paper = XCreateGC(dpy, pixmap, 0, nullptr);
  XSetForeground(dpy, paper, WhitePixel(dpy, screen));
  auto render = [&](XftFont *f, FcChar32 cp, int x) {
    XFillRectangle(dpy, pixmap, paper, 0, 0, 2 * w, h);
    XftDrawString32(draw, &color, f, x, glyphs.ascent, &cp, 1);
  };
  for (FcChar32 c = FIRST_GLYPH; c <= LAST_GLYPH; c++) {
    render(font, c, 0);
    glyphs.rows.push_back(glyph_bits(dpy, pixmap, 0, w, h));
    glyphs.utf8.push_back(std::string(1, static_cast<char>(c)));
  }
  for (unsigned cp : extra_glyphs)
    if (XftCharExists(dpy, font, cp)) {
      render(font, cp, 0);
      glyphs.rows.push_back(glyph_bits(dpy, pixmap, 0, w, h));
      glyphs.utf8.push_back(glyph_utf8(cp));
    }
  for (unsigned cp : wide_glyphs) {
    XftFont *f = xft_font_for(dpy, font, name, cp);
    if (!f)
      continue;
    int advance = xft_advance(dpy, f, cp);
    render(f, cp, advance < 2 * w ? (2 * w - advance) / 2 : 0);
    glyphs.rows.push_back(glyph_bits(dpy, pixmap, 0, w, h));
    glyphs.utf8.push_back(glyph_utf8(cp));
    glyphs.rows.push_back(glyph_bits(dpy, pixmap, w, w, h));
    glyphs.utf8.push_back("");
    if (f != font)
      XftFontClose(dpy, f);
  }
  XFreeGC(dpy, paper);
  XftColorFree(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &color);
  XftDrawDestroy(draw);
  XFreePixmap(dpy, pixmap);
  XftFontClose(dpy, font);
}

// --- the table ---

static void glyphs_render() {
  Display *dpy = e2e_connection();
  const char *name = getenv("E2E_FONT") ? getenv("E2E_FONT") : "9x15";
  if (glyphs.width && glyphs.font == name)
    return;
  glyphs = GlyphTable{};
  glyphs.font = name;
  XFontStruct *font = XLoadQueryFont(dpy, name);
  if (!font) {
    glyphs_render_xft(dpy, name);
    return;
  }
  glyphs.width = font->max_bounds.width;
  glyphs.height = font->max_bounds.ascent + font->max_bounds.descent;
  glyphs.ascent = font->ascent;
  glyphs.top = glyphs.height - 1 - glyphs.ascent;
  int n = LAST_GLYPH - FIRST_GLYPH + 1;
  int screen = DefaultScreen(dpy);
  Pixmap pixmap = XCreatePixmap(dpy, RootWindow(dpy, screen), n * glyphs.width, glyphs.height,
                                DefaultDepth(dpy, screen));  // also room for a wide glyph
  XGCValues values{};
  values.font = font->fid;
  values.foreground = black(dpy);
  values.background = WhitePixel(dpy, screen);
  GC gc = XCreateGC(dpy, pixmap, GCFont | GCForeground | GCBackground, &values);
  for (int i = 0; i < n; i++) {
    char c = static_cast<char>(FIRST_GLYPH + i);
    XDrawImageString(dpy, pixmap, gc, i * glyphs.width, glyphs.ascent, &c, 1);
  }
  XImage *image = XGetImage(dpy, pixmap, 0, 0, n * glyphs.width, glyphs.height, AllPlanes, ZPixmap);
  glyphs.rows.assign(n, std::vector<unsigned>(glyphs.height, 0));
  for (int i = 0; i < n; i++)
    for (int y = 0; y < glyphs.height; y++)
      for (int x = 0; x < glyphs.width; x++)
        if (is_ink(XGetPixel(image, i * glyphs.width + x, y)))
          glyphs.rows[i][y] |= 1u << x;
  XDestroyImage(image);
  for (int i = 0; i < n; i++)
    glyphs.utf8.push_back(std::string(1, static_cast<char>(FIRST_GLYPH + i)));
  std::string given = getenv("E2E_FONT") ? getenv("E2E_FONT") : "";
  bool given_unicode = given.size() > 10 && given.compare(given.size() - 10, 10, "iso10646-1") == 0;
  const char *unicode_name = given.empty() ? "-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso10646-1"
                             : given_unicode ? given.c_str() : nullptr;
  XFontStruct *unicode = unicode_name ? XLoadQueryFont(dpy, unicode_name) : nullptr;
  if (unicode) {
    XSetFont(dpy, gc, unicode->fid);
    for (unsigned cp : extra_glyphs) {
      XChar2b c{static_cast<unsigned char>(cp >> 8), static_cast<unsigned char>(cp & 0xFF)};
      XDrawImageString16(dpy, pixmap, gc, 0, glyphs.ascent, &c, 1);
      glyphs.rows.push_back(glyph_bits(dpy, pixmap, 0, glyphs.width, glyphs.height));
      glyphs.utf8.push_back(glyph_utf8(cp));
    }
    XFreeFont(dpy, unicode);
  }
  glyphs_render_wide(dpy, pixmap, gc);
  XFreeGC(dpy, gc);
  XFreePixmap(dpy, pixmap);
  XFreeFont(dpy, font);
}

void e2e_cell_size(int *width, int *height) {
  glyphs_render();
  *width = glyphs.width;
  *height = glyphs.height;
}

// The glyph that matches a cell best; the first pixel row is not compared because
// the cell cursor's box leaves it uninverted.
static int decode_cell(const std::vector<unsigned> &bits, bool *inverse) {
  unsigned mask = (1u << glyphs.width) - 1;
  int best = 1 << 30;
  int best_char = -1;
  for (size_t g = 0; g < glyphs.rows.size(); g++) {
    int normal = 0, inverted = 0;
    for (int y = 1; y < glyphs.height; y++) {
      normal += __builtin_popcount(bits[y] ^ glyphs.rows[g][y]);
      inverted += __builtin_popcount((~bits[y] & mask) ^ glyphs.rows[g][y]);
    }
    int score = normal < inverted ? normal : inverted;
    if (score < best) {
      best = score;
      best_char = static_cast<int>(g);
      *inverse = inverted < normal;
    }
    if (best == 0)
      break;
  }
  return best <= glyphs.width ? best_char : -1;
}

// The cell whose box has its top left corner at pixel (x, top) of the image.
static int decode_at(XImage *image, int x0, int top, bool *inverse) {
  std::vector<unsigned> bits(glyphs.height);
  for (int y = 0; y < glyphs.height; y++) {
    bits[y] = 0;
    for (int x = 0; x < glyphs.width; x++)
      if (x0 + x < image->width && top + y < image->height && is_ink(XGetPixel(image, x0 + x, top + y)))
        bits[y] |= 1u << x;
  }
  return decode_cell(bits, inverse);
}

void e2e_decode_window(Window window, E2eScreen *screen) {
  glyphs_render();
  Display *dpy = e2e_connection();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes))
    return;
  XImage *image =
      XGetImage(dpy, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image)
    return;
  int w = glyphs.width, h = glyphs.height;
  screen->cols = attributes.width / w;
  screen->rows = 0;
  while (screen->rows * h + glyphs.top + h <= attributes.height)
    screen->rows++;
  screen->text.assign(screen->rows, std::string(screen->cols, ' '));
  screen->utf8.assign(screen->rows, std::string());
  screen->inverse.assign(screen->rows, std::vector<bool>(screen->cols, false));
  for (int r = 0; r < screen->rows; r++) {
    for (int c = 0; c < screen->cols; c++) {
      bool inverse = false;
      int g = decode_at(image, c * w, r * h + glyphs.top, &inverse);
      bool ascii = g >= 0 && g <= LAST_GLYPH - FIRST_GLYPH;
      screen->text[r][c] = ascii ? static_cast<char>(FIRST_GLYPH + g) : '?';
      screen->utf8[r] += g >= 0 ? glyphs.utf8[g] : "?";
      screen->inverse[r][c] = inverse;
    }
  }
  XDestroyImage(image);
}

std::string e2e_read_text(unsigned long window, int x, int baseline, int cols) {
  glyphs_render();
  Display *dpy = e2e_connection();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes))
    return "";
  XImage *image =
      XGetImage(dpy, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image)
    return "";
  std::string text;
  for (int c = 0; c < cols; c++) {
    bool inverse = false;
    int g = decode_at(image, x + c * glyphs.width, baseline - glyphs.ascent, &inverse);
    text += g >= 0 ? glyphs.utf8[g] : "?";
  }
  XDestroyImage(image);
  return text;
}

std::string e2e_write_image(Window window, const std::string &base) {
  Display *dpy = e2e_connection();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes))
    return "";
  XImage *image =
      XGetImage(dpy, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image)
    return "";
  std::string ppm = base + ".ppm";
  FILE *out = fopen(ppm.c_str(), "wb");
  if (out) {
    fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; y++)
      for (int x = 0; x < attributes.width; x++) {
        unsigned long p = XGetPixel(image, x, y);
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        fwrite(rgb, 1, 3, out);
      }
    fclose(out);
  }
  XDestroyImage(image);
  std::string png = base + ".png";
  std::string command = "convert '" + ppm + "' '" + png + "' 2>/dev/null && rm -f '" + ppm + "'";
  return system(command.c_str()) == 0 ? png : ppm;
}
