// The tracks of the client's AI aircraft as a PNG map, so that a person can
// look at a run: ground and air in two colours, each track labelled with its
// tail number, a scale bar and a title.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "sim_impl.h"

namespace vsim {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 900;
constexpr double kMargin = 60.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111132.95;

struct Frame {
    double lat0 = 0, lon0 = 0, cosLat = 1, scale = 1;  // pixels per metre
    double x(double lon) const { return kMargin + (lon - lon0) * cosLat * kMetresPerDegree * scale; }
    double y(double lat) const { return kHeight - kMargin - (lat - lat0) * kMetresPerDegree * scale; }
};

Frame lf_frame(const std::vector<Track>& tracks) {
    double minLat = std::numeric_limits<double>::max(), maxLat = -minLat;
    double minLon = minLat, maxLon = -minLat;
    for (const Track& t : tracks)
        for (const TrackPoint& p : t.points) {
            if (!std::isfinite(p.lat) || !std::isfinite(p.lon)) continue;
            minLat = std::min(minLat, p.lat);
            maxLat = std::max(maxLat, p.lat);
            minLon = std::min(minLon, p.lon);
            maxLon = std::max(maxLon, p.lon);
        }
    Frame f;
    if (minLat > maxLat) return f;
    f.lat0 = minLat;
    f.lon0 = minLon;
    f.cosLat = std::cos((minLat + maxLat) / 2.0 * kPi / 180.0);
    const double widthM = std::max(100.0, (maxLon - minLon) * f.cosLat * kMetresPerDegree);
    const double heightM = std::max(100.0, (maxLat - minLat) * kMetresPerDegree);
    f.scale = std::min((kWidth - 2 * kMargin) / widthM, (kHeight - 2 * kMargin) / heightM);
    return f;
}

// A round length for the scale bar, about a fifth of the picture.
double lf_scaleMetres(double scale) {
    const double target = (kWidth - 2 * kMargin) / 5.0 / scale;
    double unit = std::pow(10.0, std::floor(std::log10(target)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (unit * step >= target) return unit * step;
    return unit * 10.0;
}

}  // namespace

std::vector<Track> Simulator::tracks() const {
    std::lock_guard lock(m->mutex);
    std::vector<Track> out;
    for (const auto& [id, t] : m->tracks) out.push_back(t);
    return out;
}

bool Simulator::writeTrackPicture(const std::filesystem::path& file, const std::string& title) const {
    const std::vector<Track> all = tracks();
    const Frame f = lf_frame(all);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.94);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const Track& t : all) {
        for (std::size_t i = 1; i < t.points.size(); ++i) {
            const TrackPoint& a = t.points[i - 1];
            const TrackPoint& b = t.points[i];
            if (!std::isfinite(a.lat + a.lon + b.lat + b.lon)) continue;
            if (b.onGround)
                cairo_set_source_rgb(cr, 0.85, 0.45, 0.0);
            else
                cairo_set_source_rgb(cr, 0.1, 0.35, 0.8);
            cairo_move_to(cr, f.x(a.lon), f.y(a.lat));
            cairo_line_to(cr, f.x(b.lon), f.y(b.lat));
            cairo_stroke(cr);
        }
        if (t.points.empty()) continue;
        const TrackPoint& first = t.points.front();
        const TrackPoint& last = t.points.back();
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_arc(cr, f.x(first.lon), f.y(first.lat), 4.0, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_set_font_size(cr, 13.0);
        cairo_move_to(cr, f.x(last.lon) + 6, f.y(last.lat) - 6);
        cairo_show_text(cr, t.tailNumber.c_str());
    }

    // Title, legend and scale.
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_font_size(cr, 20.0);
    cairo_move_to(cr, kMargin, 35);
    const std::string heading = title.empty() ? std::string("Tracks of the live aircraft") : title;
    cairo_show_text(cr, heading.c_str());
    cairo_set_font_size(cr, 13.0);
    const double legendX = kWidth - 260.0;
    cairo_set_source_rgb(cr, 0.85, 0.45, 0.0);
    cairo_rectangle(cr, legendX, 22, 24, 4);
    cairo_fill(cr);
    cairo_move_to(cr, legendX + 30, 29);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_show_text(cr, "on the ground");
    cairo_set_source_rgb(cr, 0.1, 0.35, 0.8);
    cairo_rectangle(cr, legendX + 130, 22, 24, 4);
    cairo_fill(cr);
    cairo_move_to(cr, legendX + 160, 29);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_show_text(cr, "airborne");
    const double metres = lf_scaleMetres(f.scale);
    const double barX = kMargin;
    const double barY = kHeight - 25.0;
    cairo_set_line_width(cr, 3.0);
    cairo_move_to(cr, barX, barY);
    cairo_line_to(cr, barX + metres * f.scale, barY);
    cairo_stroke(cr);
    char label[64];
    if (metres >= 1000.0)
        std::snprintf(label, sizeof label, "%g km", metres / 1000.0);
    else
        std::snprintf(label, sizeof label, "%g m", metres);
    cairo_move_to(cr, barX + metres * f.scale + 8, barY + 5);
    cairo_show_text(cr, label);
    if (all.empty()) {
        cairo_move_to(cr, kWidth / 2.0 - 80, kHeight / 2.0);
        cairo_show_text(cr, "no aircraft were created");
    }

    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace vsim
