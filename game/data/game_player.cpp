#include "game/data/game_player.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "engine/core/app.h"
#include "engine/core/string_utils.h"

namespace KES {

namespace {

std::atomic<WallClockSource> g_WallClock{nullptr};

}  // namespace

std::int64_t WallClockSeconds() {
    if (const WallClockSource source = g_WallClock.load()) return source();
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SetWallClockSource(WallClockSource source) {
    g_WallClock.store(source);
}

}  // namespace KES

namespace {

// Times and periods come from a file a player can edit: arithmetic on them saturates instead of
// overflowing.
std::int64_t AddSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

std::int64_t SubtractSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return difference;
}

// Whole seconds of a value read as a float; 0 for one no 64-bit count can hold.
std::int64_t WholeSeconds(double seconds) {
    constexpr double kLimit = 9.0e18;
    if (!(seconds > -kLimit && seconds < kLimit)) return 0;
    return static_cast<std::int64_t>(seconds);
}

const char* const kCountStatistics[] = {
    "money",
    "money_max",
    "hint_use",
    "without_hint_in_row",
    "without_hint_in_row_max",
    "without_error_in_row",
    "without_error_in_row_max",
    "fail_level_in_row",
    "fail_level_in_row_max",
};
constexpr const char* kFastestStatistic = "level_time_min";
constexpr float kNoFastestTime = 9999.0f;

}  // namespace

// ---------------------------------------------------------------------------------------------------

gsPlayer_Health::gsPlayer_Health(const gsPlayer_Health& other) : m_owner(nullptr) {
    *this = other;
}

gsPlayer_Health& gsPlayer_Health::operator=(const gsPlayer_Health& other) {
    refillRunning = other.refillRunning;
    count = other.count;
    period = other.period;
    countdown = other.countdown;
    lossTimes = other.lossTimes;
    return *this;
}

int gsPlayer_Health::GetMaximum() const {
    return m_owner ? m_owner->GetItemCount("life") : 0;
}

bool gsPlayer_Health::LoseHeart() {
    // Hearts already due are granted first: otherwise a stale loss time would make the new one
    // due at once too, and the heart would cost nothing.
    UpdateRefill();
    if (count <= 0) return false;
    --count;
    const std::int64_t now = KES::WallClockSeconds();
    lossTimes.push_back(lossTimes.empty() ? now : std::max(AddSaturating(lossTimes.back(), period), now));
    UpdateRefill();
    return true;
}

bool gsPlayer_Health::AddHeart() {
    if (count >= GetMaximum()) return false;
    ++count;
    if (!lossTimes.empty()) lossTimes.pop_front();
    UpdateRefill();
    return true;
}

void gsPlayer_Health::FillNewSlots(int previousMaximum) {
    const int maximum = GetMaximum();
    if (maximum <= previousMaximum) return;
    // A count above the old maximum (from a file) is kept; otherwise the count rises with the
    // slots, which leaves as many hearts missing as there are loss times.
    if (count >= previousMaximum)
        count = std::max(count, maximum);
    else
        count += maximum - previousMaximum;
    UpdateRefill();
}

void gsPlayer_Health::UpdateRefill() {
    for (;;) {
        if (count >= GetMaximum()) {
            refillRunning = false;
            countdown = 0.0;
            return;
        }
        if (lossTimes.empty()) return;
        const std::int64_t now = KES::WallClockSeconds();
        // A clock set back leaves loss times in the future; they move with it so that no heart
        // waits longer than one period.
        if (lossTimes.front() > now) {
            const std::int64_t shift = SubtractSaturating(lossTimes.front(), now);
            for (std::int64_t& time : lossTimes) time = SubtractSaturating(time, shift);
        }
        const std::int64_t elapsed = SubtractSaturating(now, lossTimes.front());
        if (elapsed >= period) {
            ++count;
            lossTimes.pop_front();
            continue;
        }
        refillRunning = true;
        countdown = static_cast<double>(SubtractSaturating(period, elapsed));
        return;
    }
}

void gsPlayer_Health::LoadXml(const pugi::xml_node& node) {
    refillRunning = KES::ParseXmlBool(node.attribute("increment").as_string());
    count = node.attribute("count").as_int();
    countdown = node.attribute("countdown").as_double();
    period = WholeSeconds(node.attribute("time_refill_heart").as_double());
    lossTimes.clear();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        lossTimes.push_back(child.attribute("value").as_llong());
    }
}

void gsPlayer_Health::SaveXml(pugi::xml_node node) const {
    char text[32];
    node.append_attribute("increment") = refillRunning ? "true" : "false";
    node.append_attribute("count") = count;
    std::snprintf(text, sizeof text, "%g", countdown);
    node.append_attribute("countdown") = text;
    // 64-bit decimal: times after 2038 must survive.
    node.append_attribute("time_refill_heart") = std::to_string(period).c_str();
    for (const std::int64_t time : lossTimes) {
        node.append_child("lost_name").append_attribute("value") = std::to_string(time).c_str();
    }
}

