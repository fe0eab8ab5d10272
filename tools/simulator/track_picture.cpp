// The tracks of the client's AI aircraft as a PNG map, so that a person can
// look at a run: ground and air in two colours, one label per tail number
// beside its track, and below the map a legend of the colours with the scale.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/geometry.h"
#include "sim_impl.h"
#include "track_layout.h"

namespace vsim {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 900;
constexpr double kMargin = 40.0;
constexpr double kTitleBottom = 50.0;
// The strips above and below frame the map: title from 0 to 50, legend from 850 to 900.
constexpr double kLegendTop = kHeight - 50.0;
constexpr double kLabelSize = 12.0;

// Components run from 0 to 1, as cairo takes them.
struct Colour {
    double r, g, b;
};
// The map lines and the legend samples both use these constants, so a changed colour stays
// explained by the legend.
constexpr Colour kGround{0.85, 0.45, 0.0};
constexpr Colour kAirborne{0.1, 0.35, 0.8};
constexpr Colour kText{0.1, 0.1, 0.1};

void lf_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// A round length for the scale bar, about a fifth of the map.
double lf_scaleMetres(double metresPerPixel) {
    // A fifth of the map is 224 pixels. At 10 metres per pixel the target is 2240 m and the unit
    // 1000 m; 1 and 2 units are too short, so the bar stands for 5000 m. The argument must be
    // above zero for the logarithm.
    const double target = (kWidth - 2 * kMargin) / 5.0 * metresPerPixel;
    double unit = std::pow(10.0, std::floor(std::log10(target)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (unit * step >= target) return unit * step;
    // Reached when rounding in the logarithm leaves even ten units below the target.
    return unit * 10.0;
}

// The line from the track's point to the nearest point of its label.
void lf_leader(cairo_t* cr, const PictureLabel& l) {
    // Clamping the point into the box gives the nearest point of the box. From (100, 100) to a box
    // spanning 110 to 160 across and 80 to 94 down that is (110, 94), about 11.7 pixels away, so a
    // line is drawn. A point inside the box gets distance 0 and no line.
    const double x = std::clamp(l.anchorX, l.box.left, l.box.right);
    const double y = std::clamp(l.anchorY, l.box.top, l.box.bottom);
    if (std::hypot(x - l.anchorX, y - l.anchorY) < 6.0) return;
    cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, l.anchorX, l.anchorY);
    cairo_line_to(cr, x, y);
    cairo_stroke(cr);
}

// The legend strip below the map: the two colours, the first-seen dot, the scale.
void lf_legend(cairo_t* cr, double metresPerPixel, std::size_t aircraft) {
    const double y = kLegendTop + 25.0;
    // Set before any text is measured: the extents that move `x` along depend on the current font
    // size.
    cairo_set_font_size(cr, 13.0);
    cairo_set_line_width(cr, 3.0);
    double x = kMargin;
    // Each call draws at `x` and then moves it past its own text, so the order of the calls is the
    // order from left to right.
    auto entry = [&](Colour c, const char* text) {
        lf_colour(cr, c);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 30, y);
        cairo_stroke(cr);
        lf_colour(cr, kText);
        cairo_move_to(cr, x + 38, y + 5);
        cairo_show_text(cr, text);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text, &e);
        x += 38 + e.x_advance + 30;
    };
    entry(kGround, "on the ground");
    entry(kAirborne, "airborne");
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_arc(cr, x + 4, y, 4.0, 0, 2 * kPi);
    cairo_fill(cr);
    lf_colour(cr, kText);
    cairo_move_to(cr, x + 14, y + 5);
    char seen[64];
    std::snprintf(seen, sizeof seen, "first seen (%zu aircraft)", aircraft);
    cairo_show_text(cr, seen);
    cairo_text_extents_t e;
    cairo_text_extents(cr, seen, &e);
    x += 14 + e.x_advance + 40;

