/*
 * Turns SVG files and emoji text into premultiplied ARGB images for the atlas. SVGs are drawn by
 * librsvg onto a cairo surface whose pixels are then copied out. For a tile card, HarfBuzz picks
 * and positions the glyphs, FreeType supplies their bitmaps, and cairo paints them scaled over a
 * shaded card. An EmojiPainter opens its font once, in the constructor, and every later card
 * reuses that face, so its success has to be checked before drawing. Failures come back as false
 * with a message, and the output image is assigned only on success.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <librsvg/rsvg.h>

namespace pebblix::tools {
namespace {

// Expects a surface in CAIRO_FORMAT_ARGB32. The flush completes pending drawing before the memory
// is read. Rows are copied one at a time because cairo's stride may be larger than w * 4, while
// Image has no padding.
Image FromSurface(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::copy_n(row, w, &img.pixels[static_cast<std::size_t>(y) * w]);
    }
    return img;
}

// Wraps an Image for drawing; the image must outlive the surface.
cairo_surface_t* SurfaceOver(Image& img) {
    // The stride of width * 4 matches Image's packed rows and meets cairo's alignment for 32-bit
    // pixels. Cairo draws straight into the vector, so it must not be resized while the surface
    // exists.
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img.pixels.data()),
                                               CAIRO_FORMAT_ARGB32, img.width, img.height, img.width * 4);
}

// Only builds the path; the caller fills or strokes it. The radius is cut to half the shorter side
// so that the corner arcs never overlap. The new sub-path stops cairo from joining the first arc
// to an earlier current point.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

// The colour is straight ARGB, as cairo_set_source_rgba expects, unlike the premultiplied pixels
// of Image. The shade scales red, green and blue but not alpha: at 0.72 a channel of 200 becomes
// 144. The clamp keeps shades above 1 in range.
void SetColour(cairo_t* cr, std::uint32_t argb, double shade = 1.0) {
    auto c = [&](int shift) { return std::clamp(((argb >> shift) & 0xFF) / 255.0 * shade, 0.0, 1.0); };
    cairo_set_source_rgba(cr, c(16), c(8), c(0), ((argb >> 24) & 0xFF) / 255.0);
}

void AddStop(cairo_pattern_t* p, double offset, std::uint32_t argb) {
    cairo_pattern_add_color_stop_rgba(p, offset, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                      (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

}  // namespace

// Six digits are taken as opaque and eight carry alpha first: "#ffcc88" gives 0xFFFFCC88 and
// "#80ffcc88" gives 0x80FFCC88. On failure argb keeps its old value, which lets callers preset a
// default.
bool ParseColour(const std::string& text, std::uint32_t& argb) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    argb = text.size() == 7 ? 0xFF000000u | v : v;
    return true;
}

// A width or height of zero or less asks for the document's own size. The error string must arrive
// empty, because the final result also tests that nothing was written to it.
bool RasterizeSvg(const std::filesystem::path& file, int width, int height, Image& out, std::string& error) {
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &err);
    if (handle == nullptr) {
        error = err != nullptr ? err->message : "cannot read the file";
        if (err != nullptr) g_error_free(err);
        return false;
    }
    // Set before the size is queried, since lengths in physical units depend on it: a width of 1in
    // becomes 96 pixels.
    rsvg_handle_set_dpi(handle, 96.0);
    if (width <= 0 || height <= 0) {
        double w = 0, h = 0;
        // This fails when the document gives no size that converts to pixels, for example
        // percentages. The viewBox then supplies the size, and without one both values stay too
        // small to pass the check below.
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
            gboolean has_w = FALSE, has_h = FALSE, has_box = FALSE;
            RsvgLength lw{}, lh{};
            RsvgRectangle box{};
            rsvg_handle_get_intrinsic_dimensions(handle, &has_w, &lw, &has_h, &lh, &has_box, &box);
            if (has_box) {
                w = box.width;
                h = box.height;
            }
        }
        // Rounds up so that a fractional size is not cut off, while the small subtraction absorbs
        // floating-point noise: 24.3 becomes 25, but 24.0000001 stays 24.
        width = static_cast<int>(std::ceil(w - 1e-6));
        height = static_cast<int>(std::ceil(h - 1e-6));
    }
    // Applies to sizes from art.json as well as to those from the document. The upper bound limits
    // the surface before any memory is requested for it.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        g_object_unref(handle);
        error = "the document has no usable size (give width and height, or a size in art.json)";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    if (!ok) {
        error = err != nullptr ? err->message : "rendering failed";
        if (err != nullptr) g_error_free(err);
    } else if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_status(cr));
    } else {
        out = FromSurface(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok && error.empty();
}

// Holds the library handles in the order they are acquired. The constructor can stop after any of
// them, so the destructor tests each for null and releases in reverse: the HarfBuzz font refers to
// the face, and the face belongs to the library.
struct EmojiPainter::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;

    ~Impl() {
        if (font != nullptr) hb_font_destroy(font);
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // Shapes the text and paints its glyphs into one tight image.
    bool Glyphs(const std::string& utf8, Image& out, std::string& error) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, utf8.c_str(), static_cast<int>(utf8.size()), 0,
                           static_cast<int>(utf8.size()));
        // Fills in script, direction and language from the text, which hb_shape needs. Shaping
        // then lets the font turn a sequence of several code points into a single glyph.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        // Both arrays belong to the buffer, so it is destroyed only after the loop that reads
        // them.
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);

        struct Piece {
            Image image;
            int x, y;
        };
        std::vector<Piece> pieces;
        long pen = 0;
        bool ok = count > 0;
        for (unsigned i = 0; i < count && ok; ++i) {
            // After shaping, codepoint holds a glyph index, and index 0 is the font's "missing
            // glyph". Failing here keeps an empty box from being baked as a picture.
            if (info[i].codepoint == 0) {
                error = "not in the emoji font";
                ok = false;
                break;
            }
            if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_COLOR) != 0) {
                error = "the font cannot load a glyph";
                ok = false;
                break;
            }
            // The face has one glyph slot, which the next load overwrites. That is why the bitmap
            // is copied into a Piece in every round.
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            // A glyph without pixels adds no piece but still moves the pen. Pen and offsets are in
            // 1/64 pixel, so an offset of 128 is 2 pixels. FreeType measures bitmap_top upwards
            // from the baseline while image rows run down, hence the minus signs.
            if (bm.width > 0 && bm.rows > 0) {
                Piece piece{Image(static_cast<int>(bm.width), static_cast<int>(bm.rows)),
                            static_cast<int>((pen + pos[i].x_offset) / 64) + slot->bitmap_left,
                            -static_cast<int>(pos[i].y_offset / 64) - slot->bitmap_top};
                for (unsigned y = 0; y < bm.rows; ++y) {
                    // The pitch is the distance in bytes between rows and can be more than the
                    // visible width needs, so it is used instead of a computed row length.
                    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                    for (unsigned x = 0; x < bm.width; ++x) {
                        std::uint32_t px = 0;
                        if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                            const unsigned char* p = row + x * 4;  // premultiplied, like cairo
                            // FreeType stores the bytes as blue, green, red, alpha. Shifting them
                            // into place gives the right ARGB word on a machine of either byte
                            // order.
                            px = std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                                 std::uint32_t{p[1]} << 8 | p[0];
                        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                            px = std::uint32_t{row[x]} << 24;  // a monochrome fallback glyph, drawn black
                        }
                        piece.image.At(static_cast<int>(x), static_cast<int>(y)) = px;
                    }
                }
                pieces.push_back(std::move(piece));
            }
            pen += pos[i].x_advance;
        }
        hb_buffer_destroy(buffer);
        if (!ok) return false;
        if (pieces.empty()) {
            error = "the emoji draws nothing";
            return false;
        }
        // Finds the box round all pieces. Positions may be negative, as they are relative to the
        // baseline, so x0 and y0 are subtracted when the pieces are drawn.
        int x0 = pieces[0].x, y0 = pieces[0].y, x1 = x0, y1 = y0;
        for (const Piece& p : pieces) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x + p.image.width);
            y1 = std::max(y1, p.y + p.image.height);
        }
        out = Image(x1 - x0, y1 - y0);
        for (const Piece& p : pieces) {
            for (int y = 0; y < p.image.height; ++y) {
                for (int x = 0; x < p.image.width; ++x) {
                    // Premultiplied "over", per channel.
                    const std::uint32_t s = p.image.At(x, y);
                    std::uint32_t& d = out.At(p.x - x0 + x, p.y - y0 + y);
                    // What is below shows through by 255 minus the source alpha, and adding 127
                    // before the division rounds to nearest. A source channel of 128 with alpha
                    // 128 over 255 gives 128 + (255 * 127 + 127) / 255 = 128 + 127 = 255.
                    const std::uint32_t inv = 255 - (s >> 24);
                    std::uint32_t r = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        const std::uint32_t c =
                            ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * inv + 127) / 255;
                        r |= std::min<std::uint32_t>(c, 255) << shift;
                    }
                    d = r;
                }
            }
        }
        return true;
    }
};

// Does not throw on a font problem: each failing step stores a message and returns, and ok_
// becomes true only if the last step succeeds. DrawCard hands the stored message on if it is
// called regardless.
EmojiPainter::EmojiPainter(const std::filesystem::path& font) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        error_ = "FreeType does not start";
        return;
    }
    if (FT_New_Face(impl_->library, font.c_str(), 0, &impl_->face) != 0) {
        error_ = "cannot open the emoji font " + font.string();
        return;
    }
    FT_Face face = impl_->face;
    if (FT_HAS_FIXED_SIZES(face) && face->num_fixed_sizes > 0) {
        // Bitmap colour fonts: take the largest strike and scale it down on the card.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem) best = i;
        // Takes the index of the strike, not its pixel size.
        FT_Select_Size(face, best);
    } else {
        FT_Set_Pixel_Sizes(face, 0, 128);
    }
    // Must follow the choice of size, because HarfBuzz takes its scale from the face at this
    // moment. The new font holds its own reference to the face.
    impl_->font = hb_ft_font_create_referenced(face);
    ok_ = impl_->font != nullptr;
    if (!ok_) error_ = "HarfBuzz cannot use the emoji font";
}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
EmojiPainter::~EmojiPainter() = default;

bool EmojiPainter::DrawCard(const std::string& utf8, int size, const CardStyle& style, Image& out,
                            std::string& error) {
    if (!ok_) {
        error = error_;
        return false;
    }
    // Glyphs are made before any cairo object exists, so this early return has nothing to release.
    Image glyphs;
    if (!impl_->Glyphs(utf8, glyphs, error)) return false;

    Image card(size, size);
    cairo_surface_t* surface = SurfaceOver(card);
    cairo_t* cr = cairo_create(surface);
    const double s = size, margin = std::max(1.0, s * 0.03), radius = s * 0.2, depth = std::round(s * 0.07);
    const double line = std::max(1.0, s / 48.0);
    const double bx = margin, by = margin, bw = s - 2 * margin, bh = s - 2 * margin;

    // The thick lower edge, then the face above it.
    RoundedRect(cr, bx, by, bw, bh, radius);
    // Fills the full height with the edge colour. The face drawn next is shorter by depth, so a
    // strip of this colour stays visible at the bottom, 7 pixels at size 96.
    SetColour(cr, style.edge);
    cairo_fill(cr);
    RoundedRect(cr, bx, by, bw, bh - depth, radius);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, by, 0, by + bh - depth);
    AddStop(face, 0.0, style.top);
    AddStop(face, 1.0, style.bottom);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // A soft light along the top of the face.
    RoundedRect(cr, bx + line * 1.5, by + line * 1.5, bw - line * 3, bh - depth - line * 3, radius - line);
    // The path is stroked, not filled, with white that fades to nothing at 45% of the height, so
    // only the upper rim of the face lights up.
    cairo_pattern_t* shine = cairo_pattern_create_linear(0, by, 0, by + bh * 0.45);
    cairo_pattern_add_color_stop_rgba(shine, 0.0, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(shine, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, shine);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    cairo_pattern_destroy(shine);
    // A stroke is centred on its path, so moving the path in by half a line keeps the outline
    // inside the card's body.
    RoundedRect(cr, bx + line / 2, by + line / 2, bw - line, bh - line, radius);
    SetColour(cr, style.edge, 0.72);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);

    // The emoji, centred on the face, with a faint shadow below it.
    cairo_surface_t* glyph_surface = SurfaceOver(glyphs);
    // The longer side of the glyph image is fitted to 68% of the card, keeping its proportions. At
    // size 96 that is 65.28 pixels, so an image 136 wide and 128 high is scaled by 0.48.
    const double box = s * 0.68;
    const double scale = box / std::max(glyphs.width, glyphs.height);
    const double cx = s / 2, cy = by + (bh - depth) / 2;
    for (int pass = 0; pass < 2; ++pass) {
        cairo_save(cr);
        // Cairo applies the latest transform first: the glyph's centre moves to the origin, is
        // scaled there, and then goes to the middle of the face. The shadow pass lands 2.4 pixels
        // lower at size 96.
        cairo_translate(cr, cx, cy + (pass == 0 ? s * 0.025 : 0.0));
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -glyphs.width / 2.0, -glyphs.height / 2.0);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(glyph_surface);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        if (pass == 0) {
            cairo_set_source_rgba(cr, 0.25, 0.15, 0.05, 0.18);
            // A mask uses only the alpha of the glyphs, so the first pass paints their outline in
            // one faint brown. The second pass paints their real colours on top.
            cairo_mask(cr, pattern);
        } else {
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
        }
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    }
    cairo_surface_destroy(glyph_surface);
    // An error sticks to a cairo context, so this one test covers all the drawing calls above. It
    // has to be read before the context is destroyed.
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    if (!ok) error = cairo_status_to_string(cairo_status(cr));
    cairo_destroy(cr);
    // The surface writes into card's pixels, so it is flushed and destroyed before the image is
    // moved to the caller.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (ok) out = std::move(card);
    return ok;
}

}  // namespace pebblix::tools