// ---------------------------------------------------------------------------------------------------

gcPlayer::gcPlayer() : health(this) {
    for (const char* key : kCountStatistics) statistics.SetInt(key, 0);
    statistics.SetFloat(kFastestStatistic, kNoFastestTime);
}

gcPlayer::gcPlayer(const gcPlayer& other)
    : KCPlayer(other), statistics(other.statistics), health(other.health) {
    health.SetOwner(this);
}

gcPlayer& gcPlayer::operator=(const gcPlayer& other) {
    KCPlayer::operator=(other);
    statistics = other.statistics;
    health = other.health;
    return *this;
}

void gcPlayer::LoadXml(const pugi::xml_node& node) {
    const std::int64_t defaultPeriod = health.period;
    KCPlayer::LoadXml(node);
    if (const pugi::xml_node element = node.child("health")) health.LoadXml(element);
    statistics.LoadXml(node.child("statistic"));
    HoldToSoundValues(defaultPeriod);
    health.UpdateRefill();
}

void gcPlayer::HoldToSoundValues(std::int64_t defaultPeriod) {
    // A period of 0 or less gives hearts back at once, a huge one never.
    if (health.period < 1 || health.period > kLongestRefillPeriod) health.period = defaultPeriod;
    health.count = std::max(health.count, 0);
    if (!std::isfinite(health.countdown)) health.countdown = 0.0;
    health.countdown =
        std::clamp(health.countdown, 0.0, static_cast<double>(std::max<std::int64_t>(health.period, 0)));

    // Exactly one loss time per missing heart: without one a heart never comes back, with one too
    // many the next loss would be refilled at once.
    const std::int64_t now = KES::WallClockSeconds();
    for (std::int64_t& time : health.lossTimes) time = std::clamp<std::int64_t>(time, 0, kLatestLossTime);
    const std::size_t missing = static_cast<std::size_t>(std::max(health.GetMaximum() - health.count, 0));
    if (health.lossTimes.size() > missing) health.lossTimes.resize(missing);
    while (health.lossTimes.size() < missing) {
        health.lossTimes.push_back(
            health.lossTimes.empty() ? now
                                     : std::max(AddSaturating(health.lossTimes.back(), health.period), now));
    }

    // Counts and runs are never negative; a best time must be one a level can take.
    for (const char* key : kCountStatistics) {
        if (statistics.GetConst(key).GetInt() < 0) statistics.SetInt(key, 0);
    }
    const float fastest = statistics.GetConst(kFastestStatistic).GetFloat();
    if (!std::isfinite(fastest) || fastest <= 0.0f || fastest > kNoFastestTime)
        statistics.SetFloat(kFastestStatistic, kNoFastestTime);
}

void gcPlayer::SaveXml(pugi::xml_node node) const {
    KCPlayer::SaveXml(node);
    health.SaveXml(node.append_child("health"));
    statistics.SaveXml(node.append_child("statistic"));
}

void gcPlayer::AddStatistic(const std::string& statistic, int n) {
    if (!statistics.Has(statistic)) return;
    // Money from a file can stand at the top of the range: the sum stops there.
    const std::int64_t sum = std::int64_t{statistics.GetConst(statistic).GetInt()} + n;
    const int value = static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    statistics.SetInt(statistic, value);
    const std::string maximum = statistic + "_max";
    if (statistics.Has(maximum) && value > statistics.GetConst(maximum).GetInt()) {
        statistics.SetInt(maximum, value);
    }
}

void gcPlayer::ResetStatistic(const std::string& statistic) {
    if (!statistics.Has(statistic)) return;
    statistics.SetInt(statistic, 0);
    const std::string maximum = statistic + "_max";
    if (statistics.Has(maximum) && statistics.GetConst(maximum).GetInt() < 0) statistics.SetInt(maximum, 0);
}

void gcPlayer::UpdateHearts() {
    if (!health.refillRunning) return;
    health.countdown -= KES::g_DeltaTime;
    if (health.countdown > 0.0) return;
    if (health.count < health.GetMaximum()) {
        ++health.count;
        if (!health.lossTimes.empty()) health.lossTimes.pop_front();
        health.UpdateRefill();
    }
}

void gcPlayer::TakeDefaultsFrom(const gcPlayer& profileTemplate) {
    soundVolume = profileTemplate.soundVolume;
    musicVolume = profileTemplate.musicVolume;
    // The template's hearts without its refill state: a past loss time would be granted to a
    // profile that never lost it.
    health.count = profileTemplate.health.count;
    health.period = profileTemplate.health.period;
    health.refillRunning = false;
    health.countdown = 0.0;
    health.lossTimes.clear();
}