    const double metres = lf_scaleMetres(metresPerPixel);
    // Uses the same metres per pixel as the map, so the bar can be held against the tracks: 5000 m
    // at 10 metres per pixel is 500 pixels.
    const double length = metres / metresPerPixel;
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, x, y - 5);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + length, y);
    cairo_line_to(cr, x + length, y - 5);
    cairo_stroke(cr);
    char label[64];
    // %g drops trailing zeros: 5000 becomes "5 km" and 500 becomes "500 m".
    if (metres >= 1000.0)
        std::snprintf(label, sizeof label, "%g km", metres / 1000.0);
    else
        std::snprintf(label, sizeof label, "%g m", metres);
    cairo_move_to(cr, x + length + 8, y + 5);
    cairo_show_text(cr, label);
}

}  // namespace

// Copies the tracks under the lock, so a caller works on a snapshot and the slow drawing does not
// hold up whoever needs the mutex.
std::vector<Track> Simulator::tracks() const {
    std::lock_guard lock(m->mutex);
    std::vector<Track> out;
    for (const auto& [id, t] : m->tracks) out.push_back(t);
    return out;
}

bool Simulator::writeTrackPicture(const std::filesystem::path& file, const std::string& title) const {
    const std::vector<Track> all = tracks();
    // cairo returns an error object rather than null when this fails. Drawing on it does nothing,
    // and the failure comes out as the status of the PNG write at the end.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.94);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    PictureArea area;
    area.width = kWidth;
    area.height = kHeight;
    // From 40 to 1160 across and 70 to 830 down, which leaves 20 pixels between the map and either
    // strip.
    area.map = PictureBox{kMargin, kTitleBottom + 20.0, kWidth - kMargin, kLegendTop - 20.0};
    area.taken = {PictureBox{0, 0, static_cast<double>(kWidth), kTitleBottom},
                  PictureBox{0, kLegendTop, static_cast<double>(kWidth), static_cast<double>(kHeight)}};
    // The width callback measures with the context's current font, so this size must be set before
    // the layout and stay until the labels are drawn.
    cairo_set_font_size(cr, kLabelSize);
    const TrackLayout layout = gf_layoutTracks(
        all, area,
        [cr](const std::string& text) {
            cairo_text_extents_t e;
            cairo_text_extents(cr, text.c_str(), &e);
            return e.x_advance;
        },
        kLabelSize);

    cairo_set_line_width(cr, 2.0);
    // Every stretch is a stroke of its own, since the colour can change between them; round ends
    // close the gaps at the bends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const PictureSegment& s : layout.segments) {
        lf_colour(cr, s.onGround ? kGround : kAirborne);
        cairo_move_to(cr, s.x1, s.y1);
        cairo_line_to(cr, s.x2, s.y2);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    for (const auto& [x, y] : layout.starts) {
        cairo_arc(cr, x, y, 4.0, 0, 2 * kPi);
        cairo_fill(cr);
    }
    // All leader lines come before the first label, so that no line runs across a text.
    for (const PictureLabel& l : layout.labels) lf_leader(cr, l);
    for (const PictureLabel& l : layout.labels) {
        cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.8);
        cairo_rectangle(cr, l.box.left, l.box.top, l.box.right - l.box.left, l.box.bottom - l.box.top);
        cairo_fill(cr);
        lf_colour(cr, kText);
        // The layout made the box 4 pixels wider than the text; half of that is the left margin.
        cairo_move_to(cr, l.box.left + 2.0, l.box.bottom - 3.0);
        cairo_show_text(cr, l.text.c_str());
    }

    lf_colour(cr, kText);
    cairo_set_font_size(cr, 20.0);
    cairo_move_to(cr, kMargin, 35);
    const std::string heading = title.empty() ? std::string("Tracks of the live aircraft") : title;
    cairo_show_text(cr, heading.c_str());
    // The count is of labels, one per tail number with a usable position, so an aircraft recorded
    // as two tracks counts once.
    lf_legend(cr, layout.metresPerPixel, layout.labels.size());
    if (all.empty()) {
        cairo_set_font_size(cr, 13.0);
        cairo_move_to(cr, kWidth / 2.0 - 80, kHeight / 2.0);
        cairo_show_text(cr, "no aircraft were created");
    }

    // The context goes first, while the surface must live until the PNG is written.
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace vsim
