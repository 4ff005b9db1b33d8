#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>

namespace orbiline {

// A rectangle on the page, in points, y downwards.
struct TextRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct TextStyle {
  double sizePt = 10;
  bool bold = false;
  // Lines run left to right, as a command does, whatever words they quote;
  // otherwise each paragraph takes the direction of its first letters.
  bool leftToRight = false;
};

// One piece of text laid out by Pango: broken into lines, in its own
// direction (Hebrew and Arabic right to left, Arabic joined), with fallback
// fonts for what the first font lacks.
class TextLayout {
 public:
  explicit TextLayout(PangoLayout* layout) : layout_(layout, g_object_unref) {}

  int lines() const;
  // The extents the font gives the lines (their full height), and the ink
  // the glyphs cover, both from the layout's top left corner.
  TextRect logical() const;
  TextRect ink() const;
  // The first line's baseline, from the top.
  double baseline() const;
  // Draws the text with the layout's top left corner at (x, y).
  void draw(cairo_t* cr, double x, double y) const;

 private:
  std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout_;
};

// Lays out text in points on a font map of its own, so that the fonts a run
// looked up are given back with it.  Metrics are unhinted: a layout measures
// the same whether it is planned, drawn on a vector page or on pixels.
class Typesetter {
 public:
  Typesetter();
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  // The text in the style; with a width above 0 broken into lines no wider,
  // each centred across it, else one line per line of the text.
  TextLayout layout(const std::string& text, TextStyle style, double width = 0) const;

  // Makes the layouts from here on fit the page `cr` draws on.
  void drawOn(cairo_t* cr) const;

  PangoFontMap* fontMap() const { return fontMap_; }

 private:
  PangoFontMap* fontMap_;
  PangoContext* context_;
};

}  // namespace orbiline
