// The learned uses of a stand by week time: the tests of a use against a
// callsign, a model, a half hour or a registration, and the appending and
// extending of uses (see airport_file.h).
//
// Threads: main loop, on the stands of g_stands.
#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "foundation/log.h"

namespace {

std::size_t lf_checkedSlot(int slot)
{
    // Checked before the cast, which would turn a negative slot into a huge index.
    if (slot < 0 || slot >= kSlotsPerDay) throw std::out_of_range("invalid bitset position");
    return static_cast<std::size_t>(slot);
}

// The callsign without one trailing '_' (a ghost's mark).
std::string lf_withoutGhostMark(const std::string& callsign)
{
    if (!callsign.empty() && callsign.back() == '_') return callsign.substr(0, callsign.size() - 1);
    return callsign;
}

} // namespace

bool StandOption::isRealUseOf(const std::string& callsign, const AirlineModel& model) const
{
    // A seq of 0 marks an entry that is not in use; the searches in this file skip it.
    if (seq == 0 || real != 1) return false;
    // An empty callsign would match any use whose cs2 is still empty, so callers must rule it out
    // first, as hasRealUse and gf_findFreeStand do.
    return cs == callsign || cs2 == callsign || (airl == model.airl && type == model.type);
}

bool StandOption::testRange(int start, int offset, int& previousDay) const
{
    previousDay = -1;
    try {
        lf_checkedSlot(start);
        // Start 3 with offset 5 tests slots 3 down to 0 and, without a hit, sets previousDay to 2,
        // the half hours that remain before midnight. After a hit or an exception it stays -1.
        const int lower = std::max(start - offset, 0);
        for (int i = start; i >= lower; --i)
            if (hh.test(lf_checkedSlot(i))) return true;
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}exception {} in testRange, start: {}, offset: {}", "===> ", e.what(), start, offset));
        return false;
    }
    if (start - offset < 0) previousDay = std::min(offset - start, 46);
    return false;
}

bool Stand::hasRealUse(const std::string& callsign, const AirlineModel& model) const
{
    if (callsign.empty()) return false;
    return std::any_of(options.begin(), options.end(),
                       [&](const StandOption& o) { return o.isRealUseOf(callsign, model); });
}

bool Stand::isFreeAt(WeekTime t) const
{
    // Checked outside the lambda, so a bad slot throws even for a stand without uses.
    const std::size_t slot = lf_checkedSlot(t.slot);
    // Real and soft uses both block the stand, whatever their status.
    return std::none_of(options.begin(), options.end(),
                        [&](const StandOption& o) { return o.seq != 0 && o.day == t.day && o.hh.test(slot); });
}

std::vector<StandOption>::iterator Stand::findRealUseNear(WeekTime t, const std::string& reg)
{
    const std::size_t slot = lf_checkedSlot(t.slot);
    const std::size_t before = slot == 0 ? kSlotsPerDay - 1 : slot - 1;
    const std::size_t after = slot == kSlotsPerDay - 1 ? 0 : slot + 1;
    // At slot 20 a use at 19, 20 or 21 is enough. The result is options.end() when none matches.
    return std::find_if(options.begin(), options.end(), [&](const StandOption& o) {
        return o.seq != 0 && o.real == 1 && o.day == t.day && o.reg == reg &&
               (o.hh.test(slot) || o.hh.test(before) || o.hh.test(after));
    });
}

// A new use never removes an older one: the number after the highest in use.
int Stand::addOption(const AirlineModel& model, int realUse, WeekTime t, const std::string& callsign,
                     const std::string& reg)
{
    StandOption option;
    option.cs = lf_withoutGhostMark(callsign);
    // Throws on a bad slot before anything is appended, so the stand is left unchanged.
    option.hh.set(lf_checkedSlot(t.slot));
    std::int32_t last = 0;
    // Numbers 1 and 4 give 5, not 2: gaps are not filled. The first use gets 1, which keeps 0 for
    // entries not in use.
    for (const StandOption& o : options) last = std::max(last, o.seq);
    option.seq = last + 1;
    // The model registered for reg goes before the one passed in. Only the AirlineModel part of
    // the option is assigned.
    static_cast<AirlineModel&>(option) = gf_registeredModel(reg).value_or(model);
    option.reg = reg;
    option.day = t.day;
    option.status = 0;
    option.real = realUse;
    options.push_back(std::move(option));
    return options.back().seq;
}

bool Stand::updateOption(WeekTime t, int seq, const std::string& callsign)
{
    try {
        const std::string cs = lf_withoutGhostMark(callsign);
        const auto o = std::find_if(options.begin(), options.end(),
                                    [&](const StandOption& x) { return x.seq != 0 && x.seq == seq; });
        if (o == options.end()) return false;
        o->hh.set(lf_checkedSlot(t.slot));
        // The half hour is already set here; an empty callsign leaves both names alone, which
        // lf_fillAcrossMidnight uses for the previous day.
        if (cs.empty()) return true;
        if (o->cs.empty())
            o->cs = cs;
        else if (cs != o->cs && cs != o->cs2)
            o->cs2 = cs;
        return true;
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Update Option exception {} {}", t.text(), e.what()));
        return false;
    }
}

void lf_searchForCoupledCsAroundThisTime(WeekTime now, LiveAircraft& ac)
{
    constexpr std::uint32_t kCategoryHeavy = 3;
    const int window = ac.category == kCategoryHeavy ? 14 : 10;
    HalfHours mask;
    // The window is cut at the ends of the day: slot 5 with a window of 10 covers 0 to 15, and the
    // neighbouring days are not searched.
    for (int s = std::max(now.slot - window, 0); s <= std::min(now.slot + window, kSlotsPerDay - 1); ++s)
        mask.set(static_cast<std::size_t>(s));
    const std::string cs = lf_withoutGhostMark(ac.callsign);
    // The first match in list order wins. It needs the same airline, a second callsign and the
    // aircraft's callsign as either of the two; without a match ac is left unchanged.
    for (const Stand& stand : g_stands)
        for (const StandOption& o : stand.options)
            if (o.seq != 0 && o.day == now.day && (o.hh & mask).any() && o.airl == ac.airl && !o.cs2.empty() &&
                (cs == o.cs || cs == o.cs2)) {
                ac.cs = o.cs;
                ac.cs2 = o.cs2;
                return;
            }
}
