#include "print_text.h"

#include <pango/pangocairo.h>

namespace orbiline {

namespace {

TextRect inPoints(const PangoRectangle& r) {
  return {static_cast<double>(r.x) / PANGO_SCALE, static_cast<double>(r.y) / PANGO_SCALE,
          static_cast<double>(r.width) / PANGO_SCALE, static_cast<double>(r.height) / PANGO_SCALE};
}

}  // namespace

int TextLayout::lines() const { return pango_layout_get_line_count(layout_.get()); }

TextRect TextLayout::logical() const {
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout_.get(), &ink, &logical);
  return inPoints(logical);
}

TextRect TextLayout::ink() const {
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout_.get(), &ink, &logical);
  return inPoints(ink);
}

double TextLayout::baseline() const {
  return static_cast<double>(pango_layout_get_baseline(layout_.get())) / PANGO_SCALE;
}

void TextLayout::draw(cairo_t* cr, double x, double y) const {
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_.get());
}

Typesetter::Typesetter()
    : fontMap_(pango_cairo_font_map_new()), context_(pango_font_map_create_context(fontMap_)) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context_, FALSE);
}

// Pango matches fonts on a thread of its own, which lets go of the font map
// only just after it has handed back its answer.  The last reference is
// waited for (a moment at most) and dropped here, so that the map and every
// font it loaded are gone when the typesetter is.
Typesetter::~Typesetter() {
  g_object_unref(context_);
  constexpr int kTries = 100000;  // of 0.1 ms: 10 s
  for (int k = 0; k < kTries && g_atomic_int_get(&G_OBJECT(fontMap_)->ref_count) > 1; ++k) {
    g_usleep(100);
  }
  g_object_unref(fontMap_);
}

TextLayout Typesetter::layout(const std::string& text, TextStyle style, double width) const {
  PangoLayout* layout = pango_layout_new(context_);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Sans");
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font, style.sizePt * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  if (style.leftToRight) pango_layout_set_auto_dir(layout, FALSE);
  if (width > 0) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  return TextLayout(layout);
}

void Typesetter::drawOn(cairo_t* cr) const { pango_cairo_update_context(cr, context_); }

}  // namespace orbiline
