// The layout of the track picture: the map frame, the tracks of each tail
// number without the stretches that lie on its path already drawn, and one
// label per tail number where it overprints nothing else.
#include "track_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "foundation/geometry.h"

namespace vsim {

namespace {

constexpr double kMetresPerDegree = 111132.95;
// A stretch this close (pixels) to the path already drawn is that path again.
constexpr double kSamePathPixels = 3.0;
// A step longer than this between two samples a second apart is a jump (the
// recording started again, the aircraft was moved): no line across it.
constexpr double kJumpMetres = 1000.0;

// Latitude and longitude to pixels of the map area, north up, the tracks centred.
struct Frame {
    double lat0 = 0, lon0 = 0, cosLat = 1, scale = 1;  // scale: pixels per metre
    double left = 0, bottom = 0;
    double x(double lon) const { return left + (lon - lon0) * cosLat * kMetresPerDegree * scale; }
    double y(double lat) const { return bottom - (lat - lat0) * kMetresPerDegree * scale; }
};

bool lf_finite(const TrackPoint& p) { return std::isfinite(p.lat) && std::isfinite(p.lon); }

Frame lf_frame(const std::vector<Track>& tracks, const PictureBox& map) {
    double minLat = std::numeric_limits<double>::max(), maxLat = -minLat;
    double minLon = minLat, maxLon = -minLat;
    for (const Track& t : tracks)
        for (const TrackPoint& p : t.points) {
            if (!lf_finite(p)) continue;
            minLat = std::min(minLat, p.lat);
            maxLat = std::max(maxLat, p.lat);
            minLon = std::min(minLon, p.lon);
            maxLon = std::max(maxLon, p.lon);
        }
    Frame f;
    f.left = map.left;
    f.bottom = map.bottom;
    if (minLat > maxLat) return f;
    f.lat0 = minLat;
    f.lon0 = minLon;
    f.cosLat = std::cos((minLat + maxLat) / 2.0 * kPi / 180.0);
    const double widthM = std::max(100.0, (maxLon - minLon) * f.cosLat * kMetresPerDegree);
    const double heightM = std::max(100.0, (maxLat - minLat) * kMetresPerDegree);
    const double mapWidth = map.right - map.left, mapHeight = map.bottom - map.top;
    f.scale = std::min(mapWidth / widthM, mapHeight / heightM);
    f.left = map.left + (mapWidth - (maxLon - minLon) * f.cosLat * kMetresPerDegree * f.scale) / 2.0;
    f.bottom = map.bottom - (mapHeight - (maxLat - minLat) * kMetresPerDegree * f.scale) / 2.0;
    return f;
}

double lf_distance(double px, double py, const PictureSegment& s) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

bool lf_nearPath(double x, double y, const std::vector<PictureSegment>& path) {
    return std::any_of(path.begin(), path.end(),
                       [&](const PictureSegment& s) { return lf_distance(x, y, s) <= kSamePathPixels; });
}

// Both ends and the middle of the stretch lie on the path already drawn.
bool lf_onPath(const PictureSegment& s, const std::vector<PictureSegment>& path) {
    return lf_nearPath(s.x1, s.y1, path) && lf_nearPath(s.x2, s.y2, path) &&
           lf_nearPath((s.x1 + s.x2) / 2.0, (s.y1 + s.y2) / 2.0, path);
}

bool lf_inside(const PictureBox& box, const PictureArea& area) {
    return box.left >= 0 && box.top >= 0 && box.right <= area.width && box.bottom <= area.height;
}

// The first place around the anchor, nearest first, where the label is inside
// the picture and overprints no other label and nothing of the legend.
PictureBox lf_placeLabel(double ax, double ay, double w, double h, const PictureArea& area,
                         const std::vector<PictureLabel>& placed) {
    auto boxAt = [&](double radius, double angle) {
        const double cx = ax + std::cos(angle) * (radius + w / 2.0);
        const double cy = ay + std::sin(angle) * (radius + h / 2.0);
        return PictureBox{cx - w / 2.0, cy - h / 2.0, cx + w / 2.0, cy + h / 2.0};
    };
    auto free = [&](const PictureBox& box) {
        if (!lf_inside(box, area)) return false;
        for (const PictureBox& taken : area.taken)
            if (box.overlaps(taken)) return false;
        for (const PictureLabel& l : placed)
            if (box.overlaps(l.box)) return false;
        return true;
    };
    // Rings a label height apart, each tried every 20 pixels round, upper right first.
    for (double radius = 4.0; radius <= area.width; radius += h) {
        const int steps = std::max(8, static_cast<int>(std::ceil(2.0 * kPi * radius / 20.0)));
        for (int k = 0; k < steps; ++k) {
            const PictureBox box = boxAt(radius, -kPi / 4.0 + 2.0 * kPi * k / steps);
            if (free(box)) return box;
        }
    }
    // A picture too full for one more label: beside its point all the same.
    return boxAt(4.0, -kPi / 4.0);
}

}  // namespace

TrackLayout gf_layoutTracks(const std::vector<Track>& tracks, const PictureArea& area,
                            const std::function<double(const std::string&)>& textWidth, double labelHeight) {
    const Frame f = lf_frame(tracks, area.map);
    TrackLayout layout;
    layout.metresPerPixel = 1.0 / f.scale;

    // The tracks of each tail number, in the order the tail numbers first appear.
    std::vector<std::string> tails;
    std::map<std::string, std::vector<const Track*>> byTail;
    for (const Track& t : tracks) {
        auto& list = byTail[t.tailNumber];
        if (list.empty()) tails.push_back(t.tailNumber);
        list.push_back(&t);
    }

    for (const std::string& tail : tails) {
        // `path`: the runs drawn before (a run ends at a jump or with its
        // track); what the current run flies again of them is left out. The
        // current run itself is not compared with: its steps lie side by side.
        std::vector<PictureSegment> path, run;
        bool started = false;
        double lastX = 0, lastY = 0;
        auto endRun = [&] {
            path.insert(path.end(), run.begin(), run.end());
            run.clear();
        };
        for (const Track* t : byTail[tail]) {
            const TrackPoint* previous = nullptr;
            for (const TrackPoint& p : t->points) {
                if (!lf_finite(p)) continue;
                const double x = f.x(p.lon), y = f.y(p.lat);
                if (!started) {
                    layout.starts.emplace_back(x, y);
                    started = true;
                    lastX = x;
                    lastY = y;
                }
                if (previous != nullptr) {
                    const PictureSegment s{f.x(previous->lon), f.y(previous->lat), x, y, p.onGround};
                    const double metres = std::hypot(s.x2 - s.x1, s.y2 - s.y1) / f.scale;
                    if (metres > kJumpMetres) {
                        endRun();
                    } else if (!lf_onPath(s, path)) {
                        run.push_back(s);
                        lastX = x;
                        lastY = y;
                    }
                }
                previous = &p;
            }
            endRun();
        }
        if (!started) continue;
        layout.segments.insert(layout.segments.end(), path.begin(), path.end());
        const double w = textWidth(tail) + 4.0;
        const double h = labelHeight + 2.0;
        layout.labels.push_back(
            PictureLabel{tail, lastX, lastY, lf_placeLabel(lastX, lastY, w, h, area, layout.labels)});
    }
    return layout;
}

}  // namespace vsim
